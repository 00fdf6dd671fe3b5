// The .map file: a header block, object blocks holding one fixed-size header per object,
// chains of coordinate blocks holding the vertices of each object block's objects, the
// spatial index over the object blocks and the drawing tool blocks. Objects are written in
// the order they come; each block is written once, when it is full or at Close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tab_drawing_tools.h"
#include "tab_limits.h"
#include "tab_map_header.h"
#include "tab_map_object.h"
#include "tab_output_file.h"
#include "tab_spatial_index.h"

namespace itn::tab {

class TTabMapFile {
public:
    TTabMapFile(const TTabMapHeader& Header, const TTabLimits& Limits);

    void Create(const std::string& Path);
    // Writes the object of record Id (1 up) with its tool numbers; returns the object's offset
    // in the file, 0 for an object without geometry.
    uint32_t Write(const TTabMapObject& Object, uint32_t Id, int Pen, int Brush, int Symbol);
    TTabDrawingTools& Tools() { return FTools; }
    // The table version the objects and tools need.
    int MinVersion() const;
    // Writes the last blocks, the spatial index, the drawing tools and the header.
    void Close();
    const std::string& Path() const { return FFile.Path(); }

private:
    uint32_t AllocateBlock(const std::string& When);
    void StartObjectBlock(uint32_t Id);
    void CommitObjectBlock();
    void StartCoordBlock(uint32_t Id);
    void CommitCoordBlock(uint32_t Next);
    void PutCoordValues(const uint8_t* Data, size_t Size, size_t ValueSize, uint32_t Id);
    void PutCoordValue(uint32_t Value, size_t Size, uint32_t Id);
    void WriteCoordinates(const TTabMapObject& Object, uint32_t Id);

    TTabMapHeader FHeader;
    TTabLimits FLimits;
    TTabOutputFile FFile;
    TTabDrawingTools FTools;
    const size_t FBlockSize;
    uint64_t FNextBlock;

    std::vector<uint8_t> FObject;  // the current object block
    size_t FObjectUsed = 0;        // 0: no current object block
    uint32_t FObjectOffset = 0;
    TTabIndexEntry FObjectBounds;
    std::vector<uint8_t> FCoord;   // the current coordinate block of the object block
    size_t FCoordUsed = 0;         // 0: the object block has no coordinate blocks yet
    uint32_t FCoordOffset = 0, FFirstCoord = 0;
    uint32_t FChainBlocks = 0;
    uint32_t FCoordDataSize = 0;   // of the object being written
    std::vector<uint8_t> FScratch;

    std::vector<TTabIndexEntry> FObjectBlocks;
    uint32_t FCounts[3] = {0, 0, 0};  // points, lines, regions
    uint32_t FMaxCoordBuffer = 0;
    int FMinVersion = 300;
};

}  // namespace itn::tab
