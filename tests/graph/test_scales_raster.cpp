// Pixel mapping, grid walk, point picking, image names and line rasterising.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <utility>

#include "graph/imagefile.h"
#include "graph/raster.h"
#include "graph/scales.h"

using namespace fa::base;
using namespace fa::graph;

namespace {

// The plain Bresenham walk of the whole segment, end pixel excluded, keeping
// the pixels inside a w x h field.
std::set<std::pair<long long, long long>> ReferenceWalk(long long x0, long long y0, long long x1,
                                                        long long y1, int w, int h) {
  std::set<std::pair<long long, long long>> out;
  // Both lengths are non-negative and the signs move into sx and sy, so one loop serves every
  // direction. The subtractions need coordinates whose difference fits long long, which holds for
  // the few hundred thousand the random test uses but not for the int64 limits.
  const long long dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  long long x = x0, y = y0;
  // Captures x and y by reference, so each call tests the position the walk has reached. Pixels
  // outside the field are walked but not stored, which leaves the error term the same as on an
  // endless field.
  auto keep = [&] {
    if (x >= 0 && x < w && y >= 0 && y < h) out.insert({x, y});
  };
  if (dx >= dy) {
    // The walk leaves the row only when e is above zero, so a tie stays on the current row. For
    // (0,0) to (4,2) e starts at 0 and then alternates with 4, which gives (0,0), (1,0), (2,1),
    // (3,1) and stops before (4,2).
    long long e = 2 * dy - dx;
    // Counting k up to dx, not including it, is what drops the end pixel. A segment of zero length
    // has dx = dy = 0 and yields an empty set.
    for (long long k = 0; k < dx; ++k) {
      keep();
      if (e > 0) {
        y += sy;
        e -= 2 * dx;
      }
      e += 2 * dy;
      x += sx;
    }
  } else {
    // The steep case swaps the roles of the axes: y moves on each pass and x follows the error
    // term. Equal lengths go to the branch above.
    long long e = 2 * dx - dy;
    for (long long k = 0; k < dy; ++k) {
      keep();
      if (e > 0) {
        x += sx;
        e -= 2 * dy;
      }
      e += 2 * dx;
      y += sy;
    }
  }
  return out;
}

// Anything not exactly white counts as drawn, so a white pen would be invisible here. The result
// is a set, so it compares with ReferenceWalk whatever order the pixels were written in.
std::set<std::pair<long long, long long>> Drawn(const QImage& img) {
  std::set<std::pair<long long, long long>> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) out.insert({x, y});
  return out;
}

QImage WhiteField(int w = 60, int h = 40) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

}  // namespace

TEST(GraphCalc, RoundsHalfToEvenAndRefusesWhatInt64CannotHold) {
  struct Case {
    Extended v;
    bool ok;
    std::int64_t r;
  };
  // The ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The range is lopsided:
  // -2^63 fits while +2^63 is refused. The halves near 2^62 need almost the full 64-bit
  // significand, so a detour through double would lose them.
  const Case cases[] = {
      {2.5L, true, 2},
      {3.5L, true, 4},
      {-2.5L, true, -2},
      {0.49L, true, 0},
      {-0.5L, true, 0},
      {278.0L, true, 278},
      {9223372036854775807.0L, true, INT64_MAX},
      {-9223372036854775808.0L, true, INT64_MIN},
      {9223372036854775808.0L, false, 0},
      {-9223372036854777856.0L, false, 0},
      {1E4500L, false, 0},
      {4611686018427387903.5L, true, 4611686018427387904LL},
      {-4611686018427387902.5L, true, -4611686018427387902LL},
      {4611686018427387905.5L, true, 4611686018427387906LL},
  };
  for (const auto& c : cases) {
    // A fresh odd value for each case, so a result left over from the previous case can't pass. On
    // refusal only the return value is checked.
    std::int64_t r = 12345;
    EXPECT_EQ(RoundToInt64(c.v, r), c.ok) << static_cast<double>(c.v);
    if (c.ok) {
      EXPECT_EQ(r, c.r) << static_cast<double>(c.v);
    }
  }
  // volatile keeps the divisions for run time, where 1/0 gives infinity and 0/0 gives NaN.
  volatile Extended zero = 0;
  const Extended inf = 1 / zero, nan = zero / zero;
  std::int64_t r = 0;
  EXPECT_FALSE(RoundToInt64(inf, r));
  EXPECT_FALSE(RoundToInt64(-inf, r));
  EXPECT_FALSE(RoundToInt64(nan, r));
}

