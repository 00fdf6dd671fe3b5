// The library choice for the GeoPackage output: N line features of the network table's columns
// written by GDAL's GeoPackage driver (OGR C API, one transaction, its spatial index), and by the
// converter's own writer over SQLite (the index packed at Close); then, on the second file, the
// same boxes inserted row by row into a fresh R-tree table, as a writer that lets SQLite's rtree
// module build the index would. Prints wall seconds of each.
//
//   gpkg_library N [output folder, default $TMPDIR or /tmp]
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gis/gpkg_writer.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct TFeature {
    std::vector<itn::TFloatPoint> Points;
    int Oneway = 0;
};

// Lines of 2 to 11 vertices in 10 km tiles visited in file order, as a national run writes them.
TFeature FeatureAt(int i) {
    uint32_t state = 2463534242u ^ static_cast<uint32_t>(i) * 2654435761u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int tile = i / 5000;
    double x = 100000 + (tile % 40) * 10000 + next() % 1000000 / 100.0;
    double y = 100000 + (tile / 40) * 10000 + next() % 1000000 / 100.0;
    TFeature f;
    const int n = 2 + static_cast<int>(next() % 10);
    for (int k = 0; k < n; ++k) {
        f.Points.push_back({x, y});
        x += static_cast<int>(next() % 10000) / 100.0 - 50;
        y += static_cast<int>(next() % 10000) / 100.0 - 50;
    }
    f.Oneway = static_cast<int>(next() % 10 == 0);
    return f;
}

const char* const kTextFields[] = {"TOID", "descriptiveTerm", "natureOfRoad", "RoadName", "DftNumber"};
const char* const kSmallFields[] = {"ZlevelFrom", "ZlevelTo", "Version", "Oneway", "maxHeight", "Attribute4",
                                    "AvoidPattern"};
constexpr int kVehicleFields = 14;

std::string VehicleField(int K) {
    char name[8];
    std::snprintf(name, sizeof name, "V%d", K);
    return name;
}

double WithGdal(int n, const std::string& file) {
    GDALAllRegister();
    std::remove(file.c_str());
    const double start = Now();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GPKG"), file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 27700);
    char** options = CSLSetNameValue(nullptr, "SPATIAL_INDEX", "YES");
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "ITN_network", srs, wkbLineString, options);
    CSLDestroy(options);
    auto field = [&](const std::string& name, OGRFieldType type, OGRFieldSubType subtype) {
        OGRFieldDefnH f = OGR_Fld_Create(name.c_str(), type);
        OGR_Fld_SetSubType(f, subtype);
        OGR_L_CreateField(layer, f, 1);
        OGR_Fld_Destroy(f);
    };
    field("ID", OFTInteger, OFSTNone);
    for (const char* name : kTextFields) field(name, OFTString, OFSTNone);
    for (const char* name : kSmallFields) field(name, OFTInteger, OFSTInt16);
    field("Trunk", OFTInteger, OFSTBoolean);
    field("Primary", OFTInteger, OFSTBoolean);
    for (int k = 1; k <= kVehicleFields; ++k) field(VehicleField(k), OFTInteger, OFSTInt16);
    for (const char* name : {"source", "target"}) field(name, OFTInteger, OFSTNone);
    for (const char* name : {"cost", "reverse_cost"}) field(name, OFTReal, OFSTNone);
    GDALDatasetStartTransaction(ds, 0);
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    for (int i = 0; i < n; ++i) {
        const TFeature f = FeatureAt(i);
        int c = 0;
        OGR_F_SetFID(feature, i + 1);
        OGR_F_SetFieldInteger(feature, c++, i + 1);
        char toid[24];
        std::snprintf(toid, sizeof toid, "40000100%08d", 10000000 + i);
        for (const char* value : {static_cast<const char*>(toid), "Local Street", "Single Carriageway", "HIGH STREET", "A123"})
            OGR_F_SetFieldString(feature, c++, value);
        for (int k = 0; k < 7; ++k) OGR_F_SetFieldInteger(feature, c++, k == 3 ? f.Oneway : 0);
        OGR_F_SetFieldInteger(feature, c++, 0);
        OGR_F_SetFieldInteger(feature, c++, 1);
        for (int k = 0; k < kVehicleFields; ++k) OGR_F_SetFieldInteger(feature, c++, 1);
        OGR_F_SetFieldInteger(feature, c++, 2 * i + 1);
        OGR_F_SetFieldInteger(feature, c++, 2 * i + 2);
        OGR_F_SetFieldDouble(feature, c++, 100);
        OGR_F_SetFieldDouble(feature, c++, f.Oneway ? -1 : 100);
        OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
        OGR_G_SetPointCount(line, static_cast<int>(f.Points.size()));
        for (size_t k = 0; k < f.Points.size(); ++k) OGR_G_SetPoint_2D(line, static_cast<int>(k), f.Points[k].x, f.Points[k].y);
        OGR_F_SetGeometryDirectly(feature, line);
        if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) std::exit(1);
    }
    OGR_F_Destroy(feature);
    GDALDatasetCommitTransaction(ds);
    GDALClose(ds);
    OSRDestroySpatialReference(srs);
    return Now() - start;
}

