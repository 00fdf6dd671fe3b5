#include "tab_dat_file.h"

#include "tab_bytes.h"

namespace itn::tab {

namespace {

constexpr uint8_t kEndOfFile = 0x1A;

std::string LimitReached(const std::string& Path, uint64_t Record) {
    return "Cannot write \"" + Path + "\": a MapInfo table file cannot be larger than 2 GB (the limit was reached at record " +
           std::to_string(Record) + ")";
}

}  // namespace

void TTabDatFile::Create(const std::string& Path) { FFile.Create(Path); }

void TTabDatFile::CheckRoom(const TTabDefinition& Definition) const {
    const uint64_t header = (Definition.Count() + 1) * 32 + 1;
    const uint64_t end = header + (static_cast<uint64_t>(FRecords) + 1) * Definition.RecordLength() + 1;
    if (end > FLimits.MaxFileSize) throw ETabError(LimitReached(FFile.Path(), FRecords + 1ull));
}

void TTabDatFile::Begin(const TTabDefinition& Definition) {
    // The header is written again at Close, when the number of records is known.
    const std::vector<uint8_t> header = Definition.DatHeader(0);
    FFile.Append(header.data(), header.size());
}

void TTabDatFile::Append(const std::vector<uint8_t>& Record) {
    FFile.Append(Record.data(), Record.size());
    FRecords += 1;
}

void TTabDatFile::Close(const TTabDefinition& Definition) {
    const std::vector<uint8_t> header = Definition.DatHeader(FRecords);
    if (FRecords > 0) FFile.Append(&kEndOfFile, 1);
    FFile.WriteAt(0, header.data(), header.size());
    FFile.Close();
}

void TTabIdFile::CheckRoom(uint64_t Record) const {
    if (Record * 4 > FLimits.MaxFileSize) throw ETabError(LimitReached(FFile.Path(), Record));
}

void TTabIdFile::Append(uint32_t ObjectOffset) {
    uint8_t v[4];
    Put32(v, ObjectOffset);
    FFile.Append(v, 4);
}

}  // namespace itn::tab
