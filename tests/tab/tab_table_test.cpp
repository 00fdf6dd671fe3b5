// The table writer on its own: values and columns the format cannot hold, its size and style
// limits (the file size limit made small here), and the spatial index over many blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tab_bytes.h"
#include "tab_map_header.h"
#include "tab_spatial_index.h"
#include "tab_table.h"
#include "test_support.h"

namespace itn::tab {
namespace {

using test::TempDir;

const TTabMapHeader& LatLon() {
    static const TTabMapHeader header = MapHeaderFor("CoordSys Earth Projection 1, 104", 0, 0, 0, 0);
    return header;
}

std::string ErrorOf(const std::function<void()>& Step) {
    try {
        Step();
    } catch (const ETabError& e) {
        return e.what();
    }
    return "";
}

void Line(TTabTable& T, std::vector<TTabPoint> Points, int PenColor = 0) {
    TTabFeature* f = T.NewFeature(5);
    f->Points = std::move(Points);
    f->Parts = {{0, static_cast<uint32_t>(f->Points.size()), true}};
    f->Pen = PenOf(1, 2, PenColor);
    std::string error = ErrorOf([&] { T.WriteFeature(*f); });
    T.ReleaseFeature(f);
    if (!error.empty()) throw ETabError(error);
}

TEST(TabTable, ValueAColumnCannotHoldStopsThatFeatureOnly) {
    struct TCase {
        int Type, Width, Decimals;
        const char* Value;
        const char* Message;
    };
    const TCase cases[] = {
        {4, 1, 0, "12", "the value 12 does not fit the column V (Decimal 1,0)"},
        {4, 8, 2, "-12345.67", "the value -12345.67 does not fit the column V (Decimal 8,2)"},
        {4, 1, 0, "abc", "the value abc is not a valid value for the column V (Decimal 1,0)"},
        {2, 0, 0, "2147483648", "the value 2147483648 does not fit the column V (Integer)"},
        {2, 0, 0, "12abc", "the value 12abc is not a valid value for the column V (Integer)"},
        {3, 0, 0, "-32769", "the value -32769 does not fit the column V (Smallint)"},
        {5, 0, 0, "1,5", "the value 1,5 is not a valid value for the column V (Float)"},
        {6, 0, 0, "20230229", "the value 20230229 is not a valid value for the column V (Date, YYYYMMDD)"},
        {8, 0, 0, "240000000", "the value 240000000 is not a valid value for the column V (Time, HHMMSSmmm)"},
        {9, 0, 0, "2024010112600000",
         "the value 2024010112600000 is not a valid value for the column V (DateTime, YYYYMMDDHHMMSSmmm)"},
    };
    for (const TCase& c : cases) {
        TempDir dir;
        TTabTable t(dir / "t.tab", LatLon());
        t.AddField("V", c.Type, c.Width, c.Decimals);
        TTabFeature* bad = t.NewFeature(0);
        t.SetField(*bad, 0, c.Value);
        EXPECT_EQ(ErrorOf([&] { t.WriteFeature(*bad); }), c.Message);
        t.ReleaseFeature(bad);
        TTabFeature* good = t.NewFeature(0);
        t.SetField(*good, 0, "");
        t.WriteFeature(*good);
        t.ReleaseFeature(good);
        t.Close();
        EXPECT_EQ(Get32(reinterpret_cast<const uint8_t*>(test::ReadFile(dir / "t.dat").data()) + 4), 1u) << c.Value;
    }
}

TEST(TabTable, ColumnsTheFormatCannotHoldAreRefused) {
    TempDir dir;
    const std::string where = "Cannot add the column X to \"" + (dir / "t.tab") + "\": ";
    TTabTable t(dir / "t.tab", LatLon());
    EXPECT_EQ(ErrorOf([&] { t.AddField("X", 4, 2, 1); }), where + "a Decimal column cannot have width 2 and 1 decimals");
    EXPECT_EQ(ErrorOf([&] { t.AddField("X", 4, 0, 2); }), where + "a Decimal column cannot have width 0 and 2 decimals");
    EXPECT_EQ(ErrorOf([&] { t.AddField("X", 4, 22, 17); }), where + "a Decimal column cannot have width 22 and 17 decimals");
    EXPECT_EQ(ErrorOf([&] { t.AddField("X", 12, 0, 0); }), where + "unknown column type 12");
    for (int i = 0; i < 250; ++i) t.AddField("C" + std::to_string(i), 2, 0, 0);
    EXPECT_EQ(ErrorOf([&] { t.AddField("X", 2, 0, 0); }), where + "a MapInfo table cannot have more than 250 columns");

    TTabTable u(dir / "u.tab", LatLon());
    u.AddField("A", 2, 0, 0);
    u.ReleaseFeature(u.NewFeature(0));
    EXPECT_EQ(ErrorOf([&] { u.AddField("X", 2, 0, 0); }), where.substr(0, where.find('"')) + "\"" + (dir / "u.tab") +
                                                              "\": columns come before the first feature");
}

TEST(TabTable, FileSizeLimitStopsTheRecordThatWouldReachIt) {
    struct TCase {
        const char* Name;
        uint64_t Limit;
        int ColumnType, Width, Vertices;
        const char* File;
        int Record;
    };
    const TCase cases[] = {
        // 65 bytes of header, records of 201 bytes, the end mark: the 10th record would pass 2000.
        {"records", 2000, 1, 200, 0, "dat", 10},
        // Records of 2 bytes, 4 bytes each in the .id file: the .id file reaches 2000 first.
        {"object offsets", 2000, 7, 0, 0, "id", 501},
        // Blocks of 16384: the header's, an object block, then a coordinate block per two lines
        // (2000 vertices of 4 bytes each).
        {"objects", 4 * 16384, 7, 0, 2000, "map", 5},
    };
    for (const TCase& c : cases) {
        TempDir dir;
        TTabTable t(dir / "t.tab", LatLon(), TTabLimits{c.Limit});
        t.AddField("V", c.ColumnType, c.Width, 0);
        std::string error;
        int record = 0;
        while (error.empty() && record < 100000) {
            record += 1;
            error = ErrorOf([&] {
                if (c.Vertices == 0) {
                    TTabFeature* f = t.NewFeature(0);
                    t.SetField(*f, 0, "x");
                    std::string e = ErrorOf([&] { t.WriteFeature(*f); });
                    t.ReleaseFeature(f);
                    if (!e.empty()) throw ETabError(e);
                } else {
                    std::vector<TTabPoint> points;
                    for (int i = 0; i < c.Vertices; ++i) points.push_back({i * 1e-5, (i % 2) * 1e-5});
                    Line(t, points);
                }
            });
        }
        EXPECT_EQ(error, "Cannot write \"" + (dir / (std::string("t.") + c.File)) +
                             "\": a MapInfo table file cannot be larger than 2 GB (the limit was reached at record " +
                             std::to_string(c.Record) + ")")
            << c.Name;
        ErrorOf([&] { t.Close(); });
        for (const char* ext : {"dat", "map", "id"})
            EXPECT_LE(std::filesystem::file_size(dir / (std::string("t.") + ext)), c.Limit) << c.Name << " " << ext;
    }
}

TEST(TabTable, MoreThan255PensAreRefused) {
    TempDir dir;
    TTabTable t(dir / "t.tab", LatLon());
    t.AddField("ID", 2, 0, 0);
    for (int i = 0; i < 255; ++i) Line(t, {{0, 0}, {1, 1}}, i);
    Line(t, {{0, 0}, {1, 1}}, 7);  // a pen already there
    EXPECT_EQ(ErrorOf([&] { Line(t, {{0, 0}, {1, 1}}, 1000); }),
              "Cannot write \"" + (dir / "t.map") + "\": a MapInfo table holds at most 255 different pens (record 257)");
    t.Close();
}

TEST(TabSpatialIndex, BalancedFullNodesThatHoldTheirChildren) {
    std::vector<TTabIndexEntry> leaves;
    uint32_t seed = 3;
    for (uint32_t i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = static_cast<int32_t>(seed % 1000000), y = static_cast<int32_t>((seed >> 8) % 1000000);
        leaves.push_back({x, y, x + 100, y + 50, 0x10000000u + i});
    }
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    uint32_t next = 512;
    const TTabIndexResult r = BuildSpatialIndex(
        leaves, 512, [&] { return next += 512; },
        [&](uint32_t offset, const std::vector<uint8_t>& block) { blocks[offset] = block; });
    EXPECT_EQ(r.Levels, 3);  // 25 entries a block: 80 leaves, 4 nodes, the root
    std::multiset<uint32_t> reached;
    std::function<void(uint32_t, const TTabIndexEntry&, int)> walk = [&](uint32_t node, const TTabIndexEntry& box,
                                                                         int level) {
        const std::vector<uint8_t>& b = blocks.at(node);
        EXPECT_EQ(Get16(b.data()), 1);
        const int n = Get16(b.data() + 2);
        if (level == 1) {
            EXPECT_EQ(n, 25) << "a leaf node that is not full";
        }
        for (int i = 0; i < n; ++i) {
            const uint8_t* e = b.data() + 4 + 20 * i;
            const TTabIndexEntry entry{static_cast<int32_t>(Get32(e)), static_cast<int32_t>(Get32(e + 4)),
                                       static_cast<int32_t>(Get32(e + 8)), static_cast<int32_t>(Get32(e + 12)),
                                       Get32(e + 16)};
            EXPECT_TRUE(box.MinX <= entry.MinX && box.MinY <= entry.MinY && entry.MaxX <= box.MaxX &&
                        entry.MaxY <= box.MaxY);
            if (level == 1) reached.insert(entry.Block);
            else walk(entry.Block, entry, level - 1);
        }
    };
    walk(r.Root, r.Bounds, r.Levels);
    ASSERT_EQ(reached.size(), leaves.size());
    for (const TTabIndexEntry& e : leaves) EXPECT_EQ(reached.count(e.Block), 1u);
}

}  // namespace
}  // namespace itn::tab
