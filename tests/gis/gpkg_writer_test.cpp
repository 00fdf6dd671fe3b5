// The GeoPackage writer read back through SQLite: values of every field type, the network
// columns (node numbers, costs by direction), the spatial index against a plain scan, the
// tables added beside the features, what it refuses, and that a file given up is not left.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format_test_util.h"
#include "gis/gpkg_writer.h"
#include "gis/network_topology.h"
#include "test_support.h"

namespace itn {
namespace {

using test::Section;
using test::TempDir;

// The rows of a query, each value as SQLite's text of it ("" for NULL).
std::vector<std::vector<std::string>> Query(const std::string& File, const std::string& Sql) {
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << File;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << Sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.emplace_back(text ? text : "");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::unique_ptr<TGISWriteGPKG> NetworkWriter(const std::string& FileName) {
    auto w = std::make_unique<TGISWriteGPKG>();
    w->FileName = FileName;
    w->epsg = 27700;
    w->StartHeader(3, otPline);
    w->AddField("ID", gfInteger, 0, 0);
    w->AddField("TOID", gfChar, 19, 0);
    w->AddField("Oneway", gfSmallInt, 0, 0);
    return w;
}

void AddLine(TGISWrite& W, const std::string& Attrib, std::initializer_list<TFloatPoint> Points) {
    W.AddObject(1, false, Attrib);
    auto section = Section(Points);
    W.AddSection(1, section);
}

TEST(GpkgWriter, FieldValuesOfEveryType) {
    TempDir dir;
    TGISWriteGPKG w;
    w.FileName = dir / "all";
    w.epsg = 27700;
    struct Field {
        const char* name;
        TGISField type;
        uint8_t width, decimals;
        const char* declared;
    };
    const Field fields[] = {
        {"ID", gfInteger, 0, 0, "MEDIUMINT"},     {"Name", gfChar, 20, 0, "TEXT(20)"},
        {"Level", gfSmallInt, 0, 0, "SMALLINT"},  {"Flag", gfDecimal, 1, 0, "TINYINT"},
        {"Count", gfDecimal, 6, 0, "MEDIUMINT"},  {"Share", gfDecimal, 8, 2, "DOUBLE"},
        {"Length", gfFloat, 0, 0, "DOUBLE"},      {"Open", gfLogical, 0, 0, "BOOLEAN"},
        {"Surveyed", gfDate, 0, 0, "DATE"},       {"At", gfTime, 0, 0, "TEXT(12)"},
        {"Changed", gfDateTime, 0, 0, "DATETIME"}, {"Primary", gfChar, 0, 0, "TEXT"},
    };
    w.StartHeader(static_cast<int32_t>(std::size(fields)), otPline);
    for (const Field& f : fields) w.AddField(f.name, f.type, f.width, f.decimals);
    AddLine(w, "7,\"Caf\xC3\xA9, \"\"Old\"\"\",-2,1,+12,5.0,0.25,True,20230415,123456789,20230415123456789,select",
            {{0, 0}, {3, 4}});
    AddLine(w, "8,\"\",32767,0,,,-1.5E3,F,,,,", {{3, 4}, {3, 8}});
    w.Close();
    const std::string file = dir / "all.gpkg";
    const auto columns = Query(file, "SELECT name, type FROM pragma_table_info('all')");
    ASSERT_EQ(columns.size(), std::size(fields) + 6);
    EXPECT_EQ(columns[0], (std::vector<std::string>{"fid", "INTEGER"}));
    EXPECT_EQ(columns[1], (std::vector<std::string>{"geom", "LINESTRING"}));
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(columns[i + 2], (std::vector<std::string>{fields[i].name, fields[i].declared}));
    }
    const auto rows = Query(file, "SELECT fid, ID, Name, Level, Flag, Count, Share, Length, Open, Surveyed, At, "
                                  "Changed, \"Primary\", typeof(Count), typeof(Share) FROM \"all\" ORDER BY fid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "7", "Caf\xC3\xA9, \"Old\"", "-2", "1", "12", "5.0", "0.25", "1",
                                                 "2023-04-15", "12:34:56.789", "2023-04-15T12:34:56.789Z", "select",
                                                 "integer", "real"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "8", "", "32767", "0", "", "", "-1500.0", "0", "", "", "", "", "null",
                                                 "null"}));
}

