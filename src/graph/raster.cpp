#include "graph/raster.h"

#include <algorithm>
#include <climits>

namespace fa::graph {

using namespace fa::base;

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

}  // namespace

// ---------------------------------------------------------------------------
// Lines.
//
// Walk of a segment with major length a and minor length b (a >= b > = 0): step
// k = 0 .. a-1 (the end pixel is not drawn) lies at major offset k and minor
// offset m(k) = floor((2bk + a - 1) / (2a)), which is what the incremental
// Bresenham walk (decision D = 2b(k+1) - a - 2a m(k), step the minor axis when
// D > 0) yields. With b k = q a + r this is m = q + [2r + a - 1 >= 2a] and
// D = 2r + 2b - a - 2a [..], so the walk can start at any step exactly, in
// 128-bit integers, however far the segment reaches.

namespace {

inline void PutPixel(QImage& img, int x, int y, QRgb pen, TRop rop) {
  QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
  if (rop == TRop::Copy)
    line[x] = 0xFF000000u | (pen & 0x00FFFFFFu);
  else
    line[x] = 0xFF000000u | (~(pen ^ line[x]) & 0x00FFFFFFu);
}

struct TWalk {
  u128 a, b;
  // Minor offset at step k, with the carry bit and remainder for the decision.
  i128 Minor(i128 k, u128& r, u128& carry) const {
    const u128 p = b * static_cast<u128>(k);
    const u128 q = p / a;
    r = p % a;
    carry = (2 * r + a - 1 >= 2 * a) ? 1 : 0;
    return static_cast<i128>(q + carry);
  }
  i128 Minor(i128 k) const {
    u128 r, c;
    return Minor(k, r, c);
  }
};

}  // namespace

void RasterLine(QImage& img, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                TColor color, TRop rop) {
  if (img.isNull()) return;
  if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32) return;
  const i128 W = img.width(), H = img.height();
  const i128 ddx = static_cast<i128>(x1) - x0, ddy = static_cast<i128>(y1) - y0;
  const u128 dx = static_cast<u128>(ddx < 0 ? -ddx : ddx);
  const u128 dy = static_cast<u128>(ddy < 0 ? -ddy : ddy);
  const bool xMajor = dx >= dy;
  TWalk walk{xMajor ? dx : dy, xMajor ? dy : dx};
  if (walk.a == 0) return;
  const i128 p0 = xMajor ? x0 : y0, q0 = xMajor ? y0 : x0;
  const int sp = (xMajor ? ddx : ddy) < 0 ? -1 : 1;
  const int sq = (xMajor ? ddy : ddx) < 0 ? -1 : 1;
  const i128 pLim = xMajor ? W : H, qLim = xMajor ? H : W;
  const i128 A = static_cast<i128>(walk.a);

  // Steps whose major coordinate lies inside the image.
  i128 kLo, kHi;
  if (sp > 0) {
    kLo = std::max<i128>(0, -p0);
    kHi = std::min<i128>(A - 1, pLim - 1 - p0);
  } else {
    kLo = std::max<i128>(0, p0 - (pLim - 1));
    kHi = std::min<i128>(A - 1, p0);
  }
  if (kLo > kHi) return;

  // Minor offsets inside the image; m(k) never decreases.
  const i128 mLo = sq > 0 ? -q0 : q0 - (qLim - 1);
  const i128 mHi = sq > 0 ? qLim - 1 - q0 : q0;
  if (walk.Minor(kHi) < mLo || walk.Minor(kLo) > mHi) return;
  if (walk.Minor(kLo) < mLo) {  // first step with m >= mLo
    i128 lo = kLo, hi = kHi;
    while (lo < hi) {
      const i128 mid = lo + (hi - lo) / 2;
      if (walk.Minor(mid) >= mLo)
        hi = mid;
      else
        lo = mid + 1;
    }
    kLo = lo;
  }
  if (walk.Minor(kHi) > mHi) {  // last step with m <= mHi
    i128 lo = kLo, hi = kHi;
    while (lo < hi) {
      const i128 mid = lo + (hi - lo + 1) / 2;
      if (walk.Minor(mid) <= mHi)
        lo = mid;
      else
        hi = mid - 1;
    }
    kHi = lo;
  }
  if (kLo > kHi) return;

  u128 r, carry;
  i128 m = walk.Minor(kLo, r, carry);
  i128 d = static_cast<i128>(2 * r) + static_cast<i128>(2 * walk.b) - A -
           2 * A * static_cast<i128>(carry);
  const QRgb pen = qRgb(color.R, color.G, color.B);
  for (i128 k = kLo; k <= kHi; ++k) {
    const i128 p = p0 + sp * k;
    const i128 q = q0 + sq * m;
    if (xMajor)
      PutPixel(img, static_cast<int>(p), static_cast<int>(q), pen, rop);
    else
      PutPixel(img, static_cast<int>(q), static_cast<int>(p), pen, rop);
    if (d > 0) {
      ++m;
      d -= 2 * A;
    }
    d += static_cast<i128>(2 * walk.b);
  }
}

}  // namespace fa::graph
