// The spectral path against the direct one: every field of the harmonic records
// and the series at the tabulated points; the choice of path; failures, which
// must come out as on the direct path whichever path was asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/dialog_fixture.h"
#include "core/approx.h"
#include "base/fp.h"
#include "dtf/dtf03.h"
#include "core/run.h"
#include "grid.h"
#include "base/parallel.h"

using namespace fa::base;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using Path = TDTF03::TEvaluation;

// The agreement asked of the two paths, relative to the largest |y|.
constexpr Extended kTolerance = 1e-15L;

Extended MaxAbs(const std::vector<Extended>& v) {
  Extended m = 0;
  for (Extended x : v) m = std::max(m, fabsl(x));
  return m;
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

bool SameBits(const THarmonicTable& a, const THarmonicTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t n = 0; n < a.size(); ++n) {
    const Extended* x = &a[n].ESn;
    const Extended* y = &b[n].ESn;
    for (int k = 0; k < 12; ++k)
      if (!SameBits(x[k], y[k])) return false;
  }
  return true;
}

bool SameBits(const TGraphArr& a, const TGraphArr& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i].X, b[i].X) || !SameBits(a[i].Y, b[i].Y)) return false;
  return true;
}

struct Outcome {
  THarmonicTable harm;
  TSinCos cur, next;
  TGraphArr approx, error;
  std::string failure;  // what() of the EFloatError, if any
};

class Paths : public EngineTest {
 protected:
  // A run of the engine on a fresh object, then the series at the tabulated X.
  // seriesPath: the setting for BuildApproximation, by default the same.
  static Outcome Run(Path path, std::uint8_t method, Extended xb, Extended xe, const TGrid& t,
                     std::optional<Path> seriesPath = std::nullopt) {
    TDTF03::SetEvaluation(path);
    TDTF03 e;
    e.Method = method;
    e.SetInterval(xb, xe);
    Outcome o;
    try {
      e.CalcCoefficients(t.y);
      e.Evaluation = seriesPath.value_or(path);  // the engine's own, not the default
      BuildApproximation(t.points, &e, o.approx, o.error);
    } catch (const EFloatError& ex) {
      o.failure = ex.what();
    }
    o.harm = e.Harm;
    o.cur = e.SCCur;
    o.next = e.SCNext;
    return o;
  }
};

// Largest difference of the two phases on the circle.
Extended PhaseGap(Extended p, Extended q) {
  const Extended d = fabsl(p - q);
  return std::min(d, 2 * kPi - d);
}

struct Case {
  const char* name;
  std::function<Extended(Extended)> f;
  Extended xb, xe;
  int n;
};

