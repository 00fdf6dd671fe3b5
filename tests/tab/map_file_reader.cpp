#include "map_file_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "test_support.h"

namespace itn::test {

namespace {

class TBytes {
public:
    explicit TBytes(std::string b) : FB(std::move(b)) {}
    bool Has(size_t at, size_t n) const { return at + n <= FB.size(); }
    uint8_t U8(size_t at) const { return Has(at, 1) ? static_cast<uint8_t>(FB[at]) : 0; }
    int16_t I16(size_t at) const {
        int16_t v = 0;
        if (Has(at, 2)) std::memcpy(&v, FB.data() + at, 2);
        return v;
    }
    int32_t I32(size_t at) const {
        int32_t v = 0;
        if (Has(at, 4)) std::memcpy(&v, FB.data() + at, 4);
        return v;
    }
    double F64(size_t at) const {
        double v = 0;
        if (Has(at, 8)) std::memcpy(&v, FB.data() + at, 8);
        return v;
    }
    std::string Slice(size_t at, size_t n) const { return Has(at, n) ? FB.substr(at, n) : std::string(); }
    size_t Size() const { return FB.size(); }

private:
    std::string FB;
};

struct TBox {
    int32_t MinX, MinY, MaxX, MaxY;
    bool Contains(const TBox& b) const { return MinX <= b.MinX && MinY <= b.MinY && b.MaxX <= MaxX && b.MaxY <= MaxY; }
};

bool Compressed(int Type) { return Type % 3 == 1; }
bool IsRegion(int Type) { return Type == 0x0D || Type == 0x0E || Type == 0x2E || Type == 0x2F || Type == 0x3D || Type == 0x3E; }
bool IsSinglePolyline(int Type) { return Type == 0x07 || Type == 0x08; }
int VersionOf(int Type) { return Type < 0x2E ? 300 : Type < 0x34 ? 450 : Type < 0x3A ? 650 : 800; }

}  // namespace

TMapFile ReadMapFile(const std::string& Base) {
    TMapFile out;
    const TBytes m(ReadFile(Base + ".map"));
    const TBytes ids(ReadFile(Base + ".id"));
    auto problem = [&](const std::string& what) { out.Problems.push_back(what); };
    if (m.Size() < 1024 || m.I32(0x100) != 42424242) {
        problem("no .map header");
        return out;
    }
    auto& h = out.Header;
    const int bs = m.I16(0x106);
    h["version"] = m.I16(0x104);
    h["block size"] = bs;
    h["coordsys to distance units"] = m.F64(0x108);
    const char* mbr[] = {"xmin", "ymin", "xmax", "ymax"};
    for (int i = 0; i < 4; ++i) h[mbr[i]] = m.I32(0x110 + 4 * i);
    h["garbage block"] = m.I32(0x134);
    const char* counts[] = {"points", "lines", "regions", "texts", "coordinate buffer"};
    for (int i = 0; i < 5; ++i) h[counts[i]] = m.I32(0x13C + 4 * i);
    const char* bytes[] = {"distance units", "index depth", "precision", "quadrant", "reflect x", "type sizes",
                           "pens", "brushes", "symbols", "fonts", "tool blocks"};
    for (int i = 0; i < 11; ++i) h[bytes[i]] = m.U8(0x15E + i);
    h["datum"] = m.I16(0x16A);
    h["projection"] = m.U8(0x16D);
    h["ellipsoid"] = m.U8(0x16E);
    h["units"] = m.U8(0x16F);
    for (int i = 0; i < 4; ++i) h["scale/displacement " + std::to_string(i)] = m.F64(0x170 + 8 * i);
    for (int i = 0; i < 14; ++i) h["projection/datum parameter " + std::to_string(i)] = m.F64(0x190 + 8 * i);
    h["affine"] = m.U8(0x200);
    uint32_t sum = 0;
    for (size_t i = 0; i < 256; ++i) sum = sum * 31 + m.U8(i);
    h["object sizes checksum"] = sum;
    const auto type_size = [&](int type) { return m.U8(static_cast<size_t>(type)) & 0x7F; };

    // Drawing tools: every definition with the number of objects it claims.
    struct TTool {
        std::string Bytes;
        int32_t Claimed;
        int Used = 0;
    };
    std::map<int, std::vector<TTool>> tools;
    int tool_blocks = 0;
    for (int32_t t = m.I32(0x138); t != 0 && tool_blocks < 300; ++tool_blocks) {
        if (m.I16(t) != 5) {
            problem("tool block expected at " + std::to_string(t));
            break;
        }
        const int used = m.I16(t + 2);
        for (size_t p = static_cast<size_t>(t) + 8; p < static_cast<size_t>(t) + 8 + used;) {
            const int kind = m.U8(p);
            const size_t size = kind == 1 ? 11 : kind == 3 ? 37 : 13;
            tools[kind].push_back({m.Slice(p + 5, size - 5), m.I32(p + 1)});
            p += size;
        }
        t = m.I32(t + 4);
    }
    if (tool_blocks != h["tool blocks"]) problem("tool block count differs from the header");
    if (static_cast<int>(tools[1].size()) != h["pens"] || static_cast<int>(tools[2].size()) != h["brushes"] ||
        static_cast<int>(tools[4].size()) != h["symbols"])
        problem("tool counts differ from the header");
    const auto tool = [&](int kind, int index) -> std::string {
        if (index == 0) return "none";
        auto& list = tools[kind];
        if (index < 0 || static_cast<size_t>(index) > list.size()) {
            problem("tool number out of range");
            return "?";
        }
        list[static_cast<size_t>(index) - 1].Used += 1;
        return list[static_cast<size_t>(index) - 1].Bytes;
    };

    // Coordinates of one object, following its chain of coordinate blocks.
    const auto coord_bytes = [&](int32_t ptr, int32_t size) {
        std::string data;
        size_t block = static_cast<size_t>(ptr / bs) * static_cast<size_t>(bs);
        size_t pos = static_cast<size_t>(ptr);
        for (int hops = 0; static_cast<int32_t>(data.size()) < size; ++hops) {
            if (m.I16(block) != 3 || hops > 100000) {
                problem("coordinate block expected at " + std::to_string(block));
                break;
            }
            const size_t end = block + 8 + static_cast<size_t>(m.I16(block + 2));
            const size_t take = std::min(end - std::min(end, pos), static_cast<size_t>(size) - data.size());
            data += m.Slice(pos, take);
            if (static_cast<int32_t>(data.size()) < size) {
                block = static_cast<size_t>(m.I32(block + 4));
                pos = block + 8;
            }
        }
        return TBytes(data);
    };

    std::map<size_t, TBox> object_boxes;  // union of the objects of each object block
    std::vector<std::pair<size_t, TBox>> object_in_block;
    int found[3] = {0, 0, 0};
    for (size_t r = 0; r * 4 + 4 <= ids.Size(); ++r) {
        TMapObject o;
        o.Record = static_cast<int>(r + 1);
        const int32_t offset = ids.I32(r * 4);
        if (offset == 0) {
            out.Objects.push_back(o);
            continue;
        }
        const size_t block = static_cast<size_t>(offset / bs) * static_cast<size_t>(bs);
        if (m.I16(block) != 2 || offset >= static_cast<int32_t>(block + 20 + m.I16(block + 2)))
            problem("record " + std::to_string(r + 1) + " points outside an object block");
        const size_t p = static_cast<size_t>(offset);
        o.Type = m.U8(p);
        o.Id = m.I32(p + 1);
        const bool c = Compressed(o.Type);
        TBox box{};
        if (o.Type == 0x01 || o.Type == 0x02) {
            const int32_t cx = c ? m.I32(block + 4) : 0, cy = c ? m.I32(block + 8) : 0;
            const int32_t x = c ? cx + m.I16(p + 5) : m.I32(p + 5), y = c ? cy + m.I16(p + 7) : m.I32(p + 9);
            o.Fields = {x, y};
            o.Symbol = tool(4, m.U8(p + type_size(o.Type) - 1));
            box = {x, y, x, y};
            found[0] += 1;
        } else if (o.Type == 0x04 || o.Type == 0x05) {
            const int32_t cx = c ? m.I32(block + 4) : 0, cy = c ? m.I32(block + 8) : 0;
            for (int i = 0; i < 4; ++i)
                o.Fields.push_back(c ? (i % 2 ? cy : cx) + m.I16(p + 5 + 2 * i) : m.I32(p + 5 + 4 * i));
            o.Pen = tool(1, m.U8(p + type_size(o.Type) - 1));
            box = {std::min(o.Fields[0], o.Fields[2]), std::min(o.Fields[1], o.Fields[3]),
                   std::max(o.Fields[0], o.Fields[2]), std::max(o.Fields[1], o.Fields[3])};
            found[1] += 1;
        } else {
            const int32_t ptr = m.I32(p + 5), size = m.I32(p + 9);
            size_t q = p + 13;
            int32_t sections = 1;
            if (VersionOf(o.Type) >= 800) {
                sections = m.I32(q);
                q += 37;
            } else if (!IsSinglePolyline(o.Type)) {
                sections = m.I16(q);
                q += 2;
            }
            int32_t lx, ly, ox = 0, oy = 0;
            if (c) {
                ox = m.I32(q + 4);
                oy = m.I32(q + 8);
                lx = ox + m.I16(q);
                ly = oy + m.I16(q + 2);
                box = {ox + m.I16(q + 12), oy + m.I16(q + 14), ox + m.I16(q + 16), oy + m.I16(q + 18)};
                q += 20;
            } else {
                lx = m.I32(q);
                ly = m.I32(q + 4);
                box = {m.I32(q + 8), m.I32(q + 12), m.I32(q + 16), m.I32(q + 20)};
                q += 24;
            }
            o.Fields = {box.MinX, box.MinY, box.MaxX, box.MaxY, lx, ly, ox, oy, sections, size};
            o.Pen = tool(1, m.U8(q));
            if (IsRegion(o.Type)) o.Brush = tool(2, m.U8(q + 1));
            found[IsRegion(o.Type) ? 2 : 1] += 1;
            const TBytes data = coord_bytes(ptr, size);
            size_t d = 0;
            const int version = VersionOf(o.Type);
            int64_t vertices = IsSinglePolyline(o.Type) ? size / (c ? 4 : 8) : 0;
            if (!IsSinglePolyline(o.Type)) {
                for (int s = 0; s < sections; ++s) {
                    const int32_t n = version >= 450 ? data.I32(d) : data.I16(d);
                    d += version >= 450 ? 4 : 2;
                    const int32_t holes = version >= 800 ? data.I32(d) : data.I16(d);
                    d += version >= 800 ? 4 : 2;
                    o.Coordinates.push_back(n);
                    o.Coordinates.push_back(holes);
                    for (int k = 0; k < 4; ++k) {
                        o.Coordinates.push_back(c ? (k % 2 ? oy : ox) + data.I16(d) : data.I32(d));
                        d += c ? 2 : 4;
                    }
                    o.Coordinates.push_back(data.I32(d));  // offset of the section's vertices
                    d += 4;
                    vertices += n;
                }
            }
            for (int64_t v = 0; v < vertices; ++v) {
                const int32_t x = c ? ox + data.I16(d) : data.I32(d);
                const int32_t y = c ? oy + data.I16(d + 2) : data.I32(d + 4);
                d += c ? 4 : 8;
                if (x < box.MinX || x > box.MaxX || y < box.MinY || y > box.MaxY)
                    problem("record " + std::to_string(r + 1) + " has a vertex outside its bounds");
                o.Coordinates.push_back(x);
                o.Coordinates.push_back(y);
            }
            if (d != data.Size()) problem("record " + std::to_string(r + 1) + ": coordinate size differs from its data");
        }
        if (o.Id != o.Record) problem("object of record " + std::to_string(r + 1) + " carries id " + std::to_string(o.Id));
        auto [it, added] = object_boxes.emplace(block, box);
        if (!added) it->second = {std::min(it->second.MinX, box.MinX), std::min(it->second.MinY, box.MinY),
                                  std::max(it->second.MaxX, box.MaxX), std::max(it->second.MaxY, box.MaxY)};
        out.Objects.push_back(std::move(o));
    }
    if (found[0] != h["points"] || found[1] != h["lines"] || found[2] != h["regions"])
        problem("object counts differ from the header");
    for (auto& [kind, list] : tools)
        for (const TTool& t : list)
            if (t.Claimed != t.Used) problem("a drawing tool claims " + std::to_string(t.Claimed) + " objects, " +
                                             std::to_string(t.Used) + " use it");

    // Spatial index: balanced, every entry holding what it points to, every object block once.
    std::set<size_t> indexed;
    std::set<int> leaf_depths;
    std::function<TBox(size_t, int)> walk = [&](size_t node, int depth) -> TBox {
        if (m.I16(node) == 1) {
            const int n = m.I16(node + 2);
            TBox all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (int i = 0; i < n; ++i) {
                const size_t e = node + 4 + 20 * static_cast<size_t>(i);
                const TBox entry{m.I32(e), m.I32(e + 4), m.I32(e + 8), m.I32(e + 12)};
                const TBox child = walk(static_cast<size_t>(m.I32(e + 16)), depth + 1);
                if (!entry.Contains(child)) problem("an index entry does not hold its child's bounds");
                all = {std::min(all.MinX, entry.MinX), std::min(all.MinY, entry.MinY), std::max(all.MaxX, entry.MaxX),
                       std::max(all.MaxY, entry.MaxY)};
            }
            return all;
        }
        if (m.I16(node) != 2) {
            problem("index entry to a block that is neither index nor objects");
            return {0, 0, 0, 0};
        }
        if (!indexed.insert(node).second) problem("an object block is indexed twice");
        leaf_depths.insert(depth);
        const auto it = object_boxes.find(node);
        return it != object_boxes.end() ? it->second : TBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    };
    const int32_t root = m.I32(0x130);
    if (root != 0) {
        const TBox all = walk(static_cast<size_t>(root), 0);
        if (all.MinX != h["xmin"] || all.MinY != h["ymin"] || all.MaxX != h["xmax"] || all.MaxY != h["ymax"])
            problem("the header's bounds differ from the index's");
    }
    for (const auto& [block, box] : object_boxes)
        if (!indexed.count(block)) problem("an object block is missing from the index");
    if (leaf_depths.size() > 1) problem("the index is not balanced");
    out.IndexLevels = leaf_depths.empty() ? 0 : *leaf_depths.begin();
    out.ObjectBlocks = static_cast<int>(indexed.size());
    if ((root == 0 ? 0 : out.IndexLevels + 1) != h["index depth"]) problem("the header's index depth differs");
    return out;
}

}  // namespace itn::test
