// Sample tables written through the TAB writer with whichever TAB module is loaded, so that
// the same calls can reach two modules (or a module and the golden files in tests/data/tab).
#pragma once

#include <string>
#include <vector>

namespace itn::test {

// Tables of attributes of every kind; their .tab and .dat files are kept as golden files.
//   network: the road network's columns (Logical, Smallint, Decimal 1,0), code page 1252 text
//   all_types: one column of each type with ordinary, empty and extreme values
//   names: column names MapInfo does not accept as they are, code page 1250
//   attributes_only: a table without geometry (only its .tab and .dat are kept)
std::vector<std::string> AttributeTables();
// Tables of geometry: polylines, regions, points, objects beyond 32767 and 1048575 vertices,
// and many features over several object and coordinate blocks.
std::vector<std::string> GeometryTables();

// Writes the table Name as Dir/Name.tab (and .dat, .map, .id).
void WriteTable(const std::string& Dir, const std::string& Name);

}  // namespace itn::test
