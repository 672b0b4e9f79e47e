// The half-range series: the cosine series of the even extension and the sine
// series of the odd one, on both paths, against sums written out here; what
// follows the series (truncation, summation, the convergence study); failures
// and the memory estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "base/fp.h"
#include "core/approx.h"
#include "core/run.h"
#include "dtf/convergence.h"
#include "dtf/spectral.h"
#include "dtf/summation.h"
#include "grid.h"

using namespace fa::base;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using Path = TDTF03::TEvaluation;
using Ext = TDTF03::TExtension;

struct Result {
  THarmonicTable harm;
  TGraphArr approx, error;
  std::string failure;
};

Result RunEngine(Ext ext, Path path, std::uint8_t method, Extended xb, Extended xe, const TGrid& t,
                 std::int32_t lastHarmonic = kAllHarmonics, TSummation sum = TSummation::Partial) {
  TDTF03 e;
  e.Evaluation = path;
  e.Extension = ext;
  e.Method = method;
  e.SetInterval(xb, xe);
  Result r;
  try {
    e.CalcCoefficients(t.y);
    BuildApproximation(t.points, &e, r.approx, r.error, lastHarmonic, sum);
  } catch (const EFloatError& ex) {
    r.failure = ex.what();
  }
  r.harm = e.Harm;
  return r;
}

// Every value of the two tables, bit for bit (the ten bytes of each real).
bool SameBits(const THarmonicTable& a, const THarmonicTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t n = 0; n < a.size(); ++n)
    for (int k = 0; k < 12; ++k)
      if (std::memcmp(&a[n].ESn + k, &b[n].ESn + k, 10) != 0) return false;
  return true;
}

bool SameBits(const TGraphArr& a, const TGraphArr& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i].X, &b[i].X, 10) != 0 || std::memcmp(&a[i].Y, &b[i].Y, 10) != 0)
      return false;
  return true;
}

Extended LargestError(const TGraphArr& error) {
  Extended m = 0;
  for (const TGraphPoint& p : error) m = std::max(m, fabsl(p.Y));
  return m;
}

// The quadrature weights of the grid of a intervals, as the rules weigh
// f_0..f_a (the integral divided by the step).
std::vector<Extended> Weights(std::uint8_t method, int a) {
  std::vector<Extended> w(static_cast<std::size_t>(a) + 1, 0);
  if (method == 0) {
    for (int j = 0; j <= a; ++j) w[j] = j == 0 || j == a ? 0.5L : 1;
    return w;
  }
  const auto simpson = [&](int from) {  // Simpson's rule over [x_from, x_a]
    for (int j = from; j < a; j += 2) {
      w[j] += 1.0L / 3;
      w[j + 1] += 4.0L / 3;
      w[j + 2] += 1.0L / 3;
    }
  };
  if (a % 2 == 0) {
    simpson(0);
  } else {
    // Simpson over [x0, x2], the four-point rule over [x2, x3], Simpson from x3.
    w[0] += 1.0L / 3, w[1] += 4.0L / 3, w[2] += 1.0L / 3;
    w[1] -= 1.0L / 24, w[2] += 13.0L / 24, w[3] += 13.0L / 24, w[4] -= 1.0L / 24;
    simpson(3);
  }
  return w;
}

// The half-range coefficients written out: (2/a) sum w_j y_j cos(n pi j/a)
// (the mean for n = 0) or the same with sin.
std::vector<Extended> ReferenceCoefficients(Ext ext, std::uint8_t method,
                                            const std::vector<Extended>& y, int nharm) {
  const int a = static_cast<int>(y.size()) - 1;
  const std::vector<Extended> w = Weights(method, a);
  std::vector<Extended> c(static_cast<std::size_t>(nharm) + 1);
  for (int n = 0; n <= nharm; ++n) {
    Extended s = 0;
    for (int j = 0; j <= a; ++j) {
      const Extended t = kPi * static_cast<Extended>(n * j) / static_cast<Extended>(a);
      s += w[j] * y[j] * (ext == Ext::Even ? cosl(t) : sinl(t));
    }
    c[n] = (n == 0 ? s : 2 * s) / static_cast<Extended>(a);
  }
  return c;
}

class HalfRange : public EngineTest {};

