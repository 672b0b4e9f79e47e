// How the truncated series converges: the error of the series cut after
// harmonic M at the tabulated points, for many M at once.
#pragma once

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "base/fp.h"
#include "base/progress.h"
#include "base/types.h"
#include "dtf/dtf03.h"

namespace fa::dtf {

// Largest number of truncation orders a study holds.
inline constexpr std::size_t kMaxConvergenceOrders = 256;
// Fewest orders a study of a large table is cut down to.
inline constexpr std::size_t kMinConvergenceOrders = 12;
// Each order of a large grid costs one inverse transform over all points, a
// run about as much as a dozen such transforms (most of it writing the
// journal): the orders are limited to this many grid intervals times orders,
// so that a study of a large run costs about as much as the run (12 orders,
// M growing about threefold from one to the next, for 262,144 points; 32 for
// 65,537).
inline constexpr std::uint64_t kConvergencePointBudget = std::uint64_t{1} << 21;

// How many orders a study over `points` tabulated points holds at most:
// kConvergencePointBudget / (points - 1), within kMinConvergenceOrders ..
// kMaxConvergenceOrders.
std::size_t ConvergenceOrderLimit(std::size_t points);

// The truncation orders M, ascending, of a study of the harmonics 0..nharm over
// `points` points: every M when there are at most ConvergenceOrderLimit(points)
// of them, else that many spread evenly on a logarithmic scale (round(nharm^t)
// for t evenly spaced in [0, 1], each at least one above the one before), with
// 0 and nharm always included. A negative nharm gives {0}.
std::vector<std::int32_t> ConvergenceOrders(std::int32_t nharm, std::size_t points);

// The error statistics of a table: the series S_i against the function Y_i at
// its N points, e_i = S_i - Y_i (series minus function, signed). What the
// journal writes below an approximation table and what a study's row holds.
//   IMax, EMax  the first index of the largest |e_i| and that value;
//   EMean       (sum of |e_i|) / N;
//   Spread      the root-mean-square deviation of the signed errors from
//               zero with N - 1 degrees of freedom, sqrt(sum of e_i^2 / (N - 1))
//               (N for a single point): the journal's "spread" line;
//   ERms        sqrt(sum of e_i^2 / N) (0 when not summed: see ErrorStatistics);
//   YMax        the largest |Y_i|;
//   ERel        EMax * 100 / YMax; with every Y_i 0 it is 0 when EMax is 0,
//               else +infinity (any error of a zero function is infinitely
//               large relative to it).
struct TErrorStatistics {
  std::size_t Count = 0;
  std::size_t IMax = 0;
  base::Extended EMax = 0;
  base::Extended EMean = 0;
  base::Extended Spread = 0;
  base::Extended ERms = 0;
  base::Extended YMax = 0;
  base::Extended ERel = 0;
  friend bool operator==(const TErrorStatistics&, const TErrorStatistics&) = default;
};

// One row of a study: the statistics of the errors at the N tabulated points
// of S_M, the series truncated after harmonic M; EMax and ERms are the
// statistics' own, which the table, its files and graphs show.
struct TConvergenceRow {
  TConvergenceRow() = default;
  // A row of its M, EMax and ERms alone (Statistics all zero) is a table's as
  // a test or a reader gives it.
  TConvergenceRow(std::int32_t m, base::Extended eMax, base::Extended eRms,
                  const TErrorStatistics& statistics = {})
      : M(m), EMax(eMax), ERms(eRms), Statistics(statistics) {}
  std::int32_t M = 0;
  base::Extended EMax = 0;
  base::Extended ERms = 0;
  TErrorStatistics Statistics;
  friend bool operator==(const TConvergenceRow&, const TConvergenceRow&) = default;
};
inline TConvergenceRow ConvergenceRowOf(std::int32_t m, const TErrorStatistics& statistics) {
  return {m, statistics.EMax, statistics.ERms, statistics};
}

// How fast the amplitudes and the errors fall, as a power: Cn ~ n^(-p),
// Emax(M) ~ M^(-q). Exponent is minus the least-squares slope of the decimal
// logarithms; not Estimated when too few values are left to fit.
struct TDecay {
  bool Estimated = false;
  base::Extended Exponent = 0;
  friend bool operator==(const TDecay&, const TDecay&) = default;
};
// The two fits of a study: the amplitudes' p and the errors' q.
struct TDecayFits {
  TDecay Amplitudes;
  TDecay Errors;
  friend bool operator==(const TDecayFits&, const TDecayFits&) = default;
};

// The study of the engine's series at the points of funcTab, one row per order
// of ConvergenceOrders(dtf.NHarm, funcTab.size()). S_M is evaluated exactly as
// SeriesAndError(dtf, funcTab, ..., M) evaluates it (the same path and the same
// operations), so the row of M = NHarm holds the largest error of the run. On
// the grid each order that goes by transform costs one inverse transform,
// spread over the cores; the orders that go point by point are summed together,
// each term once, the sum being read off after every order. Empty for an empty
// funcTab. Each row's statistics are ErrorStatistics of the order's errors,
// the journal's own: a floating-point failure, theirs among them, raises
// EFloatError, so the study never shows an order whose statistics the run
// refuses.
std::vector<TConvergenceRow> SeriesConvergence(TDTF03& dtf, const base::TD1ArrT& funcTab);
// The units of work the study reports to dtf.Progress (one per order and
// point).
inline std::uint64_t StudyWork(std::size_t points, std::int32_t nharm) {
  return static_cast<std::uint64_t>(ConvergenceOrders(nharm, points).size()) * points;
}

// Bytes SeriesConvergence adds at its peak for a table of `points` values and
// nharm harmonics on `threads` threads: each thread's series and errors and
// the transform's working storage and FFTW's workspace, the terms of the
// series; or, for orders summed point by point, the errors of a wave of
// points (kStudyWaveValues at most) and the sums of every order. (About 1.05 times the measured
// peak of a 1,048,577-point study on two threads.) halfRange: the series of an even or odd
// extension, whose transforms take FFTW's workspace of twice the length.
std::uint64_t ConvergenceMemoryEstimate(std::size_t points, std::int32_t nharm, unsigned threads,
                                        bool halfRange = false);

// The error statistics of the count points i = 0, 1, ...: y(i) the function
// value, error(i) the error S_i - Y_i as the caller forms it (each may be asked
// for twice and must give the same value; the operations that form it are
// tested for failures with the statistics' own). The one computation of them,
// for the journal's tables and the study alike.
//
// They are accumulated point by point in ascending order in extended reals,
// all from 0: the largest |Y_i| and |e_i| (a point replaces them only when
// strictly larger, so on ties the lowest index stays), the sum of |e_i|, and
// the sum of e_i^2 twice, each kept so that it stays finite for errors whose
// squares exceed the extended range: divided by the square of the largest
// |e_i| seen so far (Spread's, as the journal has always summed it), and
// scaled by an exact power of two, 4^-k with 2^k the least power of two above
// the largest |e_i| seen so far, so that it is the plain sum of squares
// scaled (ERms's).
//
// Their failures end them as any floating-point failure does (EFloatError):
// while walking, a failure of forming an error, an error that is not a
// number (an invalid operation) and an overflow of the sum of |e_i| at the
// point where it happens; after the walk, an overflow of EMax * 100 and the
// invalid operation of EMax / YMax of two infinities (an infinite function
// value). So no statistic is NaN. failedAt (when given) is set to the point
// whose failure was thrown, or to count when the walk went through (a failure
// after it, or none). With progress, each 65,536 points are reported as done
// (a stop asked for ends the walk there, ECancelled).
// rms false: the plain squares are not summed and ERms is 0 (the journal's
// table, which prints no ERms, saves their two products and sum a point).
template <class Y, class Error>
TErrorStatistics ErrorStatistics(std::size_t count, const Y& y, const Error& error,
                                 base::TProgress* progress = nullptr,
                                 std::size_t* failedAt = nullptr, bool rms = true);

// The sums of those statistics, taken point by point; points walked in
// ascending order in several calls of Walk give what one call over them all
// gives.
struct TErrorAccumulator {
  base::Extended yMax = 0, eMax = 0, sumAbs = 0;
  base::Extended sqScale = 0,
                 sqSum = 1;  // sum of e_i^2 = sqScale^2 * sqSum (sqSum unused while sqScale is 0)
  bool infSeen = false;      // an infinite error: its square is infinite too
  // sum of e_i^2 = 4^pow2Exp * pow2Sum; pow2Limit = 2^pow2Exp (0 before any error, infinite beyond
  // the range), pow2Factor = 2^-pow2Exp where that is a normal number, else 0
  base::Extended pow2Sum = 0, pow2Factor = 1, pow2Limit = 0;
  int pow2Exp = 0;
  std::size_t iMax = 0;
  std::size_t failedAt = 0;  // the point whose failure Walk threw
  bool rms = true;           // the plain squares are summed (ERms)

