// The header block of a .map file: where its fields lie, and the coordinate system part of it
// obtained from GDAL's MapInfo driver for a CoordSys clause and bounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace itn::tab {

// Offsets of the header fields this module fills in; the rest comes from the template.
namespace header {
constexpr size_t kSize = 1024;
constexpr size_t kBlockSize = 0x106;      // int16
constexpr size_t kMbr = 0x110;            // int32 x 4: xmin, ymin, xmax, ymax
constexpr size_t kFirstIndex = 0x130;     // int32: root of the spatial index
constexpr size_t kFirstGarbage = 0x134;   // int32
constexpr size_t kFirstTool = 0x138;      // int32: first drawing tool block
constexpr size_t kNumPoints = 0x13C;      // int32 x 4: points, lines, regions, texts
constexpr size_t kMaxCoordBuf = 0x14C;    // int32: largest coordinate block chain of one object block
constexpr size_t kIndexDepth = 0x15F;     // byte: index levels plus one for the object blocks
constexpr size_t kQuadrant = 0x161;       // byte
constexpr size_t kNumPens = 0x164;        // byte x 4: pens, brushes, symbols, fonts
constexpr size_t kNumToolBlocks = 0x168;  // byte
constexpr size_t kXScale = 0x170;         // double x 4: x scale, y scale, x displacement, y displacement
}  // namespace header

struct TTabMapHeader {
    std::array<uint8_t, header::kSize> Bytes{};  // the header of an empty table
    int BlockSize = 0;
    int Quadrant = 1;
    double XScale = 1, YScale = 1, XDispl = 0, YDispl = 0;
};

// The block size of every .map file this module writes: large blocks mean few writes, and
// MapInfo reads blocks of 512 to 32256 bytes.
constexpr int kMapBlockSize = 16384;

// Registers GDAL's drivers once (its messages kept off the terminal); true when the MapInfo
// driver is there.
bool MapInfoDriverAvailable();

// The header GDAL's driver writes for an empty table with this CoordSys clause and these
// bounds (all 0: the driver's default bounds for the projection). Throws ETabError.
TTabMapHeader MapHeaderFor(const std::string& CoordSys, double North, double South, double East, double West);
// The scale, displacement and quadrant read back from a header's bytes.
void ReadCoordinateFields(TTabMapHeader& Header);

}  // namespace itn::tab
