// The TAB module through the TAB writer: its .tab and .dat are those of the golden files,
// and every file is equivalent to what GDAL's MapInfo driver writes for the same calls
// (read back by ogrinfo, header fields, objects, spatial index and drawing tools).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "gis/gis_writer.h"
#include "gis/mitab_writer.h"
#include "gis/tab_libraries.h"
#include "io/errors.h"
#include "map_file_reader.h"
#include "tab_test_tables.h"
#include "test_support.h"

namespace itn {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::TempDir;

void UseModule(const char* Path) { ASSERT_EQ(LoadMitabFrom(Path), 0) << MitabLoadError(); }

// ogrinfo's dump without the lines naming the file.
std::string Dump(const std::string& Tab) {
    std::istringstream in(RunCommand("ogrinfo -ro -al " + Tab + " 2>&1"));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("INFO: Open of") == std::string::npos && line.find("using driver") == std::string::npos)
            out += line + "\n";
    return out;
}

// Where two files first differ, for a readable failure.
std::string FirstDifference(const std::string& A, const std::string& B) {
    size_t i = 0;
    while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
    return "sizes " + std::to_string(A.size()) + " and " + std::to_string(B.size()) + ", first difference at byte " +
           std::to_string(i);
}

TEST(TabModule, TabAndDatAreTheGoldenFiles) {
    UseModule(ITN_TAB_MODULE_PATH);
    TempDir dir;
    for (const std::string& name : test::AttributeTables()) {
        test::WriteTable(dir.path().string(), name);
        for (const char* ext : {".tab", ".dat"}) {
            const std::string golden = ReadFile(std::string(ITN_TEST_DATA_DIR) + "/tab/" + name + ext);
            const std::string written = ReadFile(dir / (name + ext));
            ASSERT_FALSE(golden.empty()) << name << ext;
            EXPECT_TRUE(written == golden) << name << ext << ": " << FirstDifference(written, golden);
        }
    }
    // A table without geometry keeps only its .tab and .dat.
    EXPECT_FALSE(std::filesystem::exists(dir / "attributes_only.map"));
    EXPECT_FALSE(std::filesystem::exists(dir / "attributes_only.id"));
}

TEST(TabModule, FilesAreEquivalentToThoseOfGdalsDriver) {
    TempDir gdal_dir, module_dir;
    std::vector<std::string> tables = test::AttributeTables();
    for (const std::string& name : test::GeometryTables()) tables.push_back(name);
    for (const std::string& name : tables) {
        UseModule(ITN_GDAL_REFERENCE_MODULE);
        test::WriteTable(gdal_dir.path().string(), name);
        UseModule(ITN_TAB_MODULE_PATH);
        test::WriteTable(module_dir.path().string(), name);
        for (const char* ext : {".tab", ".dat"}) {
            const std::string a = ReadFile(gdal_dir / (name + ext)), b = ReadFile(module_dir / (name + ext));
            EXPECT_TRUE(a == b) << name << ext << ": " << FirstDifference(a, b);
        }
        EXPECT_EQ(Dump(gdal_dir / (name + ".tab")), Dump(module_dir / (name + ".tab"))) << name;
        if (!std::filesystem::exists(gdal_dir / (name + ".map"))) continue;
        const test::TMapFile gdal = test::ReadMapFile(gdal_dir / name);
        const test::TMapFile module = test::ReadMapFile(module_dir / name);
        EXPECT_TRUE(gdal.Problems.empty()) << name << ": " << gdal.Problems.front();
        EXPECT_TRUE(module.Problems.empty()) << name << ": " << module.Problems.front();
        EXPECT_EQ(gdal.Header, module.Header) << name;
        EXPECT_EQ(gdal.ObjectBlocks, module.ObjectBlocks) << name;
        ASSERT_EQ(gdal.Objects.size(), module.Objects.size()) << name;
        for (size_t i = 0; i < gdal.Objects.size(); ++i)
            ASSERT_TRUE(gdal.Objects[i] == module.Objects[i]) << name << " record " << i + 1 << ": types "
                                                              << gdal.Objects[i].Type << " and " << module.Objects[i].Type;
    }
}

