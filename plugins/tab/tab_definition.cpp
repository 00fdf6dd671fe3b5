#include "tab_definition.h"

#include <cstdio>

#include "tab_bytes.h"
#include "tab_limits.h"

namespace itn::tab {

namespace {

constexpr size_t kMaxNameLength = 31;

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A column name the definition does not hold yet: the name cut to 31 bytes, else the first
// 29 bytes followed by _1 to _9, then by 10 to 99.
std::string UniqueName(const std::string& Name, const std::set<std::string>& Taken) {
    std::string candidate = Name.substr(0, kMaxNameLength);
    const std::string stem = Name.substr(0, 29);
    for (unsigned n = 1; Taken.count(UpperAscii(candidate)) && n < 100; ++n)
        candidate = stem + (n < 10 ? "_" : "") + std::to_string(n);
    return candidate;
}

// The name as the .tab file carries it: letters, digits (not first), underscores and bytes
// from 192 up; anything else becomes an underscore; "#" is accepted after the first byte.
std::string TabName(std::string name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool ok = c == '_' || (c == '#' && i > 0) || (i > 0 && c >= '0' && c <= '9') ||
                        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 192;
        if (!ok) name[i] = '_';
    }
    return name;
}

const char* TypeName(TTabFieldType Type) {
    switch (Type) {
        case TTabFieldType::Char: return "Char";
        case TTabFieldType::Integer: return "Integer";
        case TTabFieldType::SmallInt: return "Smallint";
        case TTabFieldType::Decimal: return "Decimal";
        case TTabFieldType::Float: return "Float";
        case TTabFieldType::Date: return "Date";
        case TTabFieldType::Logical: return "Logical";
        case TTabFieldType::Time: return "Time";
        case TTabFieldType::DateTime: return "DateTime";
    }
    return "";
}

}  // namespace

int TTabDefinition::AddField(const std::string& Name, int Type, int Width, int Decimals,
                             const std::string& TabFile) {
    const std::string where = "Cannot add the column " + Name + " to \"" + TabFile + "\": ";
    if (Type < 1 || Type > 9) throw ETabError(where + "unknown column type " + std::to_string(Type));
    if (FFields.size() >= static_cast<size_t>(kMaxFields))
        throw ETabError(where + "a MapInfo table cannot have more than " + std::to_string(kMaxFields) + " columns");
    TTabField f;
    f.Type = static_cast<TTabFieldType>(Type);
    switch (f.Type) {
        case TTabFieldType::Char:
            f.Width = (Width <= 0 || Width > kMaxCharWidth) ? kMaxCharWidth : Width;
            break;
        case TTabFieldType::Integer: f.Width = 4; break;
        case TTabFieldType::SmallInt: f.Width = 2; break;
        case TTabFieldType::Float: f.Width = 8; break;
        case TTabFieldType::Date: f.Width = 4; break;
        case TTabFieldType::Logical: f.Width = 1; break;
        case TTabFieldType::Time: f.Width = 4; break;
        case TTabFieldType::DateTime: f.Width = 8; break;
        case TTabFieldType::Decimal:
            if (Width <= 0 && Decimals <= 0) {
                f.Type = TTabFieldType::Float;  // no width: a floating-point column
                f.Width = 8;
                break;
            }
            // Two characters before the decimals (a digit and the point, or a sign), except
            // in a one-digit column; at most 16 decimals and 20 characters in all.
            if (Decimals < 0 || Decimals > 16 || (Decimals > 0 && Width - Decimals < 2) ||
                (Decimals == 0 && Width < 1))
                throw ETabError(where + "a Decimal column cannot have width " + std::to_string(Width) +
                                " and " + std::to_string(Decimals) + " decimals");
            f.Width = Width > 20 ? 20 : Width;
            f.Decimals = Decimals;
            break;
    }
    const std::string unique = UniqueName(Name, FUpperNames);
    if (FUpperNames.count(UpperAscii(unique)))
        throw ETabError(where + "too many columns are named like it (a name holds at most 31 bytes)");
    f.Name = unique;
    f.Offset = FRecordLength;
    FUpperNames.insert(UpperAscii(unique));
    FRecordLength += f.Width;
    FFields.push_back(f);
    return static_cast<int>(FFields.size()) - 1;
}

int TTabDefinition::MinVersion() const {
    int version = 300;
    for (const TTabField& f : FFields) {
        if (f.Type == TTabFieldType::Date && version < 450) version = 450;
        if (f.Type == TTabFieldType::Time || f.Type == TTabFieldType::DateTime) version = version < 900 ? 900 : version;
    }
    if (FRecordLength > kVersion1200RecordLength) version = 1200;
    return version;
}

std::vector<uint8_t> TTabDefinition::DatHeader(uint32_t Records) const {
    const size_t header_length = (FFields.size() + 1) * 32 + 1;
    std::vector<uint8_t> h(header_length, 0);
    h[0] = 0x03;
    h[1] = 99;  // date of the last update, as MapInfo's own tools write it: 1999-09-09
    h[2] = 9;
    h[3] = 9;
    Put32(&h[4], Records);
    Put16(&h[8], static_cast<uint16_t>(header_length));
    Put16(&h[10], static_cast<uint16_t>(FRecordLength));
    for (size_t i = 0; i < FFields.size(); ++i) {
        const TTabField& f = FFields[i];
        uint8_t* d = &h[32 * (i + 1)];
        // The first 10 bytes of the name; every type but Logical and Decimal is stored as bytes.
        for (size_t k = 0; k < 10 && k < f.Name.size(); ++k) d[k] = static_cast<uint8_t>(f.Name[k]);
        d[11] = f.Type == TTabFieldType::Logical ? 'L' : f.Type == TTabFieldType::Decimal ? 'N' : 'C';
        d[16] = static_cast<uint8_t>(f.Width);
        d[17] = static_cast<uint8_t>(f.Decimals);
    }
    h[header_length - 1] = 0x0D;
    return h;
}

std::string TTabDefinition::TabText(const std::string& Charset, int Version) const {
    std::string t = "!table\n!version " + std::to_string(Version) + "\n!charset " + Charset +
                    "\n\nDefinition Table\n  Type NATIVE Charset \"" + Charset + "\"\n  Fields " +
                    std::to_string(FFields.size()) + "\n";
    for (const TTabField& f : FFields) {
        t += "    " + TabName(f.Name) + " " + TypeName(f.Type);
        if (f.Type == TTabFieldType::Char) t += " (" + std::to_string(f.Width) + ")";
        if (f.Type == TTabFieldType::Decimal)
            t += " (" + std::to_string(f.Width) + "," + std::to_string(f.Decimals) + ")";
        t += " ;\n";
    }
    return t;
}

}  // namespace itn::tab
