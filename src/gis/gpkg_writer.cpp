#include "gis/gpkg_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

#include "gis/gis_functions.h"
#include "io/errors.h"
#include "io/streams.h"

namespace itn {

namespace {

constexpr int32_t kBritishNationalGrid = 27700;
constexpr int32_t kWgs84 = 4326;
// "GPKG" and version 1.2 of the standard, the version GDAL 3.6 writes.
constexpr const char* kApplicationId = "1196444487";
constexpr const char* kUserVersion = "10200";

const char* const kBritishNationalGridDefinition =
    "PROJCS[\"OSGB36 / British National Grid\",GEOGCS[\"OSGB36\",DATUM[\"Ordnance_Survey_of_Great_Britain_1936\","
    "SPHEROID[\"Airy 1830\",6377563.396,299.3249646,AUTHORITY[\"EPSG\",\"7001\"]],AUTHORITY[\"EPSG\",\"6277\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\","
    "\"9122\"]],AUTHORITY[\"EPSG\",\"4277\"]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",49],"
    "PARAMETER[\"central_meridian\",-2],PARAMETER[\"scale_factor\",0.9996012717],PARAMETER[\"false_easting\",400000],"
    "PARAMETER[\"false_northing\",-100000],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],"
    "AXIS[\"Northing\",NORTH],AUTHORITY[\"EPSG\",\"27700\"]]";

// The default file system of SQLite, except that a path through a folder's descriptor
// (/proc/self/fd/N/...) is kept as it is: resolved to the folder's name, it would be looked up
// by name again, and a folder planted at that name would be written into.
sqlite3_vfs* DescriptorPathVfs() {
    static sqlite3_vfs vfs;
    static sqlite3_vfs* base = nullptr;
    static std::once_flag registered;
    std::call_once(registered, [] {
        base = sqlite3_vfs_find(nullptr);
        if (!base) return;
        vfs = *base;
        vfs.zName = "itn-descriptor-paths";
        vfs.pNext = nullptr;
        vfs.xFullPathname = [](sqlite3_vfs*, const char* Name, int Size, char* Out) -> int {
            if (std::strncmp(Name, "/proc/self/fd/", 14) != 0) return base->xFullPathname(base, Name, Size, Out);
            if (static_cast<int>(std::strlen(Name)) >= Size) return SQLITE_CANTOPEN;
            std::strcpy(Out, Name);
            return SQLITE_OK;
        };
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) base = nullptr;
    });
    return base ? &vfs : nullptr;
}

const char* const kWgs84Definition =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
    "0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],"
    "AUTHORITY[\"EPSG\",\"4326\"]]";

// The core tables of the standard, as its annex gives them.
const char* const kCoreTables =
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER NOT NULL PRIMARY KEY, "
    "organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, "
    "description TEXT);"
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, "
    "identifier TEXT UNIQUE, description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT "
    "(strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, "
    "srs_id INTEGER, CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id));"
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL, "
    "CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name), CONSTRAINT uk_gc_table_name UNIQUE "
    "(table_name), CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name), "
    "CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id));"
    "CREATE TABLE gpkg_extensions (table_name TEXT, column_name TEXT, extension_name TEXT NOT NULL, "
    "definition TEXT NOT NULL, scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE (table_name, column_name, "
    "extension_name));"
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', "
    "'undefined cartesian coordinate reference system');"
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', "
    "'undefined geographic coordinate reference system');";

const char* const kGeometryColumn = "geom";
const char* const kKeyColumn = "fid";
const char* const kNetworkColumnNames[] = {"source", "target", "cost", "reverse_cost"};