TEST_F(HalfRange, EvenExtensionOfXConvergesWhereThePeriodicSeriesJumps) {
  // X on [0, 1]: cosine coefficients 2((-1)^n - 1)/(n pi)^2, so B1 = -4/pi^2
  // and the even ones vanish; the periodic series meets the jump from 1 to 0.
  const TGrid t = Tabulate(0, 1, 4097, [](Extended x) { return x; });
  for (const Path path : {Path::Direct, Path::Spectral}) {
    SCOPED_TRACE(path == Path::Direct ? "direct" : "spectral");
    const Result even = RunEngine(Ext::Even, path, 0, 0, 1, t);
    const Result periodic = RunEngine(Ext::Periodic, path, 0, 0, 1, t);
    ASSERT_TRUE(even.failure.empty()) << even.failure;
    ASSERT_EQ(even.harm.size(), 2049u);  // NHarm = (N - 1) div 2
    EXPECT_NEAR(double(even.harm[1].Bn), double(-4 / (kPi * kPi)), 1e-6);
    EXPECT_EQ(even.harm[0].Bn, 0.5L);
    for (std::size_t n = 0; n < even.harm.size(); ++n) {
      EXPECT_EQ(even.harm[n].An, 0) << n;
      if (n >= 2 && n % 2 == 0) {
        EXPECT_LE(fabsl(even.harm[n].Bn), 1e-15L) << n;
      }
    }
    const Extended e = LargestError(even.error), p = LargestError(periodic.error);
    EXPECT_LT(e, p / 100) << double(e) << " against " << double(p);
  }
}

TEST_F(HalfRange, OddExtensionOfSinGivesOneSineCoefficient) {
  // Sin(X) on [0, pi] is its own odd extension: A1 = 1, every B zero.
  // Trapezoids sum sin^2 over whole periods exactly, and so does Simpson's
  // rule on an odd N; Simpson's four-point start (even N) does not, and its
  // unevenness leaks into the higher harmonics.
  const struct {
    std::uint8_t method;
    int n;
    Extended tolerance, error;  // of A1, of the series
  } cases[] = {{0, 257, 1e-12L, 1e-12L},
               {0, 256, 1e-12L, 1e-12L},
               {1, 257, 1e-12L, 1e-12L},
               {1, 256, 1e-6L, 1e-3L}};
  for (const auto& c : cases) {
    const TGrid t = Tabulate(0, kPi, c.n, [](Extended x) { return sinl(x); });
    for (const Path path : {Path::Direct, Path::Spectral}) {
      SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", N = " << c.n << ", "
                                      << (path == Path::Direct ? "direct" : "spectral"));
      const Result r = RunEngine(Ext::Odd, path, c.method, 0, kPi, t);
      ASSERT_TRUE(r.failure.empty()) << r.failure;
      EXPECT_NEAR(double(r.harm[1].An), 1.0, double(c.tolerance));
      for (const THarmonic& h : r.harm) EXPECT_EQ(h.Bn, 0);
      EXPECT_EQ(r.harm[0].Cn, 0);
      EXPECT_LE(LargestError(r.error), c.error);
    }
  }
}

TEST_F(HalfRange, BothPathsGiveTheSumsWrittenOut) {
  const auto f = [](Extended x) { return expl(x) - 3 * x * x; };
  const Extended xb = 0.3L, xe = 2.1L;
  for (const Ext ext : {Ext::Even, Ext::Odd}) {
    for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
      for (const int n : {6, 7, 12, 33, 64}) {
        const TGrid t = Tabulate(xb, xe, n, f);
        const int nharm = (n - 1) / 2;
        const std::vector<Extended> ref = ReferenceCoefficients(ext, method, t.y, nharm);
        Extended scale = 0;
        for (const Extended v : t.y) scale = std::max(scale, fabsl(v));
        for (const Path path : {Path::Direct, Path::Spectral}) {
          SCOPED_TRACE(testing::Message()
                       << (ext == Ext::Even ? "even" : "odd") << ", method " << int(method)
                       << ", N = " << n << ", " << (path == Path::Direct ? "direct" : "spectral"));
          const Result r = RunEngine(ext, path, method, xb, xe, t);
          ASSERT_TRUE(r.failure.empty()) << r.failure;
          ASSERT_EQ(r.harm.size(), ref.size());
          for (int k = 0; k <= nharm; ++k) {
            const THarmonic& h = r.harm[k];
            EXPECT_EQ(ext == Ext::Even ? h.An : h.Bn, 0) << k;
            EXPECT_LE(fabsl((ext == Ext::Even ? h.Bn : h.An) - ref[k]), 1e-17L * scale) << k;
          }
          // The series on the grid: sum of ref_k cos or sin(k pi j/a).
          ASSERT_EQ(r.approx.size(), t.points.size());
          for (int j = 0; j < n; ++j) {
            Extended s = 0;
            for (int k = 0; k <= nharm; ++k) {
              const Extended a = kPi * static_cast<Extended>(k * j) / static_cast<Extended>(n - 1);
              s += ref[k] * (ext == Ext::Even ? cosl(a) : sinl(a));
            }
            EXPECT_LE(fabsl(r.approx[j].Y - s), 1e-16L * scale) << j;
            EXPECT_EQ(r.error[j].Y, r.approx[j].Y - t.y[j]);
          }
        }
      }
    }
  }
}

