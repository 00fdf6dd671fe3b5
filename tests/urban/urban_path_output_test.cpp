// Handing over the urban links: their order, values and geometry, and the coordinate text
// reader. (Their record texts are the road job's: tests/roadjob/network_columns_test.cpp.)
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "gis/gis_writer.h"
#include "test_support.h"
#include "urban/coords_to_points.h"
#include "urban/urban_path_data.h"
#include "urban_test_util.h"

namespace itn {
namespace {

using namespace test;

// What the converter hands over, one line per link: TOID, levels, term; and the geometry, as
// the road job reads the coordinate text.
struct TRecorded {
    std::vector<std::string> Links;
    std::vector<std::vector<TFloatPoint>> Sections;
    TUrbanLinkWriter Writer() {
        return [this](const TUrbanLinkRecord& Link) {
            Links.push_back(Link.Toid + " " + std::to_string(Link.ZlevelFrom) + " " + std::to_string(Link.ZlevelTo) +
                            " " + Link.DescriptiveTerm);
            TFloatPointArrayEx points;
            CoordsToPoints(Link.Coordinates, points);
            Sections.emplace_back(points.Pnt.begin(), points.Pnt.begin() + points.Count);
        };
    }
};

class UrbanPathOutputTest : public ::testing::Test {
protected:
    void SetUp() override { TTraceCapture::Start(); }

    void Read(const std::string& Document) {
        WriteFile(Dir / "urban.gml", Document);
        Urban.ProcessData({Dir / "urban.gml"});
    }

    TempDir Dir;
    TUrbanPathData Urban{false};
};

TEST_F(UrbanPathOutputTest, PathLinksThenConnectingLinksInTOIDOrder) {
    Read(UrbanDocument({
        PathLink("4000000000000002", "Path", "10,20 30,40",
                 {{"-", "4100000000000001", "1"}, {"+", "4100000000000002"}}),
        PathLink("4000000000000001", "Path", "1.5,2.25\n  3,4\r\n5,6"),
        PathLinkInformation("4300000000000001", "4000000000000002", "Alley"),
        PathNode("4100000000000001", "10,20"),
        ConnectingNode("4200000000000001", "5000000000000001", "50,60"),
        ConnectingLink("4400000000000001", {{"+", "4200000000000001", "2"}, {"-", "4100000000000001", "1"}}),
    }));
    TRecorded recorded;
    EXPECT_EQ(Urban.WriteGisFile(recorded.Writer()), 3);
    EXPECT_EQ(recorded.Links, (std::vector<std::string>{"4000000000000001 0 0 Path", "4000000000000002 1 0 Path - Alley",
                                                         "4400000000000001 1 2 Connecting Link"}));
    using P = std::vector<TFloatPoint>;
    EXPECT_EQ(recorded.Sections, (std::vector<P>{P{{1.5, 2.25}, {3, 4}, {5, 6}}, P{{10, 20}, {30, 40}},
                                                 P{{10, 20}, {50, 60}}}));  // from the "-" end to the "+" end

    // The records are released once handed over.
    TRecorded again;
    EXPECT_EQ(Urban.WriteGisFile(again.Writer()), 0);
    EXPECT_TRUE(again.Links.empty());
    EXPECT_EQ(Urban.ConnectingNodeCount(), 1);  // still there for the road job
}

TEST_F(UrbanPathOutputTest, MissingGeometryGivesEmptyOrOnePointSections) {
    Read(UrbanDocument({
        PathLink("4000000000000001", "Path", "-"),
        PathNode("4100000000000001", "7,8"),
        ConnectingLink("4400000000000001", {{"+", "4100000000000001"}}),
        ConnectingLink("4400000000000002", {}),
    }));
    TRecorded recorded;
    EXPECT_EQ(Urban.WriteGisFile(recorded.Writer()), 3);
    using P = std::vector<TFloatPoint>;
    EXPECT_EQ(recorded.Sections, (std::vector<P>{P{}, P{{7, 8}}, P{}}));
}

TEST_F(UrbanPathOutputTest, NoUrbanFilesHandOverNothingAndErrorsOfTheWriterLeave) {
    Urban.ProcessData({});
    TRecorded recorded;
    EXPECT_EQ(Urban.WriteGisFile(recorded.Writer()), 0);
    EXPECT_TRUE(recorded.Links.empty());

    Read(UrbanDocument({PathLink("4000000000000001", "Path", "1,1 2,2")}));
    EXPECT_THROW(Urban.WriteGisFile([](const TUrbanLinkRecord&) { throw EGISWriteError("full"); }),
                 EGISWriteError);
}

TEST(CoordsToPointsTest, PairsSeparatedByAnyRunOfBlanks) {
    // The reading must not depend on the locale's decimal separator.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"}) {
        if (std::setlocale(LC_ALL, name)) break;
    }
    using P = std::vector<TFloatPoint>;
    const struct {
        const char* Text;
        P Points;
    } cases[] = {
        {"4.5,7.25", P{{4.5, 7.25}}},
        {"1,2 3,4", P{{1, 2}, {3, 4}}},
        {"  1,2\r\n\t3,4\n5,6  ", P{{1, 2}, {3, 4}, {5, 6}}},
        {"", P{}},
        {" \r\n ", P{}},
        {"12", P{{0, 12}}},  // no comma: x 0, y from the whole pair
        {"a,b 1,x -2.5e1,+3", P{{0, 0}, {1, 0}, {-25, 3}}},
        {"1,2,3", P{{1, 0}}},  // "2,3" is not a number
        {"437431.12,115093.88", P{{437431.12, 115093.88}}},
        {",5 5,", P{{0, 5}, {5, 0}}},
        {"nan,inf", P{{0, 0}}},
    };
    TFloatPointArrayEx points;
    points.Pnt.resize(10);  // shrinks to the pairs read
    for (const auto& c : cases) {
        CoordsToPoints(c.Text, points);
        EXPECT_EQ(points.Count, static_cast<int32_t>(c.Points.size())) << c.Text;
        EXPECT_EQ(points.Pnt, c.Points) << c.Text;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace itn
