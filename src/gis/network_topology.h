// The node-edge structure of a line network as routers read it: every feature is an edge
// from the node at its first point to the node at its last one, and two link ends are the same
// node exactly when their coordinates are equal (no tolerance). Nodes are numbered from 1 in
// the order their first end arrives, so the same features in the same order always give the
// same numbers.
//
// Memory: an open-addressing table of 4-byte node numbers (at most half full) and the nodes'
// points (16 bytes each): about 32 bytes per node. Per edge 9 bytes (both nodes and the
// directions it may be travelled in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gis/geometry_types.h"

namespace itn {

class TNetworkTopology {
public:
    enum TWays : uint8_t { wyNone = 0, wyForward = 1, wyBackward = 2, wyBoth = 3 };

    TNetworkTopology();

    // The node at Point, numbered when it is new. -0 and 0 are the same coordinate.
    uint32_t NodeAt(const TFloatPoint& Point);
    // The node at Point, or 0 when no end lies there.
    uint32_t FindNode(const TFloatPoint& Point) const;
    uint32_t NodeCount() const { return static_cast<uint32_t>(FPoints.size()); }
    const TFloatPoint& NodePoint(uint32_t Node) const { return FPoints[Node - 1]; }

    // The next edge (edge numbers count from 1 in the order of the calls). An edge without
    // geometry has nodes 0.
    void AddEdge(uint32_t Source, uint32_t Target, TWays Ways);
    size_t EdgeCount() const { return FSources.size(); }
    uint32_t Source(size_t Edge) const { return FSources[Edge - 1]; }
    uint32_t Target(size_t Edge) const { return FTargets[Edge - 1]; }
    TWays Ways(size_t Edge) const { return static_cast<TWays>(FWays[Edge - 1]); }
    // Whether the edge can be left at Node: travelled away from it.
    bool LeavesFrom(size_t Edge, uint32_t Node) const;
    // Whether the edge can be travelled towards Node and end there.
    bool ArrivesAt(size_t Edge, uint32_t Node) const;

private:
    size_t SlotOf(const TFloatPoint& Point) const;
    void Grow();

    std::vector<uint32_t> FSlots;  // node numbers; 0 marks a free slot
    size_t FMask = 0;
    std::vector<TFloatPoint> FPoints;
    std::vector<uint32_t> FSources, FTargets;
    std::vector<uint8_t> FWays;
};

}  // namespace itn