TEST_F(HalfRange, TruncationSummationAndStudyFollowTheExtension) {
  // Past Auto's limit (4,097 points) and below it (101), so that each of the
  // two series paths is the one a run takes.
  const auto f = [](Extended x) { return x * x * x - x; };
  for (const Ext ext : {Ext::Even, Ext::Odd}) {
    for (const int n : {101, 4097}) {
      SCOPED_TRACE(testing::Message() << (ext == Ext::Even ? "even" : "odd") << ", N = " << n);
      const TGrid t = Tabulate(-1, 2, n, f);
      const Result whole = RunEngine(ext, Path::Auto, 0, -1, 2, t);
      const int m = 7;
      const Result cut = RunEngine(ext, Path::Auto, 0, -1, 2, t, m);
      // The truncated series, from the table of the whole run.
      for (std::size_t j = 0; j < t.points.size(); j += 50) {
        const Extended tj = t.points[j].X + 1;  // measured from Xb
        Extended s = 0;
        for (int k = 0; k <= m; ++k) {
          const THarmonic& h = whole.harm[k];
          const Extended a = static_cast<Extended>(k) * kPi / 3 * tj;
          s += ext == Ext::Even ? h.Bn * cosl(a) : h.An * sinl(a);
        }
        EXPECT_NEAR(double(cut.approx[j].Y), double(s), 1e-14) << j;
      }
      // Fejér's factors on both paths.
      const Result fd = RunEngine(ext, Path::Direct, 0, -1, 2, t, m, TSummation::Fejer);
      const Result fs = RunEngine(ext, Path::Spectral, 0, -1, 2, t, m, TSummation::Fejer);
      for (std::size_t j = 0; j < t.points.size(); ++j)
        ASSERT_NEAR(double(fd.approx[j].Y), double(fs.approx[j].Y), 1e-14) << j;
      // The study's last row is the run's largest error; its first the mean.
      TDTF03 e;
      e.Extension = ext;
      e.SetInterval(-1, 2);
      e.CalcCoefficients(t.y);
      const std::vector<TConvergenceRow> rows = SeriesConvergence(e, t.points);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back().M, e.NHarm);
      EXPECT_EQ(rows.back().EMax, LargestError(whole.error));
    }
  }
}

// The failure is the direct path's. Where harmonic 0's sums fail the table
// is left as the direct path leaves it; where a later harmonic shows the
// failure (the direct path would take N^2/2 sines to reach it), before any
// sum is formed: cleared.
TEST_F(HalfRange, FailuresComeOutAsOnTheDirectPath) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended big = std::numeric_limits<Extended>::max() / 2;
  const struct {
    const char* name;
    std::function<void(TGrid&)> spoil;
    bool earlyEven, earlyOdd;  // reported before the sums
  } cases[] = {
      // The cosine series' harmonic 0 takes no sine: B0 = inf, whose phase is
      // inf/inf. The sine series' harmonic 0 meets inf*sin 0.
      {"infinite value", [&](TGrid& t) { t.y[700] = t.points[700].Y = inf; }, true, false},
      {"infinite end value", [&](TGrid& t) { t.y.back() = t.points.back().Y = inf; }, true, false},
      // The cosine sums of harmonic 0 overflow; the sine series' harmonic 0
      // is zero, its harmonic 1 overflows.
      {"huge values",
       [&](TGrid& t) {
         for (auto& v : t.y) v = big;
       },
       false, true},
      // Beyond the transforms' limit, no sum overflows, B1 (or A1) squared does.
      {"values beyond the transforms' limit",
       [&](TGrid& t) {
         for (auto& v : t.y) v = std::numeric_limits<Extended>::max() / 8000 * (v + 2);
       },
       true, true},
  };
  for (const auto& c : cases) {
    for (const Ext ext : {Ext::Even, Ext::Odd}) {
      for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << (ext == Ext::Even ? "even" : "odd")
                                        << ", method " << int(method));
        TGrid t = Tabulate(-1, 1, 1200, [](Extended x) { return x; });
        c.spoil(t);
        const Result d = RunEngine(ext, Path::Direct, method, -1, 1, t);
        EXPECT_FALSE(d.failure.empty());
        const Result s = RunEngine(ext, Path::Spectral, method, -1, 1, t);
        EXPECT_EQ(s.failure, d.failure);
        if (ext == Ext::Even ? c.earlyEven : c.earlyOdd)
          EXPECT_TRUE(Cleared(s.harm));
        else
          EXPECT_TRUE(SameBits(s.harm, d.harm));
      }
    }
  }
}

