// The truncated series summed with factors: the factors themselves, the
// weighted series on both paths against a sum written out here, the
// overshoot next to the jumps of a square wave for each method, and the
// convergence study of each method against its weighted series.
#include "dtf/summation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/parallel.h"
#include "dtf/convergence.h"
#include "dtf/spectral.h"
#include "grid.h"

using namespace fa::base;
using namespace fa::dtf;

namespace {

using Path = TDTF03::TEvaluation;

TEST(SummationFactor, FallsFromOneAsEachMethodSays) {
  const struct {
    TSummation method;
    std::int64_t n, m;
    long double factor;
  } cases[] = {
      {TSummation::Partial, 0, 64, 1},
      {TSummation::Partial, 64, 64, 1},
      {TSummation::Fejer, 0, 64, 1},
      {TSummation::Fejer, 13, 64, 1 - 13.0L / 65},
      {TSummation::Fejer, 64, 64, 1.0L / 65},
      {TSummation::Fejer, 1, 1, 0.5L},
      {TSummation::Lanczos, 0, 0, 1},
      {TSummation::Lanczos, 32, 63, 2 / kPi},
      {TSummation::Lanczos, 1, 2, sinl(kPi / 3) / (kPi / 3)},
      {TSummation::Hann, 0, 7, 1},
      {TSummation::Hann, 32, 63, 0.5L},
      {TSummation::Hann, 16, 63, (1 + sqrtl(0.5L)) / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SummationName(c.method)) + " n " + std::to_string(c.n) + " M " +
                 std::to_string(c.m));
    EXPECT_NEAR(double(SummationFactor(c.method, c.n, c.m)), double(c.factor), 1e-18);
  }
}

long double SquareWave(long double x) {
  const long double s = sinl(x);
  return s > 0 ? 1 : s < 0 ? -1 : 0;
}

class Summation : public EngineTest {
 protected:
  void Compute(Path path) {
    TDTF03::SetEvaluation(path);
    dtf.Evaluation = path;  // the fixture's engine already exists
    grid = Tabulate(-kPi, kPi, 4097, SquareWave);
    dtf.SetInterval(-kPi, kPi);
    dtf.CalcCoefficients(grid.y);
  }
  // Sum over n = 0..M of factor(n)*(An sin(n w x) + Bn cos(n w x)), each
  // factor written out here.
  long double WeightedSum(TSummation method, std::int32_t m, long double x) const {
    const long double w = 2 * kPi / (dtf.XE - dtf.XB);
    long double s = 0;
    for (std::int32_t n = 0; n <= m; ++n) {
      const long double t = static_cast<long double>(n) / (m + 1);
      long double f = 1;
      if (n > 0 && method == TSummation::Fejer) f = 1 - t;
      if (n > 0 && method == TSummation::Lanczos) f = sinl(kPi * t) / (kPi * t);
      if (n > 0 && method == TSummation::Hann) f = (1 + cosl(kPi * t)) / 2;
      s += f * (dtf.Harm[n].An * sinl(n * w * x) + dtf.Harm[n].Bn * cosl(n * w * x));
    }
    return s;
  }
  TGrid grid;
};

