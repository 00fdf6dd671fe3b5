// Turn restrictions as pgRouting rows: links found by TOID, divided links named by the piece
// at the junction, sequences in travel order, Mandatory Turns as the turns they forbid, and what
// cannot become a row counted.
#include "roadjob/routing_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace itn {
namespace {

using TPath = std::vector<int64_t>;

// A network built link by link as the writer would number it: each piece one record (from
// FirstRecord on), with the nodes at its ends named by letters.
class TTestNetwork {
public:
    explicit TTestNetwork(int32_t RecordsBefore = 0) {
        LinkIds = NewSortedList<int32_t>();
        for (int32_t i = 0; i < RecordsBefore; ++i) Record('y', 'z', TNetworkTopology::wyBoth);
    }

    struct TPiece {
        char From, To;
        TNetworkTopology::TWays Ways = TNetworkTopology::wyBoth;
    };
    // Returns the link's first record ID.
    int32_t Link(const std::string& Toid, std::vector<TPiece> Pieces) {
        const int32_t first = Records + 1;
        for (const TPiece& piece : Pieces) Record(piece.From, piece.To, piece.Ways);
        LinkIds->Add(Toid, first);
        return first;
    }

    TTurnRestrictionRows Rows(const TTurnRestrictions& Turns) const {
        return TurnRestrictionRows(Turns, TLinkRecords(*LinkIds, Records), Topology);
    }

