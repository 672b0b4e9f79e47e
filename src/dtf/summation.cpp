#include "dtf/summation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <span>

#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "dtf/seriespath.h"
#include "dtf/studyparts.h"
#include "dtf/spectral.h"
#include "dtf/texts.h"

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
    case TSummation::Partial: return Text(TDtfText::SummationPartial);
    case TSummation::Fejer: return Text(TDtfText::SummationFejer);
    case TSummation::Lanczos: return Text(TDtfText::SummationLanczos);
    case TSummation::Hann: return Text(TDtfText::SummationHann);
  }
  return "";
}

const char* SummationJournalName(TSummation method) {
  return method == TSummation::Lanczos ? Text(TDtfText::SummationLanczosJournal)
                                       : SummationName(method);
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

// ---------------------------------------------------------------------------
// The study of a summation method

namespace {

// One order of the study: M and the records its series sums (harmonics
// 0..Count - 1; its factors are those of Count - 1, as SeriesAndError weighs
// a series that the table cuts short).
struct TOrder {
  std::int32_t M = 0;
  std::size_t Count = 0;
};

// Amplitude of record i in the weighted series of `count` records, as the
// weighted engine of SeriesAndError holds it (harmonic 0 is not weighted).
Extended WeightedAmplitude(const TDTF03& dtf, TSummation method, std::size_t i, std::size_t count) {
  const Extended c = dtf.Harm[i].Cn;
  if (i == 0) return c;
  return c * SummationFactor(method, static_cast<std::int64_t>(i),
                             static_cast<std::int64_t>(count) - 1);
}

// SpectralCountFits for the weighted engine of SeriesAndError, whose table
// holds the first `count` records with weighted amplitudes.
bool WeightedCountFits(const TDTF03& dtf, TSummation method, std::size_t points,
                       std::size_t count) {
  return SpectralCountFits(dtf, points, count,
                           [&](std::size_t i) { return WeightedAmplitude(dtf, method, i, count); });
}

// The weighted series of `count` records at x, with the amplitudes amp and
// the engine's phases, summed as SeriesAt sums it (the term of record i is
// amp[i] * sin((i*w)*t + Pn), t = dtf.SeriesArgument(x)).
Extended WeightedSeriesAt(const TDTF03& dtf, std::span<const Extended> amp, Extended w,
                          Extended x) {
  Extended sum = 0;
  const Extended arg = dtf.SeriesArgument(x);
  for (std::size_t i = 0; i < amp.size(); ++i) {
    const Extended t = amp[i] * sinl((static_cast<Extended>(i) * w) * arg + dtf.Harm[i].Pn);
    sum = i == 0 ? t : sum + t;
  }
  return sum;
}

// Statistics of the orders that go point by point (ascending counts): each
// point's sines sin((i*w)*x + Pn) are taken once for the largest order, and
// every order sums its weighted terms from them in SeriesAt's order.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
std::vector<TOrderStatistics> WeightedDirectStudy(const TDTF03& dtf, const TD1ArrT& funcTab,
                                                  TSummation method,
                                                  const std::vector<TOrder>& orders) {
  const std::size_t n = funcTab.size();
  const std::size_t k = orders.size();
  // An empty table or XB > XE: the series is 0 (SeriesAt).
  const bool zeroSeries = dtf.Harm.empty() || dtf.XB > dtf.XE;
  // The weighted amplitudes of every order, one after the other.
  std::vector<std::size_t> first(k + 1, 0);
  for (std::size_t j = 0; j < k; ++j) first[j + 1] = first[j] + (zeroSeries ? 0 : orders[j].Count);
  std::vector<Extended> amp(first[k]);
  for (std::size_t j = 0; j < k; ++j)
    for (std::size_t i = 0; i < first[j + 1] - first[j]; ++i)
      amp[first[j] + i] = WeightedAmplitude(dtf, method, i, orders[j].Count);
  FpClear();  // as the weighted engine's series clears the flags first
  const std::size_t records = zeroSeries ? 0 : orders.back().Count;
  const Extended w = zeroSeries ? Extended(0) : FpGuarded([&] { return SeriesOmega(dtf); });

  const std::uint64_t cost = static_cast<std::uint64_t>(n) * (records + 1);
  return BlockStudyStatistics(
      funcTab, k, WorkerCount(cost),
      [&](std::size_t begin, std::size_t size, Extended* errors, std::size_t stride) {
        ProgressStep(dtf.Progress, size * k);
        // errors[j * stride + p]: the error of order j at point begin + p.
        std::vector<Extended> sines(records);
        for (std::size_t p = 0; p < size; ++p) {
          const Extended x = dtf.SeriesArgument(funcTab[begin + p].X);
          const Extended y = funcTab[begin + p].Y;
          for (std::size_t i = 0; i < records; ++i)
            sines[i] = sinl((static_cast<Extended>(i) * w) * x + dtf.Harm[i].Pn);
          for (std::size_t j = 0; j < k; ++j) {
            const Extended* a = amp.data() + first[j];
            const std::size_t count = first[j + 1] - first[j];
            Extended sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
              const Extended t = a[i] * sines[i];
              sum = i == 0 ? t : sum + t;
            }
            errors[j * stride + p] = sum - y;
            FpBarrier(errors[j * stride + p]);
          }
          FpCheck();
        }
      });
}

// Statistics of the orders that go by transform, one order at a time per
// thread: its weighted amplitudes, their transform coefficients (as
// SeriesAndError's transform makes them, term by term), one inverse
// transform. An order whose flags rose all the same is evaluated point by
// point, which reports a failure where it occurs.
std::vector<TOrderStatistics> WeightedSpectralStudy(const TDTF03& dtf, const TD1ArrT& funcTab,
                                                    TSummation method,
                                                    const std::vector<TOrder>& orders) {
  const std::size_t n = funcTab.size();
  std::vector<TOrderStatistics> stats(orders.size());
  const Extended w = FpGuarded([&] { return SeriesOmega(dtf); });
  const TTransformKind kind = TransformKindOf(dtf);
  std::atomic<std::size_t> next{0};
  const std::uint64_t cost = static_cast<std::uint64_t>(orders.size()) * n;
  const TStudyWorkers workers = StudyWorkers(n, orders.size(), WorkerCount(cost), kind);
  RunOnWorkers(
      workers.Orders,
      [&] {
        TSpectralScratch scratch;
        std::vector<Extended> amp;
        std::vector<TSpectralTerm> g;
        for (;;) {
          const std::size_t j = next.fetch_add(1);
          if (j >= orders.size()) return;
          if (dtf.Progress) dtf.Progress->Check();
          const std::size_t count = orders[j].Count;
          amp.resize(count);
          g.resize(count);
          for (std::size_t i = 0; i < count; ++i) amp[i] = WeightedAmplitude(dtf, method, i, count);
          FpClear();
          for (std::size_t i = 0; i < count; ++i) {
            g[i] = SeriesTransformTerm(i, amp[i], dtf.Harm[i].Pn, w, dtf.XB, kind);
            FpBarrier(g[i]);
          }
          const bool termsOk = FpRaisedFlags() == 0;
          FpClear();
          if (termsOk && SpectralErrorStats(funcTab, g, scratch, kind, dtf.Progress, stats[j])) {
            ProgressStep(dtf.Progress, n);  // once done, as the plain study
            continue;
          }
          TD1ArrExt e(n);
          for (std::size_t i = 0; i < n; ++i) {
            FpClear();
            e[i] = WeightedSeriesAt(dtf, amp, w, funcTab[i].X) - funcTab[i].Y;
            FpBarrier(e[i]);
            FpCheck();
          }
          if (dtf.Progress) dtf.Progress->Check();  // before a long pass, as the plain study
          stats[j] = OrderStatisticsOf(funcTab, [&e](std::size_t i) { return e[i]; });
          ProgressStep(dtf.Progress, n);
        }
      },
      workers.Share);
  return stats;
}

}  // namespace

