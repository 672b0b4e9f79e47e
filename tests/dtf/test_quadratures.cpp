// The quadrature sums, the coefficient forms and the phase quadrants, against
// plain weighted sums and analytic coefficients; the threaded sums against one
// thread; floating-point failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/dialog_fixture.h"
#include "base/fp.h"
#include "genfunc/genfunc.h"
#include "dtf/dtf03.h"
#include "core/run.h"
#include "grid.h"
#include "base/parallel.h"

using namespace fa::base;
using namespace fa::genfunc;
using namespace fa::dtf;

namespace {

// The tests work on an engine named dtf, which is not declared here and so comes from the base
// class. Expected values are built separately from the engine: weights for the sums, closed
// formulas for the coefficients, and a spelled-out reference for the last bits.
class Quadratures : public EngineTest {
 protected:
  // Sets the method and interval before computing, because CalcCoefficients works from both. The
  // refusals SetInterval returns are dropped, so pass xb below xe; an EFloatError from the
  // computation goes on to the caller.
  void Run(Extended xb, Extended xe, const std::vector<Extended>& y, std::uint8_t method) {
    dtf.Method = method;
    dtf.SetInterval(xb, xe);
    dtf.CalcCoefficients(y);
  }
  // Plain weighted sums over the grid: sum of w_j*y_j*sin/cos(theta(n, j)).
  static void Weighted(const std::vector<Extended>& w, const std::vector<Extended>& y, Extended xb,
                       Extended xe, int n, Extended& s, Extended& c) {
    const int a = static_cast<int>(y.size()) - 1;
    // The step is not multiplied into the sums, so they compare directly with SSn and SCs. The
    // angle uses the absolute x, not the distance from xb. For n = 0 it is 0, which leaves s at 0
    // and makes c the plain weighted sum of y.
    const Extended step = (xe - xb) / a, omega = 2 * kPi / (xe - xb);
    s = c = 0;
    for (int j = 0; j <= a; ++j) {
      const Extended t = (n * omega) * (j * step + xb);
      s += w[static_cast<std::size_t>(j)] * y[static_cast<std::size_t>(j)] * sinl(t);
      c += w[static_cast<std::size_t>(j)] * y[static_cast<std::size_t>(j)] * cosl(t);
    }
  }
};

// Weights of the composite rules, divided by the step.
std::vector<Extended> TrapezoidWeights(int n) {
  // The ends count half because each belongs to one step only. For n = 6 the weights are 0.5, 1,
  // 1, 1, 1, 0.5 and add up to 5, the number of steps. An empty grid is not allowed, since front()
  // and back() need an element.
  std::vector<Extended> w(static_cast<std::size_t>(n), 1.0L);
  w.front() = w.back() = 0.5L;
  return w;
}
// The weights are accumulated with += because neighbouring panels share an end point: 1/3 + 1/3
// gives the inner weight 2/3. For n = 6 the result is 1/3, 31/24, 7/8, 7/8, 31/24, 1/3, which adds
// up to the 5 steps.
std::vector<Extended> SimpsonWeights(int n) {
  std::vector<Extended> w(static_cast<std::size_t>(n), 0);
  int start = 0;
  // An even point count means an odd number of steps, which panels of two steps cannot cover. The
  // step left over, [x2,x3], gets a rule that also reaches out to x1 and x4, so an even n must be
  // at least 6 here.
  if (n % 2 == 0) {  // Simpson on [x0,x2], four-point rule on [x2,x3]
    w[0] += 1.0L / 3, w[1] += 4.0L / 3, w[2] += 1.0L / 3;
    w[1] -= 1.0L / 24, w[2] += 13.0L / 24, w[3] += 13.0L / 24, w[4] -= 1.0L / 24;
    start = 3;
  }
  for (int j = start; j + 2 < n; j += 2) {
    w[static_cast<std::size_t>(j)] += 1.0L / 3;
    w[static_cast<std::size_t>(j + 1)] += 4.0L / 3;
    w[static_cast<std::size_t>(j + 2)] += 1.0L / 3;
  }
  return w;
}

TEST_F(Quadratures, SumsMatchTheWeightsOfEachRule) {
  struct Case {
    std::uint8_t method;
    int n;
  };
  const auto f = [](Extended x) { return expl(sinl(3 * x)) + x * x - 0.25L * x; };
  // The Simpson cases 6 to 9 cover both parities on the smallest grids, where the four-point start
  // and the panels after it have the least room. The pairs 256 and 257 repeat this on long sums.
  for (const Case c : {Case{0, 6}, Case{0, 40}, Case{1, 6}, Case{1, 7}, Case{1, 8}, Case{1, 9},
                       Case{1, 256}, Case{1, 257}}) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", N = " << c.n);
    const Extended xb = -1.25L, xe = 2.5L;
    const auto y = TabulateY(xb, xe, c.n, f);
    Run(xb, xe, y, c.method);
    const auto w = c.method == 0 ? TrapezoidWeights(c.n) : SimpsonWeights(c.n);
    ASSERT_EQ(dtf.Harm.size(), static_cast<std::size_t>((c.n - 1) / 4 + 1));
    for (int k = 0; k <= dtf.NHarm; ++k) {
      Extended s, co;
      Weighted(w, y, xb, xe, k, s, co);
      const auto& h = dtf.Harm[static_cast<std::size_t>(k)];
      // The allowance grows with N because each added point can bring its own rounding error. With
      // N = 257 it is about 2.6e-12.
      EXPECT_NEAR(static_cast<double>(h.SSn), static_cast<double>(s), 1e-14 * c.n) << k;
      EXPECT_NEAR(static_cast<double>(h.SCs), static_cast<double>(co), 1e-14 * c.n) << k;
    }
  }
}