TEST(TabModule, TableWithoutRecordsOpensInGdal) {
    UseModule(ITN_TAB_MODULE_PATH);
    TempDir dir;
    {
        TGISWriteMITAB w;
        w.FileName = dir / "empty";
        w.StartHeader(4, otPline);
        w.AddField("ID", gfInteger, 0, 0);
        w.AddField("ZlevelFrom", gfSmallInt, 0, 0);
        w.AddField("Trunk", gfLogical, 0, 0);
        w.AddField("VU1", gfDecimal, 1, 0);
        w.Close();
    }
    const std::string out = RunCommand("ogrinfo -ro -al " + (dir / "empty.tab") + " 2>&1");
    EXPECT_NE(out.find("Feature Count: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("ZlevelFrom: Integer"), std::string::npos) << out;
    EXPECT_NE(out.find("VU1: Real (1.0)"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST(TabModule, PenWidthsInPointsAreKept) {
    UseModule(ITN_TAB_MODULE_PATH);
    TempDir dir;
    for (int width : {30, 7}) {
        TGISWriteMITAB w;
        w.FileName = dir / ("pen" + std::to_string(width));
        w.Pen = {width, 2, 0};
        w.StartHeader(1, otPline);
        w.AddField("ID", gfInteger, 0, 0);
        w.AddLine(0, 0, 1, 1, "1");
        w.Close();
    }
    // MapInfo's widths: 1 to 7 pixels, or 10 plus tenths of a point.
    EXPECT_NE(Dump(dir / "pen30.tab").find("PEN(w:2pt,"), std::string::npos);
    EXPECT_NE(Dump(dir / "pen7.tab").find("PEN(w:7px,"), std::string::npos);
    EXPECT_NE(ReadFile(dir / "pen30.tab").find("!version 450"), std::string::npos);
}

TEST(TabModule, TableThatCannotBeCompletedIsAnError) {
    UseModule(ITN_TAB_MODULE_PATH);
    TempDir dir;
    std::filesystem::create_directory(dir / "gone");
    TGISWriteMITAB w;
    w.FileName = dir / "gone/net";
    w.CoordSys = "CoordSys Earth Projection 1, 104";
    w.StartHeader(1, otPline);
    w.AddField("ID", gfInteger, 0, 0);
    w.AddLine(0, 0, 1, 1, "1");
    std::filesystem::remove_all(dir / "gone");
    try {
        w.Close();
        FAIL() << "a table whose .tab could not be made was taken as complete";
    } catch (const EGISWriteError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("Cannot complete \"" + (dir / "gone/net.tab") + "\""), std::string::npos) << m;
        EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;
    }
}

TEST(TabModule, FeatureOutsideTheBoundsIsAnError) {
    UseModule(ITN_TAB_MODULE_PATH);
    TempDir dir;
    TGISWriteMITAB w;
    w.FileName = dir / "net";
    w.CoordSys = "CoordSys Earth Projection 1, 104";
    w.StartHeader(1, otPline);
    w.AddField("ID", gfInteger, 0, 0);
    w.AddLine(0, 0, 1, 1, "1");
    try {
        w.AddLine(0, 0, 0, 1500, "2");  // the table's bounds run from -1000 to 1000
        FAIL() << "a point outside the bounds was written";
    } catch (const EGISWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("the point (0, 1500) of record 2 lies outside the table's bounds"),
                  std::string::npos)
            << e.what();
    }
    w.AddLine(1, 1, 2, 2, "3");  // the table is still whole
    w.Close();
    EXPECT_NE(Dump(dir / "net.tab").find("Feature Count: 2"), std::string::npos);
}

}  // namespace
}  // namespace itn
