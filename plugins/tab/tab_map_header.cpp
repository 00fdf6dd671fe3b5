#include "tab_map_header.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <atomic>
#include <mutex>
#include <cstring>

#include "tab_bytes.h"

namespace itn::tab {

namespace {

// GDAL's messages stay off the terminal; the last one goes into our error text.
class TQuietGdal {
public:
    TQuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~TQuietGdal() { CPLPopErrorHandler(); }
    std::string Reason() const {
        const char* m = CPLGetLastErrorMsg();
        return (m && *m) ? std::string(": ") + m : std::string();
    }
};

// The spatial reference of a CoordSys clause. A clause names its datum by number only; an
// identified EPSG system carries the datum shift the driver needs to write that datum back.
OGRSpatialReferenceH SpatialReferenceOf(const std::string& CoordSys) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    if (CoordSys.empty() || OSRImportFromMICoordSys(srs, CoordSys.c_str()) != OGRERR_NONE) {
        OSRDestroySpatialReference(srs);
        return nullptr;
    }
    int count = 0;
    int* confidence = nullptr;
    OGRSpatialReferenceH* matches = OSRFindMatches(srs, nullptr, &count, &confidence);
    if (count > 0 && confidence[0] >= 90) {
        OSRRelease(srs);
        srs = OSRClone(matches[0]);
    }
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    return srs;
}

}  // namespace

bool MapInfoDriverAvailable() {
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetErrorHandler(CPLQuietErrorHandler);
        GDALAllRegister();
    });
    return GDALGetDriverByName("MapInfo File") != nullptr;
}

void ReadCoordinateFields(TTabMapHeader& Header) {
    const uint8_t* b = Header.Bytes.data();
    Header.BlockSize = Get16(b + header::kBlockSize);
    Header.Quadrant = b[header::kQuadrant];
    Header.XScale = GetDouble(b + header::kXScale);
    Header.YScale = GetDouble(b + header::kXScale + 8);
    Header.XDispl = GetDouble(b + header::kXScale + 16);
    Header.YDispl = GetDouble(b + header::kXScale + 24);
}

TTabMapHeader MapHeaderFor(const std::string& CoordSys, double North, double South, double East, double West) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = "/vsimem/itn2brinlow-tab-" + std::to_string(counter++);
    const std::string tab = folder + "/header.tab";
    if (!MapInfoDriverAvailable()) throw ETabError("GDAL's MapInfo driver is not available");
    TQuietGdal quiet;
    GDALDriverH driver = GDALGetDriverByName("MapInfo File");

    char** options = CSLSetNameValue(nullptr, "BLOCKSIZE", std::to_string(kMapBlockSize).c_str());
    GDALDatasetH ds = GDALCreate(driver, tab.c_str(), 0, 0, 0, GDT_Unknown, options);
    CSLDestroy(options);
    if (!ds) throw ETabError("GDAL's MapInfo driver cannot make a table for the coordinate system" + quiet.Reason());

    OGRSpatialReferenceH srs = SpatialReferenceOf(CoordSys);
    char** layer_options = nullptr;
    if (North != 0 || South != 0 || East != 0 || West != 0)
        layer_options = CSLSetNameValue(layer_options, "BOUNDS",
                                        CPLSPrintf("%.15g,%.15g,%.15g,%.15g", West, South, East, North));
    layer_options = CSLSetNameValue(layer_options, "ENCODING", "");
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "header", srs, wkbUnknown, layer_options);
    CSLDestroy(layer_options);
    if (srs) OSRRelease(srs);
    const std::string reason = quiet.Reason();
    GDALClose(ds);

    TTabMapHeader h;
    bool read = false;
    if (layer) {
        VSILFILE* f = VSIFOpenL((folder + "/header.map").c_str(), "rb");
        if (f) {
            read = VSIFReadL(h.Bytes.data(), 1, h.Bytes.size(), f) == h.Bytes.size();
            VSIFCloseL(f);
        }
    }
    VSIRmdirRecursive(folder.c_str());
    if (!layer) throw ETabError("GDAL's MapInfo driver refuses the coordinate system" + reason);
    if (!read) throw ETabError("GDAL's MapInfo driver wrote no .map header for the coordinate system");
    ReadCoordinateFields(h);
    if (h.BlockSize != kMapBlockSize || h.XScale == 0 || h.YScale == 0)
        throw ETabError("GDAL's MapInfo driver wrote an unexpected .map header for the coordinate system");
    return h;
}

}  // namespace itn::tab