TEST(GpkgWriter, GeometryBlobHoldsTheEnvelopeAndTheLine) {
    TempDir dir;
    auto w = NetworkWriter(dir / "net");
    AddLine(*w, "1,\"a\",0", {{530000.5, 180000.25}, {529990, 180020}, {530010.125, 179999}});
    w->Close();
    const auto rows = Query(dir / "net.gpkg", "SELECT hex(geom) FROM net");
    ASSERT_EQ(rows.size(), 1u);
    auto le = [](auto value) {
        std::string hex;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", bytes[i]);
            hex += two;
        }
        return hex;
    };
    // Magic, version, flags (little endian, x/y envelope), SRS, envelope, then WKB LineString.
    const std::string expected = "47500003" + le(int32_t{27700}) + le(529990.0) + le(530010.125) + le(179999.0) +
                                 le(180020.0) + "01" + le(uint32_t{2}) + le(uint32_t{3}) + le(530000.5) +
                                 le(180000.25) + le(529990.0) + le(180020.0) + le(530010.125) + le(179999.0);
    EXPECT_EQ(rows[0][0], expected);
    EXPECT_EQ(Query(dir / "net.gpkg", "SELECT min_x, min_y, max_x, max_y, srs_id FROM gpkg_contents")[0],
              (std::vector<std::string>{"529990.0", "179999.0", "530010.125", "180020.0", "27700"}));
}

// Node numbers by exact coordinates in order of first appearance; costs by the direction the
// Oneway field allows.
TEST(GpkgWriter, NetworkColumnsNumberTheLinkEndsAndCostTheDirections) {
    TempDir dir;
    auto w = NetworkWriter(dir / "net");
    AddLine(*w, "1,\"a\",0", {{0, 0}, {3, 4}});
    AddLine(*w, "2,\"b\",1", {{3, 4}, {3, 5}, {3, 14}});
    AddLine(*w, "3,\"c\",2", {{-0.0, 0}, {3, 14}});  // -0 is the node at 0
    AddLine(*w, "4,\"d\",0", {{3.0000000001, 4}, {3, 4}});
    AddLine(*w, "5,\"e\",7", {{3, 14}, {3, 14}});  // a closed line is a loop at one node
    AddLine(*w, "6,\"f\",0", {{7, 7}});             // one point: a line of length zero
    w->AddObject(0, false, "7,\"g\",0");            // no line: no node, no travel
    w->Close();
    const auto rows = Query(dir / "net.gpkg", "SELECT source, target, cost, reverse_cost FROM net ORDER BY fid");
    const std::vector<std::vector<std::string>> expected = {
        {"1", "2", "5.0", "5.0"},    {"2", "3", "10.0", "-1.0"}, {"1", "3", "-1.0", "14.3178210632764"},
        {"4", "2", "1.0e-10", "1.0e-10"}, {"3", "3", "0.0", "0.0"}, {"5", "5", "0.0", "0.0"}, {"0", "0", "-1.0", "-1.0"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], expected[i][0]) << "record " << i + 1;
        EXPECT_EQ(rows[i][1], expected[i][1]) << "record " << i + 1;
        EXPECT_NEAR(std::stod(rows[i][2]), std::stod(expected[i][2]), 1e-12) << "record " << i + 1;
        EXPECT_NEAR(std::stod(rows[i][3]), std::stod(expected[i][3]), 1e-12) << "record " << i + 1;
    }
    EXPECT_EQ(Query(dir / "net.gpkg", "SELECT fid, length(geom) FROM net WHERE fid >= 6"),
              (std::vector<std::vector<std::string>>{{"6", std::to_string(8 + 32 + 9 + 2 * 16)}, {"7", ""}}));
}

