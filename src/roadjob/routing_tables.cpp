#include "roadjob/routing_tables.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

namespace itn {

TLinkRecords::TLinkRecords(const TStringList<int32_t>& FirstRecords, int32_t RecordCount)
    : FFirst(FirstRecords), FStarts(static_cast<size_t>(std::max(RecordCount, 0)) + 2, false),
      FRecordCount(RecordCount) {
    for (int32_t i = 0; i < FirstRecords.Count(); ++i) {
        const int32_t first = FirstRecords.Value(i);
        if (first >= 1 && first <= RecordCount) FStarts[static_cast<size_t>(first)] = true;
    }
}

TLinkRecords::TRange TLinkRecords::Of(std::string_view Toid) const {
    const int32_t* first = FFirst.Find(Toid);
    if (!first || *first < 1 || *first > FRecordCount) return {};
    int32_t end = *first + 1;
    while (end <= FRecordCount && !FStarts[static_cast<size_t>(end)]) ++end;
    return {*first, end - *first};
}

namespace {

// A link of a restriction as the network has it: its records and the nodes at its two ends.
struct TLinkEnds {
    int32_t First = 0, Last = 0;  // record IDs; 0 when no record carries the link
    uint32_t Start = 0, End = 0;  // node at the first vertex, at the last one
};

class TRestrictionBuilder {
public:
    TRestrictionBuilder(const TLinkRecords& Links, const TNetworkTopology& Topology)
        : FLinks(Links), FTopology(Topology) {}

    TLinkEnds Ends(std::string_view Toid) const {
        const TLinkRecords::TRange range = FLinks.Of(Toid);
        if (range.Count == 0 || static_cast<size_t>(range.First + range.Count - 1) > FTopology.EdgeCount()) return {};
        TLinkEnds ends{range.First, range.First + range.Count - 1, 0, 0};
        ends.Start = FTopology.Source(static_cast<size_t>(ends.First));
        ends.End = FTopology.Target(static_cast<size_t>(ends.Last));
        return ends;
    }

    // The node where A and B meet, 0 when they do not.
    static uint32_t Junction(const TLinkEnds& A, const TLinkEnds& B) {
        if (A.First == 0 || B.First == 0) return 0;
        for (const auto [a, b] : {std::pair{A.Start, B.Start}, std::pair{A.Start, B.End}, std::pair{A.End, B.Start},
                                  std::pair{A.End, B.End}}) {
            if (a != 0 && a == b) return a;
        }
        return 0;
    }

    // The pieces of a link with an end at J: its first record when it starts there, its last
    // when it ends there (both for a closed link cut in halves).
    static std::vector<int64_t> PiecesAt(const TLinkEnds& Link, uint32_t J) {
        std::vector<int64_t> pieces;
        if (Link.Start == J) pieces.push_back(Link.First);
        if (Link.End == J && (pieces.empty() || Link.Last != Link.First)) pieces.push_back(Link.Last);
        return pieces;
    }

    // Every combination of the choices, one row each.
    static void AddRows(const std::vector<std::vector<int64_t>>& Choices, std::vector<std::vector<int64_t>>& Rows) {
        std::vector<std::vector<int64_t>> paths = {{}};
        for (const std::vector<int64_t>& choice : Choices) {
            std::vector<std::vector<int64_t>> longer;
            for (const std::vector<int64_t>& path : paths) {
                for (int64_t record : choice) {
                    longer.push_back(path);
                    longer.back().push_back(record);
                }
            }
            paths = std::move(longer);
        }
        for (std::vector<int64_t>& path : paths) Rows.push_back(std::move(path));
    }

    bool NoTurn(std::string_view A, std::string_view B, std::vector<std::vector<int64_t>>& Rows) const {
        const TLinkEnds a = Ends(A), b = Ends(B);
        const uint32_t j = Junction(a, b);
        if (j == 0) return false;
        AddRows({PiecesAt(a, j), PiecesAt(b, j)}, Rows);
        return true;
    }

    // Sequences of three or more links; a single link has no turn.
    bool NoTurnSequence(const std::vector<std::string>& Toids, std::vector<std::vector<int64_t>>& Rows) const {
        if (Toids.size() < 2) return false;
        std::vector<TLinkEnds> links;
        for (const std::string& toid : Toids) links.push_back(Ends(toid));
        std::vector<uint32_t> junctions;  // junctions[k]: where link k meets link k + 1
        for (size_t k = 0; k + 1 < links.size(); ++k) {
            junctions.push_back(Junction(links[k], links[k + 1]));
            if (junctions.back() == 0) return false;
        }
        std::vector<std::vector<int64_t>> choices = {PiecesAt(links.front(), junctions.front())};
        for (size_t k = 1; k + 1 < links.size(); ++k) {
            // An inner link is passed whole, from the junction it is entered at.
            const TLinkEnds& link = links[k];
            std::vector<int64_t> pieces;
            if (link.Start == junctions[k - 1]) {
                for (int64_t r = link.First; r <= link.Last; ++r) pieces.push_back(r);
            } else if (link.End == junctions[k - 1]) {
                for (int64_t r = link.Last; r >= link.First; --r) pieces.push_back(r);
            } else {
                return false;
            }
            for (int64_t record : pieces) choices.push_back({record});
        }
        choices.push_back(PiecesAt(links.back(), junctions.back()));
        AddRows(choices, Rows);
        return true;
    }

