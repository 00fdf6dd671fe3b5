// The network file's columns: which a run declares, under which names and types, and the
// record texts of road, ferry and urban links built from them.
#include "roadjob/network_columns.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

namespace itn {
namespace {

// Keeps the declared fields and checks every record's value count against them.
class TDeclaredTable : public TGISWrite {
public:
    std::vector<std::string> Fields;
    void AddField(const std::string& FieldName, TGISField Field, uint8_t Width, uint8_t Decimals) override {
        TGISWrite::AddField(FieldName, Field, Width, Decimals);
        Fields.push_back(FieldName + ":" + std::to_string(Field) + ":" + std::to_string(Width));
    }
    std::vector<std::string> Values(const std::string& Text) {
        SplitAttributes(Text);
        return std::vector<std::string>(FSL.begin(), FSL.begin() + FNumFields);
    }
};

TEST(NetworkColumnsTest, DeclarationFollowsTheOptionsAndTheFormat) {
    const struct {
        const char* What;
        TOutputFormat Format;
        bool A2, AC, A4, AP;
        int32_t Uses, Types;
        std::vector<std::string> Expected;
    } cases[] = {
        {"defaults off", TOutputFormat::Mif, false, false, false, false, 0, 0,
         {"ID:1:0", "TOID:0:19", "ZlevelFrom:2:0", "ZlevelTo:2:0", "descriptiveTerm:0:40", "natureOfRoad:0:40",
          "Version:2:0", "RoadName:0:30", "DftNumber:0:5", "Trunk:6:0", "Primary:6:0", "Oneway:2:0",
          "maxHeight:2:0"}},
        {"all, shapefile", TOutputFormat::Shp, true, true, true, true, 2, 1,
         {"ID:1:0", "TOID:0:19", "ZlevelFrom:2:0", "ZlevelTo:2:0", "descriTerm:0:40", "natureRoad:0:40",
          "Version:2:0", "RoadName:0:30", "DftNumber:0:5", "Trunk:6:0", "Primary:6:0", "Oneway:2:0",
          "maxHeight:2:0", "Attribute2:2:0", "AttributeC:2:0", "Attribute4:2:0", "AvoidPatte:2:0", "VU1:3:1",
          "VU2:3:1", "VT1:3:1"}},
        {"some", TOutputFormat::Tab, false, true, false, true, 0, 2,
         {"ID:1:0", "TOID:0:19", "ZlevelFrom:2:0", "ZlevelTo:2:0", "descriptiveTerm:0:40", "natureOfRoad:0:40",
          "Version:2:0", "RoadName:0:30", "DftNumber:0:5", "Trunk:6:0", "Primary:6:0", "Oneway:2:0",
          "maxHeight:2:0", "AttributeC:2:0", "AvoidPattern:2:0", "VT1:3:1", "VT2:3:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TJobChoices options;
        options.OutputFormat = c.Format;
        options.Attribute2 = c.A2;
        options.AttributeC = c.AC;
        options.Attribute4 = c.A4;
        options.AvoidPattern = c.AP;
        const TNetworkTable table(options, c.Uses, c.Types, {19, 30, 5});
        TDeclaredTable writer;
        table.Declare(writer);
        EXPECT_EQ(writer.Fields, c.Expected);
        EXPECT_EQ(table.FieldCount(), static_cast<int32_t>(c.Expected.size()));
    }
}

// Road, ferry and urban records: the values in column order, each record as many values as
// the table has columns.
TEST(NetworkColumnsTest, RecordTextsOfEveryKindOfLink) {
    TJobChoices options;
    options.Attribute2 = options.AttributeC = options.Attribute4 = options.AvoidPattern = true;
    const TNetworkTable table(options, 2, 1, {19, 30, 5});
    TDeclaredTable writer;
    table.Declare(writer);

    TNetworkRecord road;
    road.Toid = "5000000000000001";
    road.Piece = 2;
    road.ZlevelFrom = "1";
    road.DescriptiveTerm = "A Road";
    road.NatureOfRoad = "Single Carriageway";
    road.Version = 3;
    road.RoadName = "High \"Street\"";
    road.DftNumber = "A1";
    road.Trunk = "True";
    road.Oneway = 1;
    road.MaxHeight = 180;
    bool known = false;
    road.Class = ComputeRoadClass("A Road", "Single Carriageway", false, 1, known);
    road.VehicleUse = "1,0";
    road.VehicleType = "0";
    std::string text;
    TNetworkTable::AppendId(text, 7);
    table.AppendValues(text, road);
    EXPECT_EQ(text, R"(7,"5000000000000001_2",1,0,"A Road","Single Carriageway",3,"High ""Street""","A1",True,False,1,180,)"
                    "517,517,517,0,1,0,0");
    EXPECT_EQ(writer.Values(text).size(), 20u);

    // Urban links: the fixed values of a path, its class 15 as a pedestrian way.
    text.clear();
    TNetworkTable::AppendId(text, 1);
    table.AppendValues(text, UrbanLinkRecord("4000000000000001", "0", "2", "Path - Alley", "0,0", "0"));
    EXPECT_EQ(text, R"(1,"4000000000000001",0,2,"Path - Alley","",0,"","","F","F",0,0,143,79,15,2,0,0,0)");
    EXPECT_EQ(writer.Values(text).size(), 20u);

    // Without routing or vehicle columns the fixed part ends the record.
    const TNetworkTable plain(TJobChoices{.Attribute4 = false, .AvoidPattern = false}, 0, 0, {16, 0, 0});
    text.clear();
    TNetworkTable::AppendId(text, 2);
    plain.AppendValues(text, UrbanLinkRecord("4400000000000001", "1", "0", "Connecting Link", "", ""));
    EXPECT_EQ(text, R"(2,"4400000000000001",1,0,"Connecting Link","",0,"","","F","F",0,0)");
}

// The manual's column table lists every column with its shapefile name beside it, so that it
// cannot drift from the declaration.
TEST(NetworkColumnsTest, ManualListsEveryColumnWithItsShapefileName) {
    const std::string manual = test::ReadFile(std::string(ITN_TEST_DATA_DIR) + "/../../docs/manual.html");
    const size_t start = manual.find("<h2 id=\"columns\">");
    ASSERT_NE(start, std::string::npos);
    const std::string section = manual.substr(start, manual.find("<h2 ", start + 1) - start);
    for (const TNetworkColumn& column : NetworkColumns()) {
        // VU and VT stand for numbered columns: "VU1 &hellip; VUn".
        const std::regex row("<td>" + std::string(column.Name) + "(1 &hellip; \\w+)?</td><td>" +
                             column.ShapefileName + "(1 &hellip; \\w+)?</td>");
        EXPECT_TRUE(std::regex_search(section, row)) << column.Name << " / " << column.ShapefileName;
    }
}

}  // namespace
}  // namespace itn