TEST_F(Quadratures, PartialSumsOfTheFourPointStart) {
  const auto f = [](Extended x) { return 1 + x * x * x; };
  const Extended xb = 0.5L, xe = 3;
  // Six points make five steps and need the four-point term; seven points make six steps and are
  // covered by panels alone. Both give one harmonic above 0, so Harm[1] exists.
  for (int n : {6, 7}) {
    SCOPED_TRACE(n);
    const auto y = TabulateY(xb, xe, n, f);
    Run(xb, xe, y, 1);
    const int a = n - 1;
    const Extended step = (xe - xb) / a, omega = 2 * kPi / (xe - xb);
    const auto fs = [&](int j) {
      return y[static_cast<std::size_t>(j)] * sinl(omega * (j * step + xb));
    };
    const auto& h = dtf.Harm[1];
    if (n == 6) {  // panels [0,2] and [3,5], the four-point term on [2,3]
      EXPECT_NEAR(double(h.ESn), double(fs(0) + fs(2) + fs(3) + fs(5)), 1e-15);
      EXPECT_NEAR(double(h.OSn), double(fs(1) + fs(4)), 1e-15);
      EXPECT_NEAR(double(h.MSn), double((13 * (fs(2) + fs(3)) - fs(1) - fs(4)) / 24), 1e-15);
      EXPECT_NE(h.MSn, 0);
      EXPECT_NE(h.MCs, 0);
    } else {  // three panels, each inner end counted twice
      EXPECT_NEAR(double(h.ESn), double(fs(0) + 2 * fs(2) + 2 * fs(4) + fs(6)), 1e-15);
      EXPECT_NEAR(double(h.OSn), double(fs(1) + fs(3) + fs(5)), 1e-15);
      EXPECT_EQ(h.MSn, 0);
      EXPECT_EQ(h.MCs, 0);
    }
    // Compared exactly, not within a tolerance: the total must come from the stored partial sums
    // by this very expression. A different grouping could change the last bit.
    EXPECT_EQ(h.SSn, (h.OSn * 4 + h.ESn) / 3 + h.MSn);
    // Both rules integrate a cubic exactly: harmonic 0's cosine sum times the
    // step is the integral, and its sine sums are all zero.
    const Extended integral = (xe - xb) + (xe * xe * xe * xe - xb * xb * xb * xb) / 4;
    // For 1 + x^3 on [0.5, 3] the integral is 2.5 + (81 - 0.0625)/4 = 22.734375. The step is
    // multiplied in here because the stored sums leave it out.
    EXPECT_NEAR(double(dtf.Harm[0].SCs * step), double(integral), 1e-15);
    EXPECT_EQ(dtf.Harm[0].SSn, 0);
    EXPECT_EQ(dtf.Harm[0].ESn, 0);
    EXPECT_EQ(dtf.Harm[0].MSn, 0);
  }
}

TEST_F(Quadratures, TrapezoidsLeaveTheSimpsonFieldsZero) {
  Run(0, 2, TabulateY(0, 2, 11, [](Extended x) { return x * x; }), 0);
  for (const auto& h : dtf.Harm) {
    EXPECT_EQ(h.ESn, 0);
    EXPECT_EQ(h.OSn, 0);
    EXPECT_EQ(h.MSn, 0);
    EXPECT_EQ(h.ECs, 0);
    EXPECT_EQ(h.OCs, 0);
    EXPECT_EQ(h.MCs, 0);
  }
  // Without this check the test would also pass if nothing had been computed at all.
  EXPECT_NE(dtf.Harm[1].SSn, 0);
}