// Sign(Sin(X)) on [-pi, pi], 4,097 points, M = 64: the partial sums overshoot
// the jump by the Gibbs 9 %, the weighted sums much less, and Fejer's (a mean
// of partial sums, a positive kernel) not at all.
TEST_F(Summation, SquareWaveOvershootByMethodOnBothPaths) {
  const struct {
    TSummation method;
    long double low, high;  // bounds of the largest value of the series
  } cases[] = {
      {TSummation::Partial, 1.17L, 1.19L},
      {TSummation::Lanczos, 1.01L, 1.03L},
      {TSummation::Hann, 1.0L, 1.02L},
      {TSummation::Fejer, 0.98L, 1 + 1e-9L},
  };
  constexpr std::int32_t kM = 64;
  for (const Path path : {Path::Direct, Path::Spectral}) {
    Compute(path);
    ASSERT_EQ(dtf.NHarm, 1024);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(SummationName(c.method)) +
                   (path == Path::Direct ? " direct" : " spectral"));
      TGraphArr approx, error;
      SeriesAndError(dtf, grid.points, approx, error, kM, c.method);
      ASSERT_EQ(approx.size(), grid.points.size());
      long double top = -1;
      for (std::size_t i = 0; i < approx.size(); ++i) top = std::max(top, approx[i].Y);
      EXPECT_GE(top, c.low);
      EXPECT_LE(top, c.high);
      long double worst = 0;
      for (std::size_t i = 0; i < approx.size(); i += 3) {
        const long double x = grid.points[i].X;
        worst = std::max(worst, fabsl(approx[i].Y - WeightedSum(c.method, kM, x)));
        ASSERT_EQ(approx[i].X, x);
        ASSERT_EQ(error[i].Y, approx[i].Y - grid.points[i].Y) << i;
      }
      EXPECT_LT(double(worst), 1e-13);
    }
  }
}

// The partial sums through the method's entry are the plain series bit for
// bit; the engine's own table is left as it was by a weighted series.
TEST_F(Summation, PartialIsThePlainSeriesAndTheTableStays) {
  for (const Path path : {Path::Direct, Path::Spectral}) {
    Compute(path);
    const THarmonicTable before = dtf.Harm;
    TGraphArr plain, plainErr, partial, partialErr, fejer, fejerErr;
    SeriesAndError(dtf, grid.points, plain, plainErr, 40);
    SeriesAndError(dtf, grid.points, partial, partialErr, 40, TSummation::Partial);
    SeriesAndError(dtf, grid.points, fejer, fejerErr, 40, TSummation::Fejer);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(0, std::memcmp(&plain[i].Y, &partial[i].Y, 10)) << i;
      ASSERT_EQ(0, std::memcmp(&plainErr[i].Y, &partialErr[i].Y, 10)) << i;
    }
    ASSERT_EQ(dtf.Harm.size(), before.size());
    for (std::size_t n = 0; n < before.size(); ++n) {
      ASSERT_EQ(dtf.Harm[n].An, before[n].An) << n;
      ASSERT_EQ(dtf.Harm[n].Bn, before[n].Bn) << n;
      ASSERT_EQ(dtf.Harm[n].Cn, before[n].Cn) << n;
    }
  }
}

Extended Smooth(Extended x) { return expl(cosl(x)); }
Extended Ramp(Extended x) { return x; }

// Every row of a method's study is the weighted series of its order as
// SeriesAndError(..., M, method) gives it: Emax bit for bit, Erms to rounding.
// 4,097 points (Auto): the orders up to 15 point by point, the others by
// transform, M = 64 and NHarm among them; 301 points on the direct path;
// 1,001 points of a smooth function, Auto; and the cosine and sine series of
// the even and odd extensions on each path (their own transforms, angles
// from XB).
// A study transforms at one length for all its orders: at a Bluestein length
// (16,411 intervals, a prime) it makes the chirp once, whatever the method,
// and keeps neither it nor a plan after. On one worker, so that no two
// orders' transforms run at once (and share the chirp anyway).
TEST_F(Summation, AStudyAtABluesteinLengthMakesItsChirpOnce) {
  SetWorkerLimit(1);
  for (const TSummation method : {TSummation::Partial, TSummation::Fejer}) {
    SCOPED_TRACE(SummationName(method));
    TDTF03::SetEvaluation(Path::Spectral);
    dtf.Evaluation = Path::Spectral;
    grid = Tabulate(-kPi, kPi, 16412, Smooth);
    dtf.SetInterval(-kPi, kPi);
    dtf.CalcCoefficients(grid.y);
    const std::uint64_t made = TransformChirpsMade();
    const std::size_t plans = LiveTransformPlans(), chirps = LiveTransformChirps();
    ASSERT_FALSE(SeriesConvergence(dtf, grid.points, method).empty());
    EXPECT_EQ(TransformChirpsMade(), made + 1);
    EXPECT_EQ(LiveTransformPlans(), plans);
    EXPECT_EQ(LiveTransformChirps(), chirps);
  }
  SetWorkerLimit(0);
}

