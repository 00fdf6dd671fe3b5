#include "gis/gpkg_rtree.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace itn {

namespace {

constexpr int kBytesPerCell = 8 + 4 * 4;  // id, then minx, maxx, miny, maxy as 32-bit floats

// The float at or below Value, and the float at or above it: a box rounded to floats must
// still hold the feature.
float FloatDown(double Value) {
    float f = static_cast<float>(Value);
    if (static_cast<double>(f) > Value) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float FloatUp(double Value) {
    float f = static_cast<float>(Value);
    if (static_cast<double>(f) < Value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

void PutBig16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void PutBig32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void PutBig64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
}

class TStatement {
public:
    TStatement(sqlite3* Db, const std::string& Sql) : FDb(Db) {
        if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &FStatement, nullptr) != SQLITE_OK) Fail();
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    void Run(int64_t A, int64_t B) {
        sqlite3_bind_int64(FStatement, 1, A);
        sqlite3_bind_int64(FStatement, 2, B);
        Step();
    }
    void Run(int64_t A, const void* Blob, int Size) {
        sqlite3_bind_int64(FStatement, 1, A);
        sqlite3_bind_blob(FStatement, 2, Blob, Size, SQLITE_STATIC);
        Step();
    }
    int64_t Single() {
        if (sqlite3_step(FStatement) != SQLITE_ROW) Fail();
        return sqlite3_column_int64(FStatement, 0);
    }

private:
    void Step() {
        if (sqlite3_step(FStatement) != SQLITE_DONE) Fail();
        sqlite3_reset(FStatement);
    }
    [[noreturn]] void Fail() const { throw std::runtime_error(sqlite3_errmsg(FDb)); }

    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

std::string Quoted(const std::string& Name) {
    std::string q = "\"";
    for (char c : Name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

void TGpkgSpatialIndex::Add(int64_t Id, double MinX, double MaxX, double MinY, double MaxY) {
    if (Id <= 0 || Id > std::numeric_limits<uint32_t>::max())
        throw std::runtime_error("The spatial index takes feature numbers from 1 to 4294967295");
    FBoxes.push_back(TBox{FloatDown(MinX), FloatUp(MaxX), FloatDown(MinY), FloatUp(MaxY), static_cast<uint32_t>(Id)});
}

void TGpkgSpatialIndex::Write(sqlite3* Db, const std::string& RtreeName) {
    // The module made node 1, the root, as large as every node must be.
    const int nodeSize = static_cast<int>(
        TStatement(Db, "SELECT length(data) FROM " + Quoted(RtreeName + "_node") + " WHERE nodeno = 1").Single());
    const size_t perNode = static_cast<size_t>((nodeSize - 4) / kBytesPerCell);
    if (perNode < 2) throw std::runtime_error("Unexpected node size of the spatial index: " + std::to_string(nodeSize));

    TStatement nodes(Db, "INSERT OR REPLACE INTO " + Quoted(RtreeName + "_node") + "(nodeno, data) VALUES (?, ?)");
    std::vector<unsigned char> node(static_cast<size_t>(nodeSize));
    uint32_t lastId = 0;
    for (const TBox& box : FBoxes) lastId = std::max(lastId, box.Id);
    std::vector<uint32_t> leafOf(FBoxes.empty() ? 0 : static_cast<size_t>(lastId) + 1, 0);
    std::vector<uint32_t> parentOf(2, 0);  // by node number; nodes 0 and 1 have none
    uint32_t nextNode = 2;
    uint32_t depth = 0;

    std::vector<TBox> level = std::move(FBoxes);
    FBoxes = {};
    auto centreX = [](const TBox& b) { return static_cast<double>(b.MinX) + b.MaxX; };
    auto centreY = [](const TBox& b) { return static_cast<double>(b.MinY) + b.MaxY; };
    while (true) {
        const size_t n = level.size();
        const bool root = n <= perNode;
        std::vector<TBox> above;
        // Sort-tile-recursive: vertical slices of about sqrt(nodes) nodes each, sorted by y.
        std::vector<std::pair<size_t, size_t>> groups;  // entries of one node: [begin, end)
        if (root) {
            groups.emplace_back(0, n);
        } else {
            const size_t nodeCount = (n + perNode - 1) / perNode;
            const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodeCount))));
            const size_t perSlice = slices * perNode;
            std::sort(level.begin(), level.end(), [&](const TBox& a, const TBox& b) { return centreX(a) < centreX(b); });
            for (size_t s = 0; s < n; s += perSlice) {
                const size_t end = std::min(n, s + perSlice);
                std::sort(level.begin() + static_cast<std::ptrdiff_t>(s), level.begin() + static_cast<std::ptrdiff_t>(end),
                          [&](const TBox& a, const TBox& b) { return centreY(a) < centreY(b); });
                // The slice's entries spread evenly over as few nodes as hold them.
                const size_t k = end - s, q = (k + perNode - 1) / perNode;
                for (size_t i = 0; i < q; ++i) groups.emplace_back(s + i * k / q, s + (i + 1) * k / q);
            }
        }
        for (const auto& [begin, end] : groups) {
            const uint32_t number = root ? 1 : nextNode++;
            std::fill(node.begin(), node.end(), 0);
            // The root's first two bytes hold the tree's depth (0: the root is a leaf).
            if (root) PutBig16(node.data(), depth);
            PutBig16(node.data() + 2, static_cast<uint32_t>(end - begin));
            TBox box{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), number};
            for (size_t i = begin; i < end; ++i) {
                const TBox& entry = level[i];
                unsigned char* cell = node.data() + 4 + (i - begin) * kBytesPerCell;
                PutBig64(cell, entry.Id);
                PutBig32(cell + 4 * 2, std::bit_cast<uint32_t>(entry.MinX));
                PutBig32(cell + 4 * 3, std::bit_cast<uint32_t>(entry.MaxX));
                PutBig32(cell + 4 * 4, std::bit_cast<uint32_t>(entry.MinY));
                PutBig32(cell + 4 * 5, std::bit_cast<uint32_t>(entry.MaxY));
                box.MinX = std::min(box.MinX, entry.MinX);
                box.MaxX = std::max(box.MaxX, entry.MaxX);
                box.MinY = std::min(box.MinY, entry.MinY);
                box.MaxY = std::max(box.MaxY, entry.MaxY);
                if (depth == 0) {
                    leafOf[entry.Id] = number;
                } else {
                    parentOf[entry.Id] = number;
                }
            }
            nodes.Run(number, node.data(), nodeSize);
            if (!root) {
                above.push_back(box);
                parentOf.push_back(0);
            }
        }
        if (root) break;
        level = std::move(above);
        ++depth;
    }
    level = {};

    TStatement rowids(Db, "INSERT INTO " + Quoted(RtreeName + "_rowid") + "(rowid, nodeno) VALUES (?, ?)");
    for (size_t id = 1; id < leafOf.size(); ++id) {
        if (leafOf[id] != 0) rowids.Run(static_cast<int64_t>(id), leafOf[id]);
    }
    leafOf = {};
    TStatement parents(Db, "INSERT INTO " + Quoted(RtreeName + "_parent") + "(nodeno, parentnode) VALUES (?, ?)");
    for (size_t number = 2; number < parentOf.size(); ++number) parents.Run(static_cast<int64_t>(number), parentOf[number]);
}

}  // namespace itn
