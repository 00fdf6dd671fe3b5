// Phase 3 reads the next road file on a second thread and writes what it found at that file's
// turn: every output file, message, warning, error and count of the run's summary must be the
// same as when every file is read in turn on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "roadjob/road_network_data.h"
#include "test_support.h"
#include "urban/urban_links.h"

namespace itn {
namespace {

namespace fs = std::filesystem;

// TOID of link, node or feature N of the fixtures.
std::string Toid(int N) {
    return std::string("60000000000000") + (N < 10 ? "0" : "") + std::to_string(N);
}

std::string Link(int N, const std::string& Term, const std::string& Coordinates, int Version = 1) {
    std::string polyline;
    if (!Coordinates.empty()) {
        polyline = "<osgb:polyline><gml:LineString><gml:coordinates>" + Coordinates +
                   "</gml:coordinates></gml:LineString></osgb:polyline>";
    }
    return "<osgb:networkMember><osgb:RoadLink fid=\"osgb" + Toid(N) + "\"><osgb:version>" +
           std::to_string(Version) + "</osgb:version><osgb:descriptiveGroup>Road Topology</osgb:descriptiveGroup>"
           "<osgb:descriptiveTerm>" + Term + "</osgb:descriptiveTerm><osgb:natureOfRoad>Single Carriageway"
           "</osgb:natureOfRoad>" + polyline + "</osgb:RoadLink></osgb:networkMember>\n";
}

std::string FerryNode(int N, const std::string& Coordinates) {
    return "<osgb:networkMember><osgb:FerryNode fid=\"osgb" + Toid(N) + "\"><osgb:version>1</osgb:version>"
           "<osgb:descriptiveGroup>Ferry Node</osgb:descriptiveGroup><osgb:point><gml:Point><gml:coordinates>" +
           Coordinates + "</gml:coordinates></gml:Point></osgb:point></osgb:FerryNode></osgb:networkMember>\n";
}

std::string FerryLink(int N, int From, int To) {
    return "<osgb:networkMember><osgb:FerryLink fid=\"osgb" + Toid(N) + "\"><osgb:version>1</osgb:version>"
           "<osgb:descriptiveGroup>Ferry Connection</osgb:descriptiveGroup><osgb:directedNode orientation=\"-\" "
           "xlink:href=\"#osgb" + Toid(From) + "\"/><osgb:directedNode orientation=\"+\" xlink:href=\"#osgb" +
           Toid(To) + "\"/></osgb:FerryLink></osgb:networkMember>\n";
}

std::string NoTurn(int N, int From, int To) {
    return "<osgb:roadInformationMember><osgb:RoadRouteInformation fid=\"osgb" + Toid(N) +
           "\"><osgb:version>1</osgb:version><osgb:instruction>No Turn</osgb:instruction>"
           "<osgb:directedLink orientation=\"+\" xlink:href=\"#osgb" + Toid(From) + "\"/>"
           "<osgb:directedLink orientation=\"+\" xlink:href=\"#osgb" + Toid(To) + "\"/>"
           "</osgb:RoadRouteInformation></osgb:roadInformationMember>\n";
}

std::string AccessOnly(int N, int Link) {
    return "<osgb:roadInformationMember><osgb:RoadLinkInformation fid=\"osgb" + Toid(N) +
           "\"><osgb:version>1</osgb:version><osgb:instruction>Access Limited To</osgb:instruction>"
           "<osgb:vehicleQualifier><osgb:use exceptFor=\"false\">Access</osgb:use></osgb:vehicleQualifier>"
           "<osgb:referenceToRoadLink xlink:href=\"#osgb" + Toid(Link) + "\"/></osgb:RoadLinkInformation>"
           "</osgb:roadInformationMember>\n";
}

std::string Gml(const std::string& Members) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osgb:FeatureCollection fid=\"GDS-read-ahead\">\n" + Members +
           "</osgb:FeatureCollection>\n";
}

// Connecting nodes on links of the fixtures; no urban records.
class TConnectingNodes : public TUrbanLinks {
public:
    std::vector<TConnectingNodeInformation> Nodes;

    int32_t ConnectingNodeCount() const override { return static_cast<int32_t>(Nodes.size()); }
    const TConnectingNodeInformation& ConnectingNode(int32_t Index) const override { return Nodes[Index]; }
    int32_t WriteGisFile(const TUrbanLinkWriter&) override { return 0; }
};

struct TRun {
    std::map<std::string, std::string> Files;  // output file name -> bytes
    std::vector<std::string> Messages, Warnings;
    std::string Error;
    TRunSummary Summary;  // of a completed run