TEST_F(Paths, SpectralAgreesWithDirectOnEveryField) {
  const std::vector<Case> cases = {
      {"sin", [](Extended x) { return sinl(x); }, -3.14159265358979L, 3.14159265358979L, 1001},
      {"sin", [](Extended x) { return sinl(3 * x) + 0.5L; }, 0.5L, 7.25L, 1000},
      {"exp", [](Extended x) { return expl(x); }, -3.14159265358979L, 3.14159265358979L, 4097},
      {"exp", [](Extended x) { return expl(x / 4); }, -10, -4, 1000},
      {"square", [](Extended x) { return x * x; }, -3.14159265358979L, 3.14159265358979L, 4096},
      {"square", [](Extended x) { return x * x; }, 2, 1000, 1001},
      {"step", [](Extended x) { return x < 1 ? -2.0L : 3.0L + x; }, -1, 4, 1001},
      {"step", [](Extended x) { return x < 1 ? -2.0L : 3.0L + x; }, -1, 4, 1200},
      {"constant", [](Extended) { return 2.5L; }, 0, 3, 1001},
      {"constant", [](Extended) { return 2.5L; }, 0, 3, 1000},
  };
  Extended largestSeries = 0;  // over the cases, relative to max|y|
  for (const Case& c : cases) {
    const TGrid t = Tabulate(c.xb, c.xe, c.n, c.f);
    const Extended scale = MaxAbs(t.y);
    const Extended a = static_cast<Extended>(c.n - 1);
    for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
      SCOPED_TRACE(testing::Message() << c.name << " on [" << double(c.xb) << ", " << double(c.xe)
                                      << "], N = " << c.n << ", method " << int(method));
      const Outcome d = Run(Path::Direct, method, c.xb, c.xe, t);
      const Outcome s = Run(Path::Spectral, method, c.xb, c.xe, t);
      ASSERT_TRUE(d.failure.empty()) << d.failure;
      ASSERT_TRUE(s.failure.empty()) << s.failure;
      ASSERT_EQ(d.harm.size(), s.harm.size());
      Extended worst = 0;
      for (std::size_t n = 0; n < d.harm.size(); ++n) {
        const THarmonic& p = d.harm[n];
        const THarmonic& q = s.harm[n];
        // The sums are step-scaled integrals: divided by a they compare with y.
        for (auto field : {&THarmonic::ESn, &THarmonic::OSn, &THarmonic::SSn, &THarmonic::ECs,
                           &THarmonic::OCs, &THarmonic::SCs})
          worst = std::max(worst, fabsl(p.*field - q.*field) / a);
        for (auto field :
             {&THarmonic::MSn, &THarmonic::MCs, &THarmonic::An, &THarmonic::Bn, &THarmonic::Cn})
          worst = std::max(worst, fabsl(p.*field - q.*field));
        // A phase counts as much as its amplitude. It is formed as arcsin(Bn/Cn),
        // which near pi/2 and 3pi/2 turns the last bit of Bn/Cn into up to 5e-10
        // rad on either path; there An and Bn above carry the comparison.
        if (p.Cn > 1e-12L * scale && fabsl(p.An) >= 1e-3L * p.Cn)
          worst = std::max(worst, PhaseGap(p.Pn, q.Pn) * p.Cn);
        // The four-point term is formed identically on both paths.
        EXPECT_TRUE(SameBits(p.MSn, q.MSn) && SameBits(p.MCs, q.MCs)) << n;
      }
      EXPECT_LE(worst / scale, kTolerance);
      EXPECT_TRUE(SameBits(d.cur.Sin, s.cur.Sin) && SameBits(d.next.Cos, s.next.Cos));

      // The series of one table (the direct one) by either path.
      ASSERT_EQ(d.approx.size(), t.points.size());
      const Outcome ds = Run(Path::Direct, method, c.xb, c.xe, t, Path::Spectral);
      ASSERT_TRUE(SameBits(ds.harm, d.harm));
      ASSERT_EQ(ds.approx.size(), t.points.size());
      Extended worstSeries = 0;
      for (std::size_t i = 0; i < t.points.size(); ++i) {
        ASSERT_TRUE(SameBits(ds.approx[i].X, t.points[i].X) &&
                    SameBits(ds.error[i].X, t.points[i].X));
        worstSeries = std::max(worstSeries, fabsl(d.approx[i].Y - ds.approx[i].Y));
        ASSERT_EQ(ds.error[i].Y, ds.approx[i].Y - t.points[i].Y);
      }
      EXPECT_LE(worstSeries / scale, kTolerance);
      largestSeries = std::max(largestSeries, worstSeries / scale);
    }
  }
  // The figure the performance notes quote for one table by either path.
  std::printf("the series of one harmonic table by either path: within %.2Lg of max|y|\n",
              largestSeries);
}

TEST_F(Paths, AutoKeepsSmallRunsDirectAndTakesTheSpectralPathAboveTheLimit) {
  const auto f = [](Extended x) { return expl(sinl(2 * x)) + x; };
  for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
    for (const int n : {257, 256, 4097, 4096}) {
      SCOPED_TRACE(testing::Message() << "N = " << n << ", method " << int(method));
      const TGrid t = Tabulate(-3.14159265358979L, 3.14159265358979L, n, f);
      const bool spectral = TDTF03::SpectralPays(static_cast<std::uint64_t>(n),
                                                 static_cast<std::uint64_t>((n - 1) / 4 + 1));
      EXPECT_EQ(spectral, n > 1000);
      const Outcome autoRun = Run(Path::Auto, method, -3.14159265358979L, 3.14159265358979L, t);
      const Outcome chosen = Run(spectral ? Path::Spectral : Path::Direct, method,
                                 -3.14159265358979L, 3.14159265358979L, t);
      EXPECT_TRUE(SameBits(autoRun.harm, chosen.harm));
      EXPECT_TRUE(SameBits(autoRun.approx, chosen.approx));
      EXPECT_TRUE(SameBits(autoRun.error, chosen.error));
    }
  }
}

