// The truncated series, the approximation arrays and the sums report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "common/dialog_fixture.h"
#include "core/approx.h"
#include "base/fp.h"
#include "base/journal.h"
#include "dtf/dtf03.h"
#include "core/run.h"
#include "grid.h"
#include "base/parallel.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;
using namespace fa::core;

namespace {

// Drops the X values: the engine gets bare ordinates, so SetInterval alone tells it where the
// points lie.
std::vector<Extended> Values(const TD1ArrT& t) {
  std::vector<Extended> y;
  for (const auto& p : t) y.push_back(p.Y);
  return y;
}

class Series : public EngineTest {
 protected:
  // Sets the interval the way the run does and computes.
  void Run(Extended xb, Extended xe, const TD1ArrT& t, std::uint8_t method = 0) {
    // The method and the interval are in place before the coefficients are computed, as the tests
    // rely on both.
    dtf.Method = method;
    dtf.SetInterval(xb, xe);
    dtf.CalcCoefficients(Values(t));
  }
};

// Has period 2 pi and holds harmonics 0, 1, 2 and 5 with mean -0.5, so a series truncated above
// harmonic 5 can reproduce it to rounding.
Extended Trig(Extended x) {
  return -0.5L + 2 * sinl(x) - 3 * cosl(2 * x) + 0.25L * sinl(5 * x + 1);
}

TEST_F(Series, ReproducesATrigonometricPolynomialAndRepeatsIt) {
  Run(-kPi, kPi, TabulatePoints(-kPi, kPi, 257, Trig), 1);
  for (Extended x : {-3.0L, -1.0L, 0.0L, 0.3L, 2.9L}) {
    EXPECT_NEAR(double(dtf.SeriesValue(x)), double(Trig(x)), 1e-15) << double(x);
    // These points lie past the end of the interval, where the series has to continue
    // periodically.
    EXPECT_NEAR(double(dtf.SeriesValue(x + 2 * kPi)), double(Trig(x)), 1e-15) << double(x);
  }
  // The terms in ascending order, harmonic 0 contributing its signed mean.
  const Extended x = 0.7L, w = 2 * kPi / (dtf.XE - dtf.XB);
  Extended sum = dtf.Harm[0].Cn * sinl(dtf.Harm[0].Pn);
  for (std::size_t i = 1; i < dtf.Harm.size(); ++i)
    sum = sum + dtf.Harm[i].Cn * sinl((static_cast<Extended>(i) * w) * x + dtf.Harm[i].Pn);
  // Exact equality holds only if the loop above adds in the same order and groups (i * w) * x the
  // same way, since floating-point sums change with either.
  EXPECT_EQ(dtf.SeriesValue(x), sum);
  EXPECT_NEAR(double(dtf.Harm[0].Cn * sinl(dtf.Harm[0].Pn)), -0.5, 1e-15);
}

TEST_F(Series, EmptyTableAndInvertedInterval) {
  // No table has been computed yet; the value is then 0 instead of a failure.
  EXPECT_EQ(dtf.SeriesValue(0), 0);
  EXPECT_EQ(dtf.SeriesValue(-12.5L), 0);
  Run(0, 1, TabulatePoints(0, 1, 9, [](Extended x) { return 1 + x; }));
  // Shows the table is non-zero first, so the 0 expected below can come only from the inverted
  // interval.
  ASSERT_NE(dtf.SeriesValue(0.5L), 0);
  dtf.XB = 2;  // held inverted
  EXPECT_EQ(dtf.SeriesValue(0.5L), 0);
  // An inverted interval is left as it stands, unlike a too narrow one, which the next test sees
  // corrected.
  EXPECT_EQ(dtf.XE, 1);
}

TEST_F(Series, NarrowIntervalIsWidenedForGood) {
  Run(0, 1, TabulatePoints(0, 1, 9, [](Extended x) { return 1 + x * x; }));
  // Taken before the interval changes, so it keeps the same harmonics for the comparison below.
  const TDTF03 copy = dtf;
  dtf.XB = 5;
  dtf.XE = 5 + 1e-12L;
  // Evaluating has a side effect here: the width 1e-12 is below the minimum 1e-10, so the call
  // itself moves XE to XB + 1e-10.
  const Extended v = dtf.SeriesValue(5.25L);
  EXPECT_EQ(dtf.XE, 5 + 1e-10L);
  EXPECT_EQ(dtf.XB, 5);
  // The same table on an interval of exactly that width.
  TDTF03 wide = copy;
  wide.XB = 5;
  wide.XE = 5 + 1e-10L;
  // Exact equality shows that the value was already computed on the widened interval, not on the
  // one passed in.
  EXPECT_EQ(wide.SeriesValue(5.25L), v);
  // A width of exactly 1e-10 stays as it is.
  dtf.XB = 0;
  dtf.XE = 1e-10L;
  dtf.SeriesValue(0);
  EXPECT_EQ(dtf.XE, 1e-10L);
}

TEST_F(Series, SeriesOverflowIsReported) {
  Run(0, 1, TabulatePoints(0, 1, 9, [](Extended) { return 1; }));
  dtf.Harm[0].Cn = 1e4932L;
  dtf.Harm[1].Cn = 1e4932L;
  // At x = 0 this phase makes the sine 1, so harmonic 1 adds its full amplitude to the mean. Each
  // 1e4932 fits in an 80-bit extended, whose largest value is about 1.19e4932, but their sum does
  // not.
  dtf.Harm[1].Pn = kPi / 2;
  try {
    dtf.SeriesValue(0);  // 1e4932 + 1e4932 overflows
    ADD_FAILURE() << "no failure";
  } catch (const EFloatError& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
  }
}

// --- BuildApproximation ----------------------------------------------------

TEST_F(Series, BuildFillsBothArrays) {
  const TD1ArrT t = TabulatePoints(-1, 2, 101, [](Extended x) { return x * x; });
  Run(-1, 2, t);
  TGraphArr approx, error;
  BuildApproximation(t, &dtf, approx, error);
  ASSERT_EQ(approx.size(), t.size());
  ASSERT_EQ(error.size(), t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(approx[i].X, t[i].X);
    EXPECT_EQ(error[i].X, t[i].X);
    EXPECT_EQ(approx[i].Y, dtf.SeriesValue(t[i].X));
    EXPECT_EQ(error[i].Y, approx[i].Y - t[i].Y);  // signed: series minus function
  }
}

TEST_F(Series, BuildNeedsFivePointsAndAnEngine) {
  // The odd size and the marked points would reveal a resize or a write by either refused call
  // below.
  TGraphArr approx(3), error(3);
  approx[0] = {7, 7};
  error[2] = {8, 8};
  const TD1ArrT four = TabulatePoints(0, 1, 4, [](Extended x) { return x; });
  BuildApproximation(four, &dtf, approx, error);
  BuildApproximation(TabulatePoints(0, 1, 9, [](Extended x) { return x; }), nullptr, approx, error);
  ASSERT_EQ(approx.size(), 3u);
  ASSERT_EQ(error.size(), 3u);
  EXPECT_EQ(approx[0], (TGraphPoint{7, 7}));
  EXPECT_EQ(error[2], (TGraphPoint{8, 8}));
}

TEST_F(Series, BuildWithFivePointsUsesThePreviousTable) {
  Run(-kPi, kPi, TabulatePoints(-kPi, kPi, 257, Trig));
  const auto table = dtf.Harm;
  // A five-point run: no coefficients, but the new interval is set and the
  // series of the previous table is evaluated on it.
  const TD1ArrT five = TabulatePoints(0, 4, 5, [](Extended x) { return x; });
  Run(0, 4, five);
  // Still the count of the earlier 257-point table: five points replace neither it nor the
  // harmonics.
  EXPECT_EQ(dtf.NPoints, 257);
  ASSERT_EQ(dtf.Harm.size(), table.size());
  EXPECT_EQ(dtf.Harm[2].Cn, table[2].Cn);
  TGraphArr approx, error;
  BuildApproximation(five, &dtf, approx, error);
  ASSERT_EQ(approx.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // period 4 now: Trig's shape squeezed onto [0, 4]
    EXPECT_NEAR(double(approx[i].Y), double(Trig(five[i].X * 2 * kPi / 4)), 1e-14) << i;
    EXPECT_EQ(error[i].Y, approx[i].Y - five[i].Y);
  }
}

TEST_F(Series, BuildOnAnEmptyTableGivesZerosAndMinusY) {
  const TD1ArrT t = TabulatePoints(1, 3, 7, [](Extended x) { return x * x; });
  TGraphArr approx, error;
  // Nothing was computed before this call, so the series is 0 everywhere and the error is 0 - Y.
  BuildApproximation(t, &dtf, approx, error);
  ASSERT_EQ(approx.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(approx[i], (TGraphPoint{t[i].X, 0}));
    EXPECT_EQ(error[i], (TGraphPoint{t[i].X, -t[i].Y}));
  }
}

TEST_F(Series, BuildLeavesTheArraysAPanelHoldsIntact) {
  const TD1ArrT t = TabulatePoints(0, 1, 9, [](Extended x) { return x; });
  Run(0, 1, t);
  TGraphArr approx(9), error(9);
  approx[4] = {42, 42};
  const TGraphArr held = approx;  // a panel's reference to the curve it drew
  // The copy above shares its storage with approx, so the build must put its results in new
  // storage or the held curve would change.
  BuildApproximation(t, &dtf, approx, error);
  EXPECT_FALSE(approx.sharesWith(held));
  EXPECT_EQ(held[4], (TGraphPoint{42, 42}));
  EXPECT_EQ(approx[4].X, t[4].X);
}

TEST_F(Series, BuildGivesTheSameBitsOnAnyNumberOfThreads) {
  TDTF03::SetEvaluation(TDTF03::TEvaluation::Direct);  // the threaded point-by-point sums
  dtf.Evaluation = TDTF03::TEvaluation::Direct;        // the fixture's engine already exists
  const TD1ArrT t = TabulatePoints(-2, 5, 1001, [](Extended x) { return expl(-x * x) + x; });
  Run(-2, 5, t, 1);
  const auto build = [&](unsigned threads) {
    SetWorkerLimit(threads);
    TGraphArr a, e;
    BuildApproximation(t, &dtf, a, e);
    // Joins both curves in one vector, approximation first, so 1001 points give 2002 entries.
    std::vector<TGraphPoint> v(a.begin(), a.end());
    v.insert(v.end(), e.begin(), e.end());
    return v;
  };
  const auto one = build(1);
  ASSERT_EQ(one.size(), 2002u);
  for (unsigned n : {2u, 3u, 0u}) {
    const auto many = build(n);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      // An 80-bit extended has 10 bytes of value and the rest is padding with no defined content,
      // so comparing sizeof bytes could fail on equal numbers. Unlike ==, this also tells -0 from
      // 0.
      ASSERT_EQ(std::memcmp(&one[i].X, &many[i].X, 10), 0) << n << " " << i;
      ASSERT_EQ(std::memcmp(&one[i].Y, &many[i].Y, 10), 0) << n << " " << i;
    }
  }
}