TEST_F(Summation, StudyRowsAreTheWeightedSeriesOfEachOrder) {
  using Ext = TDTF03::TExtension;
  struct Case {
    Path path;
    int points;
    Extended (*f)(Extended);
    TSummation method;
    Ext extension = Ext::Periodic;
  };
  const Case cases[] = {
      {Path::Auto, 4097, SquareWave, TSummation::Fejer},
      {Path::Spectral, 4097, SquareWave, TSummation::Hann},
      {Path::Direct, 301, Ramp, TSummation::Lanczos},
      {Path::Auto, 1001, Smooth, TSummation::Hann},
      {Path::Auto, 4097, Ramp, TSummation::Fejer, Ext::Even},
      {Path::Spectral, 1001, Smooth, TSummation::Lanczos, Ext::Odd},
      {Path::Direct, 301, Ramp, TSummation::Hann, Ext::Odd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SummationName(c.method)) + " " + std::to_string(c.points) + " " +
                 std::to_string(static_cast<int>(c.extension)));
    TDTF03::SetEvaluation(c.path);
    dtf.Evaluation = c.path;
    grid = Tabulate(-kPi, kPi, c.points, c.f);
    dtf.Extension = c.extension;
    dtf.SetInterval(-kPi, kPi);
    dtf.CalcCoefficients(grid.y);
    const std::vector<TConvergenceRow> rows = SeriesConvergence(dtf, grid.points, c.method);
    ASSERT_EQ(rows.size(), ConvergenceOrders(dtf.NHarm, grid.points.size()).size());
    EXPECT_EQ(rows.back().M, dtf.NHarm);
    bool sawM64 = false;
    for (const TConvergenceRow& r : rows) {
      TGraphArr approx, error;
      SeriesAndError(dtf, grid.points, approx, error, r.M, c.method);
      ASSERT_TRUE(RowIsOfErrors(r, error));
      sawM64 = sawM64 || r.M == 64;
    }
    if (c.points == 4097) {
      EXPECT_TRUE(sawM64);
    }
  }
  // The last row is the weighted series of every harmonic.
  dtf.Extension = Ext::Periodic;
  dtf.CalcCoefficients(grid.y);
  TGraphArr all, allErr;
  SeriesAndError(dtf, grid.points, all, allErr, kAllHarmonics, TSummation::Hann);
  Extended eMax = 0;
  for (const TGraphPoint& e : allErr) eMax = std::max(eMax, fabsl(e.Y));
  EXPECT_TRUE(SameBits(SeriesConvergence(dtf, grid.points, TSummation::Hann).back().EMax, eMax));
}

// The partial sums are the plain study, row for row; a weighted study does
// not depend on the number of threads.
TEST_F(Summation, PartialStudyIsThePlainStudyAndThreadsChangeNothing) {
  for (const int points : {257, 4097}) {
    SCOPED_TRACE(points);
    TDTF03::SetEvaluation(Path::Auto);
    dtf.Evaluation = Path::Auto;
    grid = Tabulate(-kPi, kPi, points, SquareWave);
    dtf.SetInterval(-kPi, kPi);
    dtf.CalcCoefficients(grid.y);
    const std::vector<TConvergenceRow> plain = SeriesConvergence(dtf, grid.points);
    EXPECT_EQ(SeriesConvergence(dtf, grid.points, TSummation::Partial), plain);
    SetWorkerLimit(1);
    const std::vector<TConvergenceRow> one =
        SeriesConvergence(dtf, grid.points, TSummation::Lanczos);
    SetWorkerLimit(3);
    const std::vector<TConvergenceRow> three =
        SeriesConvergence(dtf, grid.points, TSummation::Lanczos);
    EXPECT_EQ(one, three);
  }
}

}  // namespace