TEST_F(Quadratures, ConstantFunction) {
  struct Case {
    std::uint8_t method;
    int n;
    bool higherZero;
  };
  for (const Case c :
       {Case{0, 256, true}, Case{0, 257, true}, Case{1, 257, true}, Case{1, 256, false}}) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", N = " << c.n);
    TDTF03 e;
    e.Method = c.method;
    e.SetXE(3);
    e.CalcCoefficients(std::vector<Extended>(static_cast<std::size_t>(c.n), 2.5L));
    // Near 2.5 adjacent doubles lie about 4e-16 apart, so a tolerance of 1e-17 asks for exactly
    // 2.5 once the value is rounded to double.
    EXPECT_NEAR(double(e.GetBn(0)), 2.5, 1e-17);
    EXPECT_NEAR(double(e.GetCn(0)), 2.5, 1e-17);
    // An is exactly 0 in harmonic 0, so Cn equals Bn, the ratio is 1 and the phase is arcsin(1).
    EXPECT_EQ(e.GetPn(0), kPi / 2);
    EXPECT_EQ(e.GetAn(0), 0);
    Extended maxC = 0;
    for (int k = 1; k <= e.NHarm; ++k)
      maxC = std::max(maxC, e.GetCn(static_cast<std::uint16_t>(k)));
    if (c.higherZero) {
      // Exact zero can be asked for because amplitudes up to 1e-12 are cut to 0; the rounding
      // residue of the cancelled sums falls below that limit.
      EXPECT_EQ(maxC, 0);
    } else {  // the four-point start breaks the symmetry over the period
      EXPECT_GT(maxC, 0.0019L);
      EXPECT_LT(maxC, 0.0025L);
    }
  }
}

TEST_F(Quadratures, AnalyticCoefficients) {
  // y = 0.75 + 2 sin x - 3 cos 2x + 0.5 sin 3x on [-pi, pi]: over a whole period
  // both rules (N odd for Simpson) are exact for these harmonics.
  const auto f = [](Extended x) {
    return 0.75L + 2 * sinl(x) - 3 * cosl(2 * x) + 0.5L * sinl(3 * x);
  };
  for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int(method));
    Run(-kPi, kPi, TabulateY(-kPi, kPi, 257, f), method);
    ASSERT_EQ(dtf.NHarm, 64);
    // Indexed by harmonic: a holds the sine and b the cosine amplitudes, so -3 cos 2x becomes b[2]
    // = -3. The constant term appears undoubled as b[0]. Harmonics from 4 up are expected to be 0.
    const Extended a[] = {0, 2, 0, 0.5L}, b[] = {0.75L, 0, -3, 0};
    for (int k = 0; k <= 64; ++k) {
      const auto n = static_cast<std::uint16_t>(k);
      EXPECT_NEAR(double(dtf.GetAn(n)), k < 4 ? double(a[k]) : 0.0, 1e-15) << k;
      EXPECT_NEAR(double(dtf.GetBn(n)), k < 4 ? double(b[k]) : 0.0, 1e-15) << k;
    }
    EXPECT_NEAR(double(dtf.GetCn(2)), 3, 1e-15);
    // Bn is negative and An is only rounding noise. Either sign of An gives the same phase, since
    // pi/2 + pi and 2*pi - pi/2 are both 3*pi/2.
    EXPECT_NEAR(double(dtf.GetPn(2)), double(3 * kPi / 2), 1e-15);
    EXPECT_NEAR(double(cosl(dtf.GetPn(1))), 1, 1e-15);  // 0 or just below 2*pi
    EXPECT_NEAR(double(dtf.GetPn(0)), double(kPi / 2), 1e-15);
    EXPECT_EQ(dtf.GetCn(10), 0);  // below the threshold: exactly zero
    EXPECT_EQ(dtf.GetPn(10), 0);
  }
}

TEST_F(Quadratures, OddFunctionHasNoMean) {
  Run(-kPi, kPi, TabulateY(-kPi, kPi, 101, [](Extended x) { return x * x * x; }), 0);
  // The grid is symmetric about 0, so the values cancel in pairs. What rounding leaves is below
  // the amplitude threshold, which sets both amplitude and phase to exactly 0.
  EXPECT_EQ(dtf.GetCn(0), 0);
  EXPECT_EQ(dtf.GetPn(0), 0);
  EXPECT_GT(dtf.GetCn(1), 1);
}

