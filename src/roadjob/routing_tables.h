// The tables a GeoPackage output holds beside the network, for routers and readers:
// turn_restrictions in pgRouting's restriction form (id, path, cost), and vehicle_use and
// vehicle_type, the names behind the VU and VT columns.
//
// A restriction names links by TOID; the path names records of ITN_network by ID, in travel
// order, taking of a divided link (urban paths joined it, or a closed link cut in halves) the
// piece at the junction, and of an inner link of a sequence all its pieces. Two links meet
// where an end of one has the node of an end of the other (looked at in the order turn.txt
// uses: first with first, first with last, last with first, last with last); a closed link
// meets at both its halves, which gives one row for each.
//
// A Mandatory Turn from A to B at junction J becomes the forbidden turns from the piece of A
// that arrives at J to every edge that can be travelled away from J except B's piece there:
// an edge that is one-way towards J is no turn one could take, and the U-turn back onto A
// counts when A may be travelled away from J. Every row's cost is infinite: pgr_trsp takes a
// restriction's cost as the price of the turn, and no finite price forbids it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gis/gpkg_writer.h"
#include "gis/network_topology.h"
#include "roadjob/string_lists.h"
#include "roadjob/turn_file.h"
#include "roadjob/vehicle_encoding.h"

namespace itn {

// The records of each link: from the TOIDs' first record IDs (LinkIdList of phase 3) and the
// number of records, a link's records run up to the next link's first one.
class TLinkRecords {
public:
    TLinkRecords(const TStringList<int32_t>& FirstRecords, int32_t RecordCount);

    struct TRange {
        int32_t First = 0;
        int32_t Count = 0;  // 0: no record carries the TOID
    };
    TRange Of(std::string_view Toid) const;

private:
    const TStringList<int32_t>& FFirst;
    std::vector<bool> FStarts;  // by record ID: the first record of a link
    int32_t FRecordCount;
};

struct TTurnRestrictionRows {
    std::vector<std::vector<int64_t>> Paths;  // record IDs in travel order, one row each
    // Restrictions that gave no row: a link no record carries, links that do not meet, or a
    // No Turn of a single link.
    int64_t LeftOut = 0;
};

// The rows in the order of turn.txt: No Turns of two links, then Mandatory Turns, then the
// other No Turns, each in reading order.
TTurnRestrictionRows TurnRestrictionRows(const TTurnRestrictions& Turns, const TLinkRecords& Links,
                                         const TNetworkTopology& Topology);

// Adds vehicle_use and vehicle_type to Writer's file, and turn_restrictions when Turns is given
// (LinkIds: each written TOID's first record ID). Returns the number of restrictions left out.
int64_t WriteRoutingTables(TGISWriteGPKG& Writer, const TVehicleVocabulary& Uses, const TVehicleVocabulary& Types,
                           const TTurnRestrictions* Turns, const TStringList<int32_t>& LinkIds);

}  // namespace itn