    TNetworkTopology Topology;
    std::unique_ptr<TStringList<int32_t>> LinkIds;
    int32_t Records = 0;

private:
    void Record(char From, char To, TNetworkTopology::TWays Ways) {
        Topology.AddEdge(Topology.NodeAt({static_cast<double>(From), 0}), Topology.NodeAt({static_cast<double>(To), 0}),
                         Ways);
        ++Records;
    }
};

TEST(LinkRecords, ALinksRecordsRunToTheNextLinksFirst) {
    TTestNetwork net(3);  // three urban records first, which no TOID names
    net.Link("A", {{'a', 'b'}});
    net.Link("B", {{'b', 'x'}, {'x', 'y'}, {'y', 'c'}});
    net.Link("C", {{'c', 'd'}, {'d', 'c'}});
    const TLinkRecords links(*net.LinkIds, net.Records);
    EXPECT_EQ(links.Of("A").First, 4);
    EXPECT_EQ(links.Of("A").Count, 1);
    EXPECT_EQ(links.Of("b").First, 5);  // TOIDs are looked up without regard to letter case
    EXPECT_EQ(links.Of("B").Count, 3);
    EXPECT_EQ(links.Of("C").First, 8);
    EXPECT_EQ(links.Of("C").Count, 2);
    EXPECT_EQ(links.Of("D").Count, 0);
}

// No Turn from A into B at every way two links can meet, with either link divided.
TEST(TurnRestrictionRows, NoTurnNamesThePiecesAtTheJunction) {
    struct Case {
        const char* name;
        std::vector<TTestNetwork::TPiece> a, b;
        TPath row;  // records: A from 1, B after A's pieces
    };
    const Case cases[] = {
        {"A ends where B starts", {{'p', 'j'}}, {{'j', 'q'}}, {1, 2}},
        {"A divided in three, its last piece at J", {{'p', 'x'}, {'x', 'y'}, {'y', 'j'}}, {{'j', 'q'}}, {3, 4}},
        {"A starts at J: its first piece", {{'j', 'x'}, {'x', 'p'}}, {{'q', 'j'}}, {1, 3}},
        {"B divided, meeting A at B's end", {{'p', 'j'}}, {{'q', 'x'}, {'x', 'j'}}, {1, 3}},
        {"both divided, start to start", {{'j', 'x'}, {'x', 'p'}}, {{'j', 'y'}, {'y', 'q'}}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestNetwork net;
        net.Link("A", c.a);
        net.Link("B", c.b);
        TTurnRestrictions turns;
        turns.NoTurnFromList = {"A"};
        turns.NoTurnToList = {"B"};
        const TTurnRestrictionRows rows = net.Rows(turns);
        EXPECT_EQ(rows.Paths, std::vector<TPath>{c.row});
        EXPECT_EQ(rows.LeftOut, 0);
    }
}

// A closed link cut in halves meets the junction with both: a row for each.
TEST(TurnRestrictionRows, ClosedLinkInHalvesGivesARowForEachHalf) {
    TTestNetwork net;
    net.Link("L", {{'j', 'm'}, {'m', 'j'}});
    net.Link("B", {{'j', 'q'}});
    TTurnRestrictions turns;
    turns.NoTurnFromList = {"L", "B"};
    turns.NoTurnToList = {"B", "L"};
    EXPECT_EQ(net.Rows(turns).Paths, (std::vector<TPath>{{1, 3}, {2, 3}, {3, 1}, {3, 2}}));
}

// An inner link is passed whole, its pieces in the order it is travelled.
TEST(TurnRestrictionRows, SequenceListsInnerPiecesInTravelOrder) {
    TTestNetwork net;
    net.Link("A", {{'p', 'j'}});
    net.Link("M", {{'k', 'x'}, {'x', 'j'}});  // entered at its end: pieces backwards
    net.Link("B", {{'k', 'x'}, {'x', 'q'}});
    net.Link("C", {{'k', 'r'}});
    TTurnRestrictions turns;
    turns.NoTurnSequenceList = {"A M B ", "A M C "};
    const TTurnRestrictionRows rows = net.Rows(turns);
    EXPECT_EQ(rows.Paths, (std::vector<TPath>{{1, 3, 2, 4}, {1, 3, 2, 6}}));
}

// From A into B at J: forbidden are the other edges that can be left from J, and the U-turn
// onto A when A may be travelled away from J.
TEST(TurnRestrictionRows, MandatoryTurnForbidsEveryOtherWayOut) {
    using W = TNetworkTopology;
    struct Case {
        const char* name;
        W::TWays aWays;
        std::vector<TPath> rows;
    };
    const Case cases[] = {
        {"A two-way: the U-turn is forbidden too", W::wyBoth, {{1, 1}, {1, 4}, {1, 6}}},
        {"A one-way into J: no U-turn", W::wyForward, {{1, 4}, {1, 6}}},
        {"A one-way away from J: nothing arrives along it", W::wyBackward, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestNetwork net;
        net.Link("A", {{'w', 'j', c.aWays}});
        net.Link("B", {{'j', 'n'}});
        net.Link("S", {{'s', 'j', W::wyForward}});  // one-way towards J: no way out
        net.Link("E", {{'e', 'j', W::wyBackward}});   // one-way away from J
        net.Link("F", {{'f', 'g'}});                  // elsewhere
        net.Link("G", {{'j', 'x'}, {'x', 'y'}});     // divided: its first piece at J
        TTurnRestrictions turns;
        turns.MandatoryTurnFromList = {"A"};
        turns.MandatoryTurnToList = {"B"};
        const TTurnRestrictionRows rows = net.Rows(turns);
        EXPECT_EQ(rows.Paths, c.rows);
        EXPECT_EQ(rows.LeftOut, 0);
    }
}

TEST(TurnRestrictionRows, RestrictionsThatCannotBeRowsAreCounted) {
    TTestNetwork net;
    net.Link("A", {{'p', 'j'}});
    net.Link("B", {{'j', 'q'}});
    net.Link("C", {{'r', 's'}});
    TTurnRestrictions turns;
    turns.NoTurnFromList = {"A", "A", "Departed"};
    turns.NoTurnToList = {"C", "B", "B"};               // A and C do not meet
    turns.MandatoryTurnFromList = {"C"};
    turns.MandatoryTurnToList = {"A"};
    turns.NoTurnSequenceList = {"A ", "A B C "};         // a single link; B and C do not meet
    const TTurnRestrictionRows rows = net.Rows(turns);
    EXPECT_EQ(rows.Paths, (std::vector<TPath>{{1, 2}}));
    EXPECT_EQ(rows.LeftOut, 5);
}

}  // namespace
}  // namespace itn