    std::vector<std::string> UnknownTerms() const {
        std::vector<std::string> terms;
        const std::string prefix = "Found unknown descriptiveTerm: ";
        for (const std::string& m : Messages)
            if (m.rfind(prefix, 0) == 0) terms.push_back(m.substr(prefix.size()));
        return terms;
    }
};

// StopAfter: the message after which the caller asks the run to stop.
TRun Convert(const std::vector<std::string>& RoadFiles, TRoadJobOptions Options, bool ReadAhead, const fs::path& Out,
             const std::string& StopAfter) {
    fs::remove_all(Out);
    fs::create_directories(Out);
    Options.RoadFiles = RoadFiles;
    Options.OutputFolder = Out.string() + "/";
    Options.ReadAhead = ReadAhead;
    std::atomic<bool> stop{false};
    Options.Stop = &stop;
    TRun run;
    TRoadJobEvents events;
    events.AddMessage = [&](const std::string& Line) {
        run.Messages.push_back(Line);
        if (Line == StopAfter) stop = true;
    };
    events.Warning = [&run](const std::string& Text) { run.Warnings.push_back(Text); };
    try {
        TRoadNetworkData job;
        job.ConvertRoads(Options, events);
        run.Summary = job.Summary();
    } catch (const std::exception& e) {
        run.Error = e.what();
    }
    for (const auto& entry : fs::directory_iterator(Out))
        run.Files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    return run;
}

class ReadAheadTest : public ::testing::Test {
protected:
    // Writes the contents as <name>.gml files; returns their paths in the order given.
    std::vector<std::string> Write(const std::vector<std::pair<std::string, std::string>>& Files) {
        std::vector<std::string> paths;
        for (const auto& [name, text] : Files) {
            paths.push_back(dir / (name + ".gml"));
            test::WriteFile(paths.back(), text);
        }
        return paths;
    }

    // Runs the job reading ahead and reading in turn; expects the same messages, warnings and
    // error and, when CompareFiles, the same output files. Returns the run in turn.
    TRun ExpectSame(const std::vector<std::string>& Files, const TRoadJobOptions& Options, bool CompareFiles = true,
                    const std::string& StopAfter = "") {
        const TRun inTurn = Convert(Files, Options, false, dir.path() / "in_turn", StopAfter);
        const TRun ahead = Convert(Files, Options, true, dir.path() / "ahead", StopAfter);
        EXPECT_EQ(ahead.Error, inTurn.Error);
        EXPECT_EQ(ahead.Messages, inTurn.Messages);
        EXPECT_EQ(ahead.Warnings, inTurn.Warnings);
        EXPECT_EQ(SummaryLines(ahead.Summary), SummaryLines(inTurn.Summary));
        if (CompareFiles) {
            // Every record of the network file is counted once.
            const auto mid = inTurn.Files.find("ITN_network.mid");
            if (inTurn.Error.empty() && mid != inTurn.Files.end()) {
                EXPECT_EQ(std::count(mid->second.begin(), mid->second.end(), '\n'), inTurn.Summary.Links.Records());
            }
            for (const char* name : {"ITN_network.mif", "ITN_network.mid", "VehicleUse.txt", "VehicleType.txt",
                                     "turn.txt"}) {
                if (name == std::string("turn.txt") && !Options.TurnRestrictions) continue;
                if (!inTurn.Files.count(name) || !ahead.Files.count(name)) {
                    ADD_FAILURE() << "no " << name;
                    continue;
                }
                EXPECT_EQ(ahead.Files.at(name), inTurn.Files.at(name)) << name;
            }
            std::set<std::string> inTurnNames, aheadNames;
            for (const auto& [name, bytes] : inTurn.Files) inTurnNames.insert(name);
            for (const auto& [name, bytes] : ahead.Files) aheadNames.insert(name);
            EXPECT_EQ(aheadNames, inTurnNames);
        }
        return inTurn;
    }