TEST_F(Quadratures, NegativeMeanGivesThreeHalvesPi) {
  // Half a period of the sine, with a mean of -2/pi, about -0.64. The negative Bn of harmonic 0 is
  // what leads to the phase 3*pi/2, while the amplitude stays positive.
  Run(-kPi, 0, TabulateY(-kPi, 0, 257, [](Extended x) { return sinl(x); }), 1);
  EXPECT_LT(dtf.GetBn(0), 0);
  EXPECT_EQ(dtf.GetCn(0), -dtf.GetBn(0));
  EXPECT_EQ(dtf.GetPn(0), 3 * kPi / 2);
  dtf.OutDeg = true;
  EXPECT_NEAR(double(dtf.GetPn(0)), 270, 1e-13);
  EXPECT_EQ(dtf.Harm[0].Pn, 3 * kPi / 2);  // the stored phase stays in radians
  // OutDeg is still set here, so this also covers the series in degree mode. The function is
  // sin(-1), about -0.84, at this point.
  EXPECT_LT(dtf.SeriesValue(-1), 0);
}

TEST_F(Quadratures, PhaseQuadrants) {
  struct Case {
    Extended an, bn, pn;
  };
  const Extended p = asinl(4.0L / 5);  // |Bn|/Cn with the amplitude 5 of (3, 4)
  // The arcsine of |Bn|/Cn only gives an angle p from 0 to pi/2; the signs of An and Bn place it
  // in its quadrant. On the axis Bn = 0, p is 0 and the sign of An alone chooses between 0 and pi.
  const Case cases[] = {
      {3, 4, p},       {-3, 4, kPi - p},           {-3, -4, p + kPi}, {3, -4, 2 * kPi - p},
      {0, 1, kPi / 2}, {0, -1, 2 * kPi - kPi / 2}, {1, 0, 0},         {-1, 0, kPi},
  };
  // Nine points give harmonics 0 to 2. FormAmplitudePhase needs only An and Bn of a record, so
  // they can be written by hand without running a computation.
  ASSERT_TRUE(dtf.SizeHarmonics(9));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.an) << ", " << double(c.bn));
    dtf.Harm[1].An = c.an;
    dtf.Harm[1].Bn = c.bn;
    dtf.FormAmplitudePhase(1);
    EXPECT_EQ(dtf.Harm[1].Pn, c.pn);
    EXPECT_EQ(dtf.Harm[1].Cn, sqrtl(c.an * c.an + c.bn * c.bn));
    // The phase reproduces the coefficients: An = Cn cos Pn, Bn = Cn sin Pn.
    EXPECT_NEAR(double(dtf.Harm[1].Cn * cosl(dtf.Harm[1].Pn)), double(c.an), 1e-17);
    EXPECT_NEAR(double(dtf.Harm[1].Cn * sinl(dtf.Harm[1].Pn)), double(c.bn), 1e-17);
  }
  // The amplitude threshold is absolute and inclusive.
  dtf.Harm[1].An = 1e-12L;
  dtf.Harm[1].Bn = 0;
  dtf.FormAmplitudePhase(1);
  EXPECT_EQ(dtf.Harm[1].Cn, 0);
  EXPECT_EQ(dtf.Harm[1].Pn, 0);
  // Just above the threshold the amplitude is kept in full, with no offset subtracted.
  dtf.Harm[1].An = 2e-12L;
  dtf.Harm[1].Bn = 0;
  dtf.FormAmplitudePhase(1);
  EXPECT_EQ(dtf.Harm[1].Cn, 2e-12L);

  dtf.Harm[2].Pn = kPi / 2;
  dtf.Harm[1].Pn = 3 * kPi / 2;
  dtf.OutDeg = true;
  EXPECT_EQ(dtf.GetPn(2), (kPi / 2 * 180) / kPi);
  EXPECT_NEAR(double(dtf.GetPn(2)), 90, 1e-15);
  EXPECT_NEAR(double(dtf.GetPn(1)), 270, 1e-13);
  EXPECT_EQ(dtf.GetPn(3), 0);  // beyond the table
}

TEST_F(Quadratures, UnknownMethodComputesNothing) {
  // The table is still sized from the 33 points, giving harmonics 0 to 8, but the records stay as
  // they were cleared.
  Run(0, 1, TabulateY(0, 1, 33, [](Extended x) { return 1 + x; }), 255);
  ASSERT_EQ(dtf.NHarm, 8);
  for (const auto& h : dtf.Harm) {
    const THarmonic zero{};
    EXPECT_EQ(std::memcmp(&h, &zero, sizeof h), 0);
  }
}

