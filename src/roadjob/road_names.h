// The element names of road files that phase 1, the member survey and phase 3 react to, each
// with what it is to them. One look-up per node replaces a string comparison per test: these
// handlers run for every node of every file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace itn::road_names {

enum : uint32_t {
    kRoadFeature = 1u << 0,       // a road network feature element (links, nodes, roads, ...)
    kPhase2Reads = 1u << 1,       // phase 2 reacts to it wherever it stands below a member
    kPhase2AlsoReads = 1u << 2,   // phase 2 reacts to it below a feature
    kPhase3Reads = 1u << 3,       // a feature phase 3 writes or keeps for the ferry links
    kPhase3AlsoReads = 1u << 4,   // phase 3 reacts to it below a feature
    kRoadLink = 1u << 5,          // osgb:RoadLink
    kVersion = 1u << 6,           // osgb:version
    kUse = 1u << 7,               // osgb:use
    kType = 1u << 8,              // osgb:type
    kDepartedFeature = 1u << 9,   // osgb:DepartedFeature
    kRoadMember = 1u << 10,       // osgb:roadMember
    kRoadInfoMember = 1u << 11,   // osgb:roadInformationMember
    kNetworkMember = 1u << 12,    // osgb:networkMember
    kDescriptiveTerm = 1u << 13,  // osgb:descriptiveTerm
    kRouteInfo = 1u << 14,        // osgb:RoadRouteInformation
    kCoordinates = 1u << 15,      // gml:coordinates
    kSkipCandidate0 = 1u << 16,   // the elements below features whose content a pass may pass
    kSkipCandidate1 = 1u << 17,   // over, in the order of kSkipCandidates (member_survey.h)
    kSkipCandidate2 = 1u << 18,
    kFerryLink = 1u << 19,        // osgb:FerryLink
    kRoadNode = 1u << 20,         // osgb:RoadNode
    kFerryNode = 1u << 21,        // osgb:FerryNode
    kDirectedNode = 1u << 22,     // osgb:directedNode
    kDescriptiveGroup = 1u << 23, // osgb:descriptiveGroup
    kNatureOfRoad = 1u << 24,     // osgb:natureOfRoad
};
inline constexpr int kSkipCandidateShift = 16;
// The skip candidate bits of a kind as SkipCandidateBit (member_survey.h) numbers them.
inline uint32_t SkipCandidateBits(uint32_t Kind) { return (Kind >> kSkipCandidateShift) & 7u; }

// The flags of Name (exact, letter case included); 0 for any other name.
uint32_t KindOf(std::string_view Name);

// The kinds of the names of the open nodes, by depth: looked up at a node's start, read again
// at its end.
class TOpenKinds {
public:
    uint32_t Start(std::string_view Name, int Depth) {
        const size_t d = static_cast<size_t>(Depth);
        if (d >= FKinds.size()) FKinds.resize(d * 2 + 1, 0);
        return FKinds[d] = KindOf(Name);
    }
    uint32_t At(int Depth) const { return FKinds[static_cast<size_t>(Depth)]; }

private:
    std::vector<uint32_t> FKinds = std::vector<uint32_t>(16, 0);
};

}  // namespace itn::road_names
