#include "dtf/dtf03.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "dtf/seriespath.h"
#include "dtf/spectral.h"

namespace fa::dtf {

using namespace fa::base;

namespace {
// True when invalid, division by zero or overflow was raised; the flags are
// cleared then.
bool FlagsRaisedThenCleared() {
  if (FpRaisedFlags() == 0) return false;
  FpClear();
  return true;
}
}  // namespace

std::size_t SeriesRecordCount(const TDTF03& dtf, std::int32_t lastHarmonic) {
  const std::size_t all = dtf.Harm.size();
  if (lastHarmonic < 0) return all;
  return std::min(all, static_cast<std::size_t>(lastHarmonic) + 1);
}

bool ZeroSeriesTerms(const TDTF03& dtf, std::size_t count) {
  const auto plusZero = [](Extended v) { return v == 0 && !std::signbit(v); };
  return count > 0 && count <= dtf.Harm.size() && plusZero(dtf.Harm[0].Pn) &&
         std::all_of(dtf.Harm.begin(), dtf.Harm.begin() + static_cast<std::ptrdiff_t>(count),
                     [&](const THarmonic& h) { return plusZero(h.Cn); });
}

bool SpectralCountFits(const TDTF03& dtf, std::size_t points, std::size_t count) {
  return SpectralCountFits(dtf, points, count, [&dtf](std::size_t i) { return dtf.Harm[i].Cn; });
}

bool SpectralGridFits(const TD1ArrT& funcTab, const TDTF03& dtf) {
  const std::size_t n = funcTab.size();
  if (n < 2) return false;
  // No inverted interval, and none that the series would widen.
  if (!(dtf.XB < dtf.XE) || !(fabsl(dtf.XE - dtf.XB) >= kNarrowestInterval)) return false;
  constexpr Extended kMax = std::numeric_limits<Extended>::max();
  const Extended h = (dtf.XE - dtf.XB) / static_cast<Extended>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const TGraphPoint& p = funcTab[i];
    if (p.X != h * static_cast<Extended>(i) + dtf.XB) return false;
    if (!(fabsl(p.Y) <= kMax / 4)) return false;
  }
  return true;
}

bool SpectralSeriesFits(const TD1ArrT& funcTab, const TDTF03& dtf, std::size_t count) {
  FpClear();
  const bool fits = SpectralCountFits(dtf, funcTab.size(), count) && SpectralGridFits(funcTab, dtf);
  FpClear();
  return fits;
}

bool SpectralSeriesTerms(const TDTF03& dtf, std::size_t count, std::vector<TSpectralTerm>& g) {
  std::vector<Extended> c(count), ph(count);
  for (std::size_t i = 0; i < count; ++i) {
    c[i] = dtf.Harm[i].Cn;
    ph[i] = dtf.Harm[i].Pn;
  }
  g.assign(count, TSpectralTerm{});
  FpClear();
  const Extended w = SeriesOmega(dtf);
  const bool ok = SeriesTransformTerms(c, ph, w, dtf.XB, g, TransformKindOf(dtf));
  if (count > 0) FpBarrier(g[0]);
  return !FlagsRaisedThenCleared() && ok;
}

