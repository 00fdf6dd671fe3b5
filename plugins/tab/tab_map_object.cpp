#include "tab_map_object.h"

#include <algorithm>
#include <cstdio>

#include "tab_bytes.h"
#include "tab_limits.h"

namespace itn::tab {

namespace {

// Object types of version 300 hold at most 32767 vertices; version 450 ones at most 32767
// sections and 1048575 vertices plus three per section.
constexpr int64_t kMaxV300Vertices = 32767;
constexpr int64_t kMaxV450Sections = 32767;
constexpr int64_t kMaxV450Vertices = 1048575;

bool NeedsV800(int64_t Sections, int64_t Vertices) {
    return Sections > kMaxV450Sections || Sections * 3 + Vertices > kMaxV450Vertices;
}

// The object type of a polyline or region of this size and the file version it needs: the
// plain type up to the version 300 limits, else its version 450 or 800 form.
void SizedType(int64_t Sections, int64_t Vertices, uint8_t V300, uint8_t V450, uint8_t V800, uint8_t& Type,
               int& Version) {
    if (NeedsV800(Sections, Vertices)) {
        Type = V800;
        Version = 800;
    } else if (Vertices > kMaxV300Vertices) {
        Type = V450;
        Version = 450;
    } else {
        Type = V300;
        Version = 300;
    }
}

std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Even-odd test of a point against one ring.
bool InRing(const TTabPoint* Ring, uint32_t Count, double X, double Y) {
    bool inside = false;
    for (uint32_t i = 0, j = Count - 1; i < Count; j = i++) {
        const TTabPoint& a = Ring[i];
        const TTabPoint& b = Ring[j];
        if (((a.Y <= Y && Y < b.Y) || (b.Y <= Y && Y < a.Y)) && X < (b.X - a.X) * (Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// The label point of the polygon made of the rings First to End - 1 (its outer ring first),
// as MapInfo's tools place it: the middle of its bounds when that lies inside it, else the
// middle of the longest span cut by five horizontal lines, each moved halfway between the
// nearest vertices above and below it. False when the polygon gives no such point.
bool PolygonLabel(const std::vector<TTabPoint>& Points, const std::vector<TTabPart>& Parts, size_t First, size_t End,
                  TTabPoint& Label) {
    const TTabPart& outer = Parts[First];
    double xmin = Points[outer.First].X, xmax = xmin, ymin = Points[outer.First].Y, ymax = ymin;
    for (uint32_t i = outer.First; i < outer.First + outer.Count; ++i) {
        xmin = std::min(xmin, Points[i].X);
        xmax = std::max(xmax, Points[i].X);
        ymin = std::min(ymin, Points[i].Y);
        ymax = std::max(ymax, Points[i].Y);
    }
    Label = {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0};
    bool inside = false;
    for (size_t r = First; r < End; ++r)
        if (InRing(&Points[Parts[r].First], Parts[r].Count, Label.X, Label.Y)) inside = !inside;
    if (inside) return true;

    constexpr int kScanlines = 5;
    const double step = (ymax - ymin) / kScanlines;
    double longest = 0;
    std::vector<double> xs;
    for (int k = 1; k <= kScanlines; ++k) {
        double y = ymax - k * step;
        // The nearest vertex heights below and at or above the line.
        bool have_lo = false, have_hi = false;
        double lo = 0, hi = 0;
        for (size_t r = First; r < End; ++r) {
            for (uint32_t i = Parts[r].First; i < Parts[r].First + Parts[r].Count; ++i) {
                const double py = Points[i].Y;
                if (py < y && (!have_lo || y - py < y - lo)) {
                    lo = py;
                    have_lo = true;
                }
                if (py >= y && (!have_hi || py - y < hi - y)) {
                    hi = py;
                    have_hi = true;
                }
            }
        }
        if (!have_lo) lo = y + 1;
        if (!have_hi) hi = y - 1;
        if (lo == hi) return false;
        y = (hi + lo) / 2.0;
        xs.clear();
        for (size_t r = First; r < End; ++r) {
            const TTabPoint* ring = &Points[Parts[r].First];
            const uint32_t n = Parts[r].Count;
            for (uint32_t i = 0; i < n; ++i) {
                const TTabPoint& a = ring[i == 0 ? n - 1 : i - 1];
                const TTabPoint& b = ring[i];
                if (y < std::min(a.Y, b.Y) || y > std::max(a.Y, b.Y) || a.Y == b.Y) continue;
                xs.push_back(a.X + (y - a.Y) * ((b.X - a.X) / (b.Y - a.Y)));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i + 1] - xs[i] > longest) {
                longest = xs[i + 1] - xs[i];
                Label = {(xs[i] + xs[i + 1]) / 2, y};
            }
        }
    }
    if (Label.X < xmin || Label.X > xmax || Label.Y < ymin || Label.Y > ymax) return false;
    return longest > 0;
}

}  // namespace

void TTabObjectBuilder::ToInt(double X, double Y, int32_t& IX, int32_t& IY) const {
    const int q = FHeader.Quadrant;
    const double tx = (q == 2 || q == 3 || q == 0) ? -X * FHeader.XScale - FHeader.XDispl : X * FHeader.XScale + FHeader.XDispl;
    const double ty = (q == 3 || q == 4 || q == 0) ? -Y * FHeader.YScale - FHeader.YDispl : Y * FHeader.YScale + FHeader.YDispl;
    if (!(tx >= -kMaxIntCoordinate && tx <= kMaxIntCoordinate && ty >= -kMaxIntCoordinate && ty <= kMaxIntCoordinate)) {
        const double x1 = (-kMaxIntCoordinate - FHeader.XDispl) / FHeader.XScale;
        const double x2 = (kMaxIntCoordinate - FHeader.XDispl) / FHeader.XScale;
        const double y1 = (-kMaxIntCoordinate - FHeader.YDispl) / FHeader.YScale;
        const double y2 = (kMaxIntCoordinate - FHeader.YDispl) / FHeader.YScale;
        throw ETabError("Cannot write \"" + *FWhere + "\": the point (" + Number(X) + ", " + Number(Y) + ") of record " +
                        std::to_string(FRecord) + " lies outside the table's bounds (" + Number(std::min(x1, x2)) +
                        ", " + Number(std::min(y1, y2)) + ") - (" + Number(std::max(x1, x2)) + ", " +
                        Number(std::max(y1, y2)) + ")");
    }
    IX = static_cast<int32_t>(tx < 0 ? tx - 0.5 : tx + 0.5);
    IY = static_cast<int32_t>(ty < 0 ? ty - 0.5 : ty + 0.5);
}

void TTabObjectBuilder::Add(const TTabPoint& P, TTabMapObject& Object) {
    int32_t x, y;
    ToInt(P.X, P.Y, x, y);
    Object.XY.push_back(x);
    Object.XY.push_back(y);
}

// Bounds of the sections and the object; the object type, compressed when its bounds span
// less than 65535 integer units either way.
void TTabObjectBuilder::Finish(TTabMapObject& Object, uint8_t BaseType, int Version) {
    Object.MinX = Object.MinY = INT32_MAX;
    Object.MaxX = Object.MaxY = INT32_MIN;
    for (TTabSection& s : Object.Sections) {
        s.MinX = s.MinY = INT32_MAX;
        s.MaxX = s.MaxY = INT32_MIN;
        for (uint32_t i = s.First; i < s.First + s.Count; ++i) {
            const int32_t x = Object.XY[2 * i], y = Object.XY[2 * i + 1];
            s.MinX = std::min(s.MinX, x);
            s.MaxX = std::max(s.MaxX, x);
            s.MinY = std::min(s.MinY, y);
            s.MaxY = std::max(s.MaxY, y);
        }
        Object.MinX = std::min(Object.MinX, s.MinX);
        Object.MaxX = std::max(Object.MaxX, s.MaxX);
        Object.MinY = std::min(Object.MinY, s.MinY);
        Object.MaxY = std::max(Object.MaxY, s.MaxY);
    }
    Object.OrgX = static_cast<int32_t>((static_cast<int64_t>(Object.MinX) + Object.MaxX) / 2);
    Object.OrgY = static_cast<int32_t>((static_cast<int64_t>(Object.MinY) + Object.MaxY) / 2);
    Object.Compressed = static_cast<int64_t>(Object.MaxX) - Object.MinX < 65535 &&
                        static_cast<int64_t>(Object.MaxY) - Object.MinY < 65535;
    Object.Type = Object.Compressed ? static_cast<uint8_t>(BaseType - 1) : BaseType;
    Object.Version = Version;
}

void TTabObjectBuilder::Build(int FeatureType, const std::vector<TTabPoint>& Points, const std::vector<TTabPart>& Parts,
                              TTabMapObject& Object, const std::string& Where, uint64_t Record) {
    FWhere = &Where;
    FRecord = Record;
    Object.Kind = TTabObjectKind::None;
    Object.XY.clear();
    Object.Sections.clear();
    const auto too_big = [&](const std::string& what) {
        return ETabError("Cannot write \"" + Where + "\": " + what + " (record " + std::to_string(Record) + ")");
    };

    if (FeatureType == 1) {  // point: the first vertex
        if (Parts.empty() || Parts[0].Count == 0) return;
        Add(Points[Parts[0].First], Object);
        Object.Kind = TTabObjectKind::Point;
        Object.Type = objtype::kSymbol;
        Object.Compressed = false;
        Object.Version = 300;
        Object.MinX = Object.MaxX = Object.XY[0];
        Object.MinY = Object.MaxY = Object.XY[1];
        return;
    }

    if (FeatureType == 5) {  // polyline
        int64_t sections = 0, vertices = 0;
        const TTabPart* first = nullptr;
        for (const TTabPart& p : Parts) {
            if (p.Count == 0) continue;
            if (!first) first = &p;
            sections += 1;
            vertices += p.Count == 1 ? 2 : p.Count;
        }
        if (sections == 0) return;
        if (sections > kMaxPolylineSections)
            throw too_big("a MapInfo polyline cannot have more than " + std::to_string(kMaxPolylineSections) +
                          " sections");
        if (vertices > kMaxObjectNodes)
            throw too_big("a MapInfo object cannot have more than " + std::to_string(kMaxObjectNodes) + " nodes");
        Object.XY.reserve(static_cast<size_t>(2 * vertices));
        for (const TTabPart& p : Parts) {
            if (p.Count == 0) continue;
            TTabSection s;
            s.First = static_cast<uint32_t>(Object.XY.size() / 2);
            for (uint32_t i = 0; i < p.Count; ++i) Add(Points[p.First + i], Object);
            if (p.Count == 1) Add(Points[p.First], Object);  // a zero-length line
            s.Count = static_cast<uint32_t>(Object.XY.size() / 2) - s.First;
            Object.Sections.push_back(s);
        }
        if (sections == 1 && vertices == 2) {
            Object.Kind = TTabObjectKind::Line;
            Object.Type = objtype::kLine;
            Object.Compressed = false;
            Object.Version = 300;
            Object.MinX = std::min(Object.XY[0], Object.XY[2]);
            Object.MaxX = std::max(Object.XY[0], Object.XY[2]);
            Object.MinY = std::min(Object.XY[1], Object.XY[3]);
            Object.MaxY = std::max(Object.XY[1], Object.XY[3]);
            return;
        }
        // Label point: the middle vertex of the first section, or the middle of its two middle ones.
        const uint32_t n = first->Count;
        const TTabPoint* v = &Points[first->First];
        TTabPoint label = v[n / 2];
        if (n % 2 == 0) label = {(v[n / 2 - 1].X + v[n / 2].X) / 2.0, (v[n / 2 - 1].Y + v[n / 2].Y) / 2.0};
        uint8_t type;
        int version;
        SizedType(sections, vertices, sections == 1 ? objtype::kPolyline : objtype::kMultiPolyline,
                  objtype::kMultiPolylineV450, objtype::kMultiPolylineV800, type, version);
        Object.Kind = TTabObjectKind::Polyline;
        Finish(Object, type, version);
        ToInt(label.X, label.Y, Object.LabelX, Object.LabelY);
        return;
    }

    if (FeatureType == 7) {  // region
        if (Parts.empty()) return;
        int64_t polygons = 0, vertices = 0;
        for (const TTabPart& p : Parts) {
            if (p.Count == 0)
                throw ETabError("Cannot write \"" + Where + "\": a ring of record " + std::to_string(Record) +
                                " has no vertices");
            polygons += (&p == &Parts[0] || p.StartsPolygon) ? 1 : 0;
            vertices += p.Count;
        }
        if (polygons > kMaxRegionPolygons)
            throw too_big("a MapInfo region cannot have more than " + std::to_string(kMaxRegionPolygons) + " polygons");
        if (vertices > kMaxObjectNodes)
            throw too_big("a MapInfo object cannot have more than " + std::to_string(kMaxObjectNodes) + " nodes");
        Object.XY.reserve(static_cast<size_t>(2 * vertices));
        size_t outer = 0;
        for (size_t r = 0; r < Parts.size(); ++r) {
            const TTabPart& p = Parts[r];
            if (r == 0 || p.StartsPolygon) outer = Object.Sections.size();
            else Object.Sections[outer].Holes += 1;
            TTabSection s;
            s.First = static_cast<uint32_t>(Object.XY.size() / 2);
            s.Count = p.Count;
            for (uint32_t i = 0; i < p.Count; ++i) Add(Points[p.First + i], Object);
            Object.Sections.push_back(s);
        }
        // The label point lies in the first polygon; failing that, in the middle of the bounds.
        size_t end = 1;
        while (end < Parts.size() && !Parts[end].StartsPolygon) ++end;
        TTabPoint label;
        if (!PolygonLabel(Points, Parts, 0, end, label)) {
            double xmin = Points[Parts[0].First].X, xmax = xmin, ymin = Points[Parts[0].First].Y, ymax = ymin;
            for (const TTabPart& p : Parts)
                for (uint32_t i = p.First; i < p.First + p.Count; ++i) {
                    xmin = std::min(xmin, Points[i].X);
                    xmax = std::max(xmax, Points[i].X);
                    ymin = std::min(ymin, Points[i].Y);
                    ymax = std::max(ymax, Points[i].Y);
                }
            label = {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0};
        }
        uint8_t type;
        int version;
        SizedType(static_cast<int64_t>(Parts.size()), vertices, objtype::kRegion, objtype::kRegionV450,
                  objtype::kRegionV800, type, version);
        Object.Kind = TTabObjectKind::Region;
        Finish(Object, type, version);
        ToInt(label.X, label.Y, Object.LabelX, Object.LabelY);
        return;
    }
}

}  // namespace itn::tab
