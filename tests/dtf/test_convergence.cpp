// The series truncated after harmonic M, and the convergence study built on it:
// the truncated series against a sum written out here, the study against the
// truncated series of each order on both paths, the choice of orders, the
// error statistics at the edges of the extended range.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/fp.h"
#include "base/parallel.h"
#include "dtf/convergence.h"
#include "dtf/dtf03.h"
#include "core/run.h"
#include "grid.h"

using namespace fa::base;
using namespace fa::dtf;

namespace {

using Path = TDTF03::TEvaluation;

// A function whose periodic extension jumps (amplitudes ~1/n) and a smooth
// periodic one (amplitudes falling geometrically).
Extended Ramp(Extended x) { return x; }
Extended Smooth(Extended x) { return expl(cosl(x)); }

class Convergence : public EngineTest {
 protected:
  // Coefficients of f on n points of [xb, xe] by trapezoids.
  TGrid Compute(Extended xb, Extended xe, int n, Extended (*f)(Extended), Path path) {
    TDTF03::SetEvaluation(path);
    dtf.Evaluation = path;  // the fixture's engine already exists
    grid = Tabulate(xb, xe, n, f);
    dtf.SetInterval(xb, xe);
    dtf.CalcCoefficients(grid.y);
    return grid;
  }
  // S_M(x) summed here: sum over n = 0..M of Cn sin(n w x + Pn).
  Extended SumTo(std::int32_t m, Extended x) const {
    const Extended w = 2 * kPi / (dtf.XE - dtf.XB);
    Extended s = 0;
    for (std::int32_t n = 0; n <= m; ++n) s += dtf.Harm[n].Cn * sinl(n * w * x + dtf.Harm[n].Pn);
    return s;
  }
  TGrid grid;
};

TEST_F(Convergence, TruncatedSeriesIsTheSumOfItsHarmonicsOnBothPaths) {
  for (const Path path : {Path::Direct, Path::Spectral}) {
    Compute(-1, 3, 401, Ramp, path);
    ASSERT_EQ(dtf.NHarm, 100);
    for (const std::int32_t m : {0, 1, 7, 99}) {
      TGraphArr approx, error;
      SeriesAndError(dtf, grid.points, approx, error, m);
      ASSERT_EQ(approx.size(), grid.points.size());
      for (std::size_t i = 0; i < grid.points.size(); i += 7) {
        const Extended x = grid.points[i].X;
        EXPECT_NEAR(double(approx[i].Y), double(SumTo(m, x)), 1e-15) << "M " << m << " i " << i;
        EXPECT_EQ(approx[i].X, x);
        EXPECT_TRUE(SameBits(error[i].Y, approx[i].Y - grid.points[i].Y));
      }
    }
  }
}

TEST_F(Convergence, TruncationAtTheLastHarmonicIsTheWholeSeries) {
  for (const Path path : {Path::Direct, Path::Spectral}) {
    Compute(-1, 3, 401, Ramp, path);
    TGraphArr whole, wholeErr, cut, cutErr;
    SeriesAndError(dtf, grid.points, whole, wholeErr);
    for (const std::int32_t m : {dtf.NHarm, dtf.NHarm + 5}) {  // beyond the table: all of it
      SeriesAndError(dtf, grid.points, cut, cutErr, m);
      for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_TRUE(SameBits(cut[i].Y, whole[i].Y)) << i;
        ASSERT_TRUE(SameBits(cutErr[i].Y, wholeErr[i].Y)) << i;
      }
    }
  }
}

// Each row of the study holds the largest error of SeriesAndError truncated at
// that order, bit for bit, and the root mean square of its errors.
void ExpectRowsMatchTruncations(TDTF03& dtf, const TD1ArrT& points,
                                const std::vector<TConvergenceRow>& rows) {
  ASSERT_EQ(rows.size(), ConvergenceOrders(dtf.NHarm, points.size()).size());
  for (const TConvergenceRow& r : rows) {
    TGraphArr approx, error;
    SeriesAndError(dtf, points, approx, error, r.M);
    EXPECT_TRUE(RowIsOfErrors(r, error));
  }
}

