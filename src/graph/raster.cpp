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
  // The first step of [lo, hi] with m >= mLo (m(hi) >= mLo).
  i128 FirstAtLeast(i128 lo, i128 hi, i128 mLo) const {
    while (lo < hi) {
      const i128 mid = lo + (hi - lo) / 2;
      if (Minor(mid) >= mLo)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
  // The steps of [kLo, kHi] whose minor offset lies in [mLo, mHi]; false
  // when there are none. m(k) never decreases.
  bool Clip(i128 mLo, i128 mHi, i128& kLo, i128& kHi) const {
    if (Minor(kHi) < mLo || Minor(kLo) > mHi) return false;
    if (Minor(kLo) < mLo) kLo = FirstAtLeast(kLo, kHi, mLo);
    if (Minor(kHi) > mHi) kHi = LastAtMost(kLo, kHi, mHi);
    return kLo <= kHi;
  }
  // The last step of [lo, hi] with m <= mHi (m(lo) <= mHi).
  i128 LastAtMost(i128 lo, i128 hi, i128 mHi) const {
    while (lo < hi) {
      const i128 mid = lo + (hi - lo + 1) / 2;
      if (Minor(mid) <= mHi)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }
};

// The steps k of [0, a - 1] whose coordinate c0 + s k lies in [0, lim - 1].
void StepsInside(i128 c0, int s, i128 lim, i128 a, i128& kLo, i128& kHi) {
  if (s > 0) {
    kLo = std::max<i128>(0, -c0);
    kHi = std::min<i128>(a - 1, lim - 1 - c0);
  } else {
    kLo = std::max<i128>(0, c0 - (lim - 1));
    kHi = std::min<i128>(a - 1, c0);
  }
}

}  // namespace

namespace {

// A segment in terms of its major axis (x when xMajor, else y): the walk,
// the start (p0, q0) on the major and the minor axis and the direction
// along each.
struct TOriented {
  TWalk walk;
  bool xMajor;
  i128 p0, q0;
  int sp, sq;
};

TOriented Orient(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const i128 ddx = static_cast<i128>(x1) - x0, ddy = static_cast<i128>(y1) - y0;
  const u128 dx = static_cast<u128>(ddx < 0 ? -ddx : ddx);
  const u128 dy = static_cast<u128>(ddy < 0 ? -ddy : ddy);
  const bool xMajor = dx >= dy;
  return {TWalk{xMajor ? dx : dy, xMajor ? dy : dx},
          xMajor,
          xMajor ? x0 : y0,
          xMajor ? y0 : x0,
          (xMajor ? ddx : ddy) < 0 ? -1 : 1,
          (xMajor ? ddy : ddx) < 0 ? -1 : 1};
}

// Steps kLo to kHi of the segment, all inside the image.
void DrawSteps(QImage& img, const TOriented& s, i128 kLo, i128 kHi, QRgb pen, TRop rop) {
  const i128 A = static_cast<i128>(s.walk.a);
  u128 r, carry;
  i128 m = s.walk.Minor(kLo, r, carry);
  i128 d = static_cast<i128>(2 * r) + static_cast<i128>(2 * s.walk.b) - A -
           2 * A * static_cast<i128>(carry);
  for (i128 k = kLo; k <= kHi; ++k) {
    const i128 p = s.p0 + s.sp * k;
    const i128 q = s.q0 + s.sq * m;
    if (s.xMajor)
      PutPixel(img, static_cast<int>(p), static_cast<int>(q), pen, rop);
    else
      PutPixel(img, static_cast<int>(q), static_cast<int>(p), pen, rop);
    if (d > 0) {
      ++m;
      d -= 2 * A;
    }
    d += static_cast<i128>(2 * s.walk.b);
  }
}

}  // namespace

void RasterLine(QImage& img, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                TColor color, TRop rop) {
  if (img.isNull()) return;
  if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32) return;
  const i128 W = img.width(), H = img.height();
  const TOriented s = Orient(x0, y0, x1, y1);
  if (s.walk.a == 0) return;
  const i128 pLim = s.xMajor ? W : H, qLim = s.xMajor ? H : W;

  // Steps whose major coordinate lies inside the image.
  i128 kLo = 0, kHi = 0;
  StepsInside(s.p0, s.sp, pLim, static_cast<i128>(s.walk.a), kLo, kHi);
  if (kLo > kHi) return;

  // Minor offsets inside the image.
  const i128 mLo = s.sq > 0 ? -s.q0 : s.q0 - (qLim - 1);
  const i128 mHi = s.sq > 0 ? qLim - 1 - s.q0 : s.q0;
  if (!s.walk.Clip(mLo, mHi, kLo, kHi)) return;
  DrawSteps(img, s, kLo, kHi, qRgb(color.R, color.G, color.B), rop);
}

}  // namespace fa::graph
