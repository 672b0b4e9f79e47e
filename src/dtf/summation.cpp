#include "dtf/summation.h"

#include <cmath>

#include "base/constants.h"
#include "dtf/seriespath.h"

namespace fa::dtf {

using namespace fa::base;

Extended SummationFactor(TSummation method, std::int64_t n, std::int64_t m) {
  if (n == 0) return 1;
  const Extended t = static_cast<Extended>(n) / static_cast<Extended>(m + 1);
  switch (method) {
    case TSummation::Partial: return 1;
    case TSummation::Fejer: return 1 - t;
    case TSummation::Lanczos: {
      const Extended a = kPi * t;
      return sinl(a) / a;
    }
    case TSummation::Hann: return (1 + cosl(kPi * t)) / 2;
  }
  return 1;
}

const char* SummationName(TSummation method) {
  switch (method) {
    case TSummation::Partial: return "Частичные суммы";
    case TSummation::Fejer: return "Фейер";
    case TSummation::Lanczos: return "Ланцош (σ-множители)";
    case TSummation::Hann: return "Приподнятый косинус";
  }
  return "";
}

void SeriesAndError(TDTF03& dtf, const TD1ArrT& funcTab, TGraphArr& approxTab, TGraphArr& errorTab,
                    std::int32_t lastHarmonic, TSummation method) {
  if (method == TSummation::Partial) {
    SeriesAndError(dtf, funcTab, approxTab, errorTab, lastHarmonic);
    return;
  }
  if (funcTab.empty()) return;
  // The engine's own series would widen a narrow interval on its first point:
  // the weighted copy starts from the interval that series would use.
  dtf.WidenNarrowInterval();
  const std::size_t count = SeriesRecordCount(dtf, lastHarmonic);
  const auto m = static_cast<std::int64_t>(count) - 1;
  // A copy of the engine holding the first `count` records with weighted
  // amplitudes; its series (either path) is then the weighted series.
  TDTF03 weighted;
  weighted.NPoints = dtf.NPoints;
  weighted.HarmCount = dtf.HarmCount;
  weighted.NHarm = dtf.NHarm;
  weighted.Progress = dtf.Progress;
  weighted.Evaluation = dtf.Evaluation;
  weighted.OutDeg = dtf.OutDeg;
  weighted.XB = dtf.XB;
  weighted.XE = dtf.XE;
  weighted.Step = dtf.Step;
  weighted.Omega = dtf.Omega;
  weighted.Method = dtf.Method;
  weighted.Extension = dtf.Extension;
  weighted.Harm.assign(dtf.Harm.begin(), dtf.Harm.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t n = 1; n < count; ++n) {
    const Extended f = SummationFactor(method, static_cast<std::int64_t>(n), m);
    THarmonic& h = weighted.Harm[n];
    h.An *= f;
    h.Bn *= f;
    h.Cn *= f;
  }
  SeriesAndError(weighted, funcTab, approxTab, errorTab, kAllHarmonics);
}

}  // namespace fa::dtf
