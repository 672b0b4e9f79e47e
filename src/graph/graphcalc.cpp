#include "graph/graphcalc.h"

#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace graphcalc {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr Extended kTwo63 = 9223372036854775808.0L;

bool FitsInt64(i128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

}  // namespace

bool RoundToInt64(Extended v, std::int64_t& out) {
  // Written so that a NaN fails too.
  if (!(v > -kTwo63 - 1 && v < kTwo63)) return false;
  const Extended r = std::nearbyint(v);  // the default mode: nearest, ties to even
  if (!(r >= -kTwo63 && r < kTwo63)) return false;
  out = static_cast<std::int64_t>(r);
  return true;
}

bool ValueToColumn(Extended x, Extended low, Extended scale, std::int64_t& col) {
  if (!(scale > 0)) {
    col = 0;
    return true;
  }
  return RoundToInt64((x - low) * scale, col);
}

bool ValueToRow(Extended y, Extended low, Extended scale, int height, std::int64_t& row) {
  if (!(scale > 0)) {
    row = 0;
    return true;
  }
  std::int64_t r = 0;
  if (!RoundToInt64((y - low) * scale, r)) return false;
  const i128 v = static_cast<i128>(height) - 1 - r;
  if (!FitsInt64(v)) return false;
  row = static_cast<std::int64_t>(v);
  return true;
}

bool AxisPosition(Extended low, Extended high, Extended& axis) {
  if (high > 0 && low < 0) {
    axis = 0;
  } else if (low >= 0 && high > 0) {
    axis = low;
  } else if (low < 0 && high <= 0) {
    axis = high;
  } else {
    return false;
  }
  return true;
}

std::vector<Extended> GridPositions(Extended axis, Extended range, unsigned divisions, Extended low,
                                    Extended high) {
  std::vector<Extended> out;
  if (!(range > 0) || divisions == 0) return out;
  const Extended step = range / static_cast<Extended>(divisions);
  // The walk ends at the bounds; the cap only matters when the step is close to
  // the resolution of the values and each addition moves by a rounding.
  const std::size_t cap = 64u * divisions + 64u;
  std::size_t n = 0;
  for (Extended x = axis - step; x > low && n < cap; ++n) {
    out.push_back(x);
    const Extended next = x - step;
    if (next == x) break;
    x = next;
  }
  n = 0;
  for (Extended x = axis + step; x < high && n < cap; ++n) {
    out.push_back(x);
    const Extended next = x + step;
    if (next == x) break;
    x = next;
  }
  return out;
}

std::int32_t PointIndex(long long x, std::size_t n, int width) {
  if (x < 0 || n < 2 || width <= 0) return -1;
  const Extended v = (static_cast<Extended>(n) / static_cast<Extended>(width)) * static_cast<Extended>(x);
  const std::size_t last = n - 1;
  const std::size_t lastClamped = std::min<std::size_t>(last, INT32_MAX);
  if (v >= static_cast<Extended>(lastClamped)) return static_cast<std::int32_t>(lastClamped);
  return static_cast<std::int32_t>(v);  // v >= 0: truncation is the integer part
}

std::optional<std::string> ImageFileName(const std::string& fileName, const std::string& ext) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string dir = fileName.substr(0, nameStart);
  const std::string name = fileName.substr(nameStart);
  if (name.empty()) return std::nullopt;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return dir + name + ext;
  if (dot == 0) return std::nullopt;
  return dir + name.substr(0, dot) + ext;
}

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
      if (walk.Minor(mid) >= mLo) hi = mid; else lo = mid + 1;
    }
    kLo = lo;
  }
  if (walk.Minor(kHi) > mHi) {  // last step with m <= mHi
    i128 lo = kLo, hi = kHi;
    while (lo < hi) {
      const i128 mid = lo + (hi - lo + 1) / 2;
      if (walk.Minor(mid) <= mHi) lo = mid; else hi = mid - 1;
    }
    kHi = lo;
  }
  if (kLo > kHi) return;

  u128 r, carry;
  i128 m = walk.Minor(kLo, r, carry);
  i128 d = static_cast<i128>(2 * r) + static_cast<i128>(2 * walk.b) - A - 2 * A * static_cast<i128>(carry);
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

// ---------------------------------------------------------------------------
// Image files.

namespace {

struct TJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  (*c->err->format_message)(c, e->text);
  std::longjmp(e->jump, 1);
}

// Only plain data lives here, so leaving by longjmp skips no destructor.
bool EncodeJpeg(std::FILE* f, const unsigned char* rgb, unsigned w, unsigned h, char* why,
                std::size_t whySize) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.text[0] = '\0';
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(why, whySize, "%s", err.text);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * w * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::FILE* CreateFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
  return f;
}

// Closes f; on failure (or when failed is set) removes the half-written file
// and throws.
void FinishFile(std::FILE* f, const std::string& path, bool failed, std::string why) {
  if (!failed && std::fflush(f) != 0) {
    failed = true;
    why = std::strerror(errno);
  }
  if (!failed && std::ferror(f)) {
    failed = true;
    why = "Write error";
  }
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    why = std::strerror(errno);
  }
  if (failed) {
    std::remove(path.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\". " + why);
  }
}

}  // namespace

void WriteJpeg(const QImage& img, const std::string& path) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<unsigned>(rgb.width()), h = static_cast<unsigned>(rgb.height());
  std::vector<unsigned char> data(static_cast<std::size_t>(w) * h * 3);
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(data.data() + static_cast<std::size_t>(y) * w * 3, rgb.constScanLine(static_cast<int>(y)),
                static_cast<std::size_t>(w) * 3);
  std::FILE* f = CreateFile(path);
  char why[JMSG_LENGTH_MAX + 1] = {};
  const bool ok = EncodeJpeg(f, data.data(), w, h, why, sizeof why);
  FinishFile(f, path, !ok, why);
}

void WriteBmp(const QImage& img, const std::string& path) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<std::uint32_t>(rgb.width()), h = static_cast<std::uint32_t>(rgb.height());
  const std::uint32_t rowSize = (w * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = rowSize * h;
  const std::uint32_t offset = 14 + 40;
  std::vector<unsigned char> buf(offset + static_cast<std::size_t>(imageSize), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    buf[at] = static_cast<unsigned char>(v);
    buf[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFFu);
    put16(at + 2, v >> 16);
  };
  buf[0] = 'B';
  buf[1] = 'M';
  put32(2, offset + imageSize);
  put32(10, offset);
  put32(14, 40);
  put32(18, w);
  put32(22, h);  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);  // BI_RGB
  put32(34, imageSize);
  put32(38, 3780);  // 96 dpi
  put32(42, 3780);
  for (std::uint32_t y = 0; y < h; ++y) {
    const unsigned char* src = rgb.constScanLine(static_cast<int>(h - 1 - y));
    unsigned char* dst = buf.data() + offset + static_cast<std::size_t>(y) * rowSize;
    for (std::uint32_t x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  std::FILE* f = CreateFile(path);
  const bool ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
  FinishFile(f, path, !ok, ok ? std::string() : std::string(std::strerror(errno)));
}

}  // namespace graphcalc