TEST_F(Paths, SeriesOffTheEngineGridIsEvaluatedPointByPoint) {
  const TGrid t = Tabulate(-1, 2, 1201, [](Extended x) { return x * x * x; });
  TDTF03::SetEvaluation(Path::Auto);
  TDTF03 e;
  e.SetXE(2);
  e.SetXB(-1);
  e.CalcCoefficients(t.y);
  const auto build = [&](Path path, const TD1ArrT& points) {
    e.Evaluation = path;
    TGraphArr a, err;
    BuildApproximation(points, &e, a, err);
    return std::make_pair(a, err);
  };
  // One X off the grid by an ulp; a table of another length (as after a run
  // of five points, which leaves the previous harmonics); an interval that
  // no longer matches the points.
  TD1ArrT moved = t.points;
  moved[600].X = nextafterl(moved[600].X, 10);
  TD1ArrT shorter(t.points.begin(), t.points.begin() + 5);
  for (const TD1ArrT* points : {&moved, &shorter}) {
    const auto direct = build(Path::Direct, *points);
    const auto forced = build(Path::Spectral, *points);
    EXPECT_TRUE(SameBits(direct.first, forced.first));
    EXPECT_TRUE(SameBits(direct.second, forced.second));
  }
  e.XE = 2.5L;
  const auto direct = build(Path::Direct, t.points);
  const auto forced = build(Path::Spectral, t.points);
  EXPECT_TRUE(SameBits(direct.first, forced.first));
}

TEST_F(Paths, NarrowIntervalIsStillWidenedOnTheSpectralSetting) {
  const TGrid t = Tabulate(0, 1e-12L, 1201, [](Extended x) { return 1 + x; });
  TDTF03::SetEvaluation(Path::Spectral);
  TDTF03 e;
  e.SetXE(1);
  e.CalcCoefficients(std::vector<Extended>(1201, 1.0L));
  e.XE = 1e-12L;
  TGraphArr a, err;
  BuildApproximation(t.points, &e, a, err);
  EXPECT_EQ(e.XE, 1e-10L);
  for (std::size_t i = 0; i < t.points.size(); ++i) EXPECT_NEAR(double(a[i].Y), 1, 1e-15);
}

// --- failures ----------------------------------------------------------------

TEST_F(Paths, FailuresComeOutAsOnTheDirectPath) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended big = std::numeric_limits<Extended>::max() / 2;
  struct Failing {
    const char* name;
    std::function<void(TGrid&)> spoil;
    const char* text;
    // Reported before the sums are formed, the table cleared (harmonic 0's
    // sums go through, its amplitude fails); else the table as the direct
    // path leaves it.
    bool early = false;
  };
  const std::vector<Failing> cases = {
      // Infinity times a sine of 0 in harmonic 0; inside a transform, inf - inf.
      {"infinite value", [&](TGrid& t) { t.y[700] = t.points[700].Y = inf; },
       "Invalid floating point operation"},
      {"infinite end value", [&](TGrid& t) { t.y.back() = t.points.back().Y = inf; },
       "Invalid floating point operation"},
      // Sums beyond the range: the sums of harmonic 0 overflow.
      {"huge values",
       [&](TGrid& t) {
         for (auto& v : t.y) v = big;
       },
       "Floating point overflow"},
      // Beyond the transforms' limit, no sum overflows, B0 squared does.
      {"values beyond the transforms' limit",
       [&](TGrid& t) {
         for (auto& v : t.y) v = std::numeric_limits<Extended>::max() / 8000 * (v + 2);
       },
       "Floating point overflow", true},
  };
  for (const Failing& c : cases) {
    for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
      for (const int n : {1201, 1200}) {
        SCOPED_TRACE(testing::Message() << c.name << ", N = " << n << ", method " << int(method));
        TGrid t = Tabulate(-1, 1, n, [](Extended x) { return x; });
        c.spoil(t);
        const Outcome d = Run(Path::Direct, method, -1, 1, t);
        EXPECT_EQ(d.failure, c.text);
        for (const Path path : {Path::Auto, Path::Spectral}) {
          const Outcome s = Run(path, method, -1, 1, t);
          EXPECT_EQ(s.failure, d.failure);
          EXPECT_TRUE(c.early ? Cleared(s.harm) : SameBits(s.harm, d.harm));
        }
      }
    }
  }
}

