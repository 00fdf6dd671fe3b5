#include "gis/network_topology.h"

#include <bit>

namespace itn {

namespace {

constexpr size_t kFirstSlots = size_t{1} << 16;

uint64_t Bits(double Value) {
    // -0 equals 0 and must land in the same slot.
    if (Value == 0) Value = 0;
    return std::bit_cast<uint64_t>(Value);
}

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

size_t HashOf(const TFloatPoint& Point) {
    return static_cast<size_t>(Mix(Bits(Point.x) * 0x9E3779B97F4A7C15ULL ^ Bits(Point.y)));
}

}  // namespace

TNetworkTopology::TNetworkTopology() : FSlots(kFirstSlots, 0), FMask(kFirstSlots - 1) {}

size_t TNetworkTopology::SlotOf(const TFloatPoint& Point) const {
    size_t slot = HashOf(Point) & FMask;
    while (true) {
        const uint32_t node = FSlots[slot];
        if (node == 0 || FPoints[node - 1] == Point) return slot;
        slot = (slot + 1) & FMask;
    }
}

uint32_t TNetworkTopology::NodeAt(const TFloatPoint& Point) {
    size_t slot = SlotOf(Point);
    if (FSlots[slot] != 0) return FSlots[slot];
    if ((FPoints.size() + 1) * 2 > FSlots.size()) {
        Grow();
        slot = SlotOf(Point);
    }
    FPoints.push_back(Point);
    FSlots[slot] = static_cast<uint32_t>(FPoints.size());
    return FSlots[slot];
}

uint32_t TNetworkTopology::FindNode(const TFloatPoint& Point) const { return FSlots[SlotOf(Point)]; }

void TNetworkTopology::Grow() {
    std::vector<uint32_t> slots(FSlots.size() * 2, 0);
    FSlots.swap(slots);
    FMask = FSlots.size() - 1;
    for (uint32_t node : slots) {
        if (node == 0) continue;
        size_t slot = HashOf(FPoints[node - 1]) & FMask;
        while (FSlots[slot] != 0) slot = (slot + 1) & FMask;
        FSlots[slot] = node;
    }
}

void TNetworkTopology::AddEdge(uint32_t Source, uint32_t Target, TWays Ways) {
    FSources.push_back(Source);
    FTargets.push_back(Target);
    FWays.push_back(Ways);
}

bool TNetworkTopology::LeavesFrom(size_t Edge, uint32_t Node) const {
    const TWays ways = Ways(Edge);
    return (Source(Edge) == Node && (ways & wyForward)) || (Target(Edge) == Node && (ways & wyBackward));
}

bool TNetworkTopology::ArrivesAt(size_t Edge, uint32_t Node) const {
    const TWays ways = Ways(Edge);
    return (Target(Edge) == Node && (ways & wyForward)) || (Source(Edge) == Node && (ways & wyBackward));
}

}  // namespace itn
