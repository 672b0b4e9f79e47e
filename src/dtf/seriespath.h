// How the engine evaluates its series at many points: shared by the series at
// the tabulated points and the convergence study, so that both give the same
// values for the same truncation.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "base/types.h"
#include "dtf/dtf03.h"
#include "dtf/spectral.h"

namespace fa::dtf {

// The transform of the engine's series: the complex one for the periodic
// series, the cosine or sine one for the even or odd extension.
inline TTransformKind TransformKindOf(const TDTF03& dtf) {
  switch (dtf.Extension) {
    case TDTF03::TExtension::Periodic: break;
    case TDTF03::TExtension::Even: return TTransformKind::Cosine;
    case TDTF03::TExtension::Odd: return TTransformKind::Sine;
  }
  return TTransformKind::Fourier;
}

// The angular frequency of the engine's series for its bounds as they stand:
// PeriodAngle()/(XE - XB).
inline base::Extended SeriesOmega(const TDTF03& dtf) {
  return dtf.PeriodAngle() / (dtf.XE - dtf.XB);
}

// Records of the table that the series truncated after lastHarmonic sums
// (kAllHarmonics: the whole table).
std::size_t SeriesRecordCount(const TDTF03& dtf, std::int32_t lastHarmonic);

// Whether the first `count` records (count >= 1) have every amplitude +0 and
// P0 = +0 (no quadrature method; no harmonic above the floor): then every
// term Cn*sin(...) is +0 or -0, and every partial sum, which starts from
// term 0 = +0*sin(+0), is +0 at every point.
bool ZeroSeriesTerms(const TDTF03& dtf, std::size_t count);

// Whether the series of the first `count` records at the points of funcTab goes
// by one inverse transform: the path setting allows it (Auto: when the direct
// work exceeds its limit), the points are the engine's grid X_i = h*i + XB with
// h = (XE - XB)/(n - 1), the highest harmonic lies below half the number of
// intervals (below the number of intervals for a half-range series, whose
// sine transform also needs term 0 to be zero), and every value stays in range (finite amplitudes
// and phases, a bounded sum of amplitudes, bounded Y), so that neither the series nor the error can
// fail. Leaves the floating-point flags clear.
bool SpectralSeriesFits(const base::TD1ArrT& funcTab, const TDTF03& dtf, std::size_t count);
// The two halves of that test: what depends on the records summed (path
// setting, work, aliasing, amplitudes) and what depends on the points (grid,
// interval, values); either may leave flags raised.
bool SpectralCountFits(const TDTF03& dtf, std::size_t points, std::size_t count);
// The same test for a series with the engine's phases and the amplitudes
// amplitude(i) in place of its Cn (a weighted series).
template <class Amplitude>
bool SpectralCountFits(const TDTF03& dtf, std::size_t points, std::size_t count,
                       const Amplitude& amplitude) {
  const TDTF03::TEvaluation path = dtf.Evaluation;
  if (path == TDTF03::TEvaluation::Direct) return false;
  if (count == 0 || count > dtf.Harm.size() || points < 2) return false;
  if (path == TDTF03::TEvaluation::Auto && !TDTF03::SpectralPays(points, count)) return false;
  if (dtf.HalfRange()) {
    if (count - 1 >= points - 1) return false;  // harmonics from a on alias
    // The sine transform has no constant term.
    if (dtf.Extension == TDTF03::TExtension::Odd && amplitude(0) != 0) return false;
  } else if (2 * (count - 1) >= points - 1) {
    return false;  // harmonics up to a/2 and above alias
  }
  base::Extended ampSum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const base::Extended c = amplitude(i);
    if (!std::isfinite(c) || !std::isfinite(dtf.Harm[i].Pn)) return false;
    ampSum += fabsl(c);
  }
  return ampSum <= std::numeric_limits<base::Extended>::max() / 16;
}

bool SpectralGridFits(const base::TD1ArrT& funcTab, const TDTF03& dtf);

// The first step of the series by transform (see SpectralSeriesOf): the
// transform coefficients of the first `count` records. Call only when
// SpectralSeriesFits for that count. False, with the flags cleared, when a
// floating-point flag rose all the same: the caller then evaluates point by
// point, which reports a failure where it occurs.
bool SpectralSeriesTerms(const TDTF03& dtf, std::size_t count, std::vector<TSpectralTerm>& g);

}  // namespace fa::dtf