TEST_F(Convergence, StudyRowsAreTheTruncatedSeriesOfEveryOrder) {
  struct Case {
    Path path;
    int points;
    Extended (*f)(Extended);
  };
  // 257 points: every order point by point (Auto); 1001 points: the low orders
  // point by point, the others by transform (Auto); 4097 points: orders spread
  // on a log scale, all by transform.
  for (const Case c : {Case{Path::Auto, 257, Ramp}, Case{Path::Auto, 1001, Smooth},
                       Case{Path::Direct, 301, Smooth}, Case{Path::Auto, 4097, Ramp}}) {
    SCOPED_TRACE(c.points);
    Compute(-2, 5, c.points, c.f, c.path);
    const std::vector<TConvergenceRow> rows = SeriesConvergence(dtf, grid.points);
    ExpectRowsMatchTruncations(dtf, grid.points, rows);
    EXPECT_EQ(rows.front().M, 0);
    EXPECT_EQ(rows.back().M, dtf.NHarm);
  }
}

// A study of a series of zero amplitudes (no quadrature method) on a value
// above a quarter of the range, which keeps every order off the transform:
// its largest error, above the hundredth of the range, fails its statistics
// ("Floating point overflow") as fast as a study on values the transform
// takes goes through, not after N*(NHarm + 1) sines.
TEST_F(Convergence, ZeroSeriesOnAValueTooLargeForTheTransformFailsAtOnce) {
  using Clock = std::chrono::steady_clock;
  const auto study = [&](Extended spike) {
    TDTF03::SetEvaluation(Path::Auto);
    grid = Tabulate(0, 1, 16385, Ramp);
    grid.y[100] = grid.points[100].Y = spike;
    dtf.Method = 255;  // no sums
    dtf.SetInterval(0, 1);
    dtf.CalcCoefficients(grid.y);
    std::string failure;
    const auto start = Clock::now();
    try {
      SeriesConvergence(dtf, grid.points);
    } catch (const EFloatError& e) {
      failure = e.what();
    }
    return std::make_pair(failure, std::chrono::duration<double>(Clock::now() - start).count());
  };
  const auto [none, smallSeconds] = study(1);
  const auto [failure, seconds] = study(std::numeric_limits<Extended>::max() / 2);
  EXPECT_EQ(none, "");
  EXPECT_EQ(failure, "Floating point overflow");
  // Summed with a sine a term, the failing study takes seconds (N times NHarm
  // sines), the normal one some 20 ms; the bound leaves room for sanitizers
  // and a loaded machine (ASan: 1.2 s against 0.22 s at a load of 20).
  EXPECT_LE(seconds, 10 * smallSeconds + 1) << smallSeconds;
}

TEST_F(Convergence, StudyDoesNotDependOnTheNumberOfThreads) {
  Compute(0, 1, 1001, Ramp, Path::Auto);
  SetWorkerLimit(1);
  const std::vector<TConvergenceRow> one = SeriesConvergence(dtf, grid.points);
  SetWorkerLimit(3);
  const std::vector<TConvergenceRow> three = SeriesConvergence(dtf, grid.points);
  ASSERT_EQ(one.size(), three.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_TRUE(SameBits(one[i].EMax, three[i].EMax)) << i;
    EXPECT_TRUE(SameBits(one[i].ERms, three[i].ERms)) << i;
  }
}

TEST_F(Convergence, JumpKeepsTheLargestErrorWhileSmoothFunctionConverges) {
  // The ramp on [0, 1] jumps by 1 at the period's ends: there the series gives
  // the midpoint whatever M, so Emax stays near 1/2, while Erms falls.
  Compute(0, 1, 2001, Ramp, Path::Auto);
  std::vector<TConvergenceRow> rows = SeriesConvergence(dtf, grid.points);
  EXPECT_GT(rows.back().EMax, 0.45L);
  EXPECT_LT(rows.back().ERms, rows[1].ERms / 5);
  // exp(cos x) on one whole period: both fall to rounding level.
  Compute(-kPi, kPi, 2001, Smooth, Path::Auto);
  rows = SeriesConvergence(dtf, grid.points);
  EXPECT_GT(rows[1].EMax, 0.1L);
  EXPECT_LT(rows.back().EMax, 1e-11L);  // amplitudes at or below 1e-12 count as 0
}