    bool MandatoryTurn(std::string_view A, std::string_view B, std::vector<std::vector<int64_t>>& Rows) {
        const TLinkEnds a = Ends(A), b = Ends(B);
        const uint32_t j = Junction(a, b);
        if (j == 0) return false;
        std::vector<int64_t> arrivals;
        for (int64_t piece : PiecesAt(a, j)) {
            if (FTopology.ArrivesAt(static_cast<size_t>(piece), j)) arrivals.push_back(piece);
        }
        const std::vector<int64_t> allowed = PiecesAt(b, j);
        std::vector<int64_t> forbidden;
        for (uint32_t edge : EdgesAt(j)) {
            if (std::find(allowed.begin(), allowed.end(), edge) == allowed.end() && FTopology.LeavesFrom(edge, j))
                forbidden.push_back(edge);
        }
        for (int64_t from : arrivals) {
            for (int64_t to : forbidden) Rows.push_back({from, to});
        }
        return true;
    }

    // The junctions of the Mandatory Turns, so that one pass over the edges finds theirs.
    void IndexJunctions(const TTurnRestrictions& Turns) {
        for (size_t i = 0; i < Turns.MandatoryTurnFromList.size(); ++i) {
            const uint32_t j = Junction(Ends(Turns.MandatoryTurnFromList[i]), Ends(Turns.MandatoryTurnToList[i]));
            if (j != 0) FEdgesAt.emplace(j, std::vector<uint32_t>());
        }
        if (FEdgesAt.empty()) return;
        for (size_t edge = 1; edge <= FTopology.EdgeCount(); ++edge) {
            const uint32_t source = FTopology.Source(edge), target = FTopology.Target(edge);
            if (auto at = FEdgesAt.find(source); at != FEdgesAt.end()) at->second.push_back(static_cast<uint32_t>(edge));
            if (target == source) continue;
            if (auto at = FEdgesAt.find(target); at != FEdgesAt.end()) at->second.push_back(static_cast<uint32_t>(edge));
        }
    }

private:
    const std::vector<uint32_t>& EdgesAt(uint32_t Node) const {
        static const std::vector<uint32_t> none;
        const auto at = FEdgesAt.find(Node);
        return at == FEdgesAt.end() ? none : at->second;
    }

    const TLinkRecords& FLinks;
    const TNetworkTopology& FTopology;
    std::unordered_map<uint32_t, std::vector<uint32_t>> FEdgesAt;  // edges in ascending order
};

std::string ArrayText(const std::vector<int64_t>& Path) {
    std::string text = "{";
    for (size_t i = 0; i < Path.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(Path[i]);
    }
    return text + "}";
}

}  // namespace

TTurnRestrictionRows TurnRestrictionRows(const TTurnRestrictions& Turns, const TLinkRecords& Links,
                                         const TNetworkTopology& Topology) {
    TTurnRestrictionRows rows;
    TRestrictionBuilder builder(Links, Topology);
    for (size_t i = 0; i < Turns.NoTurnFromList.size(); ++i) {
        if (!builder.NoTurn(Turns.NoTurnFromList[i], Turns.NoTurnToList[i], rows.Paths)) ++rows.LeftOut;
    }
    builder.IndexJunctions(Turns);
    for (size_t i = 0; i < Turns.MandatoryTurnFromList.size(); ++i) {
        if (!builder.MandatoryTurn(Turns.MandatoryTurnFromList[i], Turns.MandatoryTurnToList[i], rows.Paths))
            ++rows.LeftOut;
    }
    for (const std::string& sequence : Turns.NoTurnSequenceList) {
        if (!builder.NoTurnSequence(SequenceToids(sequence), rows.Paths)) ++rows.LeftOut;
    }
    return rows;
}

int64_t WriteRoutingTables(TGISWriteGPKG& Writer, const TVehicleVocabulary& Uses, const TVehicleVocabulary& Types,
                           const TTurnRestrictions* Turns, const TStringList<int32_t>& LinkIds) {
    using TColumn = TGISWriteGPKG::TColumn;
    int64_t leftOut = 0;
    if (Turns) {
        const TTurnRestrictionRows rows =
            TurnRestrictionRows(*Turns, TLinkRecords(LinkIds, Writer.WrittenRecords()), Writer.Topology());
        leftOut = rows.LeftOut;
        Writer.AddAttributeTable("turn_restrictions",
                                 "Forbidden turns as pgRouting restrictions: path holds ITN_network IDs in travel order",
                                 "id", {TColumn{"path", TGISWriteGPKG::ctText}, TColumn{"cost", TGISWriteGPKG::ctDouble}});
        int64_t id = 0;
        for (const std::vector<int64_t>& path : rows.Paths) {
            Writer.AddAttributeRow({++id, ArrayText(path), std::numeric_limits<double>::infinity()});
        }
    }
    const std::pair<const char*, const TVehicleVocabulary*> vocabularies[] = {{"vehicle_use", &Uses},
                                                                               {"vehicle_type", &Types}};
    for (const auto& [table, vocabulary] : vocabularies) {
        const std::string prefix = vocabulary == &Uses ? "VU" : "VT";
        Writer.AddAttributeTable(table, "The names of the " + prefix + " columns of ITN_network", "number",
                                 {TColumn{"column_name", TGISWriteGPKG::ctText}, TColumn{"name", TGISWriteGPKG::ctText}});
        for (int32_t i = 0; i < vocabulary->Count(); ++i) {
            Writer.AddAttributeRow({int64_t{i} + 1, prefix + std::to_string(i + 1), vocabulary->Names()[i]});
        }
    }
    return leftOut;
}

}  // namespace itn
