// The spatial index of a .map file: an R-tree whose leaves are the object blocks, built once
// all objects are written. Entries are packed by sort-tile-recursive order (slices by x,
// then runs by y at every level), so that nodes are full, all leaves lie at the same depth
// and sibling nodes overlap little.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace itn::tab {

struct TTabIndexEntry {
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    uint32_t Block = 0;  // file offset of the child block
};

struct TTabIndexResult {
    uint32_t Root = 0;  // offset of the root index block
    int Levels = 0;     // index levels (the root counts as one)
    TTabIndexEntry Bounds;
};

// Builds the index over the object blocks (at least one). Index blocks are placed by
// Allocate (which returns a block offset) and written by Write with their full contents.
TTabIndexResult BuildSpatialIndex(std::vector<TTabIndexEntry> Leaves, int BlockSize,
                                  const std::function<uint32_t()>& Allocate,
                                  const std::function<void(uint32_t Offset, const std::vector<uint8_t>& Block)>& Write);

}  // namespace itn::tab