// The direct sums, the coefficient forms and the series follow one order of
// operations, and a reordering changes the last bits. This reference spells
// that order out operation by operation (sine and cosine taken on their own),
// and the engine must match it bit for bit on a grid whose values span many
// magnitudes, so that every regrouping shows.
struct TRefHarmonic {
  // ESn collects the panel ends, OSn the panel midpoints, MSn the four-point term and SSn the
  // combined sine sum; the second four do the same for the cosine. With trapezoids only SSn and
  // SCs are filled.
  Extended ESn = 0, OSn = 0, MSn = 0, SSn = 0, ECs = 0, OCs = 0, MCs = 0, SCs = 0;
  Extended An = 0, Bn = 0, Cn = 0, Pn = 0;
};

// Returns one record for each harmonic from 0 to a/4, so 41 points give 11. Any method other than
// 0 is summed by Simpson's rule here, while the engine computes nothing for an unknown one, so
// pass only 0 or 1.
std::vector<TRefHarmonic> ReferenceSums(Extended xb, Extended xe, const std::vector<Extended>& y,
                                        std::uint8_t method) {
  const int a = static_cast<int>(y.size()) - 1;
  const Extended step = (xe - xb) / static_cast<Extended>(a);
  const Extended omega = (2 * kPi) / (xe - xb);
  const auto theta = [&](int n, int j) {
    // The frequency n*omega is rounded first and only then multiplied by x. Grouping it as
    // n*(omega*x) can round differently and change the sine in its last bits.
    const Extended no = static_cast<Extended>(n) * omega;
    const Extended x = static_cast<Extended>(j) * step + xb;
    return no * x;
  };
  const auto f = [&](int n, int j) { return y[static_cast<std::size_t>(j)] * sinl(theta(n, j)); };
  const auto g = [&](int n, int j) { return y[static_cast<std::size_t>(j)] * cosl(theta(n, j)); };
  std::vector<TRefHarmonic> h(static_cast<std::size_t>(a / 4 + 1));
  for (int n = 0; n <= a / 4; ++n) {
    TRefHarmonic& r = h[static_cast<std::size_t>(n)];
    if (method == 0) {
      // Both ends of each step are added one at a time and the total is halved afterwards. Inner
      // points thus enter twice and the two outer ones once. Adding 2*f(n, j) instead would round
      // differently.
      for (int j = 0; j < a; ++j) {
        r.SSn = r.SSn + f(n, j);
        r.SSn = r.SSn + f(n, j + 1);
        r.SCs = r.SCs + g(n, j);
        r.SCs = r.SCs + g(n, j + 1);
      }
      r.SSn = r.SSn / 2;
      r.SCs = r.SCs / 2;
    } else {
      int j = 0;
      if (a % 2 != 0) {
        r.ESn = r.ESn + f(n, 0);
        r.ESn = r.ESn + f(n, 2);
        r.OSn = r.OSn + f(n, 1);
        r.ECs = r.ECs + g(n, 0);
        r.ECs = r.ECs + g(n, 2);
        r.OCs = r.OCs + g(n, 1);
        // The order is fixed: add the inner pair, multiply by 13, subtract point 1, then point 4,
        // and divide last. Point 4 must exist, which holds from six points on.
        Extended t = f(n, 2) + f(n, 3);
        t = t * 13;
        t = t - f(n, 1);
        t = t - f(n, 4);
        r.MSn = t / 24;
        t = g(n, 2) + g(n, 3);
        t = t * 13;
        t = t - g(n, 1);
        t = t - g(n, 4);
        r.MCs = t / 24;
        // The remaining a - 3 steps are even in number, so the panels end exactly at point a. With
        // a = 5 the loop runs once, over points 3, 4 and 5.
        j = 3;
      }
      for (; j < a; j += 2) {
        r.ESn = r.ESn + f(n, j);
        r.ESn = r.ESn + f(n, j + 2);
        r.OSn = r.OSn + f(n, j + 1);
        r.ECs = r.ECs + g(n, j);
        r.ECs = r.ECs + g(n, j + 2);
        r.OCs = r.OCs + g(n, j + 1);
      }
      r.SSn = (r.OSn * 4 + r.ESn) / 3 + r.MSn;
      r.SCs = (r.OCs * 4 + r.ECs) / 3 + r.MCs;
    }
    // The sums are multiplied by a rounded reciprocal rather than divided by a. For a = 5 the
    // value 1/5 is not exact in binary, so the two ways can differ in the last bit.
    const Extended inv = 1 / static_cast<Extended>(a);
    r.An = n == 0 ? 0 : (r.SSn * 2) * inv;
    // Harmonic 0 is the mean and takes no factor 2: a constant 2.5 gives SCs = 2.5*a and so Bn =
    // 2.5.
    r.Bn = n == 0 ? r.SCs * inv : (r.SCs * 2) * inv;
    r.Cn = sqrtl(r.An * r.An + r.Bn * r.Bn);
    // This test comes before the division by Cn, so a zero amplitude never leads to 0/0. An and Bn
    // keep their small values; only Cn and Pn are cleared.
    if (r.Cn <= 1e-12L) {
      r.Cn = r.Pn = 0;
    } else {
      const Extended p = fabsl(asinl(r.Bn / r.Cn));
      if (r.Bn >= 0)
        r.Pn = r.An >= 0 ? p : kPi - p;
      else
        r.Pn = r.An < 0 ? p + kPi : 2 * kPi - p;
    }
  }
  return h;
}