TEST_F(Convergence, EmptyTableAndEmptyPoints) {
  EXPECT_TRUE(SeriesConvergence(dtf, {}).empty());
  // No coefficients yet: one order, the series is 0, so the errors are -Y.
  const TD1ArrT points = TabulatePoints(0, 1, 11, [](Extended x) { return 2 * x; });
  const std::vector<TConvergenceRow> rows = SeriesConvergence(dtf, points);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].M, 0);
  EXPECT_EQ(rows[0].EMax, 2);
}

TEST_F(Convergence, OverflowingErrorIsAFloatingPointFailure) {
  TDTF03::SetEvaluation(Path::Direct);
  dtf.Evaluation = Path::Direct;
  dtf.SetXE(1);
  dtf.Harm.resize(2, THarmonic{});
  dtf.Harm[0].Cn = 1e4932L;  // the mean, negative: P0 = 3 pi / 2
  dtf.Harm[0].Pn = 3 * kPi / 2;
  TD1ArrT points = TabulatePoints(0, 1, 8, [](Extended) { return 1e4932L; });
  try {
    SeriesConvergence(dtf, points);
    FAIL() << "no failure";
  } catch (const EFloatError& e) {
    EXPECT_EQ(e.kind(), EFloatError::Kind::Overflow);
  }
}