double WithOwnWriter(int n, const std::string& name, std::vector<std::array<double, 4>>& Boxes) {
    const double start = Now();
    itn::TGISWriteGPKG w;
    w.FileName = name;
    w.epsg = 27700;
    w.StartHeader(1 + 5 + 7 + 2 + kVehicleFields, itn::otPline);
    w.AddField("ID", itn::gfInteger, 0, 0);
    for (const char* field : kTextFields) w.AddField(field, itn::gfChar, 40, 0);
    for (const char* field : kSmallFields) w.AddField(field, itn::gfSmallInt, 0, 0);
    w.AddField("Trunk", itn::gfLogical, 0, 0);
    w.AddField("Primary", itn::gfLogical, 0, 0);
    for (int k = 1; k <= kVehicleFields; ++k) w.AddField(VehicleField(k), itn::gfDecimal, 1, 0);
    itn::TFloatPointArrayEx section;
    std::string text;
    for (int i = 0; i < n; ++i) {
        const TFeature f = FeatureAt(i);
        char head[160];
        std::snprintf(head, sizeof head,
                      "%d,\"40000100%08d\",\"Local Street\",\"Single Carriageway\",\"HIGH STREET\",\"A123\",0,0,0,"
                      "%d,0,0,0,False,True",
                      i + 1, 10000000 + i, f.Oneway);
        text = head;
        for (int k = 0; k < kVehicleFields; ++k) text += ",1";
        w.AddObject(1, false, text);
        section.Pnt = f.Points;
        section.Count = static_cast<int32_t>(f.Points.size());
        w.AddSection(1, section);
        std::array<double, 4> box = {1e300, -1e300, 1e300, -1e300};
        for (const itn::TFloatPoint& p : f.Points) {
            box = {std::min(box[0], p.x), std::max(box[1], p.x), std::min(box[2], p.y), std::max(box[3], p.y)};
        }
        Boxes.push_back(box);
    }
    w.Close();
    return Now() - start;
}

double RowByRowIndex(const std::string& file, const std::vector<std::array<double, 4>>& Boxes) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN; "
                     "CREATE VIRTUAL TABLE rtree_rows USING rtree(id, minx, maxx, miny, maxy)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rtree_rows VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    const double start = Now();
    for (size_t i = 0; i < Boxes.size(); ++i) {
        sqlite3_bind_int64(insert, 1, static_cast<int64_t>(i) + 1);
        for (int k = 0; k < 4; ++k) sqlite3_bind_double(insert, k + 2, Boxes[i][k]);
        if (sqlite3_step(insert) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double took = Now() - start;
    sqlite3_exec(db, "DROP TABLE rtree_rows", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gpkg_library N [output folder]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp && *tmp ? tmp : "/tmp");
    const double gdal = WithGdal(n, folder + "/gpkg_library_gdal.gpkg");
    std::printf("GDAL's GPKG driver, spatial index on:   %.2f s\n", gdal);
    std::vector<std::array<double, 4>> boxes;
    const double own = WithOwnWriter(n, folder + "/gpkg_library_sqlite", boxes);
    std::printf("SQLite directly, index packed at Close: %.2f s\n", own);
    std::printf("  the same index by row inserts alone:  %.2f s\n",
                RowByRowIndex(folder + "/gpkg_library_sqlite.gpkg", boxes));
    std::remove((folder + "/gpkg_library_gdal.gpkg").c_str());
    std::remove((folder + "/gpkg_library_sqlite.gpkg").c_str());
    return 0;
}