  // Point i. With FpSteps the flags are tested after the operations that can
  // fail (the error and the sum of |e_i|: the others raise none of the three
  // failures) and a not-a-number error is refused, as each comes; with
  // FpNoSteps nothing is tested and the same operations give the same bits.
  template <class Step, class Error>
  void Add(std::size_t i, base::Extended yi, const Error& error, Step step) {
    base::Extended e = error(i);
    step(e);
    if (Step::kChecks && std::isnan(e)) throw base::EFloatError(base::EFloatError::Kind::Invalid);
    const base::Extended ay = fabsl(yi);
    const base::Extended ae = fabsl(e);
    if (ay > yMax) yMax = ay;
    if (ae > eMax) {
      eMax = ae;
      iMax = i;
    }
    sumAbs += ae;
    step(sumAbs);
    if (std::isinf(ae)) {
      infSeen = true;
    } else if (ae != 0 && !infSeen) {
      if (rms) {
        if (ae >= pow2Limit) Rescale(ae);
        const base::Extended q = pow2Factor != 0 ? e * pow2Factor : ldexpl(e, -pow2Exp);
        pow2Sum += q * q;
      }
      if (ae > sqScale) {
        const base::Extended r = sqScale / ae;
        sqSum = 1 + sqSum * r * r;
        sqScale = ae;
      } else {
        const base::Extended r = ae / sqScale;
        sqSum += r * r;
      }
    }
  }

