// One object of a .map file made from a feature's parts: its MapInfo type, its coordinates
// in the file's integers, its sections, bounds and label point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tab_map_header.h"

namespace itn::tab {

struct TTabPoint {
    double X = 0, Y = 0;
};

// One part of a feature as the caller handed it over.
struct TTabPart {
    uint32_t First = 0;   // into the feature's points
    uint32_t Count = 0;
    bool StartsPolygon = false;  // regions: the part begins another polygon
};

enum class TTabObjectKind { None, Point, Line, Polyline, Region };

// MapInfo object types (the compressed variant of a type is the code minus one).
namespace objtype {
constexpr uint8_t kSymbol = 0x02;
constexpr uint8_t kLine = 0x05;
constexpr uint8_t kPolyline = 0x08;
constexpr uint8_t kRegion = 0x0E;
constexpr uint8_t kMultiPolyline = 0x26;
constexpr uint8_t kRegionV450 = 0x2F;
constexpr uint8_t kMultiPolylineV450 = 0x32;
constexpr uint8_t kRegionV800 = 0x3E;
constexpr uint8_t kMultiPolylineV800 = 0x41;
}  // namespace objtype

struct TTabSection {
    uint32_t First = 0;  // into the object's vertices
    uint32_t Count = 0;
    int32_t Holes = 0;   // regions: inner rings following the outer ring of a polygon
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

struct TTabMapObject {
    TTabObjectKind Kind = TTabObjectKind::None;
    uint8_t Type = 0;
    bool Compressed = false;
    int Version = 300;            // the table version the object type needs
    std::vector<int32_t> XY;      // x, y of every vertex, sections one after the other
    std::vector<TTabSection> Sections;
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    int32_t LabelX = 0, LabelY = 0;  // label point (polylines and regions)
    int32_t OrgX = 0, OrgY = 0;      // origin of compressed coordinates
};

class TTabObjectBuilder {
public:
    explicit TTabObjectBuilder(const TTabMapHeader& Header) : FHeader(Header) {}

    // The object of a feature of type FeatureType (the mitab_c_create_feature numbers):
    // polylines leave out parts without vertices and double a single vertex; regions take a
    // part that starts a polygon as its outer ring and the parts after it as holes; points take
    // the first vertex. Throws ETabError with Where and Record in the text when a vertex lies
    // outside the table's bounds or the object exceeds MapInfo's limits.
    void Build(int FeatureType, const std::vector<TTabPoint>& Points, const std::vector<TTabPart>& Parts,
               TTabMapObject& Object, const std::string& Where, uint64_t Record);

private:
    void Add(const TTabPoint& P, TTabMapObject& Object);
    void ToInt(double X, double Y, int32_t& IX, int32_t& IY) const;
    void Finish(TTabMapObject& Object, uint8_t BaseType, int Version);

    const TTabMapHeader& FHeader;
    const std::string* FWhere = nullptr;
    uint64_t FRecord = 0;
};

}  // namespace itn::tab
