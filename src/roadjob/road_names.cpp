#include "roadjob/road_names.h"

#include <array>
#include <cstring>

namespace itn::road_names {

namespace {

struct TName {
    std::string_view Text;
    uint32_t Kind;
};

constexpr uint32_t kFeature2 = kRoadFeature | kPhase2Reads;

constexpr TName kNames[] = {
    {"osgb:RoadLink", kRoadFeature | kPhase3Reads | kRoadLink},
    {"osgb:RoadNode", kRoadFeature | kPhase3AlsoReads | kRoadNode},
    {"osgb:Road", kRoadFeature},
    {"osgb:RoadLinkInformation", kFeature2},
    {"osgb:RoadNodeInformation", kRoadFeature},
    {"osgb:RoadRouteInformation", kFeature2 | kRouteInfo},
    {"osgb:FerryLink", kRoadFeature | kPhase3Reads | kFerryLink},
    {"osgb:FerryNode", kRoadFeature | kPhase3Reads | kFerryNode},
    {"osgb:FerryTerminal", kRoadFeature},
    {"osgb:use", kPhase2Reads | kUse},
    {"osgb:type", kPhase2Reads | kType},
    {"osgb:feet", kPhase2Reads},
    {"osgb:inches", kPhase2Reads},
    {"osgb:roadName", kPhase2Reads},
    {"osgb:maxheight", kPhase2Reads},
    {"osgb:instruction", kPhase2Reads},
    {"osgb:directedLink", kPhase2Reads},
    {"osgb:referenceToRoadLink", kPhase2Reads},
    {"osgb:networkMember", kPhase2AlsoReads | kNetworkMember},
    {"osgb:descriptiveTerm", kPhase2AlsoReads | kPhase3AlsoReads | kDescriptiveTerm},
    {"osgb:version", kPhase2AlsoReads | kPhase3AlsoReads | kVersion},
    {"osgb:directedNode", kPhase3AlsoReads | kDirectedNode},
    {"osgb:descriptiveGroup", kPhase3AlsoReads | kDescriptiveGroup},
    {"osgb:natureOfRoad", kPhase3AlsoReads | kNatureOfRoad},
    {"gml:coordinates", kPhase3AlsoReads | kCoordinates},
    {"osgb:DepartedFeature", kDepartedFeature},
    {"osgb:roadMember", kRoadMember},
    {"osgb:roadInformationMember", kRoadInfoMember},
    {"osgb:versionDate", kSkipCandidate0},
    {"osgb:theme", kSkipCandidate1},
    {"osgb:changeHistory", kSkipCandidate2},
};

constexpr size_t kMinLength = 8, kMaxLength = 32;
constexpr size_t kSlots = 128;  // a power of two, well above the number of names

// From the length and three bytes: cheap, and it spreads these names well.
constexpr size_t Hash(std::string_view Name) {
    const size_t n = Name.size();
    return (n * 37 + static_cast<unsigned char>(Name[5]) * 7 + static_cast<unsigned char>(Name[n / 2]) * 3 +
            static_cast<unsigned char>(Name[n - 1])) &
           (kSlots - 1);
}

// A name padded to kMaxLength bytes, compared 8 bytes at a time.
struct TSlot {
    uint32_t Length = 0;  // 0: empty
    uint32_t Kind = 0;
    char Text[kMaxLength] = {};
};

// Open addressing.
constexpr std::array<TSlot, kSlots> MakeTable() {
    std::array<TSlot, kSlots> table{};
    for (const TName& name : kNames) {
        size_t s = Hash(name.Text);
        while (table[s].Length != 0) s = (s + 1) & (kSlots - 1);
        table[s].Length = static_cast<uint32_t>(name.Text.size());
        table[s].Kind = name.Kind;
        for (size_t i = 0; i < name.Text.size(); ++i) table[s].Text[i] = name.Text[i];
    }
    return table;
}

constexpr std::array<TSlot, kSlots> kTable = MakeTable();

inline uint64_t Load8(const char* P) {
    uint64_t v;
    std::memcpy(&v, P, 8);
    return v;
}

// Name (kMinLength..kMaxLength bytes) equals the slot's text of the same length.
inline bool SameText(const TSlot& Slot, std::string_view Name) {
    const size_t n = Name.size();
    size_t i = 0;
    for (; i + 8 < n; i += 8)
        if (Load8(Name.data() + i) != Load8(Slot.Text + i)) return false;
    return Load8(Name.data() + n - 8) == Load8(Slot.Text + n - 8);
}

}  // namespace

uint32_t KindOf(std::string_view Name) {
    if (Name.size() < kMinLength || Name.size() > kMaxLength) return 0;
    for (size_t s = Hash(Name);; s = (s + 1) & (kSlots - 1)) {
        const TSlot& slot = kTable[s];
        if (slot.Length == 0) return 0;
        if (slot.Length == Name.size() && SameText(slot, Name)) return slot.Kind;
    }
}

}  // namespace itn::road_names