TEST_F(Series, BuildWidensANarrowIntervalOnceThenRunsOnThreads) {
  const TD1ArrT t = TabulatePoints(0, 1e-12L, 200, [](Extended x) { return 1 + x; });
  dtf.SetXE(1);
  dtf.CalcCoefficients(std::vector<Extended>(200, 1.0L));  // a table of C0 = 1
  // Set directly after the coefficients were computed on [0, 1], so BuildApproximation is the
  // first to meet the narrow interval. Widening writes XE, which the workers read, so it has to be
  // done before they start.
  dtf.XE = 1e-12L;
  SetWorkerLimit(3);
  TGraphArr a, e;
  BuildApproximation(t, &dtf, a, e);
  EXPECT_EQ(dtf.XE, 1e-10L);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(double(a[i].Y), 1, 1e-15);
}

TEST_F(Series, BuildStopsAtTheFirstFailingPoint) {
  // The error of a point whose function value is -huge overflows.
  TD1ArrT t = TabulatePoints(0, 1, 300, [](Extended) { return 0; });
  dtf.SetXE(1);
  dtf.CalcCoefficients(std::vector<Extended>(300, 1.0L));
  dtf.Harm[0].Cn = 1e4932L;  // a mean near the top of the range
  t[150].Y = -1e4932L;
  // A second failing point, which with three workers may be reached before point 150; the outcome
  // must still be that of the first.
  t[250].Y = -1e4932L;
  for (unsigned n : {1u, 3u}) {
    SetWorkerLimit(n);
    TGraphArr a(300), e(300);
    // The table's X values lie in [0, 1], so -1 marks a point that was never written.
    for (auto& p : a) p = {-1, -1};
    for (auto& p : e) p = {-1, -1};
    EXPECT_THROW(BuildApproximation(t, &dtf, a, e), EFloatError) << n;
    EXPECT_EQ(a[149].X, t[149].X) << n;
    EXPECT_EQ(e[149].X, t[149].X) << n;
    EXPECT_EQ(a[150].X, t[150].X) << n;  // its series value was taken
    // The series value at 150 is stored, but the subtraction 1e4932 - (-1e4932) overflows before
    // the error can be.
    EXPECT_EQ(e[150], (TGraphPoint{-1, -1})) << n;
    // Even with three workers, nothing after the failing point may show in the caller's arrays.
    EXPECT_EQ(a[151], (TGraphPoint{-1, -1})) << n;
  }
}

