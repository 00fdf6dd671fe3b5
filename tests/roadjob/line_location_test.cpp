#include "roadjob/line_location.h"

#include <gtest/gtest.h>

#include "input/xml_errors.h"

namespace itn {
namespace {

TEST(LineLocationTest, ParsesCoordinateTexts) {
    TFloatPointArrayEx points;
    ParseCoordinates("1.5,2 3,4.25\n\t 5,6  ", points);
    ASSERT_EQ(points.Count, 3);
    EXPECT_EQ(points.Pnt[0], (TFloatPoint{1.5, 2}));
    EXPECT_EQ(points.Pnt[2], (TFloatPoint{5, 6}));
    const size_t capacity = points.Pnt.size();
    ParseCoordinates("7,8", points);
    EXPECT_EQ(points.Count, 1);
    EXPECT_EQ(points.Pnt.size(), capacity);  // never shrinks
    ParseCoordinates("", points);
    EXPECT_EQ(points.Count, 0);
    EXPECT_EQ(ParseCoordPair("437500.25,115200.5"), (TFloatPoint{437500.25, 115200.5}));
}

// Whether a link is closed is told from the texts of its end tuples where they are plain
// decimals; the answer must be the one the values give.
TEST(LineLocationTest, SameCoordPairAgreesWithTheValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"437000.5,115000", "437000.50,115000.0"}, {"437000.5,115000", "437000.51,115000"},
        {"0,0", "-0.0,0.000"},                     {"007.25,1", "7.25,1."},
        {"1,2,3", "1,2,4"},                        {"1,2", "1,3"},
        {"0.000123,5", "0.0001230,5"},             {"1e2,5", "100,5"},
        {"+100,5", "100,5"},                       {".5,1", "0.5,1"},
        {"5", "0,5"},                              {"abc,1", "0,1"},
        {"1234567890.123456,1", "1234567890.1234560,1"},
        {"0.1000000000000000055511151231257827,1", "0.1,1"},
        {"437000,115000", "437000,115000 "},
        // The same text, and integer parts that differ.
        {"437000.25,115000", "437000.25,115000"}, {"nan,1", "nan,1"},
        {"437000.5,115000", "437001.5,115000"},   {"1,115000.5", "1,115001.5"},
        {"-1.5,0", "1.5,0"},                      {"0.999999999999999,1", "1,1"},
        {"0.99999999999999999999,1", "1,1"},
    };
    for (const auto& [a, b] : cases) {
        const bool byValue = ParseCoordPair(a) == ParseCoordPair(b);
        EXPECT_EQ(SameCoordPair(a, b), byValue) << a << " / " << b;
        EXPECT_EQ(SameCoordPair(b, a), byValue) << b << " / " << a;
    }
    std::string_view first, last;
    EXPECT_EQ(CoordinateEnds(" 1,2 3,4\n 5,6 ", first, last), 3);
    EXPECT_EQ(first, "1,2");
    EXPECT_EQ(last, "5,6");
}

TEST(LineLocationTest, CoordinatesMustBeFiniteNumbers) {
    for (const char* good : {"1,1 2,2", "437500.25,115200.5,10", "1e2,1E2 -2.5e+2,2", "1e12,-1e12", "", "  "}) {
        EXPECT_NO_THROW(CheckCoordinates(good, "4000000000000001")) << good;
    }
    const std::pair<const char*, const char*> bad[] = {
        {"1,1 nan,2", "'nan' is not a finite coordinate"},
        {"1,1 2,NaN", "'NaN' is not a finite coordinate"},
        {"inf,1", "'inf' is not a finite coordinate"},
        {"1,-infinity", "'-infinity' is not a finite coordinate"},
        {"+inf,2", "'+inf' is not a finite coordinate"},
        {"1,2,nan", "'nan' is not a finite coordinate"},
        {"1,1 2,1e308", "'1e308' is out of range for a coordinate"},
        {"1e999,1", "'1e999' is out of range for a coordinate"},
        {"1.5e13,0", "'1.5e13' is out of range for a coordinate"},
        {"abc,def 210010,110010", "'abc' is not a decimal number"},
        {"0x1p17,1", "'0x1p17' is not a decimal number"},
        {"437000,115000 210010", "'210010' is not a coordinate pair"},
    };
    for (const auto& [text, message] : bad) {
        try {
            CheckCoordinates(text, "4000000000000001");
            ADD_FAILURE() << text << " was accepted";
        } catch (const EXmlConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string(message) + " in feature 4000000000000001");
        }
    }
}

TEST(LineLocationTest, LocatesPointsAlongALine) {
    const TFloatPoint line[] = {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        TFloatPoint x;
        double percent;
        int32_t pntindex;
    };
    const Case cases[] = {
        {{5, 0}, 0.25, 1},     // on the first segment
        {{5, 3}, 0.25, 1},     // beside it
        {{10, 5}, 0.75, 2},    // on the second segment
        {{0, 0}, 0.0, 1},      // the start vertex
        {{10, 10}, 1.0, 2},    // the end vertex
        {{-4, -3}, 0.0, 1},    // before the start: obtuse angle at A
        {{10, 0}, 0.5, 1},     // the inner vertex: the first nearest segment wins
        {{12, 12}, 1.0, 2},    // beyond the end
    };
    for (const Case& c : cases) {
        const TPointOnLine at = LocatePointOnLine(c.x, line, 3);
        EXPECT_DOUBLE_EQ(at.percent, c.percent) << c.x.x << "," << c.x.y;
        EXPECT_EQ(at.pntindex, c.pntindex) << c.x.x << "," << c.x.y;
    }
    const TFloatPoint point[] = {{3, 3}, {3, 3}};
    EXPECT_EQ(LocatePointOnLine({1, 1}, point, 2).percent, 0);
}

}  // namespace
}  // namespace itn