TEST_F(Quadratures, DirectPathFollowsTheOrderOfOperationsBitForBit) {
  // The path is a static setting, not one of the engine object, so it must be chosen before
  // computing. The spectral path agrees only within a tolerance and could not pass a comparison of
  // bits.
  TDTF03::SetEvaluation(TDTF03::TEvaluation::Direct);
  const Extended xb = -2.3L, xe = 3.7L;
  struct Case {
    std::uint8_t method;
    int n;
    unsigned threads;
  };
  for (const Case c : {Case{0, 6, 1}, Case{0, 41, 3}, Case{1, 6, 1}, Case{1, 8, 1}, Case{1, 7, 1},
                       Case{1, 40, 3}, Case{1, 41, 3}}) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", N = " << c.n);
    SetWorkerLimit(c.threads);
    std::vector<Extended> y(static_cast<std::size_t>(c.n));
    for (int j = 0; j < c.n; ++j)  // magnitudes from 1e-3 to 1e5, both signs
      y[static_cast<std::size_t>(j)] = (j % 3 == 1   ? 1e5L
                                        : j % 3 == 2 ? -1e-3L
                                                     : 1.0L) *
                                       (0.1L + 0.37L * static_cast<Extended>(j));
    TDTF03 e;
    e.Method = c.method;
    e.SetXE(xe);
    e.SetXB(xb);
    e.CalcCoefficients(y);
    const auto ref = ReferenceSums(xb, xe, y, c.method);
    ASSERT_EQ(e.Harm.size(), ref.size());
    for (std::size_t k = 0; k < ref.size(); ++k) {
      const THarmonic& h = e.Harm[k];
      const TRefHarmonic& r = ref[k];
      // Both arrays list the fields in the same order, and the field number in a failure message
      // is the position in that list.
      const Extended got[] = {h.ESn, h.OSn, h.MSn, h.SSn, h.ECs, h.OCs,
                              h.MCs, h.SCs, h.An,  h.Bn,  h.Cn,  h.Pn};
      const Extended want[] = {r.ESn, r.OSn, r.MSn, r.SSn, r.ECs, r.OCs,
                               r.MCs, r.SCs, r.An,  r.Bn,  r.Cn,  r.Pn};
      for (int f = 0; f < 12; ++f)
        EXPECT_EQ(got[f], want[f]) << "harmonic " << k << ", field " << f;
    }
    // The series: term 0 first, then each harmonic in turn, angle (i*w)*X + Pn.
    const Extended w = (2 * kPi) / (xe - xb);
    // Besides both ends and an inner point, 11.5 lies well beyond xe = 3.7: the series is
    // evaluated there as it stands, without being limited to the interval.
    for (const Extended x : {xb, 0.3L, xe, 11.5L}) {
      Extended sum = 0;
      for (std::size_t i = 0; i < ref.size(); ++i) {
        const Extended term = ref[i].Cn * sinl((static_cast<Extended>(i) * w) * x + ref[i].Pn);
        sum = i == 0 ? term : sum + term;
      }
      EXPECT_EQ(e.SeriesValue(x), sum) << double(x);
    }
    // Degrees: the stored phase times 180, then divided by pi.
    e.OutDeg = true;
    for (std::size_t k = 0; k < ref.size(); ++k)
      EXPECT_EQ(e.GetPn(static_cast<std::uint16_t>(k)), (ref[k].Pn * 180) / kPi) << k;
  }
}

