// Phase 3: every current road link becomes a record of the network file, divided where
// connecting nodes lie on it or, when closed, into two halves; the ferry links follow after
// the pass. The records go to an asynchronous writer in reading order, numbered on from the
// records written before (the urban links). The next road file is read meanwhile on another
// thread by a pass of its own, which keeps what it would write in a log (phase3_log.h); at
// that file's turn the log is written as if the file were read then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gis/gis_writer.h"
#include "roadjob/async_feature_writer.h"
#include "roadjob/connecting_node_index.h"
#include "roadjob/network_columns.h"
#include "roadjob/phase1_collect.h"
#include "roadjob/phase2_link_info.h"
#include "roadjob/phase3_log.h"
#include "roadjob/road_job_options.h"
#include "roadjob/road_names.h"
#include "roadjob/road_pass.h"
#include "roadjob/road_records.h"
#include "roadjob/road_rules.h"
#include "roadjob/routing_codes.h"
#include "roadjob/run_summary.h"
#include "roadjob/string_lists.h"

namespace itn {

// What phase 3 reads from the earlier passes and the urban paths.
struct TPhase3Inputs {
    const TRoadJobOptions* Options = nullptr;
    const TPhase1Pass* Phase1 = nullptr;
    const TPhase2Tables* Phase2 = nullptr;
    const std::vector<TFloatPoint>* ConnectingNodePoints = nullptr;
    const TConnectingNodeIndex* ConnectingNodeIndex = nullptr;
    // Per road file: what this pass may leave out; none: every file is read whole.
    const std::vector<TFileLeaveOut>* LeaveOut = nullptr;
    // A line for the message list ("Found unknown descriptiveTerm: ...").
    std::function<void(const std::string& Line)> AddMessage;
};

class TPhase3Pass : public TRoadPass {
public:
    // The road link information records of each link: TOID -> first record naming it; Next
    // chains the later ones in reading order.
    struct TLinkDataIndex {
        TStringList<int32_t> First;
        std::vector<int32_t> Next;
    };

    explicit TPhase3Pass(TPhase3Inputs Inputs);
    // A pass for one later file, which keeps what it would write in an empty Log; LinkData is
    // the index of the first file's pass.
    TPhase3Pass(TPhase3Inputs Inputs, std::shared_ptr<const TLinkDataIndex> LinkData, std::unique_ptr<TPhase3Log> Log);
    ~TPhase3Pass() override;

    // The attribute table of the network file.
    void DefineNetworkTable(TGISWrite& Writer) const { Table.Declare(Writer); }
    // The urban links as records 1 to k, through the writing thread; returns k.
    int32_t WriteUrbanLinks(TAsyncFeatureWriter& Output, TUrbanLinks& Urban);

    // Before the first file: records go to Output, their IDs follow RecordsBefore.
    void Start(TAsyncFeatureWriter& Output, int32_t RecordsBefore);
    void StartFile(int32_t FileIndex) override;
    void EndFiles() override { SpareLog.reset(); }
    void NodeNew(TXmlNode& Node) override;
    void NodeLoaded(TXmlNode& Node) override;
    TTextRanges LeaveOut(int32_t FileIndex) const override;
    std::unique_ptr<TRoadPass> ForLaterFile() override;
    // Writes the log of a later file's pass as reading that file here would have.
    void MergeLater(TRoadPass& Later) override;
    // After the last file.
    void WriteFerryLinks();

    // The records written so far by kind, and the links passed over (a later file's pass:
    // only those passed over; its records are counted when they are merged).
    const TLinkCounts& Counts() const { return FCounts; }

    // End points of the links turn restrictions name (only with turn restrictions and urban
    // paths), for turn.txt.
    std::unique_ptr<TStringList<TTurnCoord>> TakeTurnCoords() { return std::move(FTurnCoords); }
    // Each TOID written so far with the ID of its first record.
    const TStringList<int32_t>& LinkIds() const { return *LinkIdList; }

private:
    // The records of each link, found through its TOID.
    std::shared_ptr<const TLinkDataIndex> BuildLinkDataIndex() const;
    void WriteRoadLink();
    // The record of the current link (piece 0: the plain TOID) with its geometry.
    void WriteLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo, const TFloatPoint* Points,
                         int32_t Count);
    // The same with the geometry as a GML coordinate text, parsed on the writing thread.
    void WriteLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo,
                         std::string_view Coordinates);
    // The ID of the record, IdCounter, and its comma at the start of RecordText.
    void AppendRecordId();
    // RecordText of the current link (without the ID in a later file's pass); enters the link
    // into LinkIdList.
    void BuildLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo);
    // The records of the link being written: Count records dividing it so.
    void CountRecords(TLinkDivision Division, int64_t Count);
    // A road or ferry link element that is not current.
    void CountLeftOut();
    // True when a turn restriction names the current road link (only kept with urban paths).
    bool IsTurnLink() const {
        return Phase2.TurnLinkSet && Phase2.TurnLinkSet->IndexOf(LinkTOID, LinkHash) >= 0;
    }
    // TurnCoords entry of the link just written, when a turn restriction names it.
    void StoreTurnCoord(int32_t Splits, int32_t Count, const TFloatPoint& First, const TFloatPoint& Last);
    // LinkVehicleUse and LinkVehicleType of the link: every record that names it counts.
    void SetLinkVehicleStrings(const std::string& Toid);

    void Initialize(size_t ExpectedLinks);

    const TPhase3Inputs In;
    std::unique_ptr<TPhase3Log> Log;  // a later file's pass: what it would write
    // The log of a later file whose turn has passed, emptied, for the pass of the next one.
    std::unique_ptr<TPhase3Log> SpareLog;
    const TRoadJobOptions& Options;
    const TPhase2Tables& Phase2;
    const TNetworkTable Table;
    TAsyncFeatureWriter* Output = nullptr;
    TCurrentFeature Feature;

    std::shared_ptr<const TLinkDataIndex> LinkData;
    std::vector<const TRoadLinkInformationData*> LinkRecords;
    std::unique_ptr<TStringList<TTurnCoord>> FTurnCoords;
    std::unique_ptr<TStringList<int32_t>> LinkIdList;  // TOIDs written, with their IDs
    TStringList<TFerryNodeInformation> FerryNodes;
    TStringList<TFerryLinkInformation> FerryLinks;
    std::string FDefaultVehicleUse, FDefaultVehicleType;

    int32_t LastDepth = 0;
    road_names::TOpenKinds Kinds;
    uint32_t SkipContent = 0;  // the elements below features passed over in this file
    int32_t IdCounter = 0;
    TLinkCounts FCounts;
    // The link being read.
    uint32_t LinkHash = 0;  // of LinkTOID (lists_detail::FoldedHash)
    std::string LinkTOID, DescriptiveGroup, DescriptiveTerm, NatureOfRoad, CoordsText;
    std::string ZlevelFrom = "0", ZlevelTo = "0";
    bool IsFerry = false;
    bool InNetworkMember = false;
    std::string FerryFromNode, FerryToNode;
    int32_t LinkVersion = 0, LinkOneway = 0, LinkMaxHeight = 0;
    std::string LinkRoadName, LinkDftNumber;
    bool LinkTrunk = false, LinkPrimary = false;
    TRoadClass RoadClass;
    std::vector<TSplit> Splits;
    TFloatPointArrayEx LinkPoints;
    TFloatPointArrayEx PiecePoints;
    std::string RecordText;
    std::string LinkVehicleUse, LinkVehicleType;
};

}  // namespace itn
