#include "dtf/dtf03.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "dtf/spectral.h"

namespace {
// Points handed to a thread at a time.
constexpr std::size_t kChunk = 32;

// The series at every tabulated point by one inverse transform, when the points
// are the engine's grid: X_i = h*i + XB with h = (XE - XB)/(n - 1), computed as
// the tabulation computes them, and the highest harmonic below half the number
// of intervals. The inputs must also keep every value in range (finite
// amplitudes and phases, a bounded sum of amplitudes, bounded Y), so that
// neither the series nor the error can fail. False, with the outputs untouched,
// when any of this does not hold or the flags rise all the same: the caller
// then evaluates point by point, which reports a failure where it occurs.
bool SpectralApproximation(const TD1ArrT& funcTab, const TDTF03& dtf, TGraphArr& approxTab,
                           TGraphArr& errorTab) {
  const TDTF03::TEvaluation path = TDTF03::GetEvaluation();
  if (path == TDTF03::TEvaluation::Direct) return false;
  const std::size_t n = funcTab.size();
  const std::size_t count = dtf.Harm.size();
  if (count == 0 || n < 2) return false;
  if (path == TDTF03::TEvaluation::Auto && !TDTF03::SpectralPays(n, count)) return false;
  const std::size_t a = n - 1;
  if (2 * (count - 1) >= a) return false;  // harmonics up to a/2 and above alias
  // No inverted interval, and none that the series would widen.
  if (!(dtf.XB < dtf.XE) || !(fabsl(dtf.XE - dtf.XB) >= kNarrowestInterval)) return false;

  constexpr Extended kMax = std::numeric_limits<Extended>::max();
  FpClear();
  const Extended h = (dtf.XE - dtf.XB) / static_cast<Extended>(a);
  Extended ampSum = 0;
  for (const THarmonic& r : dtf.Harm) {
    if (!std::isfinite(r.Cn) || !std::isfinite(r.Pn)) return false;
    ampSum += fabsl(r.Cn);
  }
  if (!(ampSum <= kMax / 16)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const TGraphPoint& p = funcTab[i];
    if (p.X != h * static_cast<Extended>(i) + dtf.XB) return false;
    if (!(fabsl(p.Y) <= kMax / 4)) return false;
  }

  std::vector<Extended> c(count), ph(count), s(n);
  for (std::size_t i = 0; i < count; ++i) {
    c[i] = dtf.Harm[i].Cn;
    ph[i] = dtf.Harm[i].Pn;
  }
  FpClear();
  const Extended w = kTwoPi / (dtf.XE - dtf.XB);
  SpectralSeries(c, ph, w, dtf.XB, s);
  std::vector<Extended> e(n);
  for (std::size_t i = 0; i < n; ++i) e[i] = s[i] - funcTab[i].Y;
  FpBarrier(s[0]);
  FpBarrier(e[0]);
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
    FpClear();
    return false;
  }
  approxTab.resize(n);
  errorTab.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    approxTab[i] = {funcTab[i].X, s[i]};
    errorTab[i] = {funcTab[i].X, e[i]};
  }
  return true;
}
}  // namespace

// The points are independent: the series value of point i depends only on X_i
// and the engine, which the threads only read once the first point has been
// evaluated on the calling thread (that first call is the one that may widen a
// narrow interval). Results go to scratch arrays and are copied in point order,
// so after a floating-point failure at point k the outputs hold points 0..k-1
// (and the approximation of point k when only its error failed), exactly as a
// point-by-point loop leaves them.
void SeriesAndError(TDTF03& dtf, const TD1ArrT& funcTab, TGraphArr& approxTab,
                    TGraphArr& errorTab) {
  if (funcTab.empty()) return;
  if (SpectralApproximation(funcTab, dtf, approxTab, errorTab)) return;
  const std::size_t n = funcTab.size();
  approxTab.resize(n);
  errorTab.resize(n);

  const unsigned threads = WorkerCount(static_cast<std::uint64_t>(n) * (dtf.Harm.size() + 1));
  if (threads <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      const TGraphPoint& p = funcTab[i];
      approxTab[i] = {p.X, dtf.SeriesValue(p.X)};
      FpClear();
      Extended e = approxTab[i].Y - p.Y;
      FpBarrier(e);
      FpCheck();
      errorTab[i] = {p.X, e};
    }
    return;
  }

  // Point 0 on this thread: settles the interval for the readers below.
  std::vector<Extended> s(n), e(n);
  s[0] = dtf.SeriesValue(funcTab[0].X);
  const TDTF03& engine = dtf;
  const auto error = [&](std::size_t i) {
    e[i] = s[i] - funcTab[i].Y;
    FpBarrier(e[i]);
    FpCheck();
  };
  try {
    FpClear();
    error(0);
  } catch (const EFloatError&) {
    approxTab[0] = {funcTab[0].X, s[0]};
    FpClear();
    throw;
  }
  const TFirstFailure failure = RunIndexed(threads, n - 1, kChunk, [&](std::size_t k) {
    const std::size_t i = k + 1;
    s[i] = engine.SeriesAt(funcTab[i].X);
    FpBarrier(s[i]);
    FpCheckFirst([&](FpSteps) { engine.SeriesAtChecked(funcTab[i].X); });
    error(i);
  });

  const std::size_t failed = failure.Failed(n - 1) ? failure.Index + 1 : n;
  for (std::size_t i = 0; i < failed; ++i) {
    approxTab[i] = {funcTab[i].X, s[i]};
    errorTab[i] = {funcTab[i].X, e[i]};
  }
  if (failed < n) {
    // The approximation of the failing point stands when only its error failed.
    FpClear();
    Extended again = engine.SeriesAt(funcTab[failed].X);
    FpBarrier(again);
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) == 0)
      approxTab[failed] = {funcTab[failed].X, again};
    FpClear();
    throw EFloatError(failure.Kind);
  }
}