TEST(GraphCalc, ValuesMapToColumnsAndRows) {
  std::int64_t c = -1, r = -1;
  // X 0..10 on 557 columns, Y -2..8 on 501 rows.
  const Extended xs = 556.0L / 10, ys = 500.0L / 10;
  ASSERT_TRUE(ValueToColumn(10, 0, xs, c));
  EXPECT_EQ(c, 556);
  ASSERT_TRUE(ValueToColumn(3, 0, xs, c));
  EXPECT_EQ(c, 167);  // 166.8
  // Rows count downwards from the top. Value 0 lies 2 units above the bottom, 2 * 50 = 100 pixels,
  // so its row is 500 - 100 = 400.
  ASSERT_TRUE(ValueToRow(0, -2, ys, 501, r));
  EXPECT_EQ(r, 400);
  ASSERT_TRUE(ValueToRow(8, -2, ys, 501, r));
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(ValueToRow(-2, -2, ys, 501, r));
  EXPECT_EQ(r, 500);
  // No scale: 0.
  ASSERT_TRUE(ValueToColumn(5, 0, 0, c));
  EXPECT_EQ(c, 0);
  ASSERT_TRUE(ValueToRow(5, 0, 0, 501, r));
  EXPECT_EQ(r, 0);
  // Far off but representable, and beyond.
  ASSERT_TRUE(ValueToRow(1E15L, -2, ys, 501, r));
  // (1E15 + 2) * 50 is 50000000000000100 pixels above the bottom row. A row far outside the image
  // is still a valid answer; clipping is left to the line drawing.
  EXPECT_EQ(r, 500 - 50000000000000100LL);
  EXPECT_FALSE(ValueToRow(1E4500L, -2, ys, 501, r));
  EXPECT_FALSE(ValueToColumn(-1E4500L, 0, xs, c));
  // The row subtraction itself must not overflow.
  EXPECT_FALSE(ValueToRow(-9.2233720368547758E18L, 0, 1, 501, r));
}

TEST(GraphCalc, AxisSitsAtZeroOrTheEdgeNearerToZero) {
  // Starts at a value none of the cases expects, so an untouched output shows up.
  Extended a = 99;
  ASSERT_TRUE(AxisPosition(-2, 8, a));
  EXPECT_EQ(a, 0);
  ASSERT_TRUE(AxisPosition(3, 7, a));
  EXPECT_EQ(a, 3);
  ASSERT_TRUE(AxisPosition(0, 7, a));
  EXPECT_EQ(a, 0);
  ASSERT_TRUE(AxisPosition(-7, -3, a));
  EXPECT_EQ(a, -3);
  ASSERT_TRUE(AxisPosition(-7, 0, a));
  EXPECT_EQ(a, 0);
}

TEST(GraphCalc, GridWalksOutwardsFromTheAxisAndSkipsTheBounds) {
  // The step is 10 / 10 = 1, taken from the axis at 0. The axis itself and the bounds -2 and 8 are
  // left out, and the position left of the axis comes first.
  const auto inside = GridPositions(0, 10, 10, -2, 8);
  const std::vector<Extended> expected{-1, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(inside, expected);
  // Axis on the left edge: everything on one side, the right bound not drawn.
  const auto edge = GridPositions(0, 10, 10, 0, 10);
  EXPECT_EQ(edge.size(), 9u);
  EXPECT_EQ(edge.front(), 1);
  // A window a few units in the last place wide: the walk ends, whatever it draws.
  const Extended low = 1E30L;
  // The window is two units in the last place wide, so a tenth of it is smaller than the spacing
  // of numbers near 1E30. Adding such a step to low gives low again, and a walk that waits to pass
  // high would not end.
  const Extended high = std::nextafter(std::nextafter(low, 2E30L), 2E30L);
  const auto t0 = std::chrono::steady_clock::now();
  const auto tiny = GridPositions(low, high - low, 10, low, high);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_LE(tiny.size(), 2u);
}

TEST(GraphCalc, PointIndexSharesColumnsOutEvenly) {
  struct Case {
    long long x;
    std::size_t n;
    std::int32_t i;
  };
  // The index is x * n / width cut down to an integer: 300 * 100 / 557 = 53.86 gives 53. Columns
  // past the right edge stay at the last point, while a negative column or fewer than two points
  // gives -1. With two points the change falls between 278 (0.998) and 279 (1.002).
  const Case cases[] = {{0, 100, 0},       {300, 100, 53}, {556, 100, 99}, {557, 100, 99},
                        {100000, 100, 99}, {-1, 100, -1},  {5, 1, -1},     {5, 0, -1},
                        {278, 2, 0},       {279, 2, 1}};
  for (const auto& c : cases) EXPECT_EQ(PointIndex(c.x, c.n, 557), c.i) << c.x << " of " << c.n;
}

TEST(GraphCalc, ImageNamesKeepTheDirectoryAndDropFromTheFirstDot) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: nothing saved
  };
  // Only dots after the last slash count, so data.old survives. A name with nothing before its
  // first dot, or no name at all, gives no file name.
  const Case cases[] = {
      {"/tmp/result", "/tmp/result.jpg"},
      {"/tmp/result.png", "/tmp/result.jpg"},
      {"/tmp/my.graph.jpg", "/tmp/my.jpg"},
      {"/tmp/data.old/plot", "/tmp/data.old/plot.jpg"},
      {"/tmp/data.old/plot.JPG", "/tmp/data.old/plot.jpg"},
      {"plain", "plain.jpg"},
      {"/tmp/.jpg", nullptr},
      {".jpg", nullptr},
      {"/tmp/", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = ImageFileName(c.in, ".jpg");
    if (c.out) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional.
      ASSERT_TRUE(r.has_value()) << c.in;
      EXPECT_EQ(*r, c.out);
    } else {
      EXPECT_FALSE(r.has_value()) << c.in << " -> " << r.value_or("");
    }
  }
}