std::vector<TConvergenceRow> SeriesConvergence(TDTF03& dtf, const TD1ArrT& funcTab,
                                               TSummation method) {
  if (method == TSummation::Partial) return SeriesConvergence(dtf, funcTab);
  if (funcTab.empty()) return {};
  // Every order is a transform of the same length: one plan for them all.
  const TKeepTransformPlans keepPlans;
  const std::size_t n = funcTab.size();
  // As SeriesAndError does before it copies the interval to the weighted
  // engine.
  dtf.WidenNarrowInterval();
  const std::vector<std::int32_t> orders = ConvergenceOrders(dtf.NHarm, n);

  FpClear();
  const bool grid = SpectralGridFits(funcTab, dtf);
  std::vector<TOrder> direct, spectral;
  std::vector<bool> isSpectral(orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const TOrder order{orders[i], SeriesRecordCount(dtf, orders[i])};
    isSpectral[i] = grid && WeightedCountFits(dtf, method, n, order.Count);
    (isSpectral[i] ? spectral : direct).push_back(order);
  }
  FpClear();

  std::vector<TOrderStatistics> d, s;
  if (!direct.empty()) d = WeightedDirectStudy(dtf, funcTab, method, direct);
  if (!spectral.empty()) s = WeightedSpectralStudy(dtf, funcTab, method, spectral);

  return StudyRows(orders, isSpectral, d, s);
}

std::uint64_t ConvergenceMemoryEstimate(std::size_t points, std::int32_t nharm, unsigned threads,
                                        TSummation method, bool halfRange) {
  const std::uint64_t plain = ConvergenceMemoryEstimate(points, nharm, threads, halfRange);
  if (method == TSummation::Partial || points < 2) return plain;
  const std::vector<std::int32_t> orders = ConvergenceOrders(nharm, points);
  const std::uint64_t t =
      std::max<std::uint64_t>(1, std::min<std::uint64_t>(threads, orders.size()));
  const std::uint64_t records = static_cast<std::uint64_t>(std::max(nharm, 0)) + 1;
  std::uint64_t table = 0, largest = 0;
  for (std::size_t k = 0; k < orders.size(); ++k) {
    const std::uint64_t count =
        std::min<std::uint64_t>(records, static_cast<std::uint64_t>(orders[k]) + 1);
    table += count;
    if (k + t >= orders.size()) largest += count;  // the t largest orders
  }
  // By transform: each thread holds the amplitudes and coefficients of the
  // largest order it took, at worst the t largest orders at once. Point by
  // point: the amplitudes of every order (should all go that way) and each
  // thread's sines of a point.
  const std::uint64_t spectral = largest * (sizeof(Extended) + sizeof(TSpectralTerm));
  const std::uint64_t direct = table * sizeof(Extended) + t * records * sizeof(Extended);
  return plain + spectral + direct;
}

}  // namespace fa::dtf
