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

// One row of a study: the largest and the root-mean-square |S_M(X_i) - Y_i| over
// the N tabulated points, S_M the series truncated after harmonic M.
struct TConvergenceRow {
  std::int32_t M = 0;
  base::Extended EMax = 0;
  base::Extended ERms = 0;  // sqrt(sum of e_i^2 / N), computed with scaling
  friend bool operator==(const TConvergenceRow&, const TConvergenceRow&) = default;
};

// The study of the engine's series at the points of funcTab, one row per order
// of ConvergenceOrders(dtf.NHarm, funcTab.size()). S_M is evaluated exactly as
// SeriesAndError(dtf, funcTab, ..., M) evaluates it (the same path and the same
// operations), so the row of M = NHarm holds the largest error of the run. On
// the grid each order that goes by transform costs one inverse transform,
// spread over the cores; the orders that go point by point are summed together,
// each term once, the sum being read off after every order. Empty for an empty
// funcTab. A floating-point failure raises EFloatError; so do the failures of
// the journal's error statistics for the errors of an order (CheckStatistics),
// so that the study never shows an order whose statistics the run refuses.
std::vector<TConvergenceRow> SeriesConvergence(TDTF03& dtf, const base::TD1ArrT& funcTab);
// The units of work the study reports to dtf.Progress (one per order and
// point).
inline std::uint64_t StudyWork(std::size_t points, std::int32_t nharm) {
  return static_cast<std::uint64_t>(ConvergenceOrders(nharm, points).size()) * points;
}

// Bytes SeriesConvergence adds at its peak for a table of `points` values and
// nharm harmonics on `threads` threads: each thread's series and errors and
// the transform's working storage and FFTW's workspace, the terms of the
// series; or, for orders summed point by point, the statistics of every block
// and order. (About 1.05 times the measured peak of a 1,048,577-point study on
// two threads.) halfRange: the series of an even or odd extension, whose
// transforms take FFTW's workspace of twice the length.
std::uint64_t ConvergenceMemoryEstimate(std::size_t points, std::int32_t nharm, unsigned threads,
                                        bool halfRange = false);

// The largest and the root-mean-square of a stream of errors, taken batch by
// batch. The sum of squares is kept as 4^Exp * Sum with Exp chosen from the
// largest |e| (an exact power-of-two scaling), so errors whose squares leave
// the extended range still give a finite root mean square.
struct TErrorStats {
  base::Extended Max = 0;
  int Exp = 0;
  base::Extended Sum = 0;
  std::size_t Count = 0;
  // The sum of |e|, as the journal's mean error sums it, and whether it
  // overflowed while every |e| was finite.
  base::Extended SumAbs = 0;
  bool SumAbsOverflow = false;
  void Add(std::span<const base::Extended> errors) {
    AddEach(errors.size(), [&](std::size_t i) { return errors[i]; });
  }
  // The same for the count errors error(0), error(1), ... given one by one
  // (each may be asked for twice and must give the same value): no array of
  // them is needed.
  template <class Error>
  void AddEach(std::size_t count, const Error& error);
  // Adds what other collected. Merging the batches of a stream in the same
  // order always gives the same result.
  void Merge(const TErrorStats& other);
  // sqrt(sum of e^2 / Count); 0 when nothing or only zeros were added.
  base::Extended Rms() const;
};

template <class Error>
void TErrorStats::AddEach(std::size_t count, const Error& error) {
  TErrorStats batch;
  batch.Count = count;
  // The squares as they are, in the same pass: while the largest |e| is far
  // from both ends of the range they neither overflow nor underflow where the
  // scaled ones would not, and scaling by a power of two is exact, so they
  // give the scaled sum below. Otherwise they are dropped, and so is the
  // overflow they may have raised.
  std::fexcept_t overflow;
  std::fegetexceptflag(&overflow, FE_OVERFLOW);
  base::Extended raw = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const base::Extended e = error(i);
    batch.Max = std::max(batch.Max, fabsl(e));
    batch.SumAbs += fabsl(e);  // its overflow is read from its value below
    raw += e * e;
  }
  base::FpBarrier(raw);
  base::FpBarrier(batch.SumAbs);
  std::fesetexceptflag(&overflow, FE_OVERFLOW);
  batch.SumAbsOverflow = std::isinf(batch.SumAbs) && std::isfinite(batch.Max);
  if (std::isinf(batch.Max)) {
    // An infinite error (of an infinite function value): so is the sum of
    // squares; there is no exponent to scale by.
    batch.Sum = std::numeric_limits<base::Extended>::infinity();
  } else if (batch.Max > 0) {
    // Scaled by 2^-Exp every |e| lies below 1; the largest is at least 1/2.
    batch.Exp = ilogbl(batch.Max) + 1;
    constexpr int kSafe = std::numeric_limits<base::Extended>::max_exponent / 4;
    if (batch.Exp < kSafe && batch.Exp > -kSafe) {
      batch.Sum = ldexpl(raw, -2 * batch.Exp);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const base::Extended r = ldexpl(error(i), -batch.Exp);
        batch.Sum += r * r;
      }
    }
  }
  Merge(batch);
}

// The failures of the error statistics of the errors that stats collected,
// with yMax the largest |Y|: an infinite error (of an infinite function value:
// Emax / Ymax of two infinities) is an invalid operation; an overflow of the
// sum of |e| or of Emax * 100 is an overflow. Throws EFloatError.
void CheckStatistics(const TErrorStats& stats, base::Extended yMax);

}  // namespace fa::dtf
