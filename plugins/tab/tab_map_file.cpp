#include "tab_map_file.h"

#include <algorithm>
#include <cstring>

#include "tab_bytes.h"

namespace itn::tab {

namespace {

constexpr uint16_t kObjectBlock = 2;
constexpr uint16_t kCoordBlock = 3;
constexpr uint16_t kToolBlock = 5;
constexpr size_t kObjectBlockHeader = 20;  // type, bytes used, centre, first and last coordinate block
constexpr size_t kCoordBlockHeader = 8;    // type, bytes used, next coordinate block
constexpr size_t kToolBlockHeader = 8;     // type, bytes used, next tool block

std::string AtRecord(uint32_t Id) { return "at record " + std::to_string(Id); }

int16_t Diff16(int32_t A, int32_t B) {
    return static_cast<int16_t>(std::clamp<int64_t>(static_cast<int64_t>(A) - B, INT16_MIN, INT16_MAX));
}

}  // namespace

TTabMapFile::TTabMapFile(const TTabMapHeader& Header, const TTabLimits& Limits)
    : FHeader(Header), FLimits(Limits), FBlockSize(static_cast<size_t>(Header.BlockSize)), FNextBlock(FBlockSize) {
    FObject.resize(FBlockSize);
    FCoord.resize(FBlockSize);
}

void TTabMapFile::Create(const std::string& Path) { FFile.Create(Path); }

uint32_t TTabMapFile::AllocateBlock(const std::string& When) {
    if (FNextBlock + FBlockSize > FLimits.MaxFileSize)
        throw ETabError("Cannot write \"" + FFile.Path() +
                        "\": a MapInfo table file cannot be larger than 2 GB (the limit was reached " + When + ")");
    const auto offset = static_cast<uint32_t>(FNextBlock);
    FNextBlock += FBlockSize;
    return offset;
}

void TTabMapFile::StartObjectBlock(uint32_t Id) {
    FObjectOffset = AllocateBlock(AtRecord(Id));
    std::fill(FObject.begin(), FObject.end(), 0);
    FObjectUsed = kObjectBlockHeader;
    FObjectBounds = TTabIndexEntry{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, FObjectOffset};
    FCoordUsed = 0;
    FFirstCoord = FCoordOffset = 0;
    FChainBlocks = 0;
}

void TTabMapFile::CommitCoordBlock(uint32_t Next) {
    Put16(&FCoord[0], kCoordBlock);
    Put16(&FCoord[2], static_cast<uint16_t>(FCoordUsed - kCoordBlockHeader));
    Put32(&FCoord[4], Next);
    FFile.WriteAt(FCoordOffset, FCoord.data(), FBlockSize);
}

void TTabMapFile::StartCoordBlock(uint32_t Id) {
    const uint32_t offset = AllocateBlock(AtRecord(Id));
    if (FCoordUsed > 0) CommitCoordBlock(offset);
    else FFirstCoord = offset;
    FCoordOffset = offset;
    std::fill(FCoord.begin(), FCoord.end(), 0);
    FCoordUsed = kCoordBlockHeader;
    FChainBlocks += 1;
}

void TTabMapFile::CommitObjectBlock() {
    if (FObjectUsed == 0) return;
    if (FCoordUsed > 0) {
        CommitCoordBlock(0);
        FMaxCoordBuffer = std::max<uint32_t>(FMaxCoordBuffer, FChainBlocks * static_cast<uint32_t>(FBlockSize));
    }
    const TTabIndexEntry& b = FObjectBounds;
    Put16(&FObject[0], kObjectBlock);
    Put16(&FObject[2], static_cast<uint16_t>(FObjectUsed - kObjectBlockHeader));
    Put32(&FObject[4], static_cast<uint32_t>((b.MinX + b.MaxX) / 2));
    Put32(&FObject[8], static_cast<uint32_t>((b.MinY + b.MaxY) / 2));
    Put32(&FObject[12], FFirstCoord);
    Put32(&FObject[16], FCoordUsed > 0 ? FCoordOffset : 0);
    FFile.WriteAt(FObjectOffset, FObject.data(), FBlockSize);
    FObjectBlocks.push_back(FObjectBounds);
    FObjectUsed = 0;
}

// Values never straddle two blocks: one that does not fit in what is left starts the next block.
void TTabMapFile::PutCoordValues(const uint8_t* Data, size_t Size, size_t ValueSize, uint32_t Id) {
    while (Size > 0) {
        size_t room = FBlockSize - FCoordUsed;
        room -= room % ValueSize;
        if (room == 0) {
            StartCoordBlock(Id);
            continue;
        }
        const size_t n = std::min(room, Size);
        std::memcpy(&FCoord[FCoordUsed], Data, n);
        FCoordUsed += n;
        FCoordDataSize += static_cast<uint32_t>(n);
        Data += n;
        Size -= n;
    }
}

void TTabMapFile::PutCoordValue(uint32_t Value, size_t Size, uint32_t Id) {
    uint8_t v[4];
    if (Size == 2) Put16(v, static_cast<uint16_t>(Value));
    else Put32(v, Value);
    PutCoordValues(v, Size, Size, Id);
}

// Section headers (several sections or a version 450 or 800 type), then the vertices, as
// 16-bit offsets from the object's origin when compressed, else as 32-bit integers.
void TTabMapFile::WriteCoordinates(const TTabMapObject& Object, uint32_t Id) {
    const bool sections = Object.Type != objtype::kPolyline && Object.Type != objtype::kPolyline - 1;
    if (sections) {
        const uint32_t header_size = Object.Version >= 450 ? 28 : 24;
        const auto count = static_cast<uint32_t>(Object.Sections.size());
        for (const TTabSection& s : Object.Sections) {
            PutCoordValue(s.Count, Object.Version >= 450 ? 4 : 2, Id);
            PutCoordValue(static_cast<uint32_t>(s.Holes), Object.Version >= 800 ? 4 : 2, Id);
            if (Object.Compressed) {
                PutCoordValue(static_cast<uint16_t>(Diff16(s.MinX, Object.OrgX)), 2, Id);
                PutCoordValue(static_cast<uint16_t>(Diff16(s.MinY, Object.OrgY)), 2, Id);
                PutCoordValue(static_cast<uint16_t>(Diff16(s.MaxX, Object.OrgX)), 2, Id);
                PutCoordValue(static_cast<uint16_t>(Diff16(s.MaxY, Object.OrgY)), 2, Id);
            } else {
                PutCoordValue(static_cast<uint32_t>(s.MinX), 4, Id);
                PutCoordValue(static_cast<uint32_t>(s.MinY), 4, Id);
                PutCoordValue(static_cast<uint32_t>(s.MaxX), 4, Id);
                PutCoordValue(static_cast<uint32_t>(s.MaxY), 4, Id);
            }
            // Offset of the section's vertices, counted as if the headers and vertices were
            // uncompressed and the headers took 24 (version 300) or 28 bytes each.
            PutCoordValue(header_size * count + s.First * 8, 4, Id);
        }
    }
    const size_t values = Object.XY.size();
    if (Object.Compressed) {
        FScratch.resize(values * 2);
        for (size_t i = 0; i < values; i += 2) {
            Put16(&FScratch[2 * i], static_cast<uint16_t>(Diff16(Object.XY[i], Object.OrgX)));
            Put16(&FScratch[2 * i + 2], static_cast<uint16_t>(Diff16(Object.XY[i + 1], Object.OrgY)));
        }
        PutCoordValues(FScratch.data(), FScratch.size(), 2, Id);
    } else {
        FScratch.resize(values * 4);
        for (size_t i = 0; i < values; ++i) Put32(&FScratch[4 * i], static_cast<uint32_t>(Object.XY[i]));
        PutCoordValues(FScratch.data(), FScratch.size(), 4, Id);
    }
}

uint32_t TTabMapFile::Write(const TTabMapObject& Object, uint32_t Id, int Pen, int Brush, int Symbol) {
    if (Object.Kind == TTabObjectKind::None) return 0;
    const size_t size = FHeader.Bytes[Object.Type] & 0x7F;  // object sizes by type lead the header
    if (FObjectUsed > 0 && FBlockSize - FObjectUsed < size) CommitObjectBlock();
    if (FObjectUsed == 0) StartObjectBlock(Id);

    uint8_t* o = &FObject[FObjectUsed];
    const uint32_t offset = FObjectOffset + static_cast<uint32_t>(FObjectUsed);
    o[0] = Object.Type;
    Put32(o + 1, Id);
    switch (Object.Kind) {
        case TTabObjectKind::Point:
            Put32(o + 5, static_cast<uint32_t>(Object.XY[0]));
            Put32(o + 9, static_cast<uint32_t>(Object.XY[1]));
            o[13] = static_cast<uint8_t>(Symbol);
            FCounts[0] += 1;
            break;
        case TTabObjectKind::Line:
            for (int i = 0; i < 4; ++i) Put32(o + 5 + 4 * i, static_cast<uint32_t>(Object.XY[static_cast<size_t>(i)]));
            o[21] = static_cast<uint8_t>(Pen);
            FCounts[1] += 1;
            break;
        case TTabObjectKind::Polyline:
        case TTabObjectKind::Region: {
            // Coordinates start in the current coordinate block unless fewer than 4 bytes are left.
            if (FCoordUsed == 0 || FBlockSize - FCoordUsed < 4) StartCoordBlock(Id);
            const uint32_t coord = FCoordOffset + static_cast<uint32_t>(FCoordUsed);
            FCoordDataSize = 0;
            WriteCoordinates(Object, Id);
            uint8_t* p = o + 5;
            Put32(p, coord);
            Put32(p + 4, FCoordDataSize);
            p += 8;
            const bool single = Object.Type == objtype::kPolyline || Object.Type == objtype::kPolyline - 1;
            if (Object.Version >= 800) {
                Put32(p, static_cast<uint32_t>(Object.Sections.size()));
                p += 4 + 33;
            } else if (!single) {
                Put16(p, static_cast<uint16_t>(Object.Sections.size()));
                p += 2;
            }
            if (Object.Compressed) {
                Put16(p, static_cast<uint16_t>(Diff16(Object.LabelX, Object.OrgX)));
                Put16(p + 2, static_cast<uint16_t>(Diff16(Object.LabelY, Object.OrgY)));
                Put32(p + 4, static_cast<uint32_t>(Object.OrgX));
                Put32(p + 8, static_cast<uint32_t>(Object.OrgY));
                Put16(p + 12, static_cast<uint16_t>(Diff16(Object.MinX, Object.OrgX)));
                Put16(p + 14, static_cast<uint16_t>(Diff16(Object.MinY, Object.OrgY)));
                Put16(p + 16, static_cast<uint16_t>(Diff16(Object.MaxX, Object.OrgX)));
                Put16(p + 18, static_cast<uint16_t>(Diff16(Object.MaxY, Object.OrgY)));
                p += 20;
            } else {
                Put32(p, static_cast<uint32_t>(Object.LabelX));
                Put32(p + 4, static_cast<uint32_t>(Object.LabelY));
                Put32(p + 8, static_cast<uint32_t>(Object.MinX));
                Put32(p + 12, static_cast<uint32_t>(Object.MinY));
                Put32(p + 16, static_cast<uint32_t>(Object.MaxX));
                Put32(p + 20, static_cast<uint32_t>(Object.MaxY));
                p += 24;
            }
            *p++ = static_cast<uint8_t>(Pen);
            if (Object.Kind == TTabObjectKind::Region) {
                *p++ = static_cast<uint8_t>(Brush);
                FCounts[2] += 1;
            } else {
                FCounts[1] += 1;
            }
            break;
        }
        case TTabObjectKind::None:
            break;
    }
    FObjectUsed += size;
    FObjectBounds.MinX = std::min(FObjectBounds.MinX, Object.MinX);
    FObjectBounds.MinY = std::min(FObjectBounds.MinY, Object.MinY);
    FObjectBounds.MaxX = std::max(FObjectBounds.MaxX, Object.MaxX);
    FObjectBounds.MaxY = std::max(FObjectBounds.MaxY, Object.MaxY);
    FMinVersion = std::max(FMinVersion, Object.Version);
    return offset;
}

int TTabMapFile::MinVersion() const { return std::max(FMinVersion, FTools.MinVersion()); }

void TTabMapFile::Close() {
    CommitObjectBlock();
    uint8_t* h = FHeader.Bytes.data();
    const std::string when = "while writing its spatial index";
    if (!FObjectBlocks.empty()) {
        const TTabIndexResult index = BuildSpatialIndex(
            std::move(FObjectBlocks), static_cast<int>(FBlockSize), [&] { return AllocateBlock(when); },
            [&](uint32_t offset, const std::vector<uint8_t>& block) { FFile.WriteAt(offset, block.data(), block.size()); });
        Put32(h + header::kFirstIndex, index.Root);
        h[header::kIndexDepth] = static_cast<uint8_t>(index.Levels + 1);
        Put32(h + header::kMbr, static_cast<uint32_t>(index.Bounds.MinX));
        Put32(h + header::kMbr + 4, static_cast<uint32_t>(index.Bounds.MinY));
        Put32(h + header::kMbr + 8, static_cast<uint32_t>(index.Bounds.MaxX));
        Put32(h + header::kMbr + 12, static_cast<uint32_t>(index.Bounds.MaxY));
    }
    if (!FTools.Empty()) {
        // Definitions never straddle two tool blocks.
        std::vector<uint8_t> block(FBlockSize, 0);
        size_t used = kToolBlockHeader;
        uint32_t offset = AllocateBlock(when);
        Put32(h + header::kFirstTool, offset);
        int blocks = 1;
        const auto commit = [&](uint32_t next) {
            Put16(&block[0], kToolBlock);
            Put16(&block[2], static_cast<uint16_t>(used - kToolBlockHeader));
            Put32(&block[4], next);
            FFile.WriteAt(offset, block.data(), block.size());
        };
        for (const std::vector<uint8_t>& d : FTools.Definitions()) {
            if (FBlockSize - used < d.size()) {
                const uint32_t next = AllocateBlock(when);
                commit(next);
                std::fill(block.begin(), block.end(), 0);
                used = kToolBlockHeader;
                offset = next;
                blocks += 1;
            }
            std::memcpy(&block[used], d.data(), d.size());
            used += d.size();
        }
        commit(0);
        h[header::kNumPens] = static_cast<uint8_t>(FTools.NumPens());
        h[header::kNumPens + 1] = static_cast<uint8_t>(FTools.NumBrushes());
        h[header::kNumPens + 2] = static_cast<uint8_t>(FTools.NumSymbols());
        h[header::kNumToolBlocks] = static_cast<uint8_t>(blocks);
    }
    for (int i = 0; i < 3; ++i) Put32(h + header::kNumPoints + 4 * i, FCounts[i]);
    // Objects of version 450 and up may hold any number of vertices; MapInfo's own files give
    // them no more than 512 KiB of coordinate buffer.
    const uint32_t buffer = FMinVersion >= 450 ? std::min<uint32_t>(FMaxCoordBuffer, 512 * 1024) : FMaxCoordBuffer;
    Put32(h + header::kMaxCoordBuf, buffer);
    FFile.WriteAt(0, h, header::kSize);
    FFile.Close();
}

}  // namespace itn::tab
