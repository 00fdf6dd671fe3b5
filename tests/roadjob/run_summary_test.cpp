#include "roadjob/run_summary.h"

#include <gtest/gtest.h>

namespace itn {
namespace {

TEST(RunSummaryTest, LinesOfARunWithEveryKind) {
    TRunSummary s;
    s.Links.RoadLinks = 380;
    s.Links.SplitPieces = 12;
    s.Links.ClosedLinkHalves = 1;
    s.Links.PathLinks = 10;
    s.Links.ConnectingLinks = 8;
    s.Links.FerryLinks = 4;
    s.Links.Departed = 3;
    s.Links.Superseded = 5;
    s.TurnFile = true;
    s.NoTurns = 10;
    s.NoTurnSequences = 2;
    s.MandatoryTurns = 1;
    s.OutputFolder = "/data/out/";
    s.Files = {{"ITN_network.mid", 12345}, {"turn.txt", 0}};
    EXPECT_EQ(SummaryLines(s), (std::vector<std::string>{
                                   "Records written: 402",
                                   "  road links: 380 (12 pieces of links divided at connecting nodes, 1 half of "
                                   "closed links)",
                                   "  path links: 10",
                                   "  connecting links: 8",
                                   "  ferry links: 4",
                                   "Links left out: 3 departed, 5 superseded",
                                   "Turn restrictions written: 10 No Turn, 2 No Turn through several links, 1 "
                                   "Mandatory Turn",
                                   "Output folder: /data/out/",
                                   "  ITN_network.mid (12.3 kB)",
                                   "  turn.txt (0 bytes)",
                               }));
    // Repeated links and ferries without nodes are named only when there are any; no turn
    // line without turn.txt.
    s.TurnFile = false;
    s.Links.Repeated = 7;
    s.Links.FerryLinksWithoutNodes = 1;
    const std::vector<std::string> lines = SummaryLines(s);
    EXPECT_EQ(lines[5], "Links left out: 3 departed, 5 superseded, 7 repeated (each written once), 1 ferry link "
                        "without ferry nodes");
    EXPECT_EQ(lines[6], "Output folder: /data/out/");
}

TEST(RunSummaryTest, SizeTexts) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"},          {1, "1 byte"},          {999, "999 bytes"},      {1000, "1.0 kB"},
        {12345, "12.3 kB"},      {999949, "999.9 kB"},   {999950, "1.0 MB"},      {4100000, "4.1 MB"},
        {2000000000, "2.0 GB"},  {5000000000000, "5.0 TB"}, {5000000000000000, "5000.0 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace itn
