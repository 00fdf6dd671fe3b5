<?xml version="1.0" encoding="UTF-8"?>
<osgb:FeatureCollection xmlns:osgb="http://www.ordnancesurvey.co.uk/xml/namespaces/osgb" xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink" fid="GDS-odd-members">
  <gml:boundedBy><gml:Box><gml:coordinates>437000,115000 438000,116000</gml:coordinates></gml:Box></gml:boundedBy>
  <!-- Members whose kind alone does not tell what phases 2 and 3 find in them. The road job
       tests convert this file with and without leaving members out and add members that make
       a pass read it whole. Their change histories hold nothing phases 2 and 3 read, so
       that those pass over their content; the tests add odd ones. -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7000000000000001">
      <osgb:version>1</osgb:version>
      <osgb:versionDate>2010-10-01</osgb:versionDate>
      <osgb:theme>Road Network</osgb:theme>
      <osgb:changeHistory>
        <osgb:changeDate>2003-06-12</osgb:changeDate>
        <osgb:reasonForChange>New</osgb:reasonForChange>
      </osgb:changeHistory>
      <osgb:changeHistory>
        <osgb:changeDate>2009-02-10</osgb:changeDate>
        <osgb:reasonForChange>Modified</osgb:reasonForChange>
      </osgb:changeHistory>
      <osgb:descriptiveGroup>A Road</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <!-- A road name inside a road link: phase 2 reads every road name -->
      <osgb:roadName>Lost Lane</osgb:roadName>
      <osgb:polyline><gml:LineString><gml:coordinates>437000,115000 437100,115000</gml:coordinates></gml:LineString></osgb:polyline>
      <osgb:directedNode orientation="-" xlink:href="#osgb7000000000000101"/>
      <osgb:directedNode orientation="+" gradeSeparation="1" xlink:href="#osgb7000000000000102"/>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7000000000000002">
      <osgb:version>2</osgb:version>
      <osgb:theme>Road Network</osgb:theme>
      <osgb:changeHistory><osgb:changeDate>2011-01-01</osgb:changeDate><osgb:reasonForChange>Modified</osgb:reasonForChange></osgb:changeHistory>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Single Carriageway</osgb:natureOfRoad>
      <osgb:heightRestriction><osgb:feet>12</osgb:feet><osgb:inches>3</osgb:inches></osgb:heightRestriction>
      <osgb:polyline><gml:LineString><gml:coordinates>437100,115000 437100,115100 437150,115150</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <!-- An old version of link 2 -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7000000000000002">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Motorway</osgb:descriptiveGroup>
      <osgb:polyline><gml:LineString><gml:coordinates>9,9 8,8</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000101">
      <osgb:version>1</osgb:version>
      <osgb:changeHistory><osgb:changeDate>2003-06-12</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:point><gml:Point><gml:coordinates>437000,115000</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000102">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <!-- Fourteen digits, most of them leading zeros: a usable number, yet phase 3 has its coordinates checked -->
      <osgb:point><gml:Point><gml:coordinates>00000000437000,115000</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000103">
      <osgb:version>1</osgb:version>
      <!-- A road's term outside a road: it marks nothing -->
      <osgb:descriptiveTerm>Primary Route</osgb:descriptiveTerm>
      <osgb:point><gml:Point><gml:coordinates>437100,115100</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <!-- Members without blanks between them -->
  <osgb:networkMember><osgb:RoadNode fid="osgb7000000000000104"><osgb:version>1</osgb:version><osgb:point><gml:Point><gml:coordinates>437150,115150</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode></osgb:networkMember><osgb:networkMember><osgb:RoadLink fid="osgb7000000000000003"><osgb:version>1</osgb:version><osgb:changeHistory><osgb:changeDate>2004-04-04</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory><osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup><osgb:descriptiveTerm>Alley</osgb:descriptiveTerm><osgb:polyline><gml:LineString><gml:coordinates>437150,115150 437200,115200</gml:coordinates></gml:LineString></osgb:polyline><osgb:directedNode orientation="-" gradeSeparation="1" xlink:href="#osgb7000000000000104"/></osgb:RoadLink></osgb:networkMember><osgb:networkMember><osgb:RoadNode fid="osgb7000000000000105"><osgb:version>1</osgb:version><osgb:point><gml:Point><gml:coordinates>437200,115200</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode></osgb:networkMember><osgb:roadMember><osgb:Road fid="osgb7000000000000201"><osgb:version>1</osgb:version><osgb:descriptiveGroup>Named Road</osgb:descriptiveGroup><osgb:roadName>Ferry Walk</osgb:roadName><osgb:networkMember xlink:href="#osgb7000000000000003"/></osgb:Road></osgb:roadMember><osgb:networkMember><osgb:RoadNode fid="osgb7000000000000106"><osgb:version>1</osgb:version><osgb:point><gml:Point><gml:coordinates>437300,115300</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode></osgb:networkMember>
  <!-- A closed link -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7000000000000004">
      <osgb:version>1</osgb:version>
      <osgb:versionDate>2010-10-01</osgb:versionDate>
      <osgb:changeHistory><osgb:changeDate>2008-08-08</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:natureOfRoad>Roundabout</osgb:natureOfRoad>
      <osgb:polyline><gml:LineString><gml:coordinates>437500,115500 437510,115500 437510,115510 437500,115510 437500,115500</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <!-- Departed in this file -->
  <osgb:networkMember>
    <osgb:RoadLink fid="osgb7000000000000005">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>
      <osgb:polyline><gml:LineString><gml:coordinates>5,5 6,6</gml:coordinates></gml:LineString></osgb:polyline>
    </osgb:RoadLink>
  </osgb:networkMember>
  <osgb:departedMember>
    <osgb:DepartedFeature fid="osgb7000000000000005">
      <osgb:theme>Road Network</osgb:theme>
      <osgb:reasonForDeparture>Deleted</osgb:reasonForDeparture>
      <!-- A reference below a member that is no road: phase 2 still looks at it -->
      <osgb:networkMember xlink:href="#osgb7000000000000001"/>
    </osgb:DepartedFeature>
  </osgb:departedMember>
  <osgb:networkMember>
    <osgb:FerryNode fid="osgb7000000000000151">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Ferry Node</osgb:descriptiveGroup>
      <osgb:point><gml:Point><gml:coordinates>437900.5,115900.25</gml:coordinates></gml:Point></osgb:point>
    </osgb:FerryNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000107">
      <osgb:version>1</osgb:version>
      <osgb:point><gml:Point><gml:coordinates>437910,115910</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:FerryNode fid="osgb7000000000000152">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Ferry Node</osgb:descriptiveGroup>
      <osgb:point><gml:Point><gml:coordinates>437950,115950</gml:coordinates></gml:Point></osgb:point>
    </osgb:FerryNode>
  </osgb:networkMember>
  <osgb:networkMember>
    <osgb:FerryLink fid="osgb7000000000000161">
      <osgb:version>1</osgb:version>
      <osgb:changeHistory><osgb:changeDate>2007-07-07</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:descriptiveGroup>Ferry Connection</osgb:descriptiveGroup>
      <osgb:directedNode orientation="-" xlink:href="#osgb7000000000000151"/>
      <osgb:directedNode orientation="+" xlink:href="#osgb7000000000000152"/>
    </osgb:FerryLink>
  </osgb:networkMember>
  <!-- Roads: one names two links, one only the link it shares -->
  <osgb:roadMember>
    <osgb:Road fid="osgb7000000000000202">
      <osgb:version>1</osgb:version>
      <osgb:versionDate>2010-10-01</osgb:versionDate>
      <osgb:changeHistory><osgb:changeDate>2003-06-12</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:descriptiveGroup>Named Road</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Primary Route</osgb:descriptiveTerm>
      <osgb:roadName>Station Road</osgb:roadName>
      <osgb:roadName>A4321</osgb:roadName>
      <osgb:networkMember xlink:href="#osgb7000000000000001"/>
      <osgb:networkMember xlink:href="#osgb7000000000000002"/>
    </osgb:Road>
  </osgb:roadMember>
  <osgb:roadMember>
    <osgb:Road fid="osgb7000000000000203">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Named Road</osgb:descriptiveGroup>
      <osgb:descriptiveTerm>Trunk Road</osgb:descriptiveTerm>
      <osgb:roadName>Mill Lane</osgb:roadName>
      <osgb:networkMember xlink:href="#osgb7000000000000002"/>
    </osgb:Road>
  </osgb:roadMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000108">
      <osgb:version>1</osgb:version>
      <osgb:point><gml:Point><gml:coordinates>437400,115400</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7000000000000301">
      <osgb:version>1</osgb:version>
      <osgb:theme>Road Network</osgb:theme>
      <osgb:changeHistory><osgb:changeDate>2005-05-05</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:instruction>One Way</osgb:instruction>
      <osgb:directedLink orientation="-" xlink:href="#osgb7000000000000002"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7000000000000302">
      <osgb:version>1</osgb:version>
      <osgb:instruction>No Turn</osgb:instruction>
      <osgb:directedLink orientation="+" xlink:href="#osgb7000000000000001"/>
      <osgb:directedLink orientation="+" xlink:href="#osgb7000000000000002"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
  <osgb:roadInformationMember>
    <osgb:RoadRouteInformation fid="osgb7000000000000303">
      <osgb:version>1</osgb:version>
      <osgb:instruction>Mandatory Turn</osgb:instruction>
      <osgb:directedLink orientation="+" xlink:href="#osgb7000000000000002"/>
      <osgb:directedLink orientation="-" xlink:href="#osgb7000000000000003"/>
    </osgb:RoadRouteInformation>
  </osgb:roadInformationMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000109">
      <osgb:version>1</osgb:version>
      <osgb:point><gml:Point><gml:coordinates>437500,115500</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
  <osgb:roadInformationMember>
    <osgb:RoadLinkInformation fid="osgb7000000000000401">
      <osgb:version>1</osgb:version>
      <osgb:changeHistory><osgb:changeDate>2006-06-06</osgb:changeDate><osgb:reasonForChange>New</osgb:reasonForChange></osgb:changeHistory>
      <osgb:instruction>Access Prohibited To</osgb:instruction>
      <osgb:vehicleQualifier><osgb:type exceptFor="false">Buses</osgb:type></osgb:vehicleQualifier>
      <osgb:maxheight>4.2</osgb:maxheight>
      <osgb:referenceToRoadLink xlink:href="#osgb7000000000000002"/>
    </osgb:RoadLinkInformation>
  </osgb:roadInformationMember>
  <osgb:roadInformationMember>
    <osgb:RoadLinkInformation fid="osgb7000000000000402">
      <osgb:version>1</osgb:version>
      <osgb:classification>Bridge Over Road</osgb:classification>
      <osgb:heightRestriction><osgb:feet>14</osgb:feet><osgb:inches>6</osgb:inches></osgb:heightRestriction>
      <osgb:referenceToRoadLink xlink:href="#osgb7000000000000001"/>
    </osgb:RoadLinkInformation>
  </osgb:roadInformationMember>
  <osgb:roadInformationMember>
    <osgb:RoadLinkInformation fid="osgb7000000000000403">
      <osgb:version>1</osgb:version>
      <osgb:instruction>Access Limited To</osgb:instruction>
      <osgb:vehicleQualifier><osgb:use exceptFor="true">Access</osgb:use></osgb:vehicleQualifier>
      <osgb:referenceToRoadLink xlink:href="#osgb7000000000000004"/>
    </osgb:RoadLinkInformation>
  </osgb:roadInformationMember>
  <osgb:networkMember>
    <osgb:RoadNode fid="osgb7000000000000110">
      <osgb:version>1</osgb:version>
      <osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>
      <osgb:point><gml:Point><gml:coordinates>437600,115600</gml:coordinates></gml:Point></osgb:point>
    </osgb:RoadNode>
  </osgb:networkMember>
</osgb:FeatureCollection>
