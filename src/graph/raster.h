// Exact line rasterising into a 32-bit RGB image.
#pragma once

#include <QImage>

#include <cstdint>

#include "base/types.h"

namespace fa::graph {

// Pixel modes: plain copy, or not-xor (pixel := ~(pen ^ pixel) on RGB).
enum class TRop { Copy, NotXor };

// Line from (x0, y0) towards (x1, y1), the end pixel excluded (move-to/line-to),
// into an RGB32 image; only the pixels inside the image are touched. The pixels
// are those of the Bresenham walk of the whole segment, however far its ends lie
// outside: the visible part is entered directly, without walking up to it.
void RasterLine(QImage& img, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                base::TColor color, TRop rop);

}  // namespace fa::graph