TEST(GraphCalc, LinesExcludeTheEndPixel) {
  QImage img = WhiteField();
  // Row 40 is already below the field. As the end pixel is excluded, it must be given as the end
  // for row 39 to be drawn.
  RasterLine(img, 5, 0, 5, 40, TColor{0, 0, 0}, TRop::Copy);  // whole column
  RasterLine(img, 10, 10, 16, 10, TColor{0, 0, 0}, TRop::Copy);
  RasterLine(img, 30, 30, 30, 30, TColor{0, 0, 0}, TRop::Copy);  // empty
  for (int y = 0; y < 40; ++y) EXPECT_EQ(img.pixel(5, y), qRgb(0, 0, 0));
  for (int x = 10; x < 16; ++x) EXPECT_EQ(img.pixel(x, 10), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(16, 10), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255));
}

TEST(GraphCalc, NotXorShowsThePenOnWhiteAndUndoesItself) {
  QImage img = WhiteField();
  RasterLine(img, 0, 0, 59, 39, TColor{0, 127, 0}, TRop::Copy);
  // A deep copy, taken with a line already on the field, so the undo is checked over coloured
  // pixels as well as white ones.
  const QImage before = img.copy();
  RasterLine(img, 20, 0, 20, 40, TColor{255, 127, 0}, TRop::NotXor);
  // The pixel becomes not (pen xor old). On white, pen part 127 gives 127 xor 255 = 128, inverted
  // 127, so the pen colour appears. Applying the same pen again restores the old value.
  EXPECT_EQ(img.pixel(20, 2), qRgb(255, 127, 0));
  RasterLine(img, 20, 0, 20, 40, TColor{255, 127, 0}, TRop::NotXor);
  EXPECT_EQ(img, before);
}

TEST(GraphCalc, ClippedLinesDrawTheSamePixelsAsTheWholeWalk) {
  std::mt19937_64 rng(20240517);
  auto coord = [&](long long span) {
    return std::uniform_int_distribution<long long>(-span, span)(rng);
  };
  const int w = 60, h = 40;
  for (int i = 0; i < 3000; ++i) {
    // Three scales in turn: short segments that often cross the field, and long ones that mostly
    // miss it or need heavy clipping. A clipped start must carry the error term of the whole walk,
    // or pixels shift by one.
    const long long span = i % 3 == 0 ? 100 : (i % 3 == 1 ? 5000 : 300000);
    const long long x0 = 30 + coord(span), y0 = 20 + coord(span), x1 = 30 + coord(span),
                    y1 = 20 + coord(span);
    QImage img = WhiteField(w, h);
    RasterLine(img, x0, y0, x1, y1, TColor{0, 0, 0}, TRop::Copy);
    ASSERT_EQ(Drawn(img), ReferenceWalk(x0, y0, x1, y1, w, h))
        << "(" << x0 << "," << y0 << ") -> (" << x1 << "," << y1 << ")";
  }
}

TEST(GraphCalc, SegmentsReachingTheInt64LimitsAreDrawnAtOnce) {
  QImage img = WhiteField(557, 501);
  const auto t0 = std::chrono::steady_clock::now();
  // Through the middle of the field with ends near +-2^63 (slope 1/2).
  const long long k = 4611686018427387904LL - 200;  // about 2^62
  RasterLine(img, 278 - 2 * k, 250 - k, 278 + 2 * k, 250 + k, TColor{0, 0, 0}, TRop::Copy);
  QImage other = WhiteField(557, 501);
  RasterLine(other, INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, TColor{0, 0, 255}, TRop::Copy);
  RasterLine(other, INT64_MIN, 7, INT64_MAX, 7, TColor{255, 0, 0}, TRop::Copy);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  // One pixel per column on the half-slope line, within a pixel of the exact line.
  for (int x = 0; x < 557; x += 37) {
    int hits = 0;
    for (int y = 0; y < 501; ++y)
      if (img.pixel(x, y) == qRgb(0, 0, 0)) {
        ++hits;
        EXPECT_NEAR(y, 250 + (x - 278) / 2.0, 1.0) << x;
      }
    // The line is flatter than 45 degrees, so it advances one column per pixel and each sampled
    // column holds exactly one.
    EXPECT_EQ(hits, 1) << x;
  }
  for (int x = 0; x < 557; x += 50) EXPECT_EQ(other.pixel(x, 7), qRgb(255, 0, 0));
  // Starts at 8 because the red row 7, drawn later, covers the diagonal's pixel at (7,7).
  for (int d = 8; d < 501; d += 50) EXPECT_EQ(other.pixel(d, d), qRgb(0, 0, 255));
}
