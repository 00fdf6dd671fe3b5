#include "roadjob/network_columns.h"

#include <algorithm>
#include <charconv>

namespace itn {

namespace {

constexpr int32_t kMaxCharWidth = 254;

void AppendInteger(std::string& Text, int32_t Value) {
    char digits[12];
    Text.append(digits, std::to_chars(digits, digits + sizeof digits, Value).ptr);
}

// A text value in double quotes; an inner double quote is doubled, which the attribute text
// rules read back as one.
void AppendQuoted(std::string& Text, std::string_view Value) {
    Text += '"';
    if (Value.find('"') == std::string_view::npos) {
        Text += Value;
    } else {
        for (char c : Value) {
            if (c == '"') Text += '"';
            Text += c;
        }
    }
    Text += '"';
}

}  // namespace

const std::vector<TNetworkColumn>& NetworkColumns() {
    using enum TNetworkColumnId;
    static const std::vector<TNetworkColumn> columns = {
        {Id, "ID", "ID", gfInteger, 0, TColumnSwitch::Always, "Record number, from 1, in record order"},
        {Toid, "TOID", "TOID", gfChar, 0, TColumnSwitch::Always,
         "TOID of the link; a piece of a divided link adds _1, _2, ..."},
        {ZlevelFrom, "ZlevelFrom", "ZlevelFrom", gfSmallInt, 0, TColumnSwitch::Always,
         "Grade separation at the start of the link"},
        {ZlevelTo, "ZlevelTo", "ZlevelTo", gfSmallInt, 0, TColumnSwitch::Always, "Grade separation at its end"},
        {DescriptiveTerm, "descriptiveTerm", "descriTerm", gfChar, 40, TColumnSwitch::Always,
         "Descriptive term of the link"},
        {NatureOfRoad, "natureOfRoad", "natureRoad", gfChar, 40, TColumnSwitch::Always, "Nature of road"},
        {Version, "Version", "Version", gfSmallInt, 0, TColumnSwitch::Always, "Version of the link"},
        {RoadName, "RoadName", "RoadName", gfChar, 0, TColumnSwitch::Always, "Name of the road"},
        {DftNumber, "DftNumber", "DftNumber", gfChar, 0, TColumnSwitch::Always, "Number of the road"},
        {Trunk, "Trunk", "Trunk", gfLogical, 0, TColumnSwitch::Always, "Part of a trunk road"},
        {Primary, "Primary", "Primary", gfLogical, 0, TColumnSwitch::Always, "Part of a primary route"},
        {Oneway, "Oneway", "Oneway", gfSmallInt, 0, TColumnSwitch::Always,
         "0 both directions, 1 along the link only, 2 against it only"},
        {MaxHeight, "maxHeight", "maxHeight", gfSmallInt, 0, TColumnSwitch::Always, "Height limit; 0 none"},
        {Attribute2, "Attribute2", "Attribute2", gfSmallInt, 0, TColumnSwitch::Attribute2, "Routing code"},
        {AttributeC, "AttributeC", "AttributeC", gfSmallInt, 0, TColumnSwitch::AttributeC, "Routing code"},
        {Attribute4, "Attribute4", "Attribute4", gfSmallInt, 0, TColumnSwitch::Attribute4, "Road class code"},
        {AvoidPattern, "AvoidPattern", "AvoidPatte", gfSmallInt, 0, TColumnSwitch::AvoidPattern,
         "Major route and pedestrian flags"},
        {VehicleUse, "VU", "VU", gfDecimal, 1, TColumnSwitch::VehicleUses,
         "One per vehicle use of VehicleUse.txt: 1 the use is restricted on the link"},
        {VehicleType, "VT", "VT", gfDecimal, 1, TColumnSwitch::VehicleTypes,
         "One per vehicle type of VehicleType.txt: 1 the type is restricted on the link"},
    };
    return columns;
}

TNetworkRecord UrbanLinkRecord(std::string_view Toid, std::string_view ZlevelFrom, std::string_view ZlevelTo,
                               std::string_view DescriptiveTerm, std::string_view DefaultVehicleUse,
                               std::string_view DefaultVehicleType) {
    // No nature of road, version 0, no name or number, neither trunk nor primary, both
    // directions, no height limit, the class of paths, no vehicle restrictions.
    TNetworkRecord r;
    r.Toid = Toid;
    r.ZlevelFrom = ZlevelFrom;
    r.ZlevelTo = ZlevelTo;
    r.DescriptiveTerm = DescriptiveTerm;
    r.Trunk = "\"F\"";
    r.Primary = "\"F\"";
    r.Class = UrbanPathRoadClass();
    r.VehicleUse = DefaultVehicleUse;
    r.VehicleType = DefaultVehicleType;
    return r;
}

TNetworkTable::TNetworkTable(const TJobChoices& Options, int32_t VehicleUses, int32_t VehicleTypes, TWidths Widths)
    : FShapefile(Options.OutputFormat == TOutputFormat::Shp),
      FVehicleUses(VehicleUses),
      FVehicleTypes(VehicleTypes),
      FWidths(Widths) {
    for (const TNetworkColumn& column : NetworkColumns()) {
        bool on = true;
        int32_t fields = 1;
        switch (column.Switch) {
            case TColumnSwitch::Always: break;
            case TColumnSwitch::Attribute2: on = Options.Attribute2; break;
            case TColumnSwitch::AttributeC: on = Options.AttributeC; break;
            case TColumnSwitch::Attribute4: on = Options.Attribute4; break;
            case TColumnSwitch::AvoidPattern: on = Options.AvoidPattern; break;
            case TColumnSwitch::VehicleUses: fields = VehicleUses; break;
            case TColumnSwitch::VehicleTypes: fields = VehicleTypes; break;
        }
        if (!on || fields == 0) continue;
        FColumns.push_back(&column);
        FFieldCount += fields;
    }
}

void TNetworkTable::Declare(TGISWrite& Writer) const {
    Writer.StartHeader(FFieldCount, otPline);
    for (const TNetworkColumn* column : FColumns) {
        const std::string name = FShapefile ? column->ShapefileName : column->Name;
        int32_t width = column->Width;
        switch (column->Id) {
            case TNetworkColumnId::Toid: width = FWidths.Toid; break;
            case TNetworkColumnId::RoadName: width = FWidths.RoadName; break;
            case TNetworkColumnId::DftNumber: width = FWidths.DftNumber; break;
            default: break;
        }
        const auto w = static_cast<uint8_t>(std::clamp(width, 0, kMaxCharWidth));
        if (column->Switch == TColumnSwitch::VehicleUses || column->Switch == TColumnSwitch::VehicleTypes) {
            const int32_t n = column->Switch == TColumnSwitch::VehicleUses ? FVehicleUses : FVehicleTypes;
            for (int32_t i = 1; i <= n; ++i) Writer.AddField(name + std::to_string(i), column->Type, w, 0);
        } else {
            Writer.AddField(name, column->Type, w, 0);
        }
    }
}

void TNetworkTable::AppendId(std::string& Text, int32_t Id) {
    AppendInteger(Text, Id);
    Text += ',';
}

void TNetworkTable::AppendValues(std::string& Text, const TNetworkRecord& Record) const {
    bool first = true;
    for (const TNetworkColumn* column : FColumns) {
        if (column->Id == TNetworkColumnId::Id) continue;
        if (!first) Text += ',';
        first = false;
        switch (column->Id) {
            case TNetworkColumnId::Toid:
                if (Record.Piece > 0) {
                    std::string piece(Record.Toid);
                    piece += '_';
                    AppendInteger(piece, Record.Piece);
                    AppendQuoted(Text, piece);
                } else {
                    AppendQuoted(Text, Record.Toid);
                }
                break;
            case TNetworkColumnId::ZlevelFrom: Text += Record.ZlevelFrom; break;
            case TNetworkColumnId::ZlevelTo: Text += Record.ZlevelTo; break;
            case TNetworkColumnId::DescriptiveTerm: AppendQuoted(Text, Record.DescriptiveTerm); break;
            case TNetworkColumnId::NatureOfRoad: AppendQuoted(Text, Record.NatureOfRoad); break;
            case TNetworkColumnId::Version: AppendInteger(Text, Record.Version); break;
            case TNetworkColumnId::RoadName: AppendQuoted(Text, Record.RoadName); break;
            case TNetworkColumnId::DftNumber: AppendQuoted(Text, Record.DftNumber); break;
            case TNetworkColumnId::Trunk: Text += Record.Trunk; break;
            case TNetworkColumnId::Primary: Text += Record.Primary; break;
            case TNetworkColumnId::Oneway: AppendInteger(Text, Record.Oneway); break;
            case TNetworkColumnId::MaxHeight: AppendInteger(Text, Record.MaxHeight); break;
            case TNetworkColumnId::Attribute2: AppendInteger(Text, Attribute2Value(Record.Class)); break;
            case TNetworkColumnId::AttributeC: AppendInteger(Text, AttributeCValue(Record.Class)); break;
            case TNetworkColumnId::Attribute4: AppendInteger(Text, Attribute4Value(Record.Class)); break;
            case TNetworkColumnId::AvoidPattern: AppendInteger(Text, AvoidPatternValue(Record.Class)); break;
            case TNetworkColumnId::VehicleUse: Text += Record.VehicleUse; break;
            case TNetworkColumnId::VehicleType: Text += Record.VehicleType; break;
            case TNetworkColumnId::Id: break;
        }
    }
}

}  // namespace itn
