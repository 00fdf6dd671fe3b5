// The columns of the network file ITN_network, declared once: the table each writer is given,
// the attribute text of every record (road, ferry and urban links alike) and the column list
// of the documentation all come from the table here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gis/gis_writer.h"
#include "roadjob/job_options.h"
#include "roadjob/routing_codes.h"

namespace itn {

enum class TNetworkColumnId : uint8_t {
    Id,
    Toid,
    ZlevelFrom,
    ZlevelTo,
    DescriptiveTerm,
    NatureOfRoad,
    Version,
    RoadName,
    DftNumber,
    Trunk,
    Primary,
    Oneway,
    MaxHeight,
    Attribute2,
    AttributeC,
    Attribute4,
    AvoidPattern,
    VehicleUse,   // VU1 .. VUn, one per vehicle use of the run
    VehicleType,  // VT1 .. VTm
};

// What puts a column into a run's table.
enum class TColumnSwitch : uint8_t {
    Always,
    Attribute2,    // the option --attribute2
    AttributeC,    // --attributec
    Attribute4,    // --attribute4
    AvoidPattern,  // --avoid-pattern
    VehicleUses,   // vehicle uses found in phase 1 (one column each)
    VehicleTypes,  // vehicle types found in phase 1
};

struct TNetworkColumn {
    TNetworkColumnId Id;
    const char* Name;           // in every format but the shapefile; VU and VT get their numbers
    const char* ShapefileName;  // within dBase's ten characters
    TGISField Type;
    uint8_t Width;              // Char and Decimal columns; 0 for Char: set by the run's data
    TColumnSwitch Switch;
    const char* Description;    // one line for the documentation
};

// Every column in table order.
const std::vector<TNetworkColumn>& NetworkColumns();

// The values of one record of the network file. Texts go into the record as they are.
struct TNetworkRecord {
    std::string_view Toid;
    int32_t Piece = 0;                 // above 0: the record's TOID is Toid + "_" + Piece
    std::string_view ZlevelFrom = "0";  // as read
    std::string_view ZlevelTo = "0";
    std::string_view DescriptiveTerm;
    std::string_view NatureOfRoad;
    int32_t Version = 0;
    std::string_view RoadName;
    std::string_view DftNumber;
    // Logical values as the record text writes them: True or False for road and ferry links;
    // urban links have always had "F" in quotes.
    std::string_view Trunk = "False";
    std::string_view Primary = "False";
    int32_t Oneway = 0;
    int32_t MaxHeight = 0;
    TRoadClass Class;
    std::string_view VehicleUse;   // the VU values joined by ","
    std::string_view VehicleType;  // the VT values
};

// The fixed values of a path link or connecting link with these varying ones.
TNetworkRecord UrbanLinkRecord(std::string_view Toid, std::string_view ZlevelFrom, std::string_view ZlevelTo,
                               std::string_view DescriptiveTerm, std::string_view DefaultVehicleUse,
                               std::string_view DefaultVehicleType);

// The table of one run: its columns and their widths.
class TNetworkTable {
public:
    struct TWidths {
        int32_t Toid = 16;
        int32_t RoadName = 0;
        int32_t DftNumber = 0;
    };
    TNetworkTable(const TJobChoices& Options, int32_t VehicleUses, int32_t VehicleTypes, TWidths Widths);

    // Declares the table with Writer.StartHeader and AddField (the shapefile's names for SHP).
    void Declare(TGISWrite& Writer) const;
    int32_t FieldCount() const { return FFieldCount; }

    // Appends the record's attribute text from the TOID on: the caller puts "ID," in front
    // (AppendId), since a record's number may be given later than its text.
    void AppendValues(std::string& Text, const TNetworkRecord& Record) const;
    static void AppendId(std::string& Text, int32_t Id);

private:
    bool FShapefile;
    int32_t FVehicleUses, FVehicleTypes;
    TWidths FWidths;
    std::vector<const TNetworkColumn*> FColumns;  // of this run, ID first
    int32_t FFieldCount = 0;
};

}  // namespace itn