TEST(ConvergenceOrders, EveryOrderWhileFewElseALogarithmicScale) {
  EXPECT_EQ(ConvergenceOrders(-1, 5), std::vector<std::int32_t>{0});
  EXPECT_EQ(ConvergenceOrders(0, 5), std::vector<std::int32_t>{0});
  EXPECT_EQ(ConvergenceOrders(3, 13), (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(ConvergenceOrders(255, 1021).size(), 256u);

  struct Case {
    std::int32_t nharm;
    std::size_t points, expected;
  };
  for (const Case c :
       {Case{256, 1025, 256}, Case{1024, 4097, 256}, Case{4096, 16385, 128}, Case{16384, 65537, 32},
        Case{65535, 262144, 12}, Case{1 << 20, 1u << 22, 12}}) {
    SCOPED_TRACE(c.nharm);
    EXPECT_EQ(ConvergenceOrderLimit(c.points), c.expected);
    const std::vector<std::int32_t> m = ConvergenceOrders(c.nharm, c.points);
    ASSERT_EQ(m.size(), c.expected);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(m.back(), c.nharm);
    for (std::size_t i = 1; i < m.size(); ++i) EXPECT_LT(m[i - 1], m[i]);
    // At the top, once the one-by-one start has been caught up with (when the
    // orders are few against the harmonics), the steps are even in log M up to
    // rounding M to an integer.
    const double step = std::log(double(c.nharm)) / double(m.size() - 2);
    for (std::size_t i = m.size() - m.size() / 10; i < m.size(); ++i)
      if (c.nharm >= 4 * std::int32_t(m.size())) {
        EXPECT_NEAR(std::log(double(m[i]) / double(m[i - 1])), step, 1.0 / m[i - 1]) << i;
      }
  }
}

// The statistics of errors e at function values y (e_i as given).
TErrorStatistics StatsOf(const std::vector<Extended>& y, const std::vector<Extended>& e,
                         std::size_t* failedAt = nullptr) {
  return ErrorStatistics(
      e.size(), [&y](std::size_t i) { return y[i]; }, [&e](std::size_t i) { return e[i]; }, nullptr,
      failedAt);
}

TEST(ErrorStatistics, EveryStatisticAndWalksInPiecesGiveTheSameBits) {
  const std::vector<Extended> y{1, -8, 2, 5, 0.5L}, e{3, -4, 0, 12, -0.5L};
  const TErrorStatistics st = StatsOf(y, e);
  EXPECT_EQ(st.Count, 5u);
  EXPECT_EQ(st.IMax, 3u);
  EXPECT_EQ(st.EMax, 12);
  EXPECT_EQ(st.YMax, 8);
  EXPECT_EQ(st.EMean, Extended(19.5L) / 5);
  EXPECT_NEAR(double(st.Spread), std::sqrt((9 + 16 + 144 + 0.25) / 4), 1e-15);
  EXPECT_NEAR(double(st.ERms), std::sqrt((9 + 16 + 144 + 0.25) / 5), 1e-15);
  EXPECT_EQ(st.ERel, 150);
  // The same points walked in three calls: the same bits.
  TErrorAccumulator parts;
  const auto yi = [&y](std::size_t i) { return y[i]; };
  const auto ei = [&e](std::size_t i) { return e[i]; };
  parts.Walk(0, 2, yi, ei);
  parts.Walk(2, 3, yi, ei);
  parts.Walk(3, 5, yi, ei);
  const TErrorStatistics pieces = parts.Finish(5);
  EXPECT_TRUE(SameBits(pieces.Spread, st.Spread) && SameBits(pieces.ERms, st.ERms) &&
              SameBits(pieces.EMean, st.EMean));
  EXPECT_EQ(pieces, st);
  // Ties keep the lowest index; no error at all gives zeros.
  EXPECT_EQ(StatsOf({1, 1, 1}, {-2, 2, 1}).IMax, 0u);
  const TErrorStatistics zero = StatsOf({0, 0}, {0, 0});
  EXPECT_EQ(zero, (TErrorStatistics{2, 0, 0, 0, 0, 0, 0, 0}));
  // A zero function: ERel is 0 without error, +infinity with one.
  EXPECT_EQ(StatsOf({0, 0}, {0, 1}).ERel, std::numeric_limits<Extended>::infinity());
}

TEST(ErrorStatistics, SquaresBeyondTheExtendedRangeStayFinite) {
  FpClear();
  const TErrorStatistics huge = StatsOf({1, 1}, {1e4000L, -1e4000L});
  EXPECT_NEAR(double(huge.ERms / 1e4000L), 1.0, 1e-15);
  EXPECT_NEAR(double(huge.Spread / 1e4000L), std::sqrt(2.0), 1e-15);
  EXPECT_GT(StatsOf({1, 1}, {1e-4940L, 1e-4940L}).ERms, 0);  // denormals
  const TErrorStatistics mixed = StatsOf({1, 1, 1}, {1e4000L, 1e-4940L, -1e4000L});
  EXPECT_NEAR(double(mixed.ERms / 1e4000L), std::sqrt(2.0 / 3), 1e-15);
  // At the top of the range (a zero function: no EMax * 100 is formed).
  const TErrorStatistics top = StatsOf({0, 0, 0}, {1e4931L, -1e4931L, 1e4931L});
  EXPECT_NEAR(double(top.ERms / 1e4931L), 1.0, 1e-15);
  EXPECT_NEAR(double(top.Spread / 1e4931L), std::sqrt(1.5), 1e-15);
  EXPECT_NO_THROW(FpCheck());
}

TEST(ErrorStatistics, FailuresAreThrownWhereTheWalkMeetsThem) {
  constexpr Extended kMax = std::numeric_limits<Extended>::max();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<Extended> y, e;
    EFloatError::Kind kind;
    std::size_t failedAt;  // 3: after the walk
  } cases[] = {
      {"a not-a-number error", {1, 1, 1}, {0.5L, nan, 1}, EFloatError::Kind::Invalid, 1},
      {"the sum of |e| overflows", {1, 1, 1}, {kMax, kMax, 1}, EFloatError::Kind::Overflow, 1},
      {"EMax * 100 overflows", {1, 1, 1}, {1, kMax / 10, 1}, EFloatError::Kind::Overflow, 3},
      {"EMax / YMax of two infinities", {1, inf, 1}, {1, -inf, 1}, EFloatError::Kind::Invalid, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t at = 99;
    try {
      StatsOf(c.y, c.e, &at);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& x) {
      EXPECT_EQ(x.kind(), c.kind);
    }
    EXPECT_EQ(at, c.failedAt);
    FpClear();
  }
  // An infinite error of a finite function: infinite statistics, no failure.
  const TErrorStatistics st = StatsOf({1, 1, 2}, {1, -inf, 2});
  EXPECT_EQ(st.EMax, inf);
  EXPECT_EQ(st.ERms, inf);
  EXPECT_EQ(st.Spread, inf);
  FpClear();
}

}  // namespace