TEST(NetworkTopology, NumbersPointsOnceAndTellsWhichWayEdgesRun) {
    TNetworkTopology t;
    // Far more nodes than the first table holds, so that it grows several times.
    const int n = 300000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(t.NodeAt({i * 0.5, -i * 0.25}), static_cast<uint32_t>(i + 1));
    for (int i = n - 1; i >= 0; --i) ASSERT_EQ(t.NodeAt({i * 0.5, -i * 0.25}), static_cast<uint32_t>(i + 1));
    EXPECT_EQ(t.NodeCount(), static_cast<uint32_t>(n));
    EXPECT_EQ(t.FindNode({0.25, 0}), 0u);
    EXPECT_EQ(t.FindNode({-0.0, -0.0}), 1u);
    EXPECT_EQ(t.NodePoint(3).x, 1.0);

    t.AddEdge(1, 2, TNetworkTopology::wyBoth);
    t.AddEdge(1, 2, TNetworkTopology::wyForward);
    t.AddEdge(1, 2, TNetworkTopology::wyBackward);
    t.AddEdge(5, 5, TNetworkTopology::wyForward);
    struct Case {
        size_t edge;
        uint32_t node;
        bool leaves, arrives;
    };
    const Case cases[] = {{1, 1, true, true},  {1, 2, true, true},  {2, 1, true, false}, {2, 2, false, true},
                          {3, 1, false, true}, {3, 2, true, false}, {4, 5, true, true},  {1, 5, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.LeavesFrom(c.edge, c.node), c.leaves) << "edge " << c.edge << " node " << c.node;
        EXPECT_EQ(t.ArrivesAt(c.edge, c.node), c.arrives) << "edge " << c.edge << " node " << c.node;
    }
}

// A tree of several levels written in one go: SQLite's own check passes and its searches find
// what a scan of the lines' boxes finds. Whole-metre coordinates are exact as the index's floats.
TEST(GpkgWriter, SpatialIndexFindsWhatAScanFinds) {
    TempDir dir;
    auto w = NetworkWriter(dir / "net");
    std::mt19937 random(3);
    std::uniform_int_distribution<int> at(400000, 420000), step(-300, 300);
    struct Box {
        double minx, maxx, miny, maxy;
    };
    std::vector<Box> boxes;
    const int n = 30000;
    for (int i = 1; i <= n; ++i) {
        const double x = at(random), y = at(random), x2 = x + step(random), y2 = y + step(random);
        AddLine(*w, std::to_string(i) + ",\"l\",0", {{x, y}, {x2, y2}});
        boxes.push_back({std::min(x, x2), std::max(x, x2), std::min(y, y2), std::max(y, y2)});
    }
    w->Close();
    const std::string file = dir / "net.gpkg";
    EXPECT_EQ(Query(file, "SELECT rtreecheck('rtree_net_geom')")[0][0], "ok");
    EXPECT_GE(std::stoi(Query(file, "SELECT rtreedepth(data) FROM rtree_net_geom_node WHERE nodeno = 1")[0][0]), 2);
    EXPECT_EQ(Query(file, "SELECT count(*) FROM rtree_net_geom")[0][0], std::to_string(n));
    for (int k = 0; k < 40; ++k) {
        const double x = at(random) + 0.5, y = at(random) + 0.5, size = k < 20 ? 500 : 3000;
        std::string scanned;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            if (b.maxx >= x && b.minx <= x + size && b.maxy >= y && b.miny <= y + size)
                scanned += (scanned.empty() ? "" : ",") + std::to_string(i + 1);
        }
        const auto indexed = Query(file, "SELECT coalesce(group_concat(id), '') FROM (SELECT id FROM rtree_net_geom "
                                         "WHERE maxx >= " + std::to_string(x) + " AND minx <= " +
                                             std::to_string(x + size) + " AND maxy >= " + std::to_string(y) +
                                             " AND miny <= " + std::to_string(y + size) + " ORDER BY id)");
        EXPECT_EQ(indexed[0][0], scanned) << "window " << k;
    }
}

