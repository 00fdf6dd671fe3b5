<?xml version="1.0" encoding="UTF-8"?>
<osgb:FeatureCollection xmlns:osgb="http://www.ordnancesurvey.co.uk/xml/namespaces/osgb" xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink" fid="GDS-no-turn">
  <gml:description>No Turn from S T into T Q: the way from S to Q goes round by U and R</gml:description>
  <!-- S (530000,180000), T (530100,180000), U (530200,180000), Q (530100,180100), R (530200,180100) -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000011">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530000,180000 530100,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000012">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,180000 530200,180000</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000013">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530100,180000 530100,180100</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000014">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530200,180000 530200,180100</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7100000000000015">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>530200,180100 530100,180100</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7200000000000011">
      <osgb:version>1</osgb:version>
      <osgb:instruction>No Turn</osgb:instruction>
      <osgb:directedLink orientation="+" xlink:href="#osgb7100000000000011"/>
      <osgb:directedLink orientation="+" xlink:href="#osgb7100000000000013"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
</osgb:FeatureCollection>