namespace {
// Points handed to a thread at a time: by the point-by-point pass, and by the
// spectral pass.
constexpr std::size_t kChunk = 32;
constexpr std::size_t kSpectralBlock = 16384;

// The series at every tabulated point by one inverse transform, when
// SpectralSeriesFits, each output written once, on all cores: the transform
// works in the error array's memory (two reals a point, as much as it needs),
// the series values go to the approximation, and the errors are formed from
// those afterwards. False, with the outputs untouched, when it does not fit.
// Should a value come out infinite or a flag rise all the same (which the
// bounds rule out), false too, with both outputs zero, and the caller's
// point-by-point pass rewrites them.
bool SpectralApproximation(const TD1ArrT& funcTab, const TDTF03& dtf, std::size_t count,
                           TGraphArr& approxTab, TGraphArr& errorTab) {
  if (!SpectralSeriesFits(funcTab, dtf, count)) return false;
  const std::size_t n = funcTab.size();
  approxTab.resizeForOverwrite(n);
  errorTab.resizeForOverwrite(n);
  static_assert(sizeof(TGraphPoint) == 2 * sizeof(long double));
  // The error array is lent to the transform as its working memory: a
  // transform left running by a stopped run keeps it (the run's tables go
  // then anyway); otherwise it comes back here.
  struct TLent {
    TGraphArr& home;
    std::shared_ptr<TGraphArr> held;
    bool left = false;
    ~TLent() {
      if (!left) home = std::move(*held);
    }
  } lent{errorTab, std::make_shared<TGraphArr>(std::move(errorTab))};
  TGraphPoint* const approx = approxTab.data();
  TGraphPoint* const error = lent.held->data();
  const auto giveUp = [&] {
    // The point-by-point pass reports the points.
    if (dtf.Progress && dtf.Progress->Stage() == TRunStage::Series)
      dtf.Progress->SetStageTotal(dtf.Progress->StageDone() + n);
    std::fill(approx, approx + n, TGraphPoint{});
    std::fill(error, error + n, TGraphPoint{});
    FpClear();
    return false;
  };
  const Extended w = SeriesOmega(dtf);
  const TTransformKind kind = TransformKindOf(dtf);
  // The work of this path in the run's series stage: the terms of the
  // harmonics, the transform (about log2(n) passes over its values, reported
  // as its jobs end), the series values taken from it and the errors.
  TProgress* const progress =
      dtf.Progress && dtf.Progress->Stage() == TRunStage::Series ? dtf.Progress : nullptr;
  constexpr std::size_t kTermSteps = 4096;
  const std::size_t transformUnits = n * static_cast<std::size_t>(std::bit_width(n)) / 12;
  if (progress) progress->SetStageTotal(count + transformUnits + 2 * n);
  const auto term = [&](std::size_t i) {
    if (progress && i % kTermSteps == 0) progress->Advance(std::min(kTermSteps, count - i));
    return SeriesTransformTerm(i, dtf.Harm[i].Cn, dtf.Harm[i].Pn, w, dtf.XB, kind);
  };
  const auto emit = [&](std::size_t begin, std::size_t end, const TSpectralValues& value) {
    ProgressStep(progress, end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const Extended s = value(i);
      approx[i] = {funcTab[i].X, s};
      if (!std::isfinite(s)) throw EFloatError(EFloatError::Kind::Invalid);
    }
  };
  FpClear();
  bool ok = false;
  try {
    const TTransformSteps steps(progress, transformUnits);
    ok = SpectralSeriesOf(kind, count, term, n - 1, reinterpret_cast<long double*>(error),
                          lent.held, emit);
  } catch (const ECancelled&) {
    lent.left = true;
    throw;
  }
  if (!ok) return giveUp();
  const std::size_t blocks = (n + kSpectralBlock - 1) / kSpectralBlock;
  const TFirstFailure failure = RunIndexed(WorkerCount(n), blocks, 1, [&](std::size_t b) {
    const std::size_t begin = b * kSpectralBlock;
    const std::size_t end = std::min(n, begin + kSpectralBlock);
    ProgressStep(dtf.Progress, end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      Extended e = approx[i].Y - funcTab[i].Y;
      error[i] = {funcTab[i].X, e};
      FpBarrier(e);
    }
    FpCheck();
  });
  if (failure.Failed(blocks)) return giveUp();
  if (progress) progress->SetStageTotal(progress->StageDone());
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
void SeriesAndError(TDTF03& dtf, const TD1ArrT& funcTab, TGraphArr& approxTab, TGraphArr& errorTab,
                    std::int32_t lastHarmonic) {
  if (funcTab.empty()) return;
  const std::size_t count = SeriesRecordCount(dtf, lastHarmonic);
  if (SpectralApproximation(funcTab, dtf, count, approxTab, errorTab)) return;
  const std::size_t n = funcTab.size();
  approxTab.resize(n);
  errorTab.resize(n);

  // A series of +0 terms (ZeroSeriesTerms) is +0 at every point, and its
  // error 0 - Y fails nowhere. Formed as such, it costs no sine: the values
  // a transform may not take (above a quarter of the range) leave it to this
  // pass, whose N*count sines would take hours at a million points.
  if (ZeroSeriesTerms(dtf, count) && !(dtf.XB > dtf.XE)) {
    dtf.WidenNarrowInterval();
    for (std::size_t i = 0; i < n; ++i) {
      const TGraphPoint& p = funcTab[i];
      approxTab[i] = {p.X, 0.0L};
      errorTab[i] = {p.X, 0.0L - p.Y};
    }
    ProgressStep(dtf.Progress, n);
    return;
  }

  const unsigned threads = WorkerCount(static_cast<std::uint64_t>(n) * (count + 1));
  if (threads <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      const TGraphPoint& p = funcTab[i];
      approxTab[i] = {p.X, dtf.SeriesValue(p.X, count)};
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
  s[0] = dtf.SeriesValue(funcTab[0].X, count);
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
    if (k % kChunk == 0) ProgressStep(dtf.Progress, kChunk);
    s[i] = engine.SeriesAt(funcTab[i].X, count);
    FpBarrier(s[i]);
    FpCheckFirst([&](FpSteps) { engine.SeriesAtChecked(funcTab[i].X, count); });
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
    Extended again = engine.SeriesAt(funcTab[failed].X, count);
    FpBarrier(again);
    if (FpRaisedFlags() == 0) approxTab[failed] = {funcTab[failed].X, again};
    FpClear();
    throw EFloatError(failure.Kind);
  }
}

}  // namespace fa::dtf