// Tables without geometry go into gpkg_contents as attributes; a double keeps infinity.
TEST(GpkgWriter, AttributeTablesBesideTheFeatures) {
    TempDir dir;
    auto w = NetworkWriter(dir / "net");
    AddLine(*w, "1,\"a\",0", {{0, 0}, {1, 0}});
    w->AddAttributeTable("turns", "Forbidden turns", "id",
                         {{"path", TGISWriteGPKG::ctText}, {"cost", TGISWriteGPKG::ctDouble},
                          {"n", TGISWriteGPKG::ctInteger}});
    w->AddAttributeRow({int64_t{1}, std::string("{1,1}"), std::numeric_limits<double>::infinity(), int64_t{-3}});
    w->AddAttributeRow({int64_t{2}, std::monostate(), 2.5, std::monostate()});
    EXPECT_THROW(w->AddAttributeRow({int64_t{3}}), EGISWriteError);
    w->Close();
    const std::string file = dir / "net.gpkg";
    EXPECT_EQ(Query(file, "SELECT id, path, cost, n, typeof(path) FROM turns ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"1", "{1,1}", "Inf", "-3", "text"}, {"2", "", "2.5", "", "null"}}));
    EXPECT_EQ(Query(file, "SELECT table_name, data_type, description, srs_id IS NULL FROM gpkg_contents ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"net", "features", "", "0"},
                                                     {"turns", "attributes", "Forbidden turns", "1"}}));
}

// What the format cannot hold is refused with a message naming the value or the limit.
TEST(GpkgWriter, RefusesWhatItCannotHold) {
    TempDir dir;
    struct Case {
        const char* attrib;
        int parts;
        const char* message;
    };
    const Case cases[] = {
        {"1,\"a\",40000", 1, "\"40000\" is out of the range of the field Oneway (SMALLINT)"},
        {"1,\"a\",x", 1, "\"x\" is not a valid number for the field Oneway"},
        {"2147483648,\"a\",0", 1, "\"2147483648\" is out of the range of the field ID (MEDIUMINT)"},
        {"1,\"a\",0", 2, "GeoPackage: a feature is one line here; record 1 has 2"},
        {"1,\"a\"", 1, "Number of values must match number of fields. NumVal = 2, NumFields = 3, string = \"1,\"a\"\""},
    };
    for (const Case& c : cases) {
        auto w = NetworkWriter(dir / "net");
        try {
            w->AddObject(c.parts, false, c.attrib);
            ADD_FAILURE() << c.attrib << " was taken";
        } catch (const EGISWriteError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // SQLite tells column names apart without regard to letter case.
    const std::pair<const char*, const char*> clashes[] = {
        {"cost", "cost"}, {"COST", "COST and cost"}, {"fid", "fid"}, {"Geom", "geom and Geom"}};
    for (const auto& [name, named] : clashes) {
        TGISWriteGPKG w;
        w.FileName = dir / "twice";
        w.StartHeader(1, otPline);
        try {
            w.AddField(name, gfInteger, 0, 0);
            ADD_FAILURE() << name << " was taken";
        } catch (const EGISWriteError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The GeoPackage table twice cannot have two columns named ") + named);
        }
    }
    TGISWriteGPKG points;
    points.FileName = dir / "points";
    EXPECT_THROW(points.StartHeader(1, otPoint), EGISWriteError);
}

// Drop, and a writer destroyed without Close, leave no file that could pass for a complete one;
// a file of the name from before is replaced, not added to.
TEST(GpkgWriter, AFileGivenUpIsNotLeft) {
    TempDir dir;
    const std::string file = dir / "net.gpkg";
    test::WriteFile(file, "not a database");
    {
        auto w = NetworkWriter(dir / "net");
        AddLine(*w, "1,\"a\",0", {{0, 0}, {1, 0}});
        w->Drop();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    {
        auto w = NetworkWriter(dir / "net");
        AddLine(*w, "1,\"a\",0", {{0, 0}, {1, 0}});
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    for (int run = 0; run < 2; ++run) {
        auto w = NetworkWriter(dir / "net");
        AddLine(*w, "1,\"a\",0", {{0, 0}, {1, 0}});
        w->Close();
    }
    EXPECT_EQ(Query(file, "SELECT count(*) FROM net")[0][0], "1");
    EXPECT_EQ(std::vector<std::string>({"net.gpkg"}), [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
        return names;
    }());
}

}  // namespace
}  // namespace itn
