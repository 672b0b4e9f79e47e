// Scale arithmetic of the graph panel, kept apart from the widgets:
// value-to-pixel mapping, axis placement, grid positions and point picking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"

namespace fa::graph {

// Nearest integer, an exact half to the even neighbour. False when the result
// does not fit a 64-bit signed integer (or v is not a number).
bool RoundToInt64(base::Extended v, std::int64_t& out);

// Column of x: round((x - low) * scale); 0 when scale <= 0. False: cannot form.
bool ValueToColumn(base::Extended x, base::Extended low, base::Extended scale, std::int64_t& col);
// Row of y (row 0 at the top): (height - 1) - round((y - low) * scale); 0 when
// scale <= 0. False: cannot form.
bool ValueToRow(base::Extended y, base::Extended low, base::Extended scale, int height,
                std::int64_t& row);

// Where an axis is drawn for the window [low, high]: 0 when zero lies strictly
// inside, else the edge nearer to zero. False (axis untouched) when no rule fits.
bool AxisPosition(base::Extended low, base::Extended high, base::Extended& axis);

// Grid positions in drawing order: axis - step, axis - 2 step, ... while above
// low, then axis + step, ... while below high, step = range / divisions, by
// repeated subtraction and addition. A walk that stops moving (step below the
// resolution of the values) ends there.
std::vector<base::Extended> GridPositions(base::Extended axis, base::Extended range,
                                          unsigned divisions, base::Extended low,
                                          base::Extended high);

// Index of the point shown at column x of a field `width` pixels wide holding
// n points: integer part of (n / width) * x; the last index at and beyond the
// right end; -1 for x < 0 or fewer than 2 points.
std::int32_t PointIndex(long long x, std::size_t n, int width);

}  // namespace fa::graph
