// The GeoPackage of a whole run, read back with GDAL's ogrinfo, holds the records of the MIF
// output of the same run value for value (with the network columns after them), passes GDAL's
// GeoPackage checker and carries the side tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gis/gis_functions.h"
#include "test_support.h"

namespace fs = std::filesystem;
using itn::test::RunCommand;
using itn::test::TempDir;

namespace {

const std::string kCli = std::string(ITN_BINARY_DIR) + "/src/cli/itn2brinlow-cli";
const std::string kData = std::string(ITN_TEST_DATA_DIR);
const std::string kSample = kData + "/../../data/sample";

struct TLayer {
    std::vector<std::pair<std::string, std::string>> Fields;  // name, type as ogrinfo lists them
    std::vector<std::vector<std::string>> Values;             // per feature, in field order
    std::vector<std::string> Geometries;
};

// The first layer ogrinfo -al prints: its field list, then each feature's values and geometry.
TLayer ReadBack(const std::string& File, const std::string& Layer) {
    TLayer layer;
    std::istringstream in(RunCommand("ogrinfo -ro -al \"" + File + "\" " + Layer + " 2>&1"));
    std::map<std::string, std::string> values;
    bool inFeature = false;
    static const std::regex fieldLine(R"(^([A-Za-z_][A-Za-z0-9_]*): ([A-Za-z0-9()]+) \(\d+\.\d+\)$)");
    auto finish = [&] {
        if (!inFeature) return;
        std::vector<std::string> row;
        for (const auto& [name, type] : layer.Fields) row.push_back(values.count(name) ? values[name] : "(absent)");
        layer.Values.push_back(row);
        values.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            finish();
            inFeature = true;
        } else if (inFeature && line.rfind("  ", 0) == 0 && line.find(" = ") != std::string::npos) {
            const size_t open = line.find(" ("), equals = line.find(" = ");
            values[line.substr(2, open - 2)] = line.substr(equals + 3);
        } else if (inFeature && line.rfind("  LINESTRING", 0) == 0) {
            layer.Geometries.push_back(line.substr(2));
        } else if (std::smatch m; !inFeature && std::regex_match(line, m, fieldLine)) {
            layer.Fields.emplace_back(m[1], m[2]);
        }
    }
    finish();
    return layer;
}

struct TRun {
    std::string Name;
    std::vector<std::string> Roads, Urban;
    std::string Warnings;  // what the GeoPackage run says on stderr
};

std::string Convert(const TempDir& Dir, const TRun& Run, const std::string& Format) {
    const std::string out = Dir / (Run.Name + "-" + Format);
    std::string command = "\"" + kCli + "\" --quiet --turn-restrictions=on --format=" + Format +
                          " --out=\"" + out + "\"";
    for (const std::string& f : Run.Roads) command += " --roads=\"" + f + "\"";
    for (const std::string& f : Run.Urban) command += " --urban=\"" + f + "\"";
    EXPECT_EQ(RunCommand(command + " 2>&1; echo $?"), (Format == "gpkg" ? Run.Warnings : "") + "0\n") << command;
    return out;
}

TEST(GpkgOutput, RecordsEqualTheMifOutputValueForValue) {
    if (RunCommand("command -v ogrinfo").empty()) FAIL() << "ogrinfo (gdal-bin) is not installed";
    TempDir dir;
    // The sample; and ferry links, closed links cut in halves and links divided by paths.
    const TRun runs[] = {
        {"sample", {kSample + "/roads_0001.gml", kSample + "/roads_0002.gz"}, {kSample + "/urban_paths.gml"}},
        {"fixtures",
         {kData + "/roadjob/roads_a.gml", kData + "/roadjob/roads_b.gml", kData + "/urban/roads_joined_by_paths.gml"},
         {kData + "/urban/paths_first_file.gml", kData + "/urban/paths_second_file.gml"},
         // A Mandatory Turn between links that do not meet, a No Turn of one link.
         "Warning: 2 turn restrictions are not in turn_restrictions of ITN_network.gpkg: they name a link that the "
         "network does not hold, links that do not meet, or a single link\n"},
    };
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.Name);
        const TLayer mif = ReadBack(Convert(dir, run, "mif") + "/ITN_network.mif", "ITN_network");
        const std::string gpkgFile = Convert(dir, run, "gpkg") + "/ITN_network.gpkg";
        const TLayer gpkg = ReadBack(gpkgFile, "ITN_network");
        ASSERT_GT(mif.Values.size(), 20u);
        ASSERT_EQ(gpkg.Values.size(), mif.Values.size());
        ASSERT_EQ(gpkg.Fields.size(), mif.Fields.size() + 4);
        for (size_t i = 0; i < mif.Fields.size(); ++i) EXPECT_EQ(gpkg.Fields[i].first, mif.Fields[i].first);
        EXPECT_EQ(gpkg.Fields.back(), (std::pair<std::string, std::string>{"reverse_cost", "Real"}));
        for (size_t k = 0; k < mif.Values.size(); ++k) {
            for (size_t i = 0; i < mif.Fields.size(); ++i) {
                std::string want = mif.Values[k][i];
                // MIF's logical columns read as their text (True, F); the GeoPackage's as 1 and 0.
                if (gpkg.Fields[i].second == "Integer(Boolean)") want = want == "T" || want == "True" ? "1" : "0";
                // The MIF output is in code page 1252, the GeoPackage in UTF-8: they agree in the
                // characters 1252 has ("Glyndwr" with w circumflex reads "Glynd?r" from the MIF).
                EXPECT_EQ(itn::ToAnsi(gpkg.Values[k][i], 1252), itn::ToAnsi(want, 1252))
                    << "record " << k + 1 << " " << mif.Fields[i].first;
            }
        }
        EXPECT_EQ(gpkg.Geometries, mif.Geometries);
        if (run.Name == "sample") {
            // The GeoPackage keeps what 1252 cannot hold.
            bool found = false;
            for (const auto& row : gpkg.Values) found = found || row[7] == "Ffordd Glynd\xC5\xB5r";
            EXPECT_TRUE(found) << gpkg.Fields[7].first;
        }
        EXPECT_EQ(RunCommand(python + " -m osgeo_utils.samples.validate_gpkg --extra --warning-as-error \"" + gpkgFile +
                             "\" 2>&1 && echo valid"),
                  "valid\n");
        // The side tables: one row per vehicle use, and restriction rows in pgRouting's form.
        const TLayer uses = ReadBack(gpkgFile, "vehicle_use");
        ASSERT_FALSE(uses.Values.empty());
        EXPECT_EQ(uses.Values[0][0], "VU1");
        const TLayer turns = ReadBack(gpkgFile, "turn_restrictions");
        ASSERT_FALSE(turns.Values.empty());
        for (const std::vector<std::string>& row : turns.Values) {
            EXPECT_EQ(row[0].front(), '{') << row[0];
            EXPECT_EQ(row[1], "inf");
        }
    }
}

}  // namespace
