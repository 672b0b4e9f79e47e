// Arithmetic and rasterising of the graph panel, kept apart from the widgets:
// value-to-pixel mapping, window fitting, grid positions, point picking, the
// saved file name, and exact line rasterising into a 32-bit RGB image.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/types.h"

namespace graphcalc {

// Pixel modes: plain copy, or not-xor (pixel := ~(pen ^ pixel) on RGB).
enum class TRop { Copy, NotXor };

// Nearest integer, an exact half to the even neighbour. False when the result
// does not fit a 64-bit signed integer (or v is not a number).
bool RoundToInt64(Extended v, std::int64_t& out);

// Column of x: round((x - low) * scale); 0 when scale <= 0. False: cannot form.
bool ValueToColumn(Extended x, Extended low, Extended scale, std::int64_t& col);
// Row of y (row 0 at the top): (height - 1) - round((y - low) * scale); 0 when
// scale <= 0. False: cannot form.
bool ValueToRow(Extended y, Extended low, Extended scale, int height, std::int64_t& row);

// Where an axis is drawn for the window [low, high]: 0 when zero lies strictly
// inside, else the edge nearer to zero. False (axis untouched) when no rule fits.
bool AxisPosition(Extended low, Extended high, Extended& axis);

// Grid positions in drawing order: axis - step, axis - 2 step, ... while above
// low, then axis + step, ... while below high, step = range / divisions, by
// repeated subtraction and addition. A walk that stops moving (step below the
// resolution of the values) ends there.
std::vector<Extended> GridPositions(Extended axis, Extended range, unsigned divisions, Extended low,
                                    Extended high);

// Index of the point shown at column x of a field `width` pixels wide holding
// n points: integer part of (n / width) * x; the last index at and beyond the
// right end; -1 for x < 0 or fewer than 2 points.
std::int32_t PointIndex(long long x, std::size_t n, int width);

// Name a graph image is written under: the file name without anything from the
// first dot of its name part on, followed by ext (".jpg", ".bmp"). Only '/'
// separates directories. nullopt when the name part is empty or begins with a
// dot: nothing is saved then.
std::optional<std::string> ImageFileName(const std::string& fileName, const std::string& ext);

// Line from (x0, y0) towards (x1, y1), the end pixel excluded (move-to/line-to),
// into an RGB32 image; only the pixels inside the image are touched. The pixels
// are those of the Bresenham walk of the whole segment, however far its ends lie
// outside: the visible part is entered directly, without walking up to it.
void RasterLine(QImage& img, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                TColor color, TRop rop);

// The field written as a baseline JPEG (quality 90, RGB) or a 24-bit BMP.
// Throw std::runtime_error naming the file when it cannot be created or written.
void WriteJpeg(const QImage& img, const std::string& path);
void WriteBmp(const QImage& img, const std::string& path);

}  // namespace graphcalc
