// The road job leaves out of phases 2 and 3 the members phase 1 found nothing for them in: every
// output file, message and error must be the same as when every file is read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gzip_fixtures.h"
#include "input/native_xml.h"
#include "roadjob/member_survey.h"
#include "roadjob/phase1_collect.h"
#include "roadjob/road_network_data.h"
#include "test_support.h"

namespace itn {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ITN_TEST_DATA_DIR) + "/roadjob";

std::string ReadAll(const fs::path& File) { return test::ReadFile(File.string()); }

struct TRun {
    std::map<std::string, std::string> Files;  // output file name -> bytes
    std::vector<std::string> Messages, Warnings;
    std::string Error;
};

TRun Convert(const std::vector<std::string>& RoadFiles, const TJobChoices& Choices, bool ReadWholeFiles,
             const fs::path& Out) {
    fs::remove_all(Out);
    fs::create_directories(Out);
    TRoadJobOptions options;
    static_cast<TJobChoices&>(options) = Choices;
    options.RoadFiles = RoadFiles;
    options.OutputFolder = Out.string() + "/";
    options.ReadWholeFiles = ReadWholeFiles;
    TRun run;
    TRoadJobEvents events;
    events.AddMessage = [&run](const std::string& Line) { run.Messages.push_back(Line); };
    events.Warning = [&run](const std::string& Text) { run.Warnings.push_back(Text); };
    try {
        TRoadNetworkData job;
        job.ConvertRoads(options, events);
    } catch (const std::exception& e) {
        run.Error = e.what();
    }
    for (const auto& entry : fs::directory_iterator(Out)) run.Files[entry.path().filename().string()] = ReadAll(entry.path());
    return run;
}

// Converts the files reading them whole and leaving members out; returns the first run.
TRun ExpectSameOutput(const std::vector<std::string>& RoadFiles, const TJobChoices& Choices, const fs::path& Dir) {
    const TRun whole = Convert(RoadFiles, Choices, true, Dir / "whole");
    const TRun left = Convert(RoadFiles, Choices, false, Dir / "left_out");
    EXPECT_EQ(left.Error, whole.Error);
    EXPECT_EQ(left.Messages, whole.Messages);
    EXPECT_EQ(left.Warnings, whole.Warnings);
    std::vector<std::string> wholeNames, leftNames;
    for (const auto& [name, bytes] : whole.Files) wholeNames.push_back(name);
    for (const auto& [name, bytes] : left.Files) leftNames.push_back(name);
    EXPECT_EQ(leftNames, wholeNames);
    for (const auto& [name, bytes] : whole.Files) {
        const auto it = left.Files.find(name);
        if (it != left.Files.end()) {
            EXPECT_EQ(it->second, bytes) << name;
        }
    }
    return whole;
}

// What phase 1 lets phases 2 and 3 leave out of one file.
TFileLeaveOut SurveyOf(const std::string& File) {
    TPhase1Pass phase1;
    TNativeXml reader;
    reader.OnNodeNew = [&phase1](TNativeXml&, TXmlNode& Node) { phase1.NodeNew(Node); };
    reader.OnNodeLoaded = [&phase1](TNativeXml&, TXmlNode& Node) { phase1.NodeLoaded(Node); };
    phase1.StartFile(0);
    reader.LoadFromFile(File);
    phase1.EndFile();
    return phase1.LeaveOut().at(0);
}

// Every change element may be passed over, or all but the change histories.
const uint32_t kSkipAll = (1u << std::size(kSkipCandidates)) - 1;
const uint32_t kSkipNoHistory = kSkipAll & ~SkipCandidateBit("osgb:changeHistory");

TJobChoices Mif() {
    TJobChoices choices;
    choices.OutputFormat = TOutputFormat::Mif;
    choices.SplitLoopLinks = false;
    return choices;
}

class LeaveOutJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tile : {"a", "b"}) {
            const std::string gz = dir / (std::string("roads_") + tile + ".gz");
            test::WriteFile(gz, test::GzipMember(ReadAll(kData + "/roads_" + tile + ".gml")));
        }
    }
    std::string Data(const std::string& Name) const { return kData + "/" + Name; }

    test::TempDir dir;
};