    test::TempDir dir;
};

TRoadJobOptions Mif() {
    TRoadJobOptions options;
    options.OutputFormat = TOutputFormat::Mif;
    options.SplitLoopLinks = false;
    return options;
}

// Five files; files 2 and 4 are the ones read ahead when all are given. Links recur across
// files (and twice in one), in a newer version, with other terms on their copies; ferries
// recur with other nodes and have their nodes in other files.
TEST_F(ReadAheadTest, OutputMessagesAndTurnsAreTheSameAsReadingInTurn) {
    test::WriteFile(dir / "no_roads.gml", Gml(""));
    const std::vector<std::string> f = Write({
        {"links_1_to_3_track_ferry_61_no_turn_1_2",
         Gml(Link(1, "Local Street", "0,0 100,0") + Link(2, "Track", "100,0 200,0") +
             Link(3, "Minor Road", "200,0 300,0", 2) + FerryNode(51, "1000,1000") + FerryLink(61, 51, 52) +
             NoTurn(91, 1, 2))},
        {"links_1_2_again_3v3_lane_twice_loop_divided_ferries_61_62",
         Gml(Link(1, "Local Street", "0,0 50,50 100,0") + Link(2, "Byway", "100,0 150,50 200,0") +
             Link(3, "Minor Road", "200,0 250,50 300,0", 3) + Link(12, "Lane", "300,0 400,0") +
             Link(12, "Drove", "300,0 350,50 400,0") + Link(13, "Local Street", "") +
             Link(14, "Local Street", "400,0 500,0 500,100 400,100 400,0") +
             Link(15, "Local Street", "400,0 400,100 400,300") + FerryNode(52, "2000,2000") +
             FerryNode(51, "9,9") + FerryLink(61, 51, 53) + FerryLink(62, 52, 51) + NoTurn(92, 12, 15) +
             NoTurn(93, 15, 21) + AccessOnly(94, 12))},
        {"links_12_again_21_towpath_22_loop_ferry_node_53",
         Gml(Link(12, "Causeway", "300,0 400,0") + Link(21, "Towpath", "400,300 500,300") +
             Link(22, "Local Street", "600,0 700,0 700,100 600,0") + FerryNode(53, "3000,3000") +
             NoTurn(95, 21, 22))},
        {"links_21_again_31_ginnel_divided_32_loop_ferry_63",
         Gml(Link(21, "Jitty", "400,300 450,350 500,300") + Link(31, "Ginnel", "500,300 500,400 500,500") +
             Link(32, "Local Street", "500,500 600,500 600,600 500,500") + FerryNode(53, "8,8") +
             FerryLink(63, 53, 52) + NoTurn(96, 31, 32) + NoTurn(97, 21, 31))},
        {"links_31_again_41_sett", Gml(Link(31, "Snicket", "500,300 500,500") + Link(41, "Sett", "500,500 500,600"))},
    });

    TConnectingNodes urban;
    urban.Nodes = {{"C1", "400,50", Toid(15)}, {"C2", "400,200", Toid(15)}, {"C3", "500,450", Toid(31)},
                   {"C4", "650,50", Toid(22)}, {"C5", "150,0", Toid(2)}};
    TRoadJobOptions turns = Mif();
    turns.TurnRestrictions = true;
    turns.SplitLoopLinks = true;
    turns.UrbanPathsPresent = true;
    turns.UrbanPathData = &urban;

    const struct {
        const char* What;
        std::vector<std::string> Files;
        std::vector<std::string> UnknownTerms;  // in message order
        std::vector<std::string> InMid;         // of read-ahead files only
    } cases[] = {
        {"one file", {f[0]}, {"Track"}, {}},
        {"a link in files 1 and 2", {f[0], f[1]}, {"Track", "Lane"}, {Toid(12), Toid(62)}},
        {"a link in files 2 and 3", {f[0], f[1], f[2]}, {"Track", "Lane", "Towpath"}, {Toid(12)}},
        {"four files", {f[0], f[1], f[2], f[3]}, {"Track", "Lane", "Towpath", "Ginnel"}, {Toid(31), Toid(63)}},
        {"a read-ahead file without road features", {f[0], dir / "no_roads.gml", f[1]}, {"Track", "Lane"}, {Toid(12)}},
        {"five files", f, {"Track", "Lane", "Towpath", "Ginnel", "Sett"}, {Toid(31)}},
        // The old version of link 3 is last; every link of files 2 and 4 was written before.
        {"five files backwards",
         {f[4], f[3], f[2], f[1], f[0]},
         {"Snicket", "Sett", "Jitty", "Causeway", "Byway"},
         {Toid(32), Toid(63), Toid(3)}},
        {"newer versions in the last file", {f[2], f[0], f[4], f[1]}, {"Causeway", "Towpath", "Track", "Snicket", "Sett"},
         {Toid(1), Toid(15)}},
    };
    for (const auto& c : cases) {
        for (const bool withTurns : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (withTurns ? ", turns and connecting nodes" : ""));
            const TRun run = ExpectSame(c.Files, withTurns ? turns : Mif());
            EXPECT_EQ(run.Error, "");
            EXPECT_EQ(run.UnknownTerms(), c.UnknownTerms);
            const std::string& mid = run.Files.at("ITN_network.mid");
            for (const std::string& toid : c.InMid) EXPECT_NE(mid.find("\"" + toid), std::string::npos) << toid;
        }
    }
}