// --- ReportDtfSums ---------------------------------------------------------

TEST_F(Series, SumsReportLayout) {
  TJournal journal;
  journal.Add("earlier table");
  Run(-kPi, kPi, TabulatePoints(-kPi, kPi, 50, Trig), 1);  // N even: four-point terms
  ASSERT_EQ(dtf.NHarm, 12);
  ReportDtfSums(&dtf, journal);
  // Harmonics 0 to 12 give 13 blocks of four sums and a blank line, 65 lines; the exact count also
  // proves the earlier line is gone.
  ASSERT_EQ(journal.Lines.size(), 13u * 5);
  for (std::size_t n = 0; n <= 12; ++n) {
    const auto& h = dtf.Harm[n];
    const std::string k = std::to_string(n);
    const std::string* l = &journal.Lines[n * 5];
    EXPECT_EQ(l[0], "SSn" + k + "=" + FloatToGeneral(h.SSn));
    EXPECT_EQ(l[1], "MSn" + k + "=" + FloatToGeneral(h.MSn));
    EXPECT_EQ(l[2], "SCs" + k + "=" + FloatToGeneral(h.SCs));
    EXPECT_EQ(l[3], "MCs" + k + "=" + FloatToGeneral(h.MCs));
    EXPECT_EQ(l[4], "");
  }
  // The sine of harmonic 0 is 0 at every point, so this sum is exactly 0.
  EXPECT_EQ(journal.Lines[0], "SSn0=0");
  EXPECT_EQ(journal.Lines[60].rfind("SSn12=", 0), 0u);
  EXPECT_NE(journal.Lines[61], "MSn12=0");
}

TEST_F(Series, SumsReportOfNoTableEmptiesTheJournal) {
  TJournal journal;
  journal.Add("earlier table");
  ReportDtfSums(&dtf, journal);
  EXPECT_TRUE(journal.Lines.empty());
  journal.Add("x");
  // A null engine also clears the journal, whereas BuildApproximation leaves its outputs alone;
  // the line added just before gives this call something to remove.
  ReportDtfSums(nullptr, journal);
  EXPECT_TRUE(journal.Lines.empty());
}

}  // namespace