// Both passes leave something out of every fixture, so that the comparisons below compare.
TEST_F(LeaveOutJobTest, PhaseOneFindsMembersToLeaveOutInEveryFixture) {
    for (const std::string& file : {Data("roads_a.gml"), Data("roads_b.gml"), Data("urban_roads.gml"),
                                    Data("odd_members.gml"), dir / "roads_a.gz"}) {
        SCOPED_TRACE(file);
        const TFileLeaveOut survey = SurveyOf(file);
        EXPECT_FALSE(survey.Phase2.empty());
        EXPECT_FALSE(survey.Phase3.empty());
        // And both pass over the content of every change element.
        EXPECT_EQ(survey.Phase2Skip, kSkipAll);
        EXPECT_EQ(survey.Phase3Skip, kSkipAll);
    }
    EXPECT_FALSE(SurveyOf(Data("worked_example.gml")).Phase2.empty());
    // There are change elements to pass over.
    const std::string odd = ReadAll(Data("odd_members.gml"));
    for (const std::string_view name : kSkipCandidates)
        EXPECT_NE(odd.find("<" + std::string(name) + ">"), std::string::npos) << name;
}

TEST_F(LeaveOutJobTest, EveryOutputFileIsTheSameAsWhenFilesAreReadWhole) {
    TJobChoices turns = Mif();
    turns.TurnRestrictions = true;
    turns.SplitLoopLinks = true;
    const std::vector<std::string> five = {Data("roads_a.gml"), Data("odd_members.gml"), Data("roads_b.gml"),
                                           Data("urban_roads.gml"), Data("worked_example.gml")};
    const struct {
        const char* What;
        std::vector<std::string> Files;
        TJobChoices Choices;
    } cases[] = {
        {"two tiles", {Data("roads_a.gml"), Data("roads_b.gml")}, Mif()},
        {"two tiles compressed", {dir / "roads_a.gz", dir / "roads_b.gz"}, Mif()},
        {"worked example", {Data("worked_example.gml")}, Mif()},
        {"urban roads", {Data("urban_roads.gml")}, Mif()},
        {"odd members", {Data("odd_members.gml")}, Mif()},
        {"five files, read ahead and in turn", five, Mif()},
        {"five files with turn restrictions and split loops", five, turns},
        {"odd members with turn restrictions and split loops", {Data("odd_members.gml")}, turns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TRun whole = ExpectSameOutput(c.Files, c.Choices, dir.path() / "out");
        EXPECT_EQ(whole.Error, "");
        ASSERT_TRUE(whole.Files.count("ITN_network.mid"));
        EXPECT_GT(whole.Files.at("ITN_network.mid").size(), 0u);
    }
}

// Members that make a pass read the file whole, each after members that pass would otherwise
// leave out and that would change what it does there; and coordinates that fail the run.
TEST_F(LeaveOutJobTest, OddMembersGiveTheSameOutputOrTheSameError) {
    const std::string roadNode120 =
        "<osgb:networkMember><osgb:RoadNode fid=\"osgb7000000000000120\"><osgb:version>2</osgb:version>"
        "<osgb:point><gml:Point><gml:coordinates>1,1</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode>"
        "</osgb:networkMember>\n";
    // Dropped after its first child (an old version): the last depth a pass saw stays at 3.
    const std::string oldRoadNode120 =
        "<osgb:networkMember><osgb:RoadNode fid=\"osgb7000000000000120\"><osgb:descriptiveGroup>Road Topology"
        "</osgb:descriptiveGroup><osgb:version>1</osgb:version></osgb:RoadNode></osgb:networkMember>\n";
    auto roadNode = [](int N, int Version, const std::string& Coordinates) {
        return "<osgb:networkMember><osgb:RoadNode fid=\"osgb7000000000000" + std::to_string(N) +
               "\"><osgb:version>" + std::to_string(Version) + "</osgb:version><osgb:point><gml:Point>"
               "<gml:coordinates>" + Coordinates + "</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode>"
               "</osgb:networkMember>\n";
    };
    // A road link with Inside after its descriptive term.
    auto roadLink = [](int N, const std::string& Inside) {
        return "<osgb:networkMember><osgb:RoadLink fid=\"osgb7000000000000" + std::to_string(N) +
               "\"><osgb:version>1</osgb:version><osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>"
               "<osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm>" + Inside +
               "<osgb:polyline><gml:LineString><gml:coordinates>437800,115800 437900,115900</gml:coordinates>"
               "</gml:LineString></osgb:polyline></osgb:RoadLink></osgb:networkMember>\n";
    };
    auto history = [](const std::string& Inside) {
        return "<osgb:changeHistory><osgb:changeDate>2003-06-12</osgb:changeDate>" + Inside + "</osgb:changeHistory>";
    };
    TJobChoices turns = Mif();
    turns.TurnRestrictions = true;
    const struct {
        const char* What;
        std::string Members;  // before the end tag
        TJobChoices Choices;
        bool WholeInPhase2, WholeInPhase3;
        std::string Error;  // part of the message, or none
        uint32_t Phase2Skip = kSkipAll, Phase3Skip = kSkipAll;
        std::string InOutput = "";  // in ITN_network.mid
    } cases[] = {
        {"a road link without child nodes", roadNode120 + oldRoadNode120 +
             "<osgb:networkMember><osgb:RoadLink fid=\"osgb7000000000000006\"/></osgb:networkMember>\n",
         Mif(), false, true, ""},
        {"a road route information without child nodes",
         "<osgb:roadInformationMember><osgb:RoadRouteInformation fid=\"osgb7000000000000310\"><osgb:version>2"
         "</osgb:version><osgb:instruction>One Way</osgb:instruction><osgb:directedLink orientation=\"+\" "
         "xlink:href=\"#osgb7000000000000004\"/></osgb:RoadRouteInformation></osgb:roadInformationMember>\n"
         // An old version, dropped after its links were taken.
         "<osgb:roadInformationMember><osgb:RoadRouteInformation fid=\"osgb7000000000000310\"><osgb:instruction>"
         "No Turn</osgb:instruction><osgb:directedLink orientation=\"+\" xlink:href=\"#osgb7000000000000001\"/>"
         "<osgb:directedLink orientation=\"+\" xlink:href=\"#osgb7000000000000004\"/><osgb:version>1"
         "</osgb:version></osgb:RoadRouteInformation></osgb:roadInformationMember>\n" +
             roadNode(121, 1, "437000,115000") +
             "<osgb:roadInformationMember><osgb:RoadRouteInformation fid=\"osgb7000000000000311\"/>"
             "</osgb:roadInformationMember>\n",
         turns, true, false, ""},
        {"a road link before any fid in its member",
         roadNode(122, 7, "437000,115000") +
             "<osgb:networkMember><osgb:RoadLink><osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>"
             "<osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm><osgb:polyline><gml:LineString>"
             "<gml:coordinates>437700,115700 437800,115800</gml:coordinates></gml:LineString></osgb:polyline>"
             "</osgb:RoadLink></osgb:networkMember>\n",
         Mif(), false, true, ""},
        {"a fid below a feature",
         "<osgb:networkMember><osgb:RoadLink fid=\"osgb7000000000000007\"><osgb:version>1</osgb:version>"
         "<osgb:descriptiveTerm>Local Street</osgb:descriptiveTerm><osgb:polyline><gml:LineString>"
         "<gml:coordinates>1,1 2,2</gml:coordinates></gml:LineString></osgb:polyline><osgb:directedNode "
         "fid=\"osgb7000000000000125\" orientation=\"-\" xlink:href=\"#osgb7000000000000101\"/></osgb:RoadLink>"
         "</osgb:networkMember>\n" + roadNode(126, 1, "1,1"),
         Mif(), true, true, ""},
        {"a version before any fid in a road member",
         "<osgb:roadMember><osgb:Road fid=\"osgb7000000000000204\"><osgb:version>1</osgb:version><osgb:roadName>"
         "Quay Street</osgb:roadName><osgb:networkMember xlink:href=\"#osgb7000000000000001\"/></osgb:Road>"
         "</osgb:roadMember>\n" +
             roadNode(127, 5, "437000,115000") +
             "<osgb:roadMember><osgb:Road><osgb:version>1</osgb:version><osgb:roadName>Ghost Lane</osgb:roadName>"
             "<osgb:networkMember xlink:href=\"#osgb7000000000000004\"/></osgb:Road></osgb:roadMember>\n",
         Mif(), true, true, ""},
        {"nan in a road node", roadNode(128, 1, "437000,115000 nan,2"), Mif(), false, false,
         "'nan' is not a finite coordinate in feature 7000000000000128"},
        {"a lone number in a road node", roadNode(143, 1, "437000,115000 210010"), Mif(), false, false,
         "'210010' is not a coordinate pair in feature 7000000000000143"},
        {"a hexadecimal number in a road node", roadNode(144, 1, "0x1p17,115000"), Mif(), false, false,
         "'0x1p17' is not a decimal number in feature 7000000000000144"},
        {"a huge number in a road node", roadNode(145, 1, "437000,1e308"), Mif(), false, false,
         "'1e308' is out of range for a coordinate in feature 7000000000000145"},
        {"nan before any fid in its member",
         roadNode(129, 1, "437000,115000") +
             "<osgb:networkMember><osgb:RoadNode><osgb:point><gml:Point><gml:coordinates>nan,115000"
             "</gml:coordinates></gml:Point></osgb:point></osgb:RoadNode></osgb:networkMember>\n",
         Mif(), false, true, "'nan' is not a finite coordinate in feature 7000000000000129"},
        // Change histories whose content a pass must read, or would end too early in.
        {"a road name in a road's change history",
         "<osgb:roadMember><osgb:Road fid=\"osgb7000000000000205\"><osgb:version>1</osgb:version>" +
             history("<osgb:roadName>Harbour Row</osgb:roadName>") +
             "<osgb:networkMember xlink:href=\"#osgb7000000000000004\"/></osgb:Road></osgb:roadMember>\n",
         Mif(), false, false, "", kSkipNoHistory, kSkipAll, "Harbour Row"},
        {"a descriptive group in a link's change history",
         roadLink(130, history("<osgb:descriptiveGroup>Motorway</osgb:descriptiveGroup>")), Mif(), false, false, "",
         kSkipAll, kSkipNoHistory, "Motorway"},
        {"a version in a link's change history", roadLink(131, history("<osgb:version>6</osgb:version>")), Mif(),
         false, false, "", kSkipNoHistory, kSkipNoHistory},
        {"nan in a node's change history",
         "<osgb:networkMember><osgb:RoadNode fid=\"osgb7000000000000132\"><osgb:version>1</osgb:version>" +
             history("<gml:coordinates>nan,115000</gml:coordinates>") +
             "<osgb:point><gml:Point><gml:coordinates>437000,115000</gml:coordinates></gml:Point></osgb:point>"
             "</osgb:RoadNode></osgb:networkMember>\n",
         Mif(), false, false, "'nan' is not a finite coordinate in feature 7000000000000132", kSkipAll,
         kSkipNoHistory},
        {"a comment holding the end tag in a change history",
         roadLink(133, history("<!-- </osgb:changeHistory> -->")), Mif(), false, false, "", kSkipNoHistory,
         kSkipNoHistory},
        {"CDATA holding the end tag in a change history",
         roadLink(134, history("<osgb:reasonForChange><![CDATA[</osgb:changeHistory>]]></osgb:reasonForChange>")),
         Mif(), false, false, "", kSkipNoHistory, kSkipNoHistory},
        {"a change history in a change history", roadLink(135, history(history(""))), Mif(), false, false, "",
         kSkipNoHistory, kSkipNoHistory},
        {"a change history in other letter case in one",
         roadLink(136, history("<OSGB:ChangeHistory>x</OSGB:CHANGEHISTORY>")), Mif(), false, false, "",
         kSkipNoHistory, kSkipNoHistory},
        {"the end tag in an attribute value in a change history",
         roadLink(137, history("<osgb:reasonForChange note=\"</osgb:changeHistory>\">New</osgb:reasonForChange>")),
         Mif(), false, false, "", kSkipNoHistory, kSkipNoHistory},
        {"a fid in a change history",
         roadLink(138, history("<osgb:reasonForChange fid=\"osgb7000000000000139\">New</osgb:reasonForChange>")),
         Mif(), true, true, "", kSkipNoHistory, kSkipNoHistory},
        {"end tags of change histories in other forms",
         roadLink(140, "<osgb:changeHistory><osgb:changeDate>2003-06-12</osgb:changeDate></OSGB:ChangeHistory>"
                       "<osgb:changeHistory><osgb:changeDate>2004-06-12</osgb:changeDate>< / osgb:changeHistory >") +
             roadLink(141, history("")),
         Mif(), false, false, ""},
        {"odd content in a change history at depth 4",
         roadLink(142, "<osgb:x>" + history("<!-- x --><osgb:roadName>Deep Lane</osgb:roadName>") + "</osgb:x>"),
         Mif(), false, false, ""},
    };
    const std::string odd = ReadAll(Data("odd_members.gml"));
    const size_t end = odd.find("</osgb:FeatureCollection>");
    ASSERT_NE(end, std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string text = odd.substr(0, end) + c.Members + odd.substr(end);
        const std::string file = dir / "odd.gml";
        test::WriteFile(file, text);
        const TFileLeaveOut survey = SurveyOf(file);
        EXPECT_EQ(survey.Phase2.empty(), c.WholeInPhase2);
        EXPECT_EQ(survey.Phase3.empty(), c.WholeInPhase3);
        EXPECT_EQ(survey.Phase2Skip, c.Phase2Skip);
        EXPECT_EQ(survey.Phase3Skip, c.Phase3Skip);

        const TRun whole = ExpectSameOutput({file}, c.Choices, dir.path() / "out");
        if (c.Error.empty()) {
            EXPECT_EQ(whole.Error, "");
            if (!c.InOutput.empty() && whole.Files.count("ITN_network.mid")) {
                EXPECT_NE(whole.Files.at("ITN_network.mid").find(c.InOutput), std::string::npos);
            }
        } else {
            // Named with the line the coordinates stand on, although phase 3 left members out before it.
            const size_t at = end + c.Members.find(c.Error.substr(1, c.Error.find('\'', 1) - 1));
            const int64_t line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n');
            EXPECT_EQ(whole.Error.rfind(c.Error + " (odd.gml, line " + std::to_string(line) + ", column ", 0), 0u)
                << whole.Error;
        }
    }
}

}  // namespace
}  // namespace itn
