// The report's values: curves thinned for a page without losing what the
// full curve covers, the rows of a long convergence table it shows, and the
// name rule of its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/reportdata.h"

using namespace fa::report;

namespace {

using TPoints = std::vector<std::pair<double, double>>;

// Each column of a thinned curve reaches the lowest and the highest value of
// the points in it, and the first and last points stay: a spike of a single
// point among a million is still drawn.
TEST(ReportThinCurve, KeepsTheEnvelopeOfEveryColumn) {
  struct TCase {
    const char* name;
    std::size_t n, columns;
  };
  for (const TCase c :
       {TCase{"spikes", 1'000'000, 1000}, TCase{"uneven", 12'345, 7}, TCase{"few", 50, 1000}}) {
    SCOPED_TRACE(c.name);
    TPoints points(c.n);
    for (std::size_t i = 0; i < c.n; ++i)
      points[i] = {static_cast<double>(i), std::sin(static_cast<double>(i) * 0.001)};
    points[c.n / 3].second = 50;
    points[c.n / 2].second = -70;
    const TPoints thin = ThinCurve(points, c.columns);
    EXPECT_LE(thin.size(), std::min(c.n, c.columns * 4));
    EXPECT_EQ(thin.front(), points.front());
    EXPECT_EQ(thin.back(), points.back());
    EXPECT_TRUE(std::is_sorted(thin.begin(), thin.end()));  // in the points' order
    EXPECT_NE(std::find(thin.begin(), thin.end(), points[c.n / 3]), thin.end());
    EXPECT_NE(std::find(thin.begin(), thin.end(), points[c.n / 2]), thin.end());
  }
}

TEST(ReportThinCurve, LeavesOutPointsThatAreNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const TPoints thin = ThinCurve(TPoints{{0, 1}, {1, inf}, {2, std::nan("")}, {3, 2}}, 10);
  EXPECT_EQ(thin, (TPoints{{0, 1}, {3, 2}}));
  EXPECT_TRUE(ThinCurve(TPoints{}, 10).empty());
}

TEST(ReportConvergenceRows, AllOfAShortTableSomeOfALongOne) {
  EXPECT_EQ(ConvergenceRowsShown(3), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(ConvergenceRowsShown(kConvergenceAll).size(), kConvergenceAll);
  for (const std::size_t count : {kConvergenceAll + 1, std::size_t{251}, std::size_t{262'144}}) {
    SCOPED_TRACE(count);
    const std::vector<std::size_t> rows = ConvergenceRowsShown(count);
    ASSERT_GT(rows.size(), kConvergenceHead);
    for (std::size_t i = 0; i < kConvergenceHead; ++i) EXPECT_EQ(rows[i], i);
    EXPECT_EQ(rows.back(), count - 1);
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) == rows.end());
    EXPECT_LT(rows.size(), 100u);
  }
}

TEST(ReportFileName, PdfIsAppendedUnlessTheNameEndsInIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"r", "r.pdf"},
      {"r.pdf", "r.pdf"},
      {"r.PDF", "r.PDF"},
      {"r.Pdf", "r.Pdf"},
      {"r.txt", "r.txt.pdf"},
      {"a.pdf/r", "a.pdf/r.pdf"},
      {"dir.d/r", "dir.d/r.pdf"},
      {".pdf", ".pdf"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(WithPdfExtension(name), expected) << name;
}

}  // namespace