// Each link of the files written once, from the first file with its current version, with
// IDs in reading order; the pieces of divided links and turn.txt name the links of read-ahead
// files.
TEST_F(ReadAheadTest, LinksOfReadAheadFilesAreWrittenOnceInReadingOrder) {
    const std::vector<std::string> f = Write({
        {"links_1_2v2", Gml(Link(1, "Local Street", "0,0 100,0") + Link(2, "Local Street", "100,0 200,0", 2))},
        {"links_1_again_2v3_3_twice_divided",
         Gml(Link(1, "Local Street", "0,0 1,1 100,0") + Link(2, "Local Street", "100,0 150,5 200,0", 3) +
             Link(3, "Local Street", "200,0 200,100 200,200") + Link(3, "Local Street", "200,0 210,100 200,200") +
             NoTurn(91, 2, 3))},
        {"links_3_again_4", Gml(Link(3, "Local Street", "200,0 220,100 200,200") + Link(4, "Local Street", "200,200 300,200"))},
    });
    TConnectingNodes urban;
    urban.Nodes = {{"C1", "200,50", Toid(3)}};
    TRoadJobOptions options = Mif();
    options.TurnRestrictions = true;
    options.UrbanPathsPresent = true;
    options.UrbanPathData = &urban;

    const TRun run = ExpectSame(f, options);
    ASSERT_EQ(run.Error, "");
    // ID and TOID of each record in the .mid.
    std::vector<std::string> records;
    std::string mid = run.Files.at("ITN_network.mid");
    for (size_t at = 0; at < mid.size();) {
        const size_t end = mid.find('\n', at);
        const std::string line = mid.substr(at, end - at);
        records.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
        at = end == std::string::npos ? mid.size() : end + 1;
    }
    EXPECT_EQ(records, (std::vector<std::string>{"1,\"" + Toid(1) + "\"", "2,\"" + Toid(2) + "\"",
                                                 "3,\"" + Toid(3) + "_1\"", "4,\"" + Toid(3) + "_2\"",
                                                 "5,\"" + Toid(4) + "\""}));
    // Link 2's version 2 is superseded; link 1 once and link 3 twice come again after they
    // were written.
    const TLinkCounts& counts = run.Summary.Links;
    EXPECT_EQ(counts.RoadLinks, 5);
    EXPECT_EQ(counts.SplitPieces, 2);
    EXPECT_EQ(counts.ClosedLinkHalves, 0);
    EXPECT_EQ(counts.Superseded, 1);
    EXPECT_EQ(counts.Repeated, 3);
    EXPECT_EQ(counts.Departed, 0);
    // Version 3 from file 2; link 3's first copy of file 2 (through 200,100).
    EXPECT_NE(mid.find("\"" + Toid(2) + "\",0,0,\"Local Street\",\"Single Carriageway\",3,"), std::string::npos);
    const std::string mif = run.Files.at("ITN_network.mif");
    EXPECT_NE(mif.find("150 5"), std::string::npos);
    EXPECT_EQ(mif.find("210 100"), std::string::npos);
    EXPECT_EQ(mif.find("220 100"), std::string::npos);
    EXPECT_EQ(mif.find("\n1 1\n"), std::string::npos);
    EXPECT_EQ(run.Files.at("turn.txt"), "0 " + Toid(2) + "   " + Toid(3) + "_1 -1\r\n");
}

