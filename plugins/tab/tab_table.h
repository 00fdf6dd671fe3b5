// One MapInfo table being written: the .tab definition, the .dat records, the .map objects
// and the .id object offsets. Features are built in a TTabFeature and written whole; a
// feature that cannot be written leaves the table as it was, unless a file could not be
// written, after which the table only reports that first failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tab_dat_file.h"
#include "tab_definition.h"
#include "tab_drawing_tools.h"
#include "tab_limits.h"
#include "tab_map_file.h"
#include "tab_map_header.h"
#include "tab_map_object.h"

namespace itn::tab {

class TTabTable;

// A feature being built: its record, its parts and its drawing tools.
struct TTabFeature {
    TTabTable* Owner = nullptr;  // null once the table is gone
    int Type = 0;                // 0 no geometry, 1 point, 5 polyline, 7 region
    std::vector<uint8_t> Record;
    std::vector<TTabPoint> Points;
    std::vector<TTabPart> Parts;
    TTabPen Pen;
    TTabBrush Brush;
    TTabSymbol Symbol;
    std::string Error;  // the first value the record could not hold
};

class TTabTable {
public:
    // Creates the files of the table TabPath (its .tab path), replacing those of an earlier
    // table of that name. Throws ETabError.
    TTabTable(const std::string& TabPath, const TTabMapHeader& Header, const TTabLimits& Limits = {});
    // Leaves the files as they are; outstanding features are orphaned.
    ~TTabTable();
    TTabTable(const TTabTable&) = delete;
    TTabTable& operator=(const TTabTable&) = delete;

    // The character set the 8-bit texts are in ("WindowsLatin1"); fixed once a column exists.
    void SetCharset(const std::string& Name);
    // Columns come before the first feature; returns the column's index.
    int AddField(const std::string& Name, int Type, int Width, int Decimals);

    TTabFeature* NewFeature(int Type);
    void ReleaseFeature(TTabFeature* Feature);
    // Stores a value in the feature's record; a value the column cannot hold is kept as the
    // feature's error and makes its write fail.
    void SetField(TTabFeature& Feature, int Index, const char* Value);
    // Writes the feature as the next record. Throws ETabError.
    void WriteFeature(TTabFeature& Feature);
    // Completes the four files. Throws ETabError with the first failure.
    void Close();

    const std::string& TabPath() const { return FTabPath; }

private:
    void Begin();
    [[noreturn]] void Broken(const std::string& Why);

    std::string FTabPath;
    std::string FCharset = "Neutral";
    TTabDefinition FDefinition;
    TTabMapHeader FHeader;
    TTabDatFile FDat;
    TTabMapFile FMap;
    TTabIdFile FId;
    TTabObjectBuilder FBuilder;
    TTabMapObject FObject;
    std::vector<uint8_t> FTemplate;  // a record with every column unset
    bool FBegun = false;
    bool FDummyId = false;           // no columns: an Integer column of record numbers
    bool FClosed = false;
    std::string FBroken;             // why the table can no longer be written
    std::vector<TTabFeature*> FLive;
    std::unique_ptr<TTabFeature> FSpare;
};

}  // namespace itn::tab