// Values beyond the transforms' limit whose run fails fail as fast as values
// at the limit do on the transforms (where C0 overflows when squared), not
// after the direct path's N*(NHarm + 1) sines and cosines (seconds at 16,385
// points, hours at a million), and with the same failure as that path.
TEST_F(Paths, ValuesBeyondTheTransformsLimitFailAsFastAsAtTheLimit) {
  constexpr int kPoints = 16385;
  const Extended limit = std::numeric_limits<Extended>::max() / (16.0L * kPoints);
  using Clock = std::chrono::steady_clock;
  for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "method " << int(method));
    const auto run = [&](Extended top) {
      // Exp's shape, scaled so that its largest value is top.
      const TGrid t = Tabulate(0, 1, kPoints, [&](Extended x) { return top * expl(x - 1); });
      const auto start = Clock::now();
      const Outcome o = Run(Path::Auto, method, 0, 1, t);
      return std::make_pair(o, std::chrono::duration<double>(Clock::now() - start).count());
    };
    const auto [at, atSeconds] = run(limit);
    const auto [beyond, beyondSeconds] = run(4 * limit);
    EXPECT_EQ(at.failure, "Floating point overflow");
    EXPECT_EQ(beyond.failure, "Floating point overflow");
    EXPECT_TRUE(Cleared(beyond.harm));
    EXPECT_LE(beyondSeconds, 2 * atSeconds + 0.25) << atSeconds;
  }
}

// A series of zero amplitudes (no quadrature method) on values above a
// quarter of the range, which the transform may not take: the point-by-point
// values bit for bit (+0, and the error 0 - Y), without its N*(NHarm + 1)
// sines: as fast as on values the transform takes.
TEST_F(Paths, ZeroSeriesOnValuesTooLargeForTheTransformIsFormedAtOnce) {
  constexpr int kPoints = 16385;
  const Extended top = std::numeric_limits<Extended>::max() / 3;
  using Clock = std::chrono::steady_clock;
  for (const Extended xb : {-1.0L, 2.0L}) {
    SCOPED_TRACE(testing::Message() << "xb " << double(xb));
    const auto run = [&](Extended scale, TDTF03& e) {
      const TGrid t =
          Tabulate(xb, xb + 2, kPoints, [&](Extended x) { return scale * (x - xb + 1); });
      TDTF03::SetEvaluation(Path::Auto);
      e.Method = 255;  // no sums
      e.SetInterval(xb, xb + 2);
      e.CalcCoefficients(t.y);
      Outcome o;
      const auto start = Clock::now();
      BuildApproximation(t.points, &e, o.approx, o.error);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      return std::make_tuple(t, o, seconds);
    };
    TDTF03 small, large;
    const auto [st, so, smallSeconds] = run(1, small);
    const auto [t, o, seconds] = run(top, large);
    ASSERT_EQ(o.approx.size(), t.points.size());
    // The point-by-point series at every 64th point (its sines take seconds).
    for (std::size_t i = 0; i < t.points.size(); i += 64) {
      const Extended s = large.SeriesValue(t.points[i].X);
      ASSERT_TRUE(SameBits(o.approx[i].X, t.points[i].X) && SameBits(o.approx[i].Y, s)) << i;
      ASSERT_TRUE(SameBits(o.error[i].X, t.points[i].X) &&
                  SameBits(o.error[i].Y, s - t.points[i].Y))
          << i;
    }
    EXPECT_LE(seconds, 2 * smallSeconds + 0.25) << smallSeconds;
  }
}

