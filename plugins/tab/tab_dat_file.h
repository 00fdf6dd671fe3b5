// The .dat file, MapInfo's native attribute table: a dBase-like header naming the columns,
// fixed-length records, and after the last record the end-of-file mark 0x1A.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tab_definition.h"
#include "tab_limits.h"
#include "tab_output_file.h"

namespace itn::tab {

class TTabDatFile {
public:
    explicit TTabDatFile(const TTabLimits& Limits) : FLimits(Limits) {}

    void Create(const std::string& Path);
    // Starts the file once the columns are known.
    void Begin(const TTabDefinition& Definition);
    // Throws ETabError when one more record would take the file to the size limit.
    void CheckRoom(const TTabDefinition& Definition) const;
    // Appends one record of Definition.RecordLength() bytes.
    void Append(const std::vector<uint8_t>& Record);
    uint32_t Records() const { return FRecords; }
    // Writes the header with the number of records, and the end mark.
    void Close(const TTabDefinition& Definition);
    const std::string& Path() const { return FFile.Path(); }

private:
    TTabLimits FLimits;
    TTabOutputFile FFile;
    uint32_t FRecords = 0;
};

// The .id file: for each record, the offset of its object in the .map file (0: no object).
class TTabIdFile {
public:
    explicit TTabIdFile(const TTabLimits& Limits) : FLimits(Limits) {}

    void Create(const std::string& Path) { FFile.Create(Path); }
    void CheckRoom(uint64_t Record) const;
    void Append(uint32_t ObjectOffset);
    void Close() { FFile.Close(); }
    const std::string& Path() const { return FFile.Path(); }

private:
    TTabLimits FLimits;
    TTabOutputFile FFile;
};

}  // namespace itn::tab
