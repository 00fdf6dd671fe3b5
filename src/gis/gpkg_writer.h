// OGC GeoPackage: FileName.gpkg, an SQLite database written through SQLite directly. The
// features form one table named after the file (its rowid "fid" counts the records from 1, the
// geometry column "geom" holds LINESTRINGs in GeoPackage's binary form with their envelope),
// with the declared fields under their names and, for routers, the network columns source,
// target, cost and reverse_cost (network_topology.h). The R-tree spatial index is built at Close
// (gpkg_rtree.h). Tables without geometry can be added between the last feature and Close.
//
// The whole file is one transaction without a rollback journal: a run that fails leaves a file
// that is no database worth keeping, and the writer deletes it when it is given up (Drop, or
// destroyed without Close). Text is stored as UTF-8, whatever the code page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gis/gis_writer.h"
#include "gis/gpkg_rtree.h"
#include "gis/network_topology.h"

struct sqlite3;
struct sqlite3_stmt;

namespace itn {

class TGISWriteGPKG : public TGISWrite {
public:
    TGISWriteGPKG();
    // Without Close: closes the database and deletes the incomplete file.
    ~TGISWriteGPKG() override;

    // Set before StartHeader. The columns source, target (node numbers), cost and
    // reverse_cost (the length of the line in its units, or -1 where it may not be travelled:
    // by the value of OnewayField, 1 along the line only, 2 against it only, anything else
    // both ways) after the declared fields. A feature without geometry has nodes 0 and -1 both
    // ways; one of a single point is a line of length zero at one node.
    bool NetworkColumns = true;
    std::string OnewayField = "Oneway";
    std::string Description;  // of the feature table, in gpkg_contents

    // Polyline and attribute-only files; points and regions are not written in this format.
    void StartHeader(int32_t NumFields, TObjectTypes ObjectTypes) override;
    void AddField(const std::string& FieldName, TGISField Field, uint8_t Width, uint8_t decimals) override;
    void AddPoint(double X, double Y, const std::string& Attrib) override;
    // Builds the spatial index and completes the file; raises when it cannot be written.
    void Close() override;
    void Drop() override;

    // Nodes and edges of the features written so far (edge n is record n).
    const TNetworkTopology& Topology() const { return FTopology; }

    // A table without geometry (registered as "attributes"): KeyColumn is its INTEGER PRIMARY
    // KEY, then Columns. Rows follow with AddAttributeRow, the key's value first.
    enum TColumnType { ctInteger, ctDouble, ctText };
    struct TColumn {
        std::string Name;
        TColumnType Type;
    };
    using TValue = std::variant<std::monostate, int64_t, double, std::string>;
    void AddAttributeTable(const std::string& Name, const std::string& TableDescription, const std::string& KeyColumn,
                           const std::vector<TColumn>& Columns);
    void AddAttributeRow(const std::vector<TValue>& Values);

    // The file's name (FileName + ".gpkg").
    const std::string& OutName() const { return FOutName; }

protected:
    void StartObject(int32_t NumParts, const std::string& Attrib) override;
    void WriteSection(int32_t Index, const TFloatPointArrayEx& SegList) override;

private:
    void CreateFile();
    void CreateFeatureTable();
    void BindAttributes();
    void InsertFeature(const TFloatPointArrayEx* Line);
    void WriteSpatialIndex();
    void Exec(const std::string& Sql);
    void Prepare(const std::string& Sql, sqlite3_stmt*& Statement);
    void Step(sqlite3_stmt* Statement);
    // Raises the error of the last SQLite call: a write error with the system's reason, or
    // SQLite's message.
    [[noreturn]] void Fail(int Code);
    void Abandon() noexcept;

    std::string FOutName;
    std::string FTable;
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FInsert = nullptr;
    sqlite3_stmt* FInsertRow = nullptr;  // of the attribute table added last
    int FRowValues = 0;
    // The GeoPackage type of a field and, for integer types, the values it holds.
    struct TFieldKind {
        std::string Type;
        bool Integer = false;
        int64_t Low = 0, High = 0;
    };
    static TFieldKind KindOf(const TFieldInfo& Info);
    std::vector<TFieldKind> FKinds;  // per field, 1-based like FFieldInfo
    int32_t FOnewayIndex = -1;                // into FSL
    bool FHasGeometry = false;
    std::vector<unsigned char> FBlob;
    std::vector<std::string> FDateTexts;  // per field, the reformatted date or time values
    TNetworkTopology FTopology;
    TGpkgSpatialIndex FIndex;
    double FMinX, FMaxX, FMinY, FMaxY;
};

}  // namespace itn