TEST_F(Paths, AngleOverflowIsReportedAsOverflowNotAsTheInvalidSineAfterIt) {
  // n*Omega leaves the range; the sine of the infinite angle that follows is an
  // invalid operation, but the overflow came first and decides the text.
  struct Angle {
    Extended xb, xe;
    int n;
  };
  for (const Angle c :
       {Angle{0, 1e-4931L, 9}, Angle{1e-4940L, 1e-4930L, 1680}, Angle{0, 1e-4931L, 1201}}) {
    const TGrid t = Tabulate(c.xb, c.xe, c.n, [](Extended x) { return tanhl(x) + 1; });
    for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
      for (const unsigned threads : {1u, 3u}) {
        SetWorkerLimit(threads);
        for (const Path path : {Path::Direct, Path::Auto, Path::Spectral}) {
          SCOPED_TRACE(testing::Message() << "N = " << c.n << ", method " << int(method)
                                          << ", threads " << threads << ", path " << int(path));
          EXPECT_EQ(Run(path, method, c.xb, c.xe, t).failure, "Floating point overflow");
        }
      }
    }
  }
}

TEST_F(Paths, SeriesAngleOverflowIsReportedAsOverflow) {
  // (i*w)*X overflows at a huge X; its sine would be the invalid operation.
  TGrid t = Tabulate(0, 1, 1201, [](Extended x) { return x; });
  TDTF03 e;
  e.SetXE(1);
  e.CalcCoefficients(t.y);
  EXPECT_THROW(
      {
        try {
          e.SeriesValue(1e4932L);
        } catch (const EFloatError& ex) {
          EXPECT_STREQ(ex.what(), "Floating point overflow");
          throw;
        }
      },
      EFloatError);
  t.points[700].X = 1e4932L;  // off the grid: evaluated point by point
  for (const unsigned threads : {1u, 3u}) {
    SetWorkerLimit(threads);
    TGraphArr a, err;
    try {
      BuildApproximation(t.points, &e, a, err);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& ex) {
      EXPECT_STREQ(ex.what(), "Floating point overflow") << threads;
    }
  }
}

TEST_F(Paths, SeriesFailureComesOutAtTheSamePoint) {
  // The error of a point whose value is -huge overflows.
  TGrid t = Tabulate(0, 1, 1201, [](Extended) { return 0; });
  TDTF03 e;
  e.SetXE(1);
  e.CalcCoefficients(std::vector<Extended>(1201, 1.0L));
  e.Harm[0].Cn = 1e4932L;
  t.points[150].Y = -1e4932L;
  const auto build = [&](Path path) {
    e.Evaluation = path;
    TGraphArr a(1201), err(1201);
    for (auto& p : a) p = {-1, -1};
    for (auto& p : err) p = {-1, -1};
    std::string failure;
    try {
      BuildApproximation(t.points, &e, a, err);
    } catch (const EFloatError& ex) {
      failure = ex.what();
    }
    return std::make_tuple(a, err, failure);
  };
  const auto direct = build(Path::Direct);
  EXPECT_EQ(std::get<2>(direct), "Floating point overflow");
  EXPECT_EQ(std::get<0>(direct)[150].X, t.points[150].X);
  EXPECT_EQ(std::get<1>(direct)[150], (TGraphPoint{-1, -1}));
  for (const Path path : {Path::Auto, Path::Spectral}) {
    const auto other = build(path);
    EXPECT_EQ(std::get<2>(other), std::get<2>(direct));
    EXPECT_TRUE(SameBits(std::get<0>(other), std::get<0>(direct)));
    EXPECT_TRUE(SameBits(std::get<1>(other), std::get<1>(direct)));
  }
}

}  // namespace
