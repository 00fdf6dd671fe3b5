// Column values from their text to the bytes of a .dat record.
//
// Text notation: numbers with "." as decimal point; Date YYYYMMDD, Time HHMMSSmmm, DateTime
// YYYYMMDDHHMMSSmmm; Logical true when the first character is 1, T, t, Y or y. An empty text
// leaves a column unset: zeros, 0 in a Decimal column, "no time" (-1) in a Time column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tab_definition.h"

namespace itn::tab {

// Writes the unset value of the column at Record + Field.Offset.
void PutUnsetValue(const TTabField& Field, uint8_t* Record);

// Writes the value at Record + Field.Offset. A value the column cannot hold leaves the record
// as it was and returns why ("the value 12 does not fit the column VU1 (Decimal 1,0)").
// Char values longer than the column are cut to its width, as MapInfo does.
std::string PutValue(const TTabField& Field, std::string_view Text, uint8_t* Record);

}  // namespace itn::tab
