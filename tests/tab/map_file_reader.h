// Reads a .map file and its .id file back, independently of the module's writers: the header
// fields, every object in record order with its coordinates and drawing tools, and a check of
// the spatial index and the drawing tool block. Tests compare what two writers produced.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace itn::test {

struct TMapObject {
    int Record = 0;      // from the .id file
    int Type = 0;        // MapInfo object type; 0 for a record without an object
    int Id = 0;          // record number stored in the object
    std::vector<int32_t> Fields;  // MBR, label point, origin, section count as stored, decoded
    std::vector<int32_t> Coordinates;  // section headers and vertices, decoded to absolute integers
    std::string Pen, Brush, Symbol;   // the tool definitions referred to (bytes after the count)
    bool operator==(const TMapObject&) const = default;
};

struct TMapFile {
    std::map<std::string, double> Header;  // named header fields
    std::vector<TMapObject> Objects;
    std::vector<std::string> Problems;     // what the structure check found wrong
    int IndexLevels = 0;
    int ObjectBlocks = 0;
};

// Reads Base + ".map" and Base + ".id".
TMapFile ReadMapFile(const std::string& Base);

}  // namespace itn::test