std::string Quoted(std::string_view Name) {
    std::string q = "\"";
    for (char c : Name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::string Literal(std::string_view Text) {
    std::string q = "'";
    for (char c : Text) {
        if (c == '\'') q += '\'';
        q += c;
    }
    return q + "'";
}

std::string Lower(std::string_view Text) {
    std::string lower(Text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool ParseInteger(std::string_view Text, int64_t& Value) {
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (error == std::errc() && end == Text.data() + Text.size()) return true;
    // A whole number in another notation, such as 5.0.
    double number = 0;
    if (!TryStrToFloatInv(Text, number) || number != std::trunc(number) || std::fabs(number) > 9.0e15) return false;
    Value = static_cast<int64_t>(number);
    return true;
}

bool AllDigits(std::string_view Text, size_t Count) {
    return Text.size() == Count && std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

unsigned char* PutLittle32(unsigned char* Out, uint32_t Value) {
    for (int i = 0; i < 4; ++i) *Out++ = static_cast<unsigned char>(Value >> (8 * i));
    return Out;
}

unsigned char* PutLittleDouble(unsigned char* Out, double Value) {
    const auto bits = std::bit_cast<uint64_t>(Value);
    for (int i = 0; i < 8; ++i) *Out++ = static_cast<unsigned char>(bits >> (8 * i));
    return Out;
}

}  // namespace

TGISWriteGPKG::TFieldKind TGISWriteGPKG::KindOf(const TFieldInfo& Info) {
    constexpr int64_t kInt32Low = std::numeric_limits<int32_t>::min(), kInt32High = std::numeric_limits<int32_t>::max();
    switch (Info.FieldType) {
        case gfChar: return {Info.Width > 0 ? "TEXT(" + std::to_string(Info.Width) + ")" : "TEXT"};
        case gfInteger: return {"MEDIUMINT", true, kInt32Low, kInt32High};
        case gfSmallInt: return {"SMALLINT", true, -32768, 32767};
        case gfDecimal:
            if (Info.decimals > 0) return {"DOUBLE"};
            // Width counts the digits, so a narrow column takes a narrow integer type.
            if (Info.Width >= 1 && Info.Width <= 2) return {"TINYINT", true, -128, 127};
            if (Info.Width >= 1 && Info.Width <= 4) return {"SMALLINT", true, -32768, 32767};
            if (Info.Width >= 1 && Info.Width <= 9) return {"MEDIUMINT", true, kInt32Low, kInt32High};
            return {"INTEGER", true, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
        case gfFloat: return {"DOUBLE"};
        case gfDate: return {"DATE"};
        case gfTime: return {"TEXT(12)"};
        case gfDateTime: return {"DATETIME"};
        case gfLogical: return {"BOOLEAN"};
    }
    return {"TEXT"};
}

TGISWriteGPKG::TGISWriteGPKG() = default;

TGISWriteGPKG::~TGISWriteGPKG() { Abandon(); }

void TGISWriteGPKG::Abandon() noexcept {
    if (FInsert) sqlite3_finalize(FInsert);
    if (FInsertRow) sqlite3_finalize(FInsertRow);
    FInsert = FInsertRow = nullptr;
    if (!FDb) return;
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    std::error_code ec;
    std::filesystem::remove(FOutName, ec);
}

void TGISWriteGPKG::Fail(int Code) {
    const int primary = Code & 0xFF;
    // The reason of a failed write: the file's own record of it (sqlite3_system_errno is often
    // overwritten by then); a full disk SQLite reports as SQLITE_FULL.
    int error = 0;
    if (FDb && primary == SQLITE_IOERR) sqlite3_file_control(FDb, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    if (FDb && error == 0) error = sqlite3_system_errno(FDb);
    if (primary == SQLITE_FULL) error = ENOSPC;
    const std::string file = "\"" + ExpandFileName(FOutName) + "\"";
    if (primary == SQLITE_CANTOPEN) {
        throw EFCreateError("Cannot create file " + file + ". " + std::strerror(error != 0 ? error : EACCES));
    }
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && error != 0) {
        throw EWriteError(" in file " + file + ". " + std::strerror(error));
    }
    throw EGISWriteError("Cannot write GeoPackage " + file + ": " +
                         (FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(Code)));
}

void TGISWriteGPKG::Exec(const std::string& Sql) {
    const int rc = sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

void TGISWriteGPKG::Prepare(const std::string& Sql, sqlite3_stmt*& Statement) {
    if (Statement) sqlite3_finalize(Statement);
    Statement = nullptr;
    const int rc = sqlite3_prepare_v2(FDb, Sql.c_str(), -1, &Statement, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

void TGISWriteGPKG::Step(sqlite3_stmt* Statement) {
    const int rc = sqlite3_step(Statement);
    sqlite3_reset(Statement);
    if (rc != SQLITE_DONE) Fail(rc);
}

void TGISWriteGPKG::StartHeader(int32_t NumFields, TObjectTypes ObjectTypes) {
    if (ObjectTypes != otPline && ObjectTypes != otNone)
        throw EGISWriteError("The GeoPackage writer writes lines and tables without geometry, not points or regions");
    Abandon();
    TGISWrite::StartHeader(NumFields, ObjectTypes);
    FHasGeometry = ObjectTypes == otPline;
    FTopology = TNetworkTopology();
    FIndex = TGpkgSpatialIndex();
    FMinX = FMinY = std::numeric_limits<double>::infinity();
    FMaxX = FMaxY = -std::numeric_limits<double>::infinity();
    FKinds.assign(1, TFieldKind());
    FOnewayIndex = -1;
    CreateFile();
    if (FNumFields <= 0) CreateFeatureTable();
}

void TGISWriteGPKG::CreateFile() {
    FOutName = FileName + ".gpkg";
    FTable = std::filesystem::path(FileName).filename().string();
    // An earlier file of the name would be opened as a database: it goes first (a folder of
    // the name stays and fails the open).
    std::error_code ec;
    if (!std::filesystem::is_directory(FOutName, ec)) std::filesystem::remove(FOutName, ec);
    // One thread at a time uses the connection: no locking of its own, and no counting of
    // SQLite's memory (which takes a lock for every allocation; takes effect only before
    // SQLite's first use in the process).
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3_vfs* vfs = DescriptorPathVfs();
    const int rc = sqlite3_open_v2(FOutName.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                   SQLITE_OPEN_NOMUTEX, vfs ? vfs->zName : nullptr);
    if (rc != SQLITE_OK) {
        const int error = FDb ? sqlite3_system_errno(FDb) : 0;
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw EFCreateError("Cannot create file \"" + ExpandFileName(FOutName) + "\". " +
                            (error != 0 ? std::strerror(error) : sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(FDb, 1);
    // No journal and no syncing: the file is complete only after Close, and a run that fails
    // never keeps it.
    Exec(std::string("PRAGMA application_id = ") + kApplicationId + "; PRAGMA user_version = " + kUserVersion +
         "; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE; "
         "PRAGMA cache_size = -32768; BEGIN");
    Exec(kCoreTables);
    Exec("INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84 geodetic', 4326, 'EPSG', 4326, " +
         Literal(kWgs84Definition) +
         ", 'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid')");
    if (FHasGeometry && epsg != kWgs84) {
        const bool bng = epsg == kBritishNationalGrid;
        Exec("INSERT INTO gpkg_spatial_ref_sys VALUES (" +
             Literal(bng ? "OSGB36 / British National Grid" : "EPSG:" + std::to_string(epsg)) + ", " +
             std::to_string(epsg) + ", 'EPSG', " + std::to_string(epsg) + ", " +
             Literal(bng ? std::string(kBritishNationalGridDefinition) : PRJ) + ", NULL)");
    }
}

void TGISWriteGPKG::AddField(const std::string& FieldName, TGISField Field, uint8_t Width, uint8_t decimals) {
    TGISWrite::AddField(FieldName, Field, Width, decimals);
    if (FWrittenFields == FNumFields) CreateFeatureTable();
}

void TGISWriteGPKG::CreateFeatureTable() {
    std::vector<std::string> names = {kKeyColumn};
    if (FHasGeometry) names.emplace_back(kGeometryColumn);
    std::string columns = Quoted(kKeyColumn) + " INTEGER PRIMARY KEY NOT NULL";
    if (FHasGeometry) columns += ", " + Quoted(kGeometryColumn) + " LINESTRING";
    FKinds.assign(static_cast<size_t>(FNumFields) + 1, TFieldKind());
    FDateTexts.assign(static_cast<size_t>(FNumFields) + 1, std::string());
    for (int32_t i = 1; i <= FNumFields; ++i) {
        const TFieldInfo& info = FFieldInfo[i];
        FKinds[i] = KindOf(info);
        columns += ", " + Quoted(info.Name) + " " + FKinds[i].Type;
        names.push_back(info.Name);
        if (FHasGeometry && NetworkColumns && info.Name == OnewayField) FOnewayIndex = i - 1;
    }
    const bool network = FHasGeometry && NetworkColumns;
    if (network) {
        columns += ", \"source\" MEDIUMINT, \"target\" MEDIUMINT, \"cost\" DOUBLE, \"reverse_cost\" DOUBLE";
        for (const char* name : kNetworkColumnNames) names.emplace_back(name);
    }
    // SQLite tells column names apart without regard to letter case.
    std::vector<std::string> lower;
    for (const std::string& name : names) {
        const std::string l = Lower(name);
        const auto earlier = std::find(lower.begin(), lower.end(), l);
        if (earlier != lower.end()) {
            const std::string& first = names[static_cast<size_t>(earlier - lower.begin())];
            throw EGISWriteError("The GeoPackage table " + FTable + " cannot have two columns named " + first +
                                 (first == name ? std::string() : " and " + name));
        }
        lower.push_back(l);
    }
    Exec("CREATE TABLE " + Quoted(FTable) + " (" + columns + ")");
    Exec("INSERT INTO gpkg_contents (table_name, data_type, identifier, description, last_change, srs_id) VALUES (" +
         Literal(FTable) + ", " + (FHasGeometry ? "'features'" : "'attributes'") + ", " + Literal(FTable) + ", " +
         Literal(Description) + ", strftime('%Y-%m-%dT%H:%M:%fZ','now'), " +
         (FHasGeometry ? std::to_string(epsg) : std::string("NULL")) + ")");
    if (FHasGeometry) {
        Exec("INSERT INTO gpkg_geometry_columns VALUES (" + Literal(FTable) + ", " + Literal(kGeometryColumn) +
             ", 'LINESTRING', " + std::to_string(epsg) + ", 0, 0)");
    }
    std::string sql = "INSERT INTO " + Quoted(FTable) + " VALUES (?";
    for (size_t i = 1; i < names.size(); ++i) sql += ", ?";
    Prepare(sql + ")", FInsert);
}

void TGISWriteGPKG::BindAttributes() {
    // Parameters: 1 fid, 2 geometry (when there is one), then the fields.
    const int first = FHasGeometry ? 3 : 2;
    for (int32_t i = 1; i <= FNumFields; ++i) {
        const TFieldInfo& info = FFieldInfo[i];
        const std::string& v = FSL[i - 1];
        const int p = first + i - 1;
        if (v.empty() && info.FieldType != gfChar && info.FieldType != gfLogical) {
            sqlite3_bind_null(FInsert, p);
            continue;
        }
        switch (info.FieldType) {
            case gfChar: sqlite3_bind_text(FInsert, p, v.data(), static_cast<int>(v.size()), SQLITE_STATIC); break;
            case gfLogical: sqlite3_bind_int(FInsert, p, IsTrueText(v) ? 1 : 0); break;
            case gfFloat:
            case gfDecimal:
            case gfInteger:
            case gfSmallInt: {
                const TFieldKind& kind = FKinds[i];
                if (!kind.Integer) {
                    double number = 0;
                    if (!TryStrToFloatInv(v, number))
                        throw EGISWriteError("\"" + v + "\" is not a valid number for the field " + info.Name);
                    sqlite3_bind_double(FInsert, p, number);
                    break;
                }
                int64_t number = 0;
                if (!ParseInteger(v, number))
                    throw EGISWriteError("\"" + v + "\" is not a valid number for the field " + info.Name);
                if (number < kind.Low || number > kind.High)
                    throw EGISWriteError("\"" + v + "\" is out of the range of the field " + info.Name + " (" +
                                         kind.Type + ")");
                sqlite3_bind_int64(FInsert, p, number);
                break;
            }
            case gfDate:
            case gfTime:
            case gfDateTime: {
                // YYYYMMDD, HHMMSSmmm and YYYYMMDDHHMMSSmmm as the standard's text forms.
                std::string& text = FDateTexts[i];
                if (info.FieldType == gfDate && AllDigits(v, 8)) {
                    text = v.substr(0, 4) + "-" + v.substr(4, 2) + "-" + v.substr(6, 2);
                } else if (info.FieldType == gfTime && AllDigits(v, 9)) {
                    text = v.substr(0, 2) + ":" + v.substr(2, 2) + ":" + v.substr(4, 2) + "." + v.substr(6, 3);
                } else if (info.FieldType == gfDateTime && AllDigits(v, 17)) {
                    text = v.substr(0, 4) + "-" + v.substr(4, 2) + "-" + v.substr(6, 2) + "T" + v.substr(8, 2) + ":" +
                           v.substr(10, 2) + ":" + v.substr(12, 2) + "." + v.substr(14, 3) + "Z";
                } else {
                    throw EGISWriteError("\"" + v + "\" is not a valid date or time for the field " + info.Name);
                }
                sqlite3_bind_text(FInsert, p, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                break;
            }
        }
    }
}

void TGISWriteGPKG::StartObject(int32_t NumParts, const std::string& Attrib) {
    TGISWrite::StartObject(NumParts, Attrib);
    if (!FInsert) throw EGISWriteError("GeoPackage: a feature before the last field was declared");
    if (FHasGeometry && NumParts > 1) {
        throw EGISWriteError("GeoPackage: a feature is one line here; record " + std::to_string(FWrittenRecords + 1) +
                             " has " + std::to_string(NumParts));
    }
    SplitAttributes(Attrib);
    BindAttributes();
    if (!FHasGeometry || NumParts == 0) InsertFeature(nullptr);
}

void TGISWriteGPKG::WriteSection(int32_t Index, const TFloatPointArrayEx& SegList) {
    TGISWrite::WriteSection(Index, SegList);
    if (FHasGeometry) InsertFeature(&SegList);
}

void TGISWriteGPKG::InsertFeature(const TFloatPointArrayEx* Line) {
    const int64_t fid = static_cast<int64_t>(FWrittenRecords) + 1;
    sqlite3_bind_int64(FInsert, 1, fid);
    const bool network = FHasGeometry && NetworkColumns;
    const int afterFields = (FHasGeometry ? 3 : 2) + FNumFields;
    if (Line && Line->Count > 0) {
        // A line of one point is written as a line of length zero, as the other formats do: a
        // LineString of one point is no valid geometry, and PostGIS refuses it.
        const TFloatPoint twice[2] = {Line->Pnt[0], Line->Pnt[0]};
        const TFloatPoint* p = Line->Count == 1 ? twice : Line->Pnt.data();
        const int32_t n = std::max(Line->Count, 2);
        double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y, length = 0;
        for (int32_t i = 1; i < n; ++i) {
            minX = std::min(minX, p[i].x);
            maxX = std::max(maxX, p[i].x);
            minY = std::min(minY, p[i].y);
            maxY = std::max(maxY, p[i].y);
            const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        // GeoPackage binary: magic, version 0, flags (little endian, envelope minx maxx miny
        // maxy), the SRS, the envelope, then the line as little-endian WKB.
        FBlob.resize(8 + 4 * 8 + 9 + static_cast<size_t>(n) * 16);
        unsigned char* out = FBlob.data();
        *out++ = 'G';
        *out++ = 'P';
        *out++ = 0;
        *out++ = 0x03;
        out = PutLittle32(out, static_cast<uint32_t>(epsg));
        for (double v : {minX, maxX, minY, maxY}) out = PutLittleDouble(out, v);
        *out++ = 1;
        out = PutLittle32(out, 2);
        out = PutLittle32(out, static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            out = PutLittleDouble(out, p[i].x);
            out = PutLittleDouble(out, p[i].y);
        }
        sqlite3_bind_blob(FInsert, 2, FBlob.data(), static_cast<int>(FBlob.size()), SQLITE_STATIC);
        if (network) {
            const uint32_t source = FTopology.NodeAt(p[0]);
            const uint32_t target = FTopology.NodeAt(p[n - 1]);
            const std::string_view oneway = FOnewayIndex >= 0 ? std::string_view(FSL[FOnewayIndex]) : "";
            const auto ways = oneway == "1"   ? TNetworkTopology::wyForward
                              : oneway == "2" ? TNetworkTopology::wyBackward
                                              : TNetworkTopology::wyBoth;
            FTopology.AddEdge(source, target, ways);
            sqlite3_bind_int64(FInsert, afterFields, source);
            sqlite3_bind_int64(FInsert, afterFields + 1, target);
            sqlite3_bind_double(FInsert, afterFields + 2, (ways & TNetworkTopology::wyForward) ? length : -1);
            sqlite3_bind_double(FInsert, afterFields + 3, (ways & TNetworkTopology::wyBackward) ? length : -1);
        }
        FIndex.Add(fid, minX, maxX, minY, maxY);
        FMinX = std::min(FMinX, minX);
        FMaxX = std::max(FMaxX, maxX);
        FMinY = std::min(FMinY, minY);
        FMaxY = std::max(FMaxY, maxY);
    } else {
        // No line, no edge: node 0 and no travel either way, so that routers that take every
        // row (pgRouting refuses a table with an empty source) pass over it.
        if (FHasGeometry) sqlite3_bind_null(FInsert, 2);
        if (network) {
            FTopology.AddEdge(0, 0, TNetworkTopology::wyNone);
            sqlite3_bind_int64(FInsert, afterFields, 0);
            sqlite3_bind_int64(FInsert, afterFields + 1, 0);
            sqlite3_bind_double(FInsert, afterFields + 2, -1);
            sqlite3_bind_double(FInsert, afterFields + 3, -1);
        }
    }
    Step(FInsert);
    FWrittenRecords += 1;
}

void TGISWriteGPKG::AddPoint(double, double, const std::string&) {
    throw EGISWriteError("The GeoPackage writer writes lines, not points");
}

void TGISWriteGPKG::AddAttributeTable(const std::string& Name, const std::string& TableDescription,
                                      const std::string& KeyColumn, const std::vector<TColumn>& Columns) {
    if (!FDb || !FInsert) throw EGISWriteError("GeoPackage: a table added before the features' table or after Close");
    std::string columns = Quoted(KeyColumn) + " INTEGER PRIMARY KEY NOT NULL";
    for (const TColumn& column : Columns) {
        columns += ", " + Quoted(column.Name) + " " +
                   (column.Type == ctInteger ? "INTEGER" : column.Type == ctDouble ? "DOUBLE" : "TEXT");
    }
    Exec("CREATE TABLE " + Quoted(Name) + " (" + columns + ")");
    Exec("INSERT INTO gpkg_contents (table_name, data_type, identifier, description, last_change) VALUES (" +
         Literal(Name) + ", 'attributes', " + Literal(Name) + ", " + Literal(TableDescription) +
         ", strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
    FRowValues = static_cast<int>(Columns.size()) + 1;
    std::string sql = "INSERT INTO " + Quoted(Name) + " VALUES (?";
    for (int i = 1; i < FRowValues; ++i) sql += ", ?";
    Prepare(sql + ")", FInsertRow);
}

void TGISWriteGPKG::AddAttributeRow(const std::vector<TValue>& Values) {
    if (!FInsertRow || static_cast<int>(Values.size()) != FRowValues)
        throw EGISWriteError("GeoPackage: a row that does not fit the table added last");
    for (int i = 0; i < FRowValues; ++i) {
        const TValue& v = Values[static_cast<size_t>(i)];
        if (const auto* n = std::get_if<int64_t>(&v)) {
            sqlite3_bind_int64(FInsertRow, i + 1, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            sqlite3_bind_double(FInsertRow, i + 1, *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            sqlite3_bind_text(FInsertRow, i + 1, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(FInsertRow, i + 1);
        }
    }
    Step(FInsertRow);
}

void TGISWriteGPKG::WriteSpatialIndex() {
    const std::string rtree = "rtree_" + FTable + "_" + kGeometryColumn;
    Exec("CREATE VIRTUAL TABLE " + Quoted(rtree) + " USING rtree(id, minx, maxx, miny, maxy)");
    try {
        FIndex.Write(FDb, rtree);
    } catch (const std::runtime_error& e) {
        const int code = sqlite3_extended_errcode(FDb);
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(code);
        throw EGISWriteError("Cannot write GeoPackage \"" + ExpandFileName(FOutName) + "\": " + e.what());
    }
    // The triggers of the R-tree extension keep the index in step with later edits of the table
    // (by programs that have the ST_ functions); the index above was written without them.
    const std::string t = Quoted(FTable), c = Quoted(kGeometryColumn), i = Quoted(kKeyColumn), r = Quoted(rtree);
    const std::string name = rtree;
    const std::string values = " VALUES (NEW." + i + ", ST_MinX(NEW." + c + "), ST_MaxX(NEW." + c + "), ST_MinY(NEW." +
                               c + "), ST_MaxY(NEW." + c + "));";
    Exec("CREATE TRIGGER " + Quoted(name + "_insert") + " AFTER INSERT ON " + t + " WHEN (new." + c +
         " NOT NULL AND NOT ST_IsEmpty(NEW." + c + ")) BEGIN INSERT OR REPLACE INTO " + r + values + " END;" +
         "CREATE TRIGGER " + Quoted(name + "_update1") + " AFTER UPDATE OF " + c + " ON " + t + " WHEN OLD." + i +
         " = NEW." + i + " AND (NEW." + c + " NOTNULL AND NOT ST_IsEmpty(NEW." + c +
         ")) BEGIN INSERT OR REPLACE INTO " + r + values + " END;" + "CREATE TRIGGER " + Quoted(name + "_update2") +
         " AFTER UPDATE OF " + c + " ON " + t + " WHEN OLD." + i + " = NEW." + i + " AND (NEW." + c +
         " ISNULL OR ST_IsEmpty(NEW." + c + ")) BEGIN DELETE FROM " + r + " WHERE id = OLD." + i + "; END;" +
         "CREATE TRIGGER " + Quoted(name + "_update3") + " AFTER UPDATE ON " + t + " WHEN OLD." + i + " != NEW." + i +
         " AND (NEW." + c + " NOTNULL AND NOT ST_IsEmpty(NEW." + c + ")) BEGIN DELETE FROM " + r +
         " WHERE id = OLD." + i + "; INSERT OR REPLACE INTO " + r + values + " END;" + "CREATE TRIGGER " +
         Quoted(name + "_update4") + " AFTER UPDATE ON " + t + " WHEN OLD." + i + " != NEW." + i + " AND (NEW." + c +
         " ISNULL OR ST_IsEmpty(NEW." + c + ")) BEGIN DELETE FROM " + r + " WHERE id IN (OLD." + i + ", NEW." + i +
         "); END;" + "CREATE TRIGGER " + Quoted(name + "_delete") + " AFTER DELETE ON " + t + " WHEN old." + c +
         " NOT NULL BEGIN DELETE FROM " + r + " WHERE id = OLD." + i + "; END;");
    Exec("INSERT INTO gpkg_extensions VALUES (" + Literal(FTable) + ", " + Literal(kGeometryColumn) +
         ", 'gpkg_rtree_index', 'http://www.geopackage.org/spec120/#extension_rtree', 'write-only')");
}

void TGISWriteGPKG::Close() {
    if (!FDb) {
        TGISWrite::Close();
        return;
    }
    if (!FInsert) CreateFeatureTable();  // fewer fields than announced: the table as declared
    sqlite3_finalize(FInsert);
    sqlite3_finalize(FInsertRow);
    FInsert = FInsertRow = nullptr;
    if (FHasGeometry) {
        WriteSpatialIndex();
        // The extent of the features, for a program's first view of the layer.
        if (FMinX <= FMaxX) {
            sqlite3_stmt* extent = nullptr;
            Prepare("UPDATE gpkg_contents SET min_x = ?, min_y = ?, max_x = ?, max_y = ? WHERE table_name = " +
                        Literal(FTable),
                    extent);
            sqlite3_bind_double(extent, 1, FMinX);
            sqlite3_bind_double(extent, 2, FMinY);
            sqlite3_bind_double(extent, 3, FMaxX);
            sqlite3_bind_double(extent, 4, FMaxY);
            const int rc = sqlite3_step(extent);
            sqlite3_finalize(extent);
            if (rc != SQLITE_DONE) Fail(rc);
        }
    }
    Exec("COMMIT");
    const int rc = sqlite3_close(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    FDb = nullptr;
    Fopen = false;
    TGISWrite::Close();
}

void TGISWriteGPKG::Drop() {
    Abandon();
    Fopen = false;
    TGISWrite::Close();
}

}  // namespace itn