// --- threads ---------------------------------------------------------------

struct Snapshot {
  // What a run leaves behind: the table, the two working sine and cosine pairs, and the failure
  // text, which is empty on success.
  THarmonicTable harm;
  TSinCos cur, next;
  std::string error;
};

// Comparing bytes instead of values tells 0 from -0 and lets a NaN match an identical NaN, which
// matters for tables left by a failed run. The sizes are checked first because the length taken
// from a is also used to read b.
bool SameBits(const Snapshot& a, const Snapshot& b) {
  const auto bits = [](const void* p, const void* q, std::size_t n) {
    // compare the 80 value bits of every long double, not the padding
    const auto* x = static_cast<const Extended*>(p);
    const auto* y = static_cast<const Extended*>(q);
    for (std::size_t i = 0; i < n / sizeof(Extended); ++i)
      if (std::memcmp(&x[i], &y[i], 10) != 0) return false;
    return true;
  };
  return a.harm.size() == b.harm.size() &&
         bits(a.harm.data(), b.harm.data(), a.harm.size() * sizeof(THarmonic)) &&
         bits(&a.cur, &b.cur, sizeof(TSinCos)) && bits(&a.next, &b.next, sizeof(TSinCos)) &&
         a.error == b.error;
}

Snapshot Compute(unsigned threads, std::uint8_t method, Extended xb, Extended xe,
                 const std::vector<Extended>& y) {
  SetWorkerLimit(threads);
  TDTF03 e;
  e.Method = method;
  // The end is set first: a fresh engine holds 0 for both bounds, and a positive start would be
  // refused until the end has moved above it.
  e.SetXE(xe);
  e.SetXB(xb);
  Snapshot s;
  try {
    e.CalcCoefficients(y);
  } catch (const EFloatError& ex) {
    s.error = ex.what();
  }
  // Copied after the catch, so a failed run also delivers its partly filled table. The worker
  // limit set above stays in force after the return.
  s.harm = e.Harm;
  s.cur = e.SCCur;
  s.next = e.SCNext;
  return s;
}

TEST_F(Quadratures, ThreadsGiveTheSameBitsAsOneThread) {
  TDTF03::SetEvaluation(TDTF03::TEvaluation::Direct);  // the threaded point-by-point sums
  const auto f = [](Extended x) { return expl(x / 3) * cosl(5 * x) + fabsl(x); };
  for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
    for (int n : {1000, 1001}) {
      SCOPED_TRACE(testing::Message() << "method " << int(method) << ", N = " << n);
      const auto y = TabulateY(-2.5L, 4, n, f);
      const Snapshot one = Compute(1, method, -2.5L, 4, y);
      EXPECT_TRUE(one.error.empty());
      // The sequential loop leaves the working storage at the last point of the
      // last harmonic; the threaded run leaves the same.
      TDTF03 probe;
      probe.SetXE(4);
      probe.SetXB(-2.5L);
      // The probe never runs CalcCoefficients, so its step has to be set by hand before SinCosAt.
      // For n = 1000 the call asks for harmonic 249 at point 999.
      probe.SetStep(n - 1);
      const TSinCos last = probe.SinCosAt((n - 1) / 4, n - 1);
      EXPECT_EQ(one.cur.Sin, last.Sin);
      EXPECT_EQ(one.next.Cos, last.Cos);
      for (unsigned t : {2u, 3u, 0u})
        EXPECT_TRUE(SameBits(one, Compute(t, method, -2.5L, 4, y))) << t;
    }
  }
}

// --- floating-point failures -------------------------------------------------

TEST_F(Quadratures, InfiniteValueIsAnInvalidOperation) {
  auto y = TabulateY(0, 1, 257, [](Extended x) { return x; });
  y[40] = std::numeric_limits<Extended>::infinity();
  for (unsigned t : {1u, 3u}) {
    SetWorkerLimit(t);
    TDTF03 e;
    e.SetXE(1);
    try {
      e.CalcCoefficients(y);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& ex) {
      EXPECT_STREQ(ex.what(), "Invalid floating point operation");
    }
    // Harmonic 0 fails (infinity times sin 0); the table stays partly filled.
    ASSERT_EQ(e.Harm.size(), 65u);
    // The checks from here on hold for three threads as well, where later harmonics may have been
    // summed before harmonic 0 failed. No trace of them may remain in the table.
    EXPECT_TRUE(std::isnan(e.Harm[0].SSn));
    for (std::size_t k = 1; k < e.Harm.size(); ++k) EXPECT_EQ(e.Harm[k].SCs, 0) << k;
    EXPECT_EQ(e.Harm[0].Cn, 0);  // no coefficient was formed
  }
}

