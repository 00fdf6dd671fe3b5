// The limits of MapInfo's native table format that the writers check before writing.
#pragma once

#include <cstdint>

namespace itn::tab {

// Each file of a native table holds its offsets in signed 32 bits: none may reach 2 GB.
constexpr uint64_t kMaxTableFileSize = 0x7FFFFFFF;
constexpr int kMaxFields = 250;
constexpr int kMaxCharWidth = 254;
// A record longer than this needs a table of version 1200.
constexpr int kVersion1200RecordLength = 4000;
// Objects: nodes of one object, polygons of one region, sections of one polyline.
constexpr int64_t kMaxObjectNodes = 134217724;
constexpr int64_t kMaxRegionPolygons = 20648881;
constexpr int64_t kMaxPolylineSections = 24403223;
// Objects refer to their pen, brush and symbol by a one-byte number.
constexpr int kMaxStyles = 255;
// Integer coordinates of the .map file run from -1e9 to 1e9.
constexpr double kMaxIntCoordinate = 1000000000.0;

// The size limit is a parameter so that tests can reach it without writing 2 GB.
struct TTabLimits {
    uint64_t MaxFileSize = kMaxTableFileSize;
};

}  // namespace itn::tab
