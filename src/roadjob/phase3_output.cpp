#include "roadjob/phase3_output.h"

#include <algorithm>
#include <filesystem>

#include "input/gz_input.h"
#include "input/native_xml.h"
#include "roadjob/feature_ids.h"
#include "roadjob/line_location.h"
#include "roadjob/road_names.h"
#include "roadjob/vehicle_encoding.h"

namespace itn {

using namespace std::string_view_literals;

namespace {

int32_t DecimalDigits(int32_t Value) {
    int32_t digits = 1;
    while (Value >= 10) {
        Value /= 10;
        ++digits;
    }
    return digits;
}

// The network table of the run: its switched-on columns and the widths the data needs.
TNetworkTable NetworkTableOf(const TPhase3Inputs& In) {
    TNetworkTable::TWidths widths;
    // Room for the piece suffix "_" and two digits; more when a link may be divided into more
    // than 99 pieces.
    widths.Toid = (In.Options->UrbanPathsPresent || In.Options->SplitLoopLinks) ? 19 : 16;
    const int32_t mostPieces = In.ConnectingNodeIndex->MostNodesOnOneLink() + 1;
    if (mostPieces > 99) widths.Toid = std::max(widths.Toid, 16 + 1 + DecimalDigits(mostPieces));
    widths.RoadName = In.Phase2->RoadNameList.LongestLength();
    widths.DftNumber = In.Phase2->RoadNumberList.LongestLength();
    return TNetworkTable(*In.Options, In.Phase1->VehicleUses().Count(), In.Phase1->VehicleTypes().Count(), widths);
}

}  // namespace

TPhase3Pass::TPhase3Pass(TPhase3Inputs Inputs)
    : In(std::move(Inputs)),
      Options(*In.Options),
      Phase2(*In.Phase2),
      Table(NetworkTableOf(In)),
      Feature(In.Phase1->Versions(), In.Phase1->SeveralVersions(), In.Phase1->DepartedFeatures()) {
    if (Phase2.TurnLinkSet) FTurnCoords = NewHashedList<TTurnCoord>();
    LinkData = BuildLinkDataIndex();
    Initialize(static_cast<size_t>(In.Phase1->RoadLinks()));
}

TPhase3Pass::TPhase3Pass(TPhase3Inputs Inputs, std::shared_ptr<const TLinkDataIndex> ALinkData,
                         std::unique_ptr<TPhase3Log> ALog)
    : In(std::move(Inputs)),
      Log(std::move(ALog)),
      Options(*In.Options),
      Phase2(*In.Phase2),
      Table(NetworkTableOf(In)),
      Feature(In.Phase1->Versions(), In.Phase1->SeveralVersions(), In.Phase1->DepartedFeatures()),
      LinkData(std::move(ALinkData)) {
    Initialize(0);
}

void TPhase3Pass::Initialize(size_t ExpectedLinks) {
    // For a later file's pass: the links written from its file so far.
    LinkIdList = NewSortedList<int32_t>();
    if (ExpectedLinks > 0) LinkIdList->Reserve(ExpectedLinks);
    FDefaultVehicleUse = MakeDefaultVehicleString(In.Phase1->VehicleUses().Count());
    FDefaultVehicleType = MakeDefaultVehicleString(In.Phase1->VehicleTypes().Count());
}

std::unique_ptr<TRoadPass> TPhase3Pass::ForLaterFile() {
    std::unique_ptr<TPhase3Log> log = SpareLog ? std::move(SpareLog) : std::make_unique<TPhase3Log>();
    return std::make_unique<TPhase3Pass>(In, LinkData, std::move(log));
}

void TPhase3Pass::MergeLater(TRoadPass& Later) {
    TPhase3Pass& later = static_cast<TPhase3Pass&>(Later);
    const TPhase3Log& log = *later.Log;
    // Ferries first: they fill tables of their own, read only after the last file.
    for (const TFerryNodeInformation& node : log.FerryNodes) {
        if (!FerryNodes.Contains(node.FerryNodeId)) FerryNodes.Add(node.FerryNodeId, node);
    }
    for (const auto& [linkToid, link] : log.FerryLinks) {
        if (!FerryLinks.Contains(linkToid)) FerryLinks.Add(link.FerryLinkID, link);
    }
    constexpr size_t kAhead = 8;  // table slots loaded ahead of their use
    size_t record = 0;
    const std::string_view texts(log.Texts), coordinates(log.Coordinates);
    size_t textStart = 0, coordinateStart = 0, pointStart = 0;
    for (size_t i = 0; i < log.Links.size(); ++i) {
        if (i + kAhead < log.Links.size()) LinkIdList->Prefetch(log.Toid(log.Links[i + kAhead]));
        const TPhase3Log::TLink& link = log.Links[i];
        const std::string_view toid = log.Toid(link);
        textStart = link.ToidEnd;
        // A link an earlier file wrote is not written again, nor reported.
        const bool write = !LinkIdList->Contains(toid);
        if (write && link.Message >= 0 && In.AddMessage) In.AddMessage(log.Messages[link.Message]);
        if (write) {
            CountRecords(link.Division, static_cast<int64_t>(link.RecordsEnd - record));
        } else {
            ++FCounts.Repeated;
        }
        for (; record < link.RecordsEnd; ++record) {
            const TPhase3Log::TRecord& r = log.Records[record];
            if (write) {
                ++IdCounter;
                RecordText.clear();
                AppendRecordId();
                RecordText.append(texts.substr(textStart, r.TextEnd - textStart));
                if (r.CoordinatesEnd != coordinateStart) {
                    Output->AddCoordinates(RecordText,
                                           coordinates.substr(coordinateStart, r.CoordinatesEnd - coordinateStart - 1));
                } else {
                    Output->Add(RecordText, log.Points.data() + pointStart,
                                static_cast<int32_t>(r.PointsEnd - pointStart));
                }
                LinkIdList->Add(toid, IdCounter);  // the first record's ID stays
            }
            textStart = r.TextEnd;
            coordinateStart = r.CoordinatesEnd;
            pointStart = r.PointsEnd;
        }
        if (write && link.HasTurnCoord && FTurnCoords) FTurnCoords->Add(toid, link.TurnCoord);
    }
    // What the later file's pass passed over.
    FCounts += later.FCounts;
    // Kept for the pass of the next later file, whose log then needs no fresh memory (which
    // costs more than filling it). The pass reading the file after it has a log of its own
    // already, so at most two logs exist at once.
    later.Log->Clear();
    SpareLog = std::move(later.Log);
}

TPhase3Pass::~TPhase3Pass() = default;

void TPhase3Pass::Start(TAsyncFeatureWriter& Writer, int32_t RecordsBefore) {
    Output = &Writer;
    IdCounter = RecordsBefore;
}

void TPhase3Pass::StartFile(int32_t FileIndex) {
    LastDepth = 0;
    if (Log && FileIndex >= 0 && static_cast<size_t>(FileIndex) < Options.RoadFiles.size()) {
        const std::string& file = Options.RoadFiles[static_cast<size_t>(FileIndex)];
        std::error_code ec;
        const uint64_t size = std::filesystem::file_size(file, ec);
        if (!ec) Log->Reserve(IsGzFileName(file) ? size * 10 : size);
    }
    const TFileLeaveOut* file = LeaveOutOf(In.LeaveOut, FileIndex);
    SkipContent = file ? file->Phase3Skip : 0;
}

TTextRanges TPhase3Pass::LeaveOut(int32_t FileIndex) const {
    const TFileLeaveOut* file = LeaveOutOf(In.LeaveOut, FileIndex);
    return file ? file->Phase3 : TTextRanges();
}

std::shared_ptr<const TPhase3Pass::TLinkDataIndex> TPhase3Pass::BuildLinkDataIndex() const {
    auto index = std::make_shared<TLinkDataIndex>();
    TStringList<int32_t>& RoadLinkDataIndex = index->First;
    std::vector<int32_t>& NextRecordForLink = index->Next;
    const std::vector<TRoadLinkInformationData>& RoadLinkDataList = Phase2.RoadLinkDataList;
    const int32_t n = static_cast<int32_t>(RoadLinkDataList.size());
    NextRecordForLink.assign(n, -1);
    std::vector<int32_t> last;  // per index entry: the last record chained so far
    for (int32_t i = 0; i < n; ++i) {
        const std::string& toid = RoadLinkDataList[i].RoadLinkID;
        if (RoadLinkDataIndex.Add(toid, i)) {
            last.push_back(i);
        } else {
            int32_t& tail = last[RoadLinkDataIndex.IndexOf(toid)];
            NextRecordForLink[tail] = i;
            tail = i;
        }
    }
    return index;
}

void TPhase3Pass::NodeNew(TXmlNode& Node) {
    using namespace road_names;
    Feature.NodeNew(Node);
    const int depth = Node.TreeDepth();
    const uint32_t kind = Kinds.Start(Node.Name(), depth);
    // Phase 1 found nothing this pass reads in any of these in the file.
    if (depth == 3 && (SkipContent & SkipCandidateBits(kind)) != 0) Node.SkipContent();
    if (Feature.Skip()) return;

    if (depth == 1) {
        InNetworkMember = (kind & kNetworkMember) != 0;
        LinkTOID.clear();
        DescriptiveTerm.clear();
        DescriptiveGroup.clear();
        NatureOfRoad.clear();
        CoordsText.clear();
        FerryFromNode.clear();
        FerryToNode.clear();
        ZlevelFrom = "0";
        ZlevelTo = "0";
        IsFerry = false;
    }
    if (depth == 2 && InNetworkMember) {
        if (kind & kRoadNode) {
            InNetworkMember = false;
            IsFerry = false;
        } else if (kind & kFerryNode) {
            InNetworkMember = false;
            IsFerry = true;
        }
    }
    if (kind & (kRoadLink | kFerryLink)) {
        AssignFidOf(Node, LinkTOID);
        // The link's entries are looked up when it ends: start loading their table slots.
        const uint32_t hash = lists_detail::FoldedHash(LinkTOID);
        LinkHash = hash;
        LinkIdList->PrefetchHash(hash);
        In.ConnectingNodeIndex->Prefetch(hash);
        if (Phase2.TurnLinkSet) Phase2.TurnLinkSet->PrefetchHash(hash);
        Phase2.OnewayList->PrefetchHash(hash);
        Phase2.RoadList->PrefetchHash(hash);
        Phase2.HeightList->PrefetchHash(hash);
        LinkData->First.PrefetchHash(hash);
        IsFerry = (kind & kFerryLink) != 0;
        FerryFromNode.clear();
        FerryToNode.clear();
    } else if (kind & kDirectedNode) {
        std::string scratch1, scratch2;
        const std::string_view orientation = Node.AttributeView("orientation", scratch1);
        const std::string_view grade = Node.AttributeView("gradeSeparation", scratch2);
        if (orientation == "-"sv) {
            if (!grade.empty()) ZlevelFrom = grade;
            if (IsFerry) FerryFromNode = HrefOf(&Node);
        } else if (orientation == "+"sv) {
            if (!grade.empty()) ZlevelTo = grade;
            if (IsFerry) FerryToNode = HrefOf(&Node);
        }
    }
}

void TPhase3Pass::NodeLoaded(TXmlNode& Node) {
    using namespace road_names;
    const int depth = Node.TreeDepth();
    const uint32_t kind = Kinds.At(depth);
    Feature.NodeLoaded(Node, kind);
    // The reader releases every node after this event, read or not.
    if (Feature.Skip()) {
        if (kind & (kRoadLink | kFerryLink)) CountLeftOut();
        return;
    }

    if (kind & kDescriptiveGroup) {
        DescriptiveGroup = Node.ValueAsString();
        // Halfway through the link: its road's entry is read at its end.
        if (!LinkTOID.empty()) Phase2.RoadList->PrefetchEntry(LinkTOID);
    } else if (kind & kDescriptiveTerm) {
        DescriptiveTerm = Node.ValueAsString();
    } else if (kind & kNatureOfRoad) {
        NatureOfRoad = Node.ValueAsString();
    } else if (kind & kCoordinates) {
        CoordsText = Node.ValueAsString();
        CheckCoordinates(CoordsText, Feature.Fid());
    }
    if (IsFerry && depth == 2 && (kind & kFerryNode)) {
        const std::string& fid = Feature.Fid();
        if (Log) {
            Log->FerryNode(TFerryNodeInformation{fid, CoordsText});
        } else if (!FerryNodes.Contains(fid)) {
            FerryNodes.Add(fid, TFerryNodeInformation{fid, CoordsText});
        }
    } else if (IsFerry && (kind & kFerryLink)) {
        const std::string& fid = Feature.Fid();
        if (Log) {
            Log->FerryLink(LinkTOID, TFerryLinkInformation{fid, FerryFromNode, FerryToNode, "Ferry Connection"});
        } else if (!FerryLinks.Contains(LinkTOID)) {
            FerryLinks.Add(fid, TFerryLinkInformation{fid, FerryFromNode, FerryToNode, "Ferry Connection"});
        }
    } else if (depth == LastDepth - 1 && (kind & kRoadLink)) {
        if (!LinkIdList->Contains(LinkTOID)) {
            WriteRoadLink();
        } else {
            ++FCounts.Repeated;
        }
    }
    LastDepth = depth;
}

void TPhase3Pass::WriteRoadLink() {
    ++IdCounter;
    if (Log) Log->BeginLink(LinkTOID);
    const int32_t* oneway = Phase2.OnewayList->Find(LinkTOID);
    LinkOneway = oneway ? *oneway : 0;
    if (const TRoad* road = Phase2.RoadList->Find(LinkTOID)) {
        LinkRoadName = road->RoadNameId == -1 ? std::string() : Phase2.RoadNameList[road->RoadNameId];
        LinkDftNumber = road->RoadNumberId == -1 ? std::string() : Phase2.RoadNumberList[road->RoadNumberId];
        LinkTrunk = road->IsTrunk;
        LinkPrimary = road->IsPrimary;
    } else {
        LinkRoadName.clear();
        LinkDftNumber.clear();
        LinkTrunk = false;
        LinkPrimary = false;
    }
    const int32_t* height = Phase2.HeightList->Find(LinkTOID);
    LinkMaxHeight = height ? *height : 0;
    LinkVersion = Feature.Version();

    // The class of a motorway, A or B road comes from its group, whatever its term says.
    if ((DescriptiveGroup == "Motorway"sv || DescriptiveGroup == "A Road"sv || DescriptiveGroup == "B Road"sv) &&
        DescriptiveTerm != DescriptiveGroup) {
        DescriptiveTerm = DescriptiveGroup;
    }
    if (DescriptiveGroup == "Ferry Connection"sv) DescriptiveTerm = "Ferry Connection";
    bool known = true;
    RoadClass = ComputeRoadClass(DescriptiveTerm, NatureOfRoad, LinkTrunk, LinkOneway, known);
    if (!known) {
        if (Log) {
            Log->Message("Found unknown descriptiveTerm: " + DescriptiveTerm);
        } else if (In.AddMessage) {
            In.AddMessage("Found unknown descriptiveTerm: " + DescriptiveTerm);
        }
    }

    SetLinkVehicleStrings(Feature.Fid());

    // Only a link that is divided needs all its points here; the others go to the writing
    // thread as text, after a look at their end points.
    const std::vector<int32_t> nodes = In.ConnectingNodeIndex->NodesOn(LinkTOID, LinkHash);
    const std::vector<TFloatPoint>& ConnectingNodePoints = *In.ConnectingNodePoints;
    TFloatPoint first, last;
    int32_t L;
    if (nodes.empty()) {
        std::string_view firstText, lastText;
        L = CoordinateEnds(CoordsText, firstText, lastText);
        if (!(Options.SplitLoopLinks && L >= 2 && SameCoordPair(firstText, lastText))) {
            WriteLinkRecord(0, ZlevelFrom, ZlevelTo, CoordsText);
            CountRecords(TLinkDivision::Whole, 1);
            if (IsTurnLink()) {
                if (L > 0) {
                    first = ParseCoordPair(firstText);
                    last = ParseCoordPair(lastText);
                }
                StoreTurnCoord(0, L, first, last);
            }
            return;
        }
    }
    ParseCoordinates(CoordsText, LinkPoints);
    const TFloatPoint* P = LinkPoints.Pnt.data();
    L = LinkPoints.Count;
    if (L > 0) {
        first = P[0];
        last = P[L - 1];
    }

    Splits.clear();
    for (int32_t k : nodes) {
        const TPointOnLine at = LocatePointOnLine(ConnectingNodePoints[k], P, L);
        // A node at either end of the link divides nothing.
        if (at.percent != 0 && at.percent != 1) Splits.push_back(TSplit{at.percent, k, at.pntindex});
    }
    const int32_t s = static_cast<int32_t>(Splits.size());
    if (s > 0) {
        std::stable_sort(Splits.begin(), Splits.end(),
                         [](const TSplit& a, const TSplit& b) { return a.percent < b.percent; });
        for (int32_t r = 0; r <= s; ++r) {
            const int32_t u = r == 0 ? 0 : Splits[r - 1].pntindex;
            const int32_t e = r == s ? L - 1 : Splits[r].pntindex - 1;
            PiecePoints.Pnt.clear();
            if (r > 0) PiecePoints.Pnt.push_back(ConnectingNodePoints[Splits[r - 1].j]);
            for (int32_t v = u; v <= e; ++v) PiecePoints.Pnt.push_back(P[v]);
            if (r < s) PiecePoints.Pnt.push_back(ConnectingNodePoints[Splits[r].j]);
            PiecePoints.Count = static_cast<int32_t>(PiecePoints.Pnt.size());
            WriteLinkRecord(r + 1, r == 0 ? ZlevelFrom : "0", r == s ? ZlevelTo : "0", PiecePoints.Pnt.data(),
                            PiecePoints.Count);
            if (r < s) ++IdCounter;
        }
        CountRecords(TLinkDivision::AtConnectingNodes, s + 1);
    } else if (Options.SplitLoopLinks && L >= 2 && P[0] == P[L - 1]) {
        // The two halves share the middle vertex.
        const int32_t h = (L - 1) / 2;
        WriteLinkRecord(1, ZlevelFrom, "0", P, h + 1);
        ++IdCounter;
        WriteLinkRecord(2, "0", ZlevelTo, P + h, L - h);
        CountRecords(TLinkDivision::Halves, 2);
    } else {
        WriteLinkRecord(0, ZlevelFrom, ZlevelTo, P, L);
        CountRecords(TLinkDivision::Whole, 1);
    }
    StoreTurnCoord(s, L, first, last);
}

void TPhase3Pass::CountRecords(TLinkDivision Division, int64_t Count) {
    // A later file's records are counted when they are merged, and only those written then.
    if (Log) {
        Log->Divided(Division);
        return;
    }
    FCounts.RoadLinks += Count;
    if (Division == TLinkDivision::AtConnectingNodes) FCounts.SplitPieces += Count;
    if (Division == TLinkDivision::Halves) FCounts.ClosedLinkHalves += Count;
}

void TPhase3Pass::CountLeftOut() {
    if (Feature.LeftOut() == TCurrentFeature::TLeftOut::Departed) {
        ++FCounts.Departed;
    } else {
        ++FCounts.Superseded;
    }
}

void TPhase3Pass::StoreTurnCoord(int32_t Splits, int32_t Count, const TFloatPoint& First,
                                      const TFloatPoint& Last) {
    if (IsTurnLink()) {
        TTurnCoord coord;
        coord.N = Splits;
        if (Count > 0) {
            coord.coord1 = First;
            coord.coordN = Last;
        }
        if (Log) {
            Log->TurnCoord(coord);
        } else {
            FTurnCoords->Add(LinkTOID, coord);
        }
    }
}

void TPhase3Pass::SetLinkVehicleStrings(const std::string& Toid) {
    // The index ignores letter case; a record names a link only when its TOID is the same text.
    LinkRecords.clear();
    if (const int32_t* first = LinkData->First.Find(Toid)) {
        for (int32_t i = *first; i >= 0; i = LinkData->Next[i]) {
            if (Phase2.RoadLinkDataList[i].RoadLinkID == Toid) LinkRecords.push_back(&Phase2.RoadLinkDataList[i]);
        }
    }
    if (LinkRecords.empty()) {
        LinkVehicleUse = FDefaultVehicleUse;
        LinkVehicleType = FDefaultVehicleType;
        return;
    }
    LinkVehicleUse = VehicleStringForRecords(LinkRecords, TVehicleKind::Use, In.Phase1->VehicleUses().Count());
    LinkVehicleType = VehicleStringForRecords(LinkRecords, TVehicleKind::Type, In.Phase1->VehicleTypes().Count());
}

void TPhase3Pass::WriteFerryLinks() {
    RoadClass = FerryRoadClass();
    LinkOneway = 0;
    LinkMaxHeight = 0;
    NatureOfRoad.clear();
    LinkRoadName.clear();
    LinkDftNumber.clear();
    LinkTrunk = false;
    LinkPrimary = false;
    TFloatPointArrayEx line;
    line.Pnt.resize(2);
    line.Count = 2;
    for (int32_t entry : FerryLinks.Order()) {
        const TFerryLinkInformation& ferry = FerryLinks.Value(entry);
        const int32_t* version = In.Phase1->Versions().Find(ferry.FerryLinkID);
        LinkVersion = version ? *version : 0;
        LinkTOID = ferry.FerryLinkID;
        DescriptiveTerm = ferry.term;
        const TFerryNodeInformation* from = FerryNodes.Find(ferry.FromFerryNodeID);
        const TFerryNodeInformation* to = FerryNodes.Find(ferry.ToFerryNodeID);
        if (from == nullptr || to == nullptr) {
            ++FCounts.FerryLinksWithoutNodes;
            continue;
        }
        ++IdCounter;
        line.Pnt[0] = ParseCoordPair(from->Coords);
        line.Pnt[1] = ParseCoordPair(to->Coords);
        line.Count = 2;
        SetLinkVehicleStrings(ferry.FerryLinkID);
        WriteLinkRecord(0, "0", "0", line.Pnt.data(), line.Count);
        ++FCounts.FerryLinks;
    }
}

}  // namespace itn
