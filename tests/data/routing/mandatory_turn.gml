<?xml version="1.0" encoding="UTF-8"?>
<osgb:FeatureCollection xmlns:osgb="http://www.ordnancesurvey.co.uk/xml/namespaces/osgb" xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink" fid="GDS-mandatory-turn">
  <gml:description>Mandatory Turn from W J into J N at the crossroads J; S J is one-way towards J</gml:description>
  <!-- W (530000,180000), J (530100,180000), E (530200,180000), N (530100,180100), S (530100,179900) -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000021">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530000,180000 530100,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000022">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,180000 530200,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000023">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,180000 530100,180100</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000024">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,179900 530100,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000025">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,180100 530200,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000026">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530200,180000 530100,179900</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7200000000000021">
      <osgb:version>1</osgb:version>
      <osgb:instruction>One Way</osgb:instruction>
      <osgb:directedLink orientation="+" xlink:href="#osgb7100000000000024"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7200000000000022">
      <osgb:version>1</osgb:version>
      <osgb:instruction>Mandatory Turn</osgb:instruction>
      <osgb:directedLink orientation="+" xlink:href="#osgb7100000000000021"/>
      <osgb:directedLink orientation="+" xlink:href="#osgb7100000000000023"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
</osgb:FeatureCollection>