// The sine series takes nothing from the value at Xb (its sines there are
// sin 0), so a finite first value beyond the transforms' limit fails no sum
// on either path: the run keeps to the transforms, with the bits of any other
// value there, instead of the direct path's N*NHarm sines. An infinite one
// still fails as on the direct path.
TEST_F(HalfRange, FirstValueBeyondTheTransformsLimitKeepsTheSineSeriesOnTheTransforms) {
  constexpr int kPoints = 1201;
  const Extended limit = std::numeric_limits<Extended>::max() / (16.0L * kPoints);
  const Extended beyond = nextafterl(limit, std::numeric_limits<Extended>::infinity());
  const Extended huge = std::numeric_limits<Extended>::max() / 2;
  for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
    {
      constexpr std::size_t end = 0;
      for (const Extended value : {limit, beyond, huge}) {
        SCOPED_TRACE(testing::Message() << "method " << int(method) << ", "
                                        << static_cast<double>(value / limit) << " of the limit");
        TGrid t = Tabulate(0, 1, kPoints, [](Extended x) { return expl(x) * sinl(3 * x); });
        TGrid other = t;
        t.y[end] = t.points[end].Y = value;
        const auto coefficients = [&](const TGrid& g, Path path) {
          TDTF03 e;
          e.Evaluation = path;
          e.Extension = Ext::Odd;
          e.Method = method;
          e.SetInterval(0, 1);
          e.CalcCoefficients(g.y);
          return e.Harm;
        };
        const Result run = RunEngine(Ext::Odd, Path::Auto, method, 0, 1, t);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
        EXPECT_TRUE(SameBits(run.harm, coefficients(other, Path::Spectral)));
        EXPECT_FALSE(SameBits(run.harm, coefficients(t, Path::Direct)));
      }
      TGrid t = Tabulate(0, 1, kPoints, [](Extended x) { return expl(x) * sinl(3 * x); });
      t.y[end] = t.points[end].Y = std::numeric_limits<Extended>::infinity();
      const Result spectral = RunEngine(Ext::Odd, Path::Auto, method, 0, 1, t);
      const Result direct = RunEngine(Ext::Odd, Path::Direct, method, 0, 1, t);
      EXPECT_FALSE(spectral.failure.empty());
      EXPECT_EQ(spectral.failure, direct.failure);
    }
  }
}

// The transforms run on the workers (FFTW's parallel loops hand them jobs),
// and their plans, made for the same threads on every machine, give the same
// bits on one core or many; 1,000,001 points is a length FFTW factors
// differently for other thread counts.
TEST_F(HalfRange, SpectralPathRunsOnTheWorkersWithTheSameBitsOnAnyNumberOfCores) {
  for (const std::int32_t points : {65537, 1000001}) {
    const TGrid t = Tabulate(-1, 2, points, [](Extended x) { return expl(x) * sinl(5 * x); });
    for (const Ext ext : {Ext::Even, Ext::Odd}) {
      SCOPED_TRACE(testing::Message() << points << (ext == Ext::Even ? " even" : " odd"));
      SetWorkerLimit(1);
      const Result one = RunEngine(ext, Path::Spectral, 1, -1, 2, t);
      ASSERT_TRUE(one.failure.empty()) << one.failure;
      for (const unsigned threads : {2u, 8u}) {
        SetWorkerLimit(threads);
        const std::uint64_t jobs = TransformJobsRun();
        const Result many = RunEngine(ext, Path::Spectral, 1, -1, 2, t);
        EXPECT_GT(TransformJobsRun(), jobs) << threads << " threads";
        EXPECT_TRUE(SameBits(one.harm, many.harm)) << threads << " threads";
        EXPECT_TRUE(SameBits(one.approx, many.approx)) << threads << " threads";
      }
    }
  }
  SetWorkerLimit(0);
}

TEST(HalfRangeMemory, RunEstimateCountsTheLargerHarmonicTable) {
  for (const std::int32_t n : {257, 262145, 4194305}) {
    TRunMemoryShape periodic, half;
    half.HalfRange = true;
    const std::uint64_t extra =
        static_cast<std::uint64_t>((n - 1) / 2 - (n - 1) / 4) * sizeof(THarmonic);
    EXPECT_GE(RunMemoryEstimate(n, half), RunMemoryEstimate(n, periodic) + extra) << n;
  }
}

}  // namespace
