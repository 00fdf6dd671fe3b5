#include "tab_spatial_index.h"

#include <algorithm>
#include <cmath>

#include "tab_bytes.h"

namespace itn::tab {

namespace {

constexpr uint16_t kIndexBlock = 1;

int64_t CentreX(const TTabIndexEntry& e) { return static_cast<int64_t>(e.MinX) + e.MaxX; }
int64_t CentreY(const TTabIndexEntry& e) { return static_cast<int64_t>(e.MinY) + e.MaxY; }

TTabIndexEntry Union(const TTabIndexEntry* First, size_t Count) {
    TTabIndexEntry u = First[0];
    for (size_t i = 1; i < Count; ++i) {
        u.MinX = std::min(u.MinX, First[i].MinX);
        u.MinY = std::min(u.MinY, First[i].MinY);
        u.MaxX = std::max(u.MaxX, First[i].MaxX);
        u.MaxY = std::max(u.MaxY, First[i].MaxY);
    }
    return u;
}

// Orders the entries of one level so that each run of Capacity entries is spatially close.
void SortTileRecursive(std::vector<TTabIndexEntry>& Entries, size_t Capacity) {
    const size_t nodes = (Entries.size() + Capacity - 1) / Capacity;
    const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t per_slice = slices * Capacity;
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const TTabIndexEntry& a, const TTabIndexEntry& b) { return CentreX(a) < CentreX(b); });
    for (size_t start = 0; start < Entries.size(); start += per_slice) {
        const auto end = Entries.begin() + static_cast<std::ptrdiff_t>(std::min(Entries.size(), start + per_slice));
        std::stable_sort(Entries.begin() + static_cast<std::ptrdiff_t>(start), end,
                         [](const TTabIndexEntry& a, const TTabIndexEntry& b) { return CentreY(a) < CentreY(b); });
    }
}

}  // namespace

TTabIndexResult BuildSpatialIndex(std::vector<TTabIndexEntry> Leaves, int BlockSize,
                                  const std::function<uint32_t()>& Allocate,
                                  const std::function<void(uint32_t, const std::vector<uint8_t>&)>& Write) {
    // Block: type, number of entries, then entries of 20 bytes.
    const size_t capacity = static_cast<size_t>(BlockSize - 4) / 20;
    TTabIndexResult result;
    std::vector<TTabIndexEntry> level = std::move(Leaves);
    std::vector<uint8_t> block(static_cast<size_t>(BlockSize));
    do {
        if (level.size() > capacity) SortTileRecursive(level, capacity);
        std::vector<TTabIndexEntry> parents;
        for (size_t start = 0; start < level.size(); start += capacity) {
            const size_t count = std::min(capacity, level.size() - start);
            std::fill(block.begin(), block.end(), 0);
            Put16(&block[0], kIndexBlock);
            Put16(&block[2], static_cast<uint16_t>(count));
            for (size_t i = 0; i < count; ++i) {
                const TTabIndexEntry& e = level[start + i];
                uint8_t* p = &block[4 + 20 * i];
                Put32(p, static_cast<uint32_t>(e.MinX));
                Put32(p + 4, static_cast<uint32_t>(e.MinY));
                Put32(p + 8, static_cast<uint32_t>(e.MaxX));
                Put32(p + 12, static_cast<uint32_t>(e.MaxY));
                Put32(p + 16, e.Block);
            }
            TTabIndexEntry parent = Union(&level[start], count);
            parent.Block = Allocate();
            Write(parent.Block, block);
            parents.push_back(parent);
        }
        level = std::move(parents);
        result.Levels += 1;
    } while (level.size() > 1);
    result.Root = level[0].Block;
    result.Bounds = level[0];
    return result;
}

}  // namespace itn::tab