TEST_F(Quadratures, CatalogueInfinityReachesTheEngineAsAFailure) {
  // +infinity is a plain result of the catalogue: ArcSec at X = 0 (on a grid
  // that skips the failing band 0 < |X| < 1), ArcSecH at X = 0.
  struct Case {
    int k;
    Extended xb, xe;
    int n;
  };
  // The first grid has step 1, so it hits only whole numbers and meets X = 0 at its fourth point.
  // The second starts at X = 0.
  for (const Case c : {Case{19, -3, 3, 7}, Case{29, 0, 1, 257}}) {
    SCOPED_TRACE(c.k);
    const auto y = TabulateY(c.xb, c.xe, c.n, [&](Extended x) { return GenFuncValue(c.k, x, 0); });
    // Makes sure the grid really contains the one infinity; otherwise the failure expected below
    // would come from something else.
    ASSERT_EQ(std::count_if(y.begin(), y.end(), [](Extended v) { return std::isinf(v); }), 1);
    TDTF03 e;
    e.SetXE(c.xe);
    e.SetXB(c.xb);
    try {
      e.CalcCoefficients(y);
      ADD_FAILURE() << "no failure";
    } catch (const EFloatError& ex) {
      EXPECT_STREQ(ex.what(), "Invalid floating point operation");
    }
  }
}

TEST_F(Quadratures, FirstFailingHarmonicIsReportedWhateverTheThreads) {
  // Values near the top of the range cancel in harmonic 0 but not in the
  // harmonics in tune with them, whose sums overflow.
  const Extended big = std::numeric_limits<Extended>::max() / 4;
  // The values run big, 0, -big, 0 and so on. Harmonic 10 has the angle pi/2*x, so its cosine
  // products are all positive or near 0. With each inner point added twice, the sum passes 4*big,
  // the top of the range, by x = 4.
  const auto y = TabulateY(0, 40, 41, [&](Extended x) { return big * cosl(kPi / 2 * x); });
  const Snapshot one = Compute(1, 0, 0, 40, y);
  EXPECT_EQ(one.error, "Floating point overflow");
  ASSERT_EQ(one.harm.size(), 11u);
  EXPECT_TRUE(std::isfinite(one.harm[0].SCs));
  std::size_t failed = 0;
  // The index of the failing harmonic is searched for, not fixed, because harmonics close to the
  // tuned one can overflow before it.
  while (failed < one.harm.size() && std::isfinite(one.harm[failed].SSn) &&
         std::isfinite(one.harm[failed].SCs))
    ++failed;
  ASSERT_LT(failed, one.harm.size());
  EXPECT_GT(failed, 0u);
  for (std::size_t k = failed + 1; k < one.harm.size(); ++k) EXPECT_EQ(one.harm[k].SCs, 0) << k;
  for (unsigned t : {2u, 3u, 8u}) EXPECT_TRUE(SameBits(one, Compute(t, 0, 0, 40, y))) << t;
}

TEST_F(Quadratures, AmplitudeOverflowStopsTheComputation) {
  TDTF03 e;
  e.SetXE(1);
  // The sums of nine such values fit the range of about 1e4932, but the square of B0, near 1e6000,
  // does not. The failure therefore comes while the amplitude is formed.
  const std::vector<Extended> y(9, 1e3000L);
  try {
    e.CalcCoefficients(y);
    ADD_FAILURE() << "no failure";
  } catch (const EFloatError& ex) {
    EXPECT_STREQ(ex.what(), "Floating point overflow");
  }
  // Divided by y[0] before the conversion, since 1e3000 itself does not fit in a double.
  EXPECT_NEAR(double(e.Harm[0].Bn / y[0]), 1, 1e-18);  // the sums and B0 were formed
  EXPECT_EQ(e.Harm[1].Bn, 0);                          // harmonic 1 was never reached
}

TEST_F(Quadratures, NarrowIntervalOverflowsTheFrequency) {
  TDTF03 e;
  // 2*pi divided by this width is about 6e4940, beyond the largest long double, so the failure
  // does not depend on the values of y.
  e.XE = 1e-4940L;  // 2*pi over a denormal width
  EXPECT_THROW(e.CalcCoefficients(std::vector<Extended>(9, 1.0L)), EFloatError);
}

}  // namespace
