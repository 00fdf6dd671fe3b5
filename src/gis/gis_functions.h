// Formatting and text helpers shared by the writers and the converters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gis/geometry_types.h"
#include "io/codepage.h"

namespace itn {

// Shortest text of x rounded to 15 significant digits, "." as decimal point, no grouping,
// independent of the process locale: 12.5, -2, 0.25. Magnitudes below 0.0001 or from 1E15 on
// use an exponent (1E-5, 1.5E20).
// Appends to Out the text AppendFloatInv gives for the number that Text reads as, when Text is
// a plain decimal ("-ddd.ddd", at least one digit before the point) of at most 15 significant
// digits that AppendFloatInv writes without an exponent (0, or at least 0.0001): the digits
// as they stand, without the zeros and the sign that change nothing. False, with Out as it
// was, for every other text.
bool PlainDecimalText(std::string_view Text, std::string& Out);
std::string FloatToStrInv(double x);
void AppendFloatInv(std::string& out, double x);

// The text in the 8-bit code page; unmappable characters become "?".
std::string ToAnsi(std::string_view text, uint16_t codepage);

// True when the first character is 1, T, Y, t or y.
bool IsTrueText(std::string_view text);

// The five XML special characters replaced by their entities; characters that XML 1.0 does
// not allow (controls other than tab, line feed and carriage return, U+FFFE, U+FFFF) left out.
std::string XmlEscape(std::string_view text);
// XmlEscape(text) appended to out; false when a character was left out.
bool AppendXmlEscape(std::string& out, std::string_view text);

// What makes a GML coordinate text unusable. The text is tuples separated by blanks (bytes up
// to the space), each of two values separated by "," (x and y), or with Heights also of three
// (a height, which is not read). A value is a decimal number: an optional "+" or "-", digits
// with an optional "." (at least one digit), an optional exponent; exactly what
// std::from_chars reads in its general format, whole, after an optional "+". Anything else
// ("abc", "0x1p17", "1.2.3", "12a", "+-1") is not a number; "nan", "inf" and "infinity" in
// any letter case are not finite; a number that lies more than 1e12 from 0, or that a double
// cannot hold (1e999, 1e-999), is out of range. A text without tuples is fine.
enum class TCoordinateFault : uint8_t {
    None,
    NotPair,     // a tuple of one value or too many, or with an empty value ("1", "1,", "1,,2")
    NotNumber,   // a value that is no decimal number
    NotFinite,   // nan or infinity
    OutOfRange,  // a number beyond 1e12 from 0, or beyond what a double holds
};

struct TCoordinateProblem {
    TCoordinateFault Fault = TCoordinateFault::None;
    std::string_view Text;  // the tuple (NotPair) or value at fault, part of the text checked
    explicit operator bool() const { return Fault != TCoordinateFault::None; }
};

// The first fault of a coordinate text, in text order. Plain decimals of up to 12 integer digits
// (what grid coordinates are) are taken in one quick pass; anything else is read value by value.
// Heights: whether a tuple may hold a third value (the road files' reading ignores it; the
// urban reading would take "y,h" as a y that is not a number).
TCoordinateProblem CoordinateProblem(std::string_view Text, bool Heights);

// The error message for a fault in the coordinates of feature Fid, for instance
// "'nan' is not a finite coordinate in feature 4000000000000001".
std::string CoordinateProblemText(const TCoordinateProblem& Problem, std::string_view Fid);

// Central angle in radians between two points given as longitude (x) and latitude (y) in degrees.
double GreatCircleAngle(const TFloatPoint& P1, const TFloatPoint& P2);

// MapInfo character set name of a Windows code page ("WindowsLatin1", "UTF-8", ...).
std::string CodepageToCharsetName(int codepage);

// True when every writer can write text in the code page: it can be encoded, and MIF and TAB
// files can name it.
bool CanWriteCodepage(int codepage);

// dBase language driver byte of a Windows code page; 0 for a code page without one (65001 too).
uint8_t CodepageToLanguageDriver(int codepage);

// value as fixed-point text with `decimals` digits after ".", right-aligned in Width characters
// with leading blanks; the first Width characters go to dest (a wider number loses its right end:
// width 3 turns 12345 into 123). Rounds the shortest decimal form of value half away from zero.
void FormatFixedNumber(int Width, int decimals, char* dest, double value);
// FormatFixedNumber of a value given as plain decimal text ([+-]digits[.digits], at most 15
// significant digits), with the same result, without a detour through binary floating point.
// False, and dest untouched, for any other text.
bool FormatFixedDecimalText(int Width, int decimals, char* dest, std::string_view text);

// Reads a decimal number with "." as decimal point (optional sign and exponent, surrounding
// blanks allowed); false for anything else, including an empty text, NaN and infinity.
bool TryStrToFloatInv(std::string_view text, double& value);

// 0x00BBGGRR colour as the integer 0xRRGGBB.
inline uint32_t RgbValue(uint32_t color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace itn
