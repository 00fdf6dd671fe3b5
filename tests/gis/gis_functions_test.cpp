#include "gis/gis_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string_view>

#include <charconv>
#include <clocale>
#include <cmath>

namespace itn {
namespace {

TEST(FloatToStrInv, FifteenSignificantDigitsShortestForm) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},
        {-2, "-2"},
        {0.25, "0.25"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {530123.45, "530123.45"},
        {180234.1, "180234.1"},
        {123456789012345.6, "123456789012346"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {9999999999999999.0, "1E16"},
        {100, "100"},
        {1e14, "100000000000000"},
        // Up to three decimals (the grid's millimetres) take a shorter road to the same text.
        {0.005, "0.005"},
        {-437000.125, "-437000.125"},
        {437000.1, "437000.1"},
        {115000.05, "115000.05"},
        {999999999999.999, "999999999999.999"},
        {0.1234, "0.1234"},
        {1e12, "1000000000000"},
        {-0.001, "-0.001"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStrInv(value), text) << value;
}

// printf's %.15g rounds to 15 digits the same way; outside exponent notation its text must be
// ours, whichever road the number takes (grid millimetres, other decimals, any double).
TEST(FloatToStrInv, AgreesWithFifteenDigitPrintf) {
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int64_t> millimetres(-999'999'999'999'999, 999'999'999'999'999);
    std::uniform_int_distribution<int> places(0, 9);
    std::uniform_real_distribution<double> grid(-1.5e6, 1.5e6);
    for (int i = 0; i < 300'000; ++i) {
        double x;
        switch (i % 3) {
            case 0: x = static_cast<double>(millimetres(random) >> places(random)) / 1000; break;
            case 1: x = static_cast<double>(millimetres(random) >> 20) / std::pow(10.0, places(random)); break;
            default: x = grid(random); break;
        }
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", x);
        if (std::strchr(expected, 'e') != nullptr) continue;
        if (std::strcmp(expected, "-0") == 0) std::strcpy(expected, "0");
        ASSERT_EQ(FloatToStrInv(x), expected) << std::hexfloat << x;
    }
}

// A plain decimal's own digits stand for the number only where FloatToStrInv of the number
// read from the text would give the same; elsewhere PlainDecimalText must decline.
TEST(PlainDecimalText, GivesWhatTheNumberIsWrittenAsOrDeclines) {
    const std::pair<const char*, const char*> cases[] = {
        {"437000.50", "437000.5"}, {"-0.000", "0"},        {"007.25", "7.25"},   {"12.", "12"},
        {"0.0001", "0.0001"},     {"0.00001", nullptr},    {"1e5", nullptr},     {"+1", nullptr},
        {".5", nullptr},          {"1,5", nullptr},        {"", nullptr},        {"-", nullptr},
        {"123456789012345", "123456789012345"},            {"1234567890123456", nullptr},
        {"0.123456789012345", "0.123456789012345"},        {"0.1234567890123456", nullptr},
        {"99999999999999.9", "99999999999999.9"},          {"1 ", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        std::string out = "x";
        EXPECT_EQ(PlainDecimalText(text, out), expected != nullptr) << text;
        EXPECT_EQ(out, expected ? std::string("x") + expected : std::string("x")) << text;
    }
    std::mt19937_64 random(13);
    std::uniform_int_distribution<int> digit(0, 9), length(1, 9), coin(0, 3);
    for (int i = 0; i < 200'000; ++i) {
        std::string text = coin(random) == 0 ? "-" : "";
        for (int k = length(random); k > 0; --k) text += static_cast<char>('0' + digit(random));
        if (coin(random) != 0) {
            text += '.';
            for (int k = length(random) - 1; k > 0; --k) text += static_cast<char>('0' + digit(random));
        }
        std::string out;
        if (!PlainDecimalText(text, out)) continue;
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        ASSERT_EQ(out, FloatToStrInv(value)) << text;
    }
}

// What a coordinate text may hold, and the first fault of one that holds something else.
TEST(CoordinateProblem, NamesTheFirstFaultOfAText) {
    using F = TCoordinateFault;
    const struct {
        const char* Text;
        TCoordinateFault Fault;
        const char* At;  // the tuple or value named
    } cases[] = {
        {"437500.25,115200.5 437501,115201", F::None, ""},
        {"  1,1\n\t2,2\r\n ", F::None, ""},
        {"437500.25,115200.5,10", F::None, ""},  // a height
        {"1e2,1E2 -2.5e+2,2 +1,-1 .5,5. -0,0", F::None, ""},
        {"999999999999.999,-999999999999 1e12,-1e12", F::None, ""},
        {"0000000000000000001,1 1e-310,0", F::None, ""},
        {"", F::None, ""},
        {" \n ", F::None, ""},
        // Not numbers: what the reading took as 0, or as the number at the start.
        {"abc,def 210010,110010", F::NotNumber, "abc"},
        {"0x1p17,1", F::NotNumber, "0x1p17"},
        {"1,2a", F::NotNumber, "2a"},
        {"1.2.3,4", F::NotNumber, "1.2.3"},
        {"+-1,2", F::NotNumber, "+-1"},
        {"1,++2", F::NotNumber, "++2"},
        {"1e,2", F::NotNumber, "1e"},
        {"1,2,x", F::NotNumber, "x"},
        {"-,2", F::NotNumber, "-"},
        {"1,\xC2\xA0" "2", F::NotNumber, "\xC2\xA0" "2"},
        {"1,infinit", F::NotNumber, "infinit"},
        // Tuples that are no x,y pair.
        {"210010", F::NotPair, "210010"},
        {"1,1 210010 2,2", F::NotPair, "210010"},
        {"1,", F::NotPair, "1,"},
        {",1", F::NotPair, ",1"},
        {"1,,2", F::NotPair, "1,,2"},
        {"1,2,3,4", F::NotPair, "1,2,3,4"},
        {"1&#44;2", F::NotPair, "1&#44;2"},
        // Not finite, out of range.
        {"1,1 nan,2", F::NotFinite, "nan"},
        {"1,-Infinity", F::NotFinite, "-Infinity"},
        {"+inf,2", F::NotFinite, "+inf"},
        {"1,2,NaN", F::NotFinite, "NaN"},
        {"1,1e308", F::OutOfRange, "1e308"},
        {"1e999,1", F::OutOfRange, "1e999"},
        {"1e-999,1", F::OutOfRange, "1e-999"},
        {"1.5e13,0", F::OutOfRange, "1.5e13"},
        {"1234567890123,2", F::OutOfRange, "1234567890123"},
        {"-1000000000000.5,2", F::OutOfRange, "-1000000000000.5"},
        // The first in text order.
        {"1,nan abc,2", F::NotFinite, "nan"},
        {"abc 1,nan", F::NotPair, "abc"},
    };
    for (const auto& c : cases) {
        const TCoordinateProblem problem = CoordinateProblem(c.Text, true);
        EXPECT_EQ(problem.Fault, c.Fault) << c.Text;
        EXPECT_EQ(problem.Text, c.At) << c.Text;
        EXPECT_EQ(static_cast<bool>(problem), c.Fault != F::None) << c.Text;
    }
    // Without heights a third value makes no pair.
    EXPECT_EQ(CoordinateProblem("1,2 437500.25,115200.5,10", false).Fault, F::NotPair);
    EXPECT_EQ(CoordinateProblem("1,2 437500.25,115200.5,10", false).Text, "437500.25,115200.5,10");
    EXPECT_EQ(CoordinateProblem("1,2,nan", false).Fault, F::NotPair);
    EXPECT_FALSE(CoordinateProblem("437500.25,115200.5 1e2,-3", false));
}

// Plain grid numbers take a quick path: it must accept nothing that the value-by-value reading
// refuses. Every text of up to 7 characters of a small alphabet against that reading, with and
// without heights.
TEST(CoordinateProblem, QuickPathAcceptsOnlyWhatTheReadingAccepts) {
    auto readsWhole = [](std::string_view Value) {
        const bool plus = !Value.empty() && Value[0] == '+';
        if (plus) Value.remove_prefix(1);
        if (plus && !Value.empty() && Value[0] == '-') return false;
        double v = 0;
        const auto r = std::from_chars(Value.data(), Value.data() + Value.size(), v, std::chars_format::general);
        return r.ec == std::errc() && r.ptr == Value.data() + Value.size() && std::fabs(v) <= 1e12;
    };
    auto usable = [&](const std::string& Text, bool Heights) {
        size_t i = 0;
        while (i < Text.size()) {
            while (i < Text.size() && Text[i] == ' ') ++i;
            const size_t start = i;
            while (i < Text.size() && Text[i] != ' ') ++i;
            if (start == i) break;
            std::string_view tuple(Text.data() + start, i - start);
            int values = 0;
            for (size_t from = 0;; ++values) {
                const size_t comma = tuple.find(',', from);
                if (!readsWhole(tuple.substr(from, comma == std::string_view::npos ? comma : comma - from))) return false;
                if (comma == std::string_view::npos) break;
                from = comma + 1;
            }
            if (values < 1 || values > (Heights ? 2 : 1)) return false;
        }
        return true;
    };
    const std::string alphabet = "1.,-+e ";
    std::string text;
    std::function<void()> all = [&] {
        ASSERT_EQ(!CoordinateProblem(text, true), usable(text, true)) << "'" << text << "'";
        ASSERT_EQ(!CoordinateProblem(text, false), usable(text, false)) << "'" << text << "'";
        if (text.size() == 7) return;
        for (const char c : alphabet) {
            text.push_back(c);
            all();
            text.pop_back();
            if (HasFailure()) return;
        }
    };
    all();
}

TEST(CoordinateProblem, MessagesNameTheValueAndTheFeature) {
    using F = TCoordinateFault;
    EXPECT_EQ(CoordinateProblemText({F::NotFinite, "nan"}, "4000000000000001"),
              "'nan' is not a finite coordinate in feature 4000000000000001");
    EXPECT_EQ(CoordinateProblemText({F::NotNumber, "abc"}, "4000000000000001"),
              "'abc' is not a decimal number in feature 4000000000000001");
    EXPECT_EQ(CoordinateProblemText({F::NotPair, "210010"}, "4000000000000001"),
              "'210010' is not a coordinate pair in feature 4000000000000001");
    EXPECT_EQ(CoordinateProblemText({F::OutOfRange, "1e308"}, "4000000000000001"),
              "'1e308' is out of range for a coordinate in feature 4000000000000001");
    // A long text is named by its first 40 bytes, not cut inside a character.
    const std::string longText = std::string(39, 'x') + "\xC3\xA9" + std::string(100, 'y');
    EXPECT_EQ(CoordinateProblemText({F::NotNumber, longText}, "7"),
              "'" + std::string(39, 'x') + "...' is not a decimal number in feature 7");
    EXPECT_EQ(CoordinateProblemText({F::NotNumber, std::string(40, 'z')}, "7"),
              "'" + std::string(40, 'z') + "' is not a decimal number in feature 7");
}

TEST(FloatToStrInv, IgnoresTheProcessLocale) {
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german) german = std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(FloatToStrInv(1234.5), "1234.5");
    std::setlocale(LC_ALL, "C");
}

TEST(CodepageToCharsetName, KnownAndUnknownPages) {
    const std::pair<int, const char*> cases[] = {
        {437, "CodePage437"}, {869, "CodePage869"}, {862, "Unknown CodePage"}, {932, "WindowsJapanese"},
        {936, "WindowsSimpChinese"}, {949, "WindowsKorean"}, {950, "WindowsTradChinese"},
        {1250, "WindowsLatin2"}, {1251, "WindowsCyrillic"}, {1252, "WindowsLatin1"}, {1253, "WindowsGreek"},
        {1254, "WindowsTurkish"}, {1255, "WindowsHebrew"}, {1256, "WindowsArabic"}, {1257, "Unknown CodePage"},
        {28591, "ISO8859_1"}, {28599, "ISO8859_9"}, {28600, "Unknown CodePage"}, {51932, "PackedEUCJapanese"},
        {65001, "UTF-8"}, {0, "Unknown CodePage"},
    };
    for (const auto& [cp, name] : cases) EXPECT_EQ(CodepageToCharsetName(cp), name) << cp;
}

TEST(TextHelpers, IsTrueTextXmlEscapeToAnsiRgb) {
    for (const char* t : {"1", "True", "Y", "t", "yes"}) EXPECT_TRUE(IsTrueText(t)) << t;
    for (const char* t : {"", "0", "F", "False", "N", " T"}) EXPECT_FALSE(IsTrueText(t)) << t;

    EXPECT_EQ(XmlEscape("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
    EXPECT_EQ(XmlEscape("St Mary\xE2\x80\x99s"), "St Mary\xE2\x80\x99s");

    EXPECT_EQ(ToAnsi("Caf\xC3\xA9 \xE2\x98\x83", 1252), "Caf\xE9 ?");
    EXPECT_EQ(RgbValue(0x000000FF), 16711680u);
    EXPECT_EQ(RgbValue(0x00123456), 0x563412u);
}

// Characters XML 1.0 does not allow are left out, and the caller learns of it; tab, line feed
// and carriage return, and other characters from 0xEF on, stay.
TEST(TextHelpers, XmlEscapeLeavesOutWhatXmlForbids) {
    const struct {
        std::string in, out;
        bool kept;
    } cases[] = {
        {"plain & <simple>", "plain &amp; &lt;simple&gt;", true},
        {"tab\tline\ncr\r", "tab\tline\ncr\r", true},
        {std::string("nul\0byte", 8), "nulbyte", false},
        {"B\x01 Road\x1b[2J\x1f", "B Road[2J", false},
        {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF<", "ab&lt;", false},
        {"\xEF\xBF\xBD replacement, \xEF\xBC\x81 fullwidth", "\xEF\xBF\xBD replacement, \xEF\xBC\x81 fullwidth", true},
        {"cut \xEF\xBF", "cut \xEF\xBF", true},
        {"\x7F delete", "\x7F delete", true},
    };
    for (const auto& c : cases) {
        std::string out = "[";
        EXPECT_EQ(AppendXmlEscape(out, c.in), c.kept) << c.in;
        EXPECT_EQ(out, "[" + c.out) << c.in;
        EXPECT_EQ(XmlEscape(c.in), c.out);
    }
}

TEST(GreatCircleAngle, QuarterCircleAndIdentity) {
    EXPECT_NEAR(GreatCircleAngle({0, 0}, {90, 0}), M_PI / 2, 1e-12);
    EXPECT_NEAR(GreatCircleAngle({0, 0}, {0, 10}), 10 * M_PI / 180, 1e-12);
    EXPECT_EQ(GreatCircleAngle({5, 5}, {5, 5}), 0);
}

}  // namespace
}  // namespace itn
