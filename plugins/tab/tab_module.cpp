// The TAB module: the "mitab_c_" entry points the TAB writer calls. Tables are written by the
// module's own file writers; GDAL's MapInfo driver only translates the CoordSys clause into
// the coordinate system fields of the .map header, once per table. Field values arrive as
// 8-bit text in the table's character set and are stored as they come.
//
// Errors: an entry point that fails returns 0 (or -1, or no handle) and leaves the reason in
// mitab_c_getlasterrormsg. mitab_c_close empties that text when it starts: a text after it
// returns means the table could not be completed.
#include <cctype>
#include <string>

#include "gis/mitab_api.h"
#include "tab_bytes.h"
#include "tab_map_header.h"
#include "tab_table.h"

#define ITN_EXPORT extern "C" __attribute__((visibility("default")))

using itn::tab::ETabError;
using itn::tab::TTabFeature;
using itn::tab::TTabTable;

namespace {

thread_local std::string g_last_error;

// Runs an entry point's work; an error becomes the last error and the result Failed.
template <typename F, typename R>
R Guarded(F&& Work, R Failed) {
    try {
        return Work();
    } catch (const std::exception& e) {
        g_last_error = e.what();
    } catch (...) {
        g_last_error = "unexpected failure in the TAB module";
    }
    return Failed;
}

bool IsTab(const char* Kind) {
    if (!Kind) return true;
    const std::string k = Kind;
    return k.size() == 3 && std::tolower(static_cast<unsigned char>(k[0])) == 't' &&
           std::tolower(static_cast<unsigned char>(k[1])) == 'a' && std::tolower(static_cast<unsigned char>(k[2])) == 'b';
}

TTabTable* TableOf(mitab_handle Dataset) { return static_cast<TTabTable*>(Dataset); }
TTabFeature* FeatureOf(mitab_feature Feature) { return static_cast<TTabFeature*>(Feature); }

}  // namespace

ITN_EXPORT int mitab_c_getlibversion(void) { return itn::tab::MapInfoDriverAvailable() ? ITN_MITAB_EXPECTED_VERSION : 0; }

ITN_EXPORT const char* mitab_c_getlasterrormsg(void) { return g_last_error.c_str(); }

ITN_EXPORT mitab_handle mitab_c_create(const char* filename, const char* mif_or_tab, const char* mif_projection,
                                       double north, double south, double east, double west) {
    g_last_error.clear();
    return Guarded(
        [&]() -> mitab_handle {
            const std::string path = filename ? filename : "";
            if (!IsTab(mif_or_tab)) throw ETabError("this module writes TAB tables only");
            const itn::tab::TTabMapHeader header =
                itn::tab::MapHeaderFor(mif_projection ? mif_projection : "", north, south, east, west);
            return new TTabTable(path, header);
        },
        mitab_handle{nullptr});
}

ITN_EXPORT void mitab_c_set_charset(mitab_handle dataset, const char* charset) {
    if (dataset && charset) TableOf(dataset)->SetCharset(charset);
}

ITN_EXPORT int mitab_c_add_field(mitab_handle dataset, const char* field_name, int field_type, int width,
                                 int precision, int, int) {
    if (!dataset || !field_name) return -1;
    return Guarded([&] { return TableOf(dataset)->AddField(field_name, field_type, width, precision); }, -1);
}

ITN_EXPORT mitab_feature mitab_c_create_feature(mitab_handle dataset, int feature_type) {
    if (!dataset) return nullptr;
    return Guarded([&]() -> mitab_feature { return TableOf(dataset)->NewFeature(feature_type); },
                   mitab_feature{nullptr});
}

ITN_EXPORT void mitab_c_set_field(mitab_feature feature, int field_index, const char* field_value) {
    TTabFeature* f = FeatureOf(feature);
    if (f && f->Owner) f->Owner->SetField(*f, field_index, field_value);
}

ITN_EXPORT void mitab_c_set_pen(mitab_feature feature, int width, int pattern, int color) {
    if (feature) FeatureOf(feature)->Pen = itn::tab::PenOf(width, pattern, color);
}

ITN_EXPORT void mitab_c_set_brush(mitab_feature feature, int fg_color, int bg_color, int pattern, int transparent) {
    if (feature) FeatureOf(feature)->Brush = itn::tab::BrushOf(fg_color, bg_color, pattern, transparent != 0);
}

ITN_EXPORT void mitab_c_set_symbol(mitab_feature feature, int symbol_no, int symbol_size, int symbol_color) {
    if (feature) FeatureOf(feature)->Symbol = itn::tab::SymbolOf(symbol_no, symbol_size, symbol_color);
}

// Parts arrive in order; a negative part number starts another polygon of a region.
ITN_EXPORT void mitab_c_set_points(mitab_feature feature, int part, int vertex_count, double* x, double* y) {
    TTabFeature* f = FeatureOf(feature);
    if (!f || vertex_count < 0 || (vertex_count > 0 && (!x || !y))) return;
    itn::tab::TTabPart p;
    p.First = static_cast<uint32_t>(f->Points.size());
    p.Count = static_cast<uint32_t>(vertex_count);
    p.StartsPolygon = f->Parts.empty() || part < 0;
    for (int i = 0; i < vertex_count; ++i) f->Points.push_back({x[i], y[i]});
    f->Parts.push_back(p);
}

ITN_EXPORT int mitab_c_write_feature(mitab_handle dataset, mitab_feature feature) {
    TTabFeature* f = FeatureOf(feature);
    if (!dataset || !f || f->Owner != TableOf(dataset)) {
        g_last_error = "the feature does not belong to this table";
        return 0;
    }
    return Guarded(
        [&] {
            TableOf(dataset)->WriteFeature(*f);
            return 1;
        },
        0);
}

ITN_EXPORT void mitab_c_destroy_feature(mitab_feature feature) {
    TTabFeature* f = FeatureOf(feature);
    if (!f) return;
    if (f->Owner) f->Owner->ReleaseFeature(f);
    else delete f;
}

ITN_EXPORT void mitab_c_close(mitab_handle dataset) {
    g_last_error.clear();
    TTabTable* table = TableOf(dataset);
    if (!table) return;
    Guarded(
        [&] {
            table->Close();
            return 0;
        },
        0);
    delete table;
}