// The version a record takes from elsewhere: a link without a version element of its own gets
// the highest version of its TOID in any file (here a later one), a ferry link its own.
TEST_F(ReadAheadTest, VersionsLookedUpAcrossFiles) {
    std::string noVersion = Link(1, "Local Street", "0,0 100,0");
    const std::string version = "<osgb:version>1</osgb:version>";
    noVersion.erase(noVersion.find(version), version.size());
    const std::vector<std::string> f = Write({
        {"link_1_without_version_ferry_61",
         Gml(noVersion + FerryNode(51, "0,0") + FerryNode(52, "10,10") + FerryLink(61, 51, 52))},
        {"link_2", Gml(Link(2, "Local Street", "100,0 200,0", 2))},
        {"link_1v4_3", Gml(Link(1, "Local Street", "0,0 100,0", 4) + Link(3, "Local Street", "200,0 300,0", 3))},
    });
    const TRun run = ExpectSame(f, Mif());
    ASSERT_EQ(run.Error, "");
    const std::string& mid = run.Files.at("ITN_network.mid");
    for (const auto& [toid, term, v] : {std::tuple{Toid(1), "Local Street", 4}, {Toid(2), "Local Street", 2},
                                        {Toid(3), "Local Street", 3}, {Toid(61), "Ferry Connection", 1}}) {
        EXPECT_NE(mid.find("\"" + toid + "\",0,0,\"" + term + "\",\"" + (toid == Toid(61) ? "" : "Single Carriageway") +
                           "\"," + std::to_string(v) + ","),
                  std::string::npos)
            << toid << "\n" << mid;
    }
}

// A coordinate that is not finite fails the run with the same error, after the same messages:
// those of a read-ahead file before its error, none of a file read ahead after the failing one.
// So does a stop asked for while a file is read in turn.
TEST_F(ReadAheadTest, AnErrorOrAStopEndsTheRunAfterTheSameMessages) {
    const struct {
        const char* What;
        int Files;
        std::set<int> Failing;  // one-based
        int StopAfterTerm = 0;  // of that file: the stop is asked for after its first unknown term
    } cases[] = {
        {"in file 2 of 2, read ahead", 2, {2}},
        {"in file 2 of 3, read ahead", 3, {2}},
        {"in file 4 of 5, read ahead", 5, {4}},
        {"in file 3 of 4 while file 4 is read ahead", 4, {3}},
        {"in files 1 and 2", 3, {1, 2}},
        {"in file 1 of 2", 2, {1}},
        {"a stop in file 1 while file 2 is read ahead", 3, {}, 1},
        {"a stop in file 3 while file 4 is read ahead", 5, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // File k: a copy of file 1's first link (never reported again), its own unknown term,
        // the non-finite coordinate when failing, and another unknown term.
        std::vector<std::pair<std::string, std::string>> contents;
        std::vector<std::string> expected;
        std::string error;
        for (int k = 1; k <= c.Files; ++k) {
            const bool failing = c.Failing.count(k) > 0;
            std::string members = k > 1 ? Link(11, "Copy", "0,0 1,1") : "";
            members += Link(10 * k + 1, "Term" + std::to_string(k), "0,0 1,1");
            if (failing) members += Link(10 * k + 2, "Local Street", "0,0 nan,1");
            members += Link(10 * k + 3, "After" + std::to_string(k), "1,1 2,2");
            const std::string text = Gml(members);
            const std::string name = "unknown_terms_" + std::to_string(k) + (failing ? "_nan" : "");
            contents.push_back({name, text});
            if (!error.empty()) continue;
            expected.push_back("Term" + std::to_string(k));
            if (k == c.StopAfterTerm) {
                error = "Stopped: nothing was written";
                continue;
            }
            if (!failing) {
                expected.push_back("After" + std::to_string(k));
                continue;
            }
            const size_t at = text.find("nan,");
            const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
            error = "'nan' is not a finite coordinate in feature " + Toid(10 * k + 2) + " (" + name + ".gml, line " +
                    std::to_string(line) + ", column ";
        }
        const std::string stopAfter =
            c.StopAfterTerm > 0 ? "Found unknown descriptiveTerm: Term" + std::to_string(c.StopAfterTerm) : "";
        const TRun run = ExpectSame(Write(contents), Mif(), false, stopAfter);
        EXPECT_EQ(run.Error.rfind(error, 0), 0u) << run.Error;
        EXPECT_EQ(run.UnknownTerms(), expected);
    }
}

}  // namespace
}  // namespace itn
