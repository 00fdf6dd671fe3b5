#include "tab_field_values.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "tab_bytes.h"

namespace itn::tab {

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string ColumnText(const TTabField& Field) {
    std::string t = "the column " + Field.Name + " (";
    switch (Field.Type) {
        case TTabFieldType::Char: t += "Char " + std::to_string(Field.Width); break;
        case TTabFieldType::Integer: t += "Integer"; break;
        case TTabFieldType::SmallInt: t += "Smallint"; break;
        case TTabFieldType::Decimal:
            t += "Decimal " + std::to_string(Field.Width) + "," + std::to_string(Field.Decimals);
            break;
        case TTabFieldType::Float: t += "Float"; break;
        case TTabFieldType::Date: t += "Date, YYYYMMDD"; break;
        case TTabFieldType::Logical: t += "Logical"; break;
        case TTabFieldType::Time: t += "Time, HHMMSSmmm"; break;
        case TTabFieldType::DateTime: t += "DateTime, YYYYMMDDHHMMSSmmm"; break;
    }
    return t + ")";
}

std::string DoesNotFit(const TTabField& Field, std::string_view Text) {
    return "the value " + std::string(Text) + " does not fit " + ColumnText(Field);
}

std::string NotValid(const TTabField& Field, std::string_view Text) {
    return "the value " + std::string(Text) + " is not a valid value for " + ColumnText(Field);
}

// A whole number: blanks, a sign, digits, nothing after.
bool ParseInteger(std::string_view s, int64_t& v) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    uint64_t u = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        u = u * 10 + static_cast<uint64_t>(s[i] - '0');
        if (u > (1ull << 40)) return false;  // far beyond any column's range
    }
    v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

// A decimal number: blanks, a sign, the number, nothing after.
bool ParseNumber(std::string_view s, double& v) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size() || s[i] == '+' || s[i] == '-') return false;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (negative) v = -v;
    return true;
}

bool Digits(std::string_view s, size_t From, size_t Count, int& v) {
    v = 0;
    for (size_t i = From; i < From + Count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

bool ValidDate(std::string_view s, int& Year, int& Month, int& Day) {
    if (!Digits(s, 0, 4, Year) || !Digits(s, 4, 2, Month) || !Digits(s, 6, 2, Day)) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Year < 1 || Month < 1 || Month > 12 || Day < 1 || Day > kDays[Month - 1]) return false;
    const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return !(Month == 2 && Day == 29 && !leap);
}

// Milliseconds since midnight of HHMMSSmmm.
bool ValidTime(std::string_view s, int32_t& Ms) {
    int h, m, sec, ms;
    if (!Digits(s, 0, 2, h) || !Digits(s, 2, 2, m) || !Digits(s, 4, 2, sec) || !Digits(s, 6, 3, ms)) return false;
    if (h > 23 || m > 59 || sec > 59) return false;
    Ms = ((h * 60 + m) * 60 + sec) * 1000 + ms;
    return true;
}

void PutDate(uint8_t* p, int Year, int Month, int Day) {
    Put16(p, static_cast<uint16_t>(Year));
    p[2] = static_cast<uint8_t>(Month);
    p[3] = static_cast<uint8_t>(Day);
}

// The Decimal text of a value: right-aligned in the column's width.
bool FormatDecimal(const TTabField& Field, double Value, uint8_t* Out) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%*.*f", Field.Width, Field.Decimals, Value);
    if (n < 0 || n > Field.Width) return false;
    std::memcpy(Out, text, static_cast<size_t>(Field.Width));
    return true;
}

// Plain digits without a leading zero, written as they stand in a column without decimals.
bool PutPlainDigits(const TTabField& Field, std::string_view Text, uint8_t* Out) {
    if (Field.Decimals != 0 || Text.empty() || Text.size() > 15 || (Text[0] == '0' && Text.size() > 1)) return false;
    for (char c : Text)
        if (c < '0' || c > '9') return false;
    if (Text.size() > static_cast<size_t>(Field.Width)) return false;
    const size_t pad = static_cast<size_t>(Field.Width) - Text.size();
    std::memset(Out, ' ', pad);
    std::memcpy(Out + pad, Text.data(), Text.size());
    return true;
}

}  // namespace

void PutUnsetValue(const TTabField& Field, uint8_t* Record) {
    uint8_t* p = Record + Field.Offset;
    std::memset(p, 0, static_cast<size_t>(Field.Width));
    if (Field.Type == TTabFieldType::Decimal) FormatDecimal(Field, 0.0, p);
    if (Field.Type == TTabFieldType::Time) Put32(p, 0xFFFFFFFFu);
}

std::string PutValue(const TTabField& Field, std::string_view Text, uint8_t* Record) {
    uint8_t* p = Record + Field.Offset;
    if (Text.empty() && Field.Type != TTabFieldType::Logical) {
        PutUnsetValue(Field, Record);
        return {};
    }
    switch (Field.Type) {
        case TTabFieldType::Char: {
            const size_t n = Text.size() < static_cast<size_t>(Field.Width) ? Text.size() : Field.Width;
            std::memcpy(p, Text.data(), n);
            std::memset(p + n, 0, static_cast<size_t>(Field.Width) - n);
            return {};
        }
        case TTabFieldType::Integer:
        case TTabFieldType::SmallInt: {
            int64_t v;
            if (!ParseInteger(Text, v)) return NotValid(Field, Text);
            if (Field.Type == TTabFieldType::Integer) {
                if (v < INT32_MIN || v > INT32_MAX) return DoesNotFit(Field, Text);
                Put32(p, static_cast<uint32_t>(static_cast<int32_t>(v)));
            } else {
                if (v < INT16_MIN || v > INT16_MAX) return DoesNotFit(Field, Text);
                Put16(p, static_cast<uint16_t>(static_cast<int16_t>(v)));
            }
            return {};
        }
        case TTabFieldType::Decimal: {
            if (PutPlainDigits(Field, Text, p)) return {};
            double v;
            if (!ParseNumber(Text, v)) return NotValid(Field, Text);
            if (!FormatDecimal(Field, v, p)) return DoesNotFit(Field, Text);
            return {};
        }
        case TTabFieldType::Float: {
            double v;
            if (!ParseNumber(Text, v)) return NotValid(Field, Text);
            PutDouble(p, v);
            return {};
        }
        case TTabFieldType::Logical: {
            const char c = Text.empty() ? '\0' : Text[0];
            *p = (c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
            return {};
        }
        case TTabFieldType::Date: {
            int y, m, d;
            if (Text.size() != 8 || !ValidDate(Text, y, m, d)) return NotValid(Field, Text);
            PutDate(p, y, m, d);
            return {};
        }
        case TTabFieldType::Time: {
            int32_t ms;
            if (Text.size() != 9 || !ValidTime(Text, ms)) return NotValid(Field, Text);
            Put32(p, static_cast<uint32_t>(ms));
            return {};
        }
        case TTabFieldType::DateTime: {
            int y, m, d;
            int32_t ms;
            if (Text.size() != 17 || !ValidDate(Text, y, m, d) || !ValidTime(Text.substr(8), ms))
                return NotValid(Field, Text);
            PutDate(p, y, m, d);
            Put32(p + 4, static_cast<uint32_t>(ms));
            return {};
        }
    }
    return {};
}

}  // namespace itn::tab
