// The columns of a table: their names as MapInfo accepts them, their types and widths, the
// layout of a .dat record, the .dat header and the .tab definition text.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace itn::tab {

// Column types, numbered as the mitab_c_add_field interface numbers them.
enum class TTabFieldType { Char = 1, Integer, SmallInt, Decimal, Float, Date, Logical, Time, DateTime };

struct TTabField {
    std::string Name;          // unique (letter case aside), at most 31 bytes
    TTabFieldType Type = TTabFieldType::Char;
    int Width = 0;             // bytes in the record
    int Decimals = 0;          // Decimal only
    int Offset = 0;            // from the start of the record (its first byte is the deletion flag)
};

class TTabDefinition {
public:
    // Adds a column as declared to the module; returns its index. Names are shortened to 31
    // bytes and made unique; a Char width of 0 or above 254 becomes 254; a Decimal of width 0
    // and no decimals is a Float. Throws ETabError when the format cannot hold the column.
    int AddField(const std::string& Name, int Type, int Width, int Decimals, const std::string& TabFile);

    size_t Count() const { return FFields.size(); }
    const TTabField& Field(size_t Index) const { return FFields[Index]; }
    // Bytes per record, the deletion flag included.
    int RecordLength() const { return FRecordLength; }
    // The table version the columns need (300, 450, 900 or 1200).
    int MinVersion() const;

    // The .dat header: 32 bytes, one 32-byte descriptor per column, the end mark.
    std::vector<uint8_t> DatHeader(uint32_t Records) const;
    // The .tab file of a native table with these columns.
    std::string TabText(const std::string& Charset, int Version) const;

private:
    std::vector<TTabField> FFields;
    std::set<std::string> FUpperNames;
    int FRecordLength = 1;
};

}  // namespace itn::tab
