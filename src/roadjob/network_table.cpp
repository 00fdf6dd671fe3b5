// The records of the network file that phase 3 writes: road and ferry links, and the urban
// links before them.
#include "roadjob/phase3_output.h"
#include "urban/coords_to_points.h"
#include "urban/urban_links.h"

namespace itn {

void TPhase3Pass::WriteLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo,
                                       const TFloatPoint* Points, int32_t Count) {
    BuildLinkRecord(Piece, ZFrom, ZTo);
    if (Log) {
        Log->Record(RecordText, Points, Count);
    } else {
        Output->Add(RecordText, Points, Count);
    }
}

void TPhase3Pass::WriteLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo,
                                       std::string_view Coordinates) {
    BuildLinkRecord(Piece, ZFrom, ZTo);
    if (Log) {
        Log->Record(RecordText, Coordinates);
    } else {
        Output->AddCoordinates(RecordText, Coordinates);
    }
}

void TPhase3Pass::AppendRecordId() { TNetworkTable::AppendId(RecordText, IdCounter); }

void TPhase3Pass::BuildLinkRecord(int32_t Piece, const std::string& ZFrom, const std::string& ZTo) {
    RecordText.clear();
    // A later file's IDs are given at its turn.
    if (!Log) AppendRecordId();
    TNetworkRecord record;
    record.Toid = LinkTOID;
    record.Piece = Piece;
    record.ZlevelFrom = ZFrom;
    record.ZlevelTo = ZTo;
    record.DescriptiveTerm = DescriptiveTerm;
    record.NatureOfRoad = NatureOfRoad;
    record.Version = LinkVersion;
    record.RoadName = LinkRoadName;
    record.DftNumber = LinkDftNumber;
    record.Trunk = LinkTrunk ? "True" : "False";
    record.Primary = LinkPrimary ? "True" : "False";
    record.Oneway = LinkOneway;
    record.MaxHeight = LinkMaxHeight;
    record.Class = RoadClass;
    record.VehicleUse = LinkVehicleUse;
    record.VehicleType = LinkVehicleType;
    Table.AppendValues(RecordText, record);
    LinkIdList->Add(LinkTOID, IdCounter);
}

int32_t TPhase3Pass::WriteUrbanLinks(TAsyncFeatureWriter& Output, TUrbanLinks& Urban) {
    int32_t id = 0;
    std::string text;
    return Urban.WriteGisFile([&](const TUrbanLinkRecord& Link) {
        text.clear();
        TNetworkTable::AppendId(text, ++id);
        Table.AppendValues(text, UrbanLinkRecord(Link.Toid, std::to_string(Link.ZlevelFrom),
                                                 std::to_string(Link.ZlevelTo), Link.DescriptiveTerm,
                                                 FDefaultVehicleUse, FDefaultVehicleType));
        Output.AddCoordinates(text, Link.Coordinates, CoordsToPoints);
        ++(Link.ConnectingLink ? FCounts.ConnectingLinks : FCounts.PathLinks);
    });
}

}  // namespace itn
