<?xml version="1.0" encoding="UTF-8"?>
<osgb:FeatureCollection xmlns:osgb="http://www.ordnancesurvey.co.uk/xml/namespaces/osgb" xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink" fid="GDS-path-dividing-the-first-link">
  <gml:description>A path south of S T of no_turn.gml, joined to it half-way at a connecting node, which divides S T</gml:description>
  <osgb:networkMember>
    <osgb:PathLink fid="osgb7300000000000001">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Path</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Path</osgb:descriptiveTerm>
      <osgb:polyline><gml:LineString><gml:coordinates>530050,179900 530050,179950</gml:coordinates></gml:LineString></osgb:polyline>
      <osgb:directedNode orientation="-" xlink:href="#osgb7400000000000002"/>
      <osgb:directedNode orientation="+" xlink:href="#osgb7400000000000001"/>
    </osgb:PathLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:PathNode fid="osgb7400000000000001">
      <osgb:point><gml:Point><gml:coordinates>530050,179950</gml:coordinates></gml:Point></osgb:point>
    </osgb:PathNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:PathNode fid="osgb7400000000000002">
      <osgb:point><gml:Point><gml:coordinates>530050,179900</gml:coordinates></gml:Point></osgb:point>
    </osgb:PathNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:ConnectingNode fid="osgb7500000000000001">
      <osgb:referenceToITN xlink:href="#osgb7100000000000011"/>
      <osgb:point><gml:Point><gml:coordinates>530050,180000</gml:coordinates></gml:Point></osgb:point>
    </osgb:ConnectingNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:ConnectingLink fid="osgb7600000000000001">
      <osgb:directedNode orientation="-" xlink:href="#osgb7400000000000001"/>
      <osgb:directedNode orientation="+" xlink:href="#osgb7500000000000001"/>
    </osgb:ConnectingLink>
  </osgb:networkMember>
</osgb:FeatureCollection>