  struct TFast : base::FpNoSteps {
    static constexpr bool kChecks = false;
  };
  struct TChecked : base::FpSteps {
    static constexpr bool kChecks = true;
  };

  // Points begin..end-1 in ascending order (following the points walked
  // before), in blocks with one test of the flags
  // each. A block in which anything failed, or whose errors hold a
  // not-a-number (it reaches the sum of |e_i| and stays there), is walked
  // again from its start point by point with every test: its first failure is
  // thrown there (failedAt its point), as a walk testing each point throws it.
  // With progress, the points from each multiple of 65,536 on are reported
  // as it is reached.
  template <class Y, class Error>
  void Walk(std::size_t from, std::size_t to, const Y& y, const Error& error,
            base::TProgress* progress = nullptr) {
    constexpr std::size_t kBlock = 4096;  // divides the 65,536 points between progress steps
    for (std::size_t begin = from; begin < to;
         begin = std::min(to, (begin / kBlock + 1) * kBlock)) {
      if (progress && begin % 65536 == 0) progress->Step(std::min<std::size_t>(65536, to - begin));
      const std::size_t end = std::min(to, (begin / kBlock + 1) * kBlock);
      const TErrorAccumulator before = *this;
      base::FpClear();
      for (std::size_t i = begin; i < end; ++i) Add(i, y(i), error, TFast{});
      base::FpBarrier(sumAbs);
      if (base::FpFailed() || std::isnan(sumAbs)) {
        *this = before;
        for (std::size_t i = begin; i < end; ++i) {
          base::FpClear();
          failedAt = i;
          Add(i, y(i), error, TChecked{});
        }
      }
    }
  }

  // The power of two of the plain squares' sum for an error of ae, at least
  // its own exponent (exact: the sums only change their exponent). No
  // failure is raised: a limit beyond the range is infinite, and a factor
  // that would be is not used.
  void Rescale(base::Extended ae) {
    constexpr int kTop = std::numeric_limits<base::Extended>::max_exponent;      // 2^kTop overflows
    constexpr int kLow = std::numeric_limits<base::Extended>::min_exponent - 1;  // 2^kLow is normal
    const int exp = ilogbl(ae) + 1;
    pow2Sum = ldexpl(pow2Sum, 2 * (pow2Exp - exp));
    pow2Exp = exp;
    pow2Factor = -exp < kTop && -exp >= kLow ? ldexpl(1.0L, -exp) : base::Extended(0);
    pow2Limit = exp < kTop ? ldexpl(1.0L, exp) : std::numeric_limits<base::Extended>::infinity();
  }

  // The statistics of the n points walked (0..n-1), with the failures of the
  // last steps (EMax * 100, EMax / YMax); leaves the flags clear.
  TErrorStatistics Finish(std::size_t n) const;
};

template <class Y, class Error>
TErrorStatistics ErrorStatistics(std::size_t count, const Y& y, const Error& error,
                                 base::TProgress* progress, std::size_t* failedAt, bool rms) {
  TErrorAccumulator sums;
  sums.rms = rms;
  try {
    sums.Walk(0, count, y, error, progress);
  } catch (const base::EFloatError&) {
    if (failedAt) *failedAt = sums.failedAt;
    throw;
  }
  if (failedAt) *failedAt = count;
  return sums.Finish(count);
}

}  // namespace fa::dtf
