// Coordinate texts of GML and the position of a point along a polyline.
#pragma once

#include <cstdint>
#include <string_view>

#include "gis/geometry_types.h"

namespace itn {

// A decimal number with "." as decimal point, blanks around it ignored; 0 when the text is
// not a number.
double ParseDecimal(std::string_view Text);

// "x,y": the parts before and after the first comma.
TFloatPoint ParseCoordPair(std::string_view Text);

// Tuples separated by runs of blanks, each "x,y". Points.Count becomes the number of tuples;
// the point array grows when needed and never shrinks.
void ParseCoordinates(std::string_view Text, TFloatPointArrayEx& Points);

// Raises EXmlConvertError naming the value (or tuple) and the feature Fid when a coordinate
// text is not tuples of decimal numbers of a size a grid can have (CoordinateProblem).
void CheckCoordinates(std::string_view Text, std::string_view Fid);

// The number of tuples of a coordinate text, and the texts of its first and last tuple (left
// unchanged when there are none), without parsing any.
int32_t CoordinateEnds(std::string_view Text, std::string_view& First, std::string_view& Last);

// Whether two tuples give the same point (ParseCoordPair): plain decimals of up to 15 digits
// are compared as texts without their redundant zeros, as no two of them read as one number;
// other texts by their values.
bool SameCoordPair(std::string_view A, std::string_view B);

struct TPointOnLine {
    double percent = 0;    // along / total length, 0 for a line of length 0
    int32_t pntindex = 0;  // end vertex of the nearest segment (first one on a tie)
};

TPointOnLine LocatePointOnLine(const TFloatPoint& X, const TFloatPoint* P, int32_t L);

}  // namespace itn
