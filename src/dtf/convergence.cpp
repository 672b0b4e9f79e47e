#include "dtf/convergence.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "dtf/seriespath.h"
#include "dtf/spectral.h"
#include "dtf/studyparts.h"

namespace fa::dtf {

using namespace fa::base;

// ---------------------------------------------------------------------------
// Error statistics

TErrorStatistics TErrorAccumulator::Finish(std::size_t n) const {
  TErrorStatistics st;
  st.Count = n;
  st.IMax = iMax;
  st.YMax = yMax;
  st.EMax = eMax;
  if (n == 0) return st;
  FpClear();
  const auto count = static_cast<Extended>(n);
  const Extended dof = n > 1 ? count - 1 : count;
  Extended eMean = sumAbs / count;
  Extended spread = infSeen        ? std::numeric_limits<Extended>::infinity()
                    : sqScale == 0 ? Extended(0)
                                   : sqScale * std::sqrt(sqSum / dof);
  // ERms from the plain squares' sum as it is kept, scaled (exact).
  Extended eRms = 0;
  if (infSeen && rms) {
    eRms = std::numeric_limits<Extended>::infinity();
  } else if (eMax > 0 && rms) {
    eRms = ldexpl(sqrtl(pow2Sum / count), pow2Exp);
  }
  Extended eRel;
  if (yMax == 0) {
    eRel = eMax == 0 ? Extended(0) : std::numeric_limits<Extended>::infinity();
  } else {
    eRel = eMax * 100;
    FpBarrier(eRel);
    FpCheck();
    eRel = eRel / yMax;
  }
  FpBarrier(eMean);
  FpBarrier(spread);
  FpBarrier(eRms);
  FpBarrier(eRel);
  FpCheck();
  st.EMean = eMean;
  st.Spread = spread;
  st.ERms = eRms;
  st.ERel = eRel;
  return st;
}

// ---------------------------------------------------------------------------
// Orders

std::size_t ConvergenceOrderLimit(std::size_t points) {
  // Per interval of the grid: the transforms are of length N - 1.
  const std::uint64_t byBudget = kConvergencePointBudget / (std::max<std::uint64_t>(points, 2) - 1);
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(byBudget, kMinConvergenceOrders, kMaxConvergenceOrders));
}

std::vector<std::int32_t> ConvergenceOrders(std::int32_t nharm, std::size_t points) {
  if (nharm <= 0) return {0};
  const std::size_t limit = ConvergenceOrderLimit(points);
  std::vector<std::int32_t> orders;
  if (static_cast<std::size_t>(nharm) + 1 <= limit) {
    orders.resize(static_cast<std::size_t>(nharm) + 1);
    for (std::int32_t m = 0; m <= nharm; ++m) orders[static_cast<std::size_t>(m)] = m;
    return orders;
  }
  // 0, then limit - 1 orders from 1 to nharm, evenly spaced in log M. Where the
  // logarithmic steps are below one the orders run on one by one; each order
  // also leaves room for the ones still to come, so the last is nharm.
  orders.reserve(limit);
  orders.push_back(0);
  const std::size_t rest = limit - 1;  // orders from 1 to nharm
  const Extended top = logl(static_cast<Extended>(nharm));
  for (std::size_t k = 0; k < rest; ++k) {
    const Extended t = static_cast<Extended>(k) / static_cast<Extended>(rest - 1);
    auto m = static_cast<std::int32_t>(std::nearbyint(expl(t * top)));
    const auto roomAbove = static_cast<std::int32_t>(rest - 1 - k);
    m = std::max(m, orders.back() + 1);
    m = std::min(m, nharm - roomAbove);
    orders.push_back(m);
  }
  return orders;
}

// ---------------------------------------------------------------------------
// The study

namespace {

constexpr std::size_t kBlock = kStudyBlock;

// Statistics of the orders `directOrders` (ascending) summed point by point:
// for every point the terms 0, 1, ... are added in SeriesAt's order, and after
// the term of each order its error is taken.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
std::vector<TOrderStatistics> DirectStudy(const TDTF03& dtf, const TD1ArrT& funcTab,
                                          const std::vector<std::int32_t>& directOrders) {
  const std::size_t n = funcTab.size();
  const std::size_t k = directOrders.size();
  // An empty table or XB > XE: the series is 0 (SeriesAt).
  const bool zeroSeries = dtf.Harm.empty() || dtf.XB > dtf.XE;
  std::vector<std::size_t> counts(k);
  for (std::size_t j = 0; j < k; ++j)
    counts[j] = zeroSeries ? 0 : SeriesRecordCount(dtf, directOrders[j]);
  // Terms that are all +0 (ZeroSeriesTerms) make every partial sum +0: each
  // order's error is then 0 - y, as after no term, with no sine taken.
  if (!zeroSeries && ZeroSeriesTerms(dtf, counts.back()))
    std::fill(counts.begin(), counts.end(), 0);
  const std::size_t records = counts.back();
  const Extended w = zeroSeries ? Extended(0) : FpGuarded([&] { return SeriesOmega(dtf); });

  const std::uint64_t cost = static_cast<std::uint64_t>(n) * (records + 1);
  return BlockStudyStatistics(
      funcTab, k, WorkerCount(cost),
      [&](std::size_t begin, std::size_t size, Extended* errors, std::size_t stride) {
        ProgressStep(dtf.Progress, size * k);
        // errors[j * stride + p]: the error of order j at point begin + p.
        for (std::size_t p = 0; p < size; ++p) {
          const Extended x = dtf.SeriesArgument(funcTab[begin + p].X);
          const Extended y = funcTab[begin + p].Y;
          Extended sum = 0;
          std::size_t j = 0;  // the next order to read off
          for (; j < k && counts[j] == 0; ++j) errors[j * stride + p] = 0 - y;
          for (std::size_t h = 0; h < records; ++h) {
            const Extended term = dtf.SeriesTerm(h, w, x);
            sum = h == 0 ? term : sum + term;
            for (; j < k && counts[j] == h + 1; ++j) errors[j * stride + p] = sum - y;
          }
          FpBarrier(sum);
          FpBarrier(errors[p]);
          FpCheck();
        }
      });
}

// Statistics of the orders `counts` (records summed, ascending) by one inverse
// transform each, spread over the cores. An order whose flags rose all the
// same is evaluated point by point, which reports a failure where it occurs.
std::vector<TOrderStatistics> SpectralStudy(const TDTF03& dtf, const TD1ArrT& funcTab,
                                            const std::vector<std::size_t>& counts) {
  const std::size_t n = funcTab.size();
  std::vector<TOrderStatistics> stats(counts.size());
  std::vector<TSpectralTerm> g;
  const bool termsOk = SpectralSeriesTerms(dtf, counts.back(), g);

  const auto pointByPoint = [&](std::size_t count, TD1ArrExt& e) {
    e.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      FpClear();
      e[i] = dtf.SeriesAt(funcTab[i].X, count) - funcTab[i].Y;
      FpBarrier(e[i]);
      FpCheck();
    }
  };
  std::atomic<std::size_t> next{0};
  const std::uint64_t cost = static_cast<std::uint64_t>(counts.size()) * n;
  const TTransformKind kind = TransformKindOf(dtf);
  const TStudyWorkers workers = StudyWorkers(n, counts.size(), WorkerCount(cost), kind);
  RunOnWorkers(
      workers.Orders,
      [&] {
        TSpectralScratch scratch;
        for (;;) {
          const std::size_t j = next.fetch_add(1);
          if (j >= counts.size()) return;
          if (dtf.Progress) dtf.Progress->Check();
          // Each order is reported once done: orders that run side by side
          // would otherwise fill the bar before their transforms have begun.
          const std::span<const TSpectralTerm> terms(g.data(), termsOk ? counts[j] : 0);
          if (termsOk &&
              SpectralErrorStats(funcTab, terms, scratch, kind, dtf.Progress, stats[j])) {
            ProgressStep(dtf.Progress, n);
            continue;
          }
          TD1ArrExt e;
          pointByPoint(counts[j], e);
          // The statistics of millions of errors take a tenth of a second: a
          // stop asked for meanwhile is heard first.
          if (dtf.Progress) dtf.Progress->Check();
          stats[j] = OrderStatisticsOf(funcTab, [&e](std::size_t i) { return e[i]; });
          ProgressStep(dtf.Progress, n);
        }
      },
      workers.Share);
  return stats;
}

}  // namespace

bool SpectralErrorStats(const TD1ArrT& funcTab, std::span<const TSpectralTerm> g,
                        TSpectralScratch& scratch, TTransformKind kind, TProgress* progress,
                        TOrderStatistics& stats) {
  const std::size_t n = funcTab.size();
  const std::size_t a = n - 1;
  long double* const memory = scratch.For(a, kind);
  TSpectralValues values(memory, a);  // the transform's, from its first range
  FpClear();
  const bool ok = SpectralSeriesOf(
      kind, g.size(), [&](std::size_t i) { return g[i]; }, a, memory, scratch.Holder(),
      [&](std::size_t begin, std::size_t end, const TSpectralValues& value) {
        bool finite = true;
        for (std::size_t j = begin; j < end; ++j) finite = finite && std::isfinite(value(j));
        if (!finite) throw EFloatError(EFloatError::Kind::Invalid);
        if (begin == 0) values = value;
      });
  if (!ok) {
    FpClear();
    return false;
  }
  const auto error = [&](std::size_t i) { return values(i) - funcTab[i].Y; };
  // The errors as SpectralSeriesValues forms them, for their flags; millions
  // of points take a tenth of a second: a stop is heard between blocks.
  constexpr std::size_t kCheckEvery = std::size_t{1} << 18;
  for (std::size_t begin = 0; begin < n; begin += kCheckEvery) {
    CheckTransformStop();
    const std::size_t end = std::min(n, begin + kCheckEvery);
    for (std::size_t i = begin; i < end; ++i) {
      Extended e = error(i);
      FpBarrier(e);
    }
  }
  if (FpRaisedFlags() != 0) {
    FpClear();
    return false;
  }
  if (progress) progress->Check();
  stats = OrderStatisticsOf(funcTab, error);
  return true;
}

std::uint64_t StudyWorkerBytes(std::size_t points, TTransformKind kind) {
  const std::uint64_t a = points > 1 ? points - 1 : 1;
  return SpectralSeriesScratch(static_cast<std::size_t>(a), kind) * sizeof(long double) +
         (kind == TTransformKind::Fourier ? SpectralWorkspaceBytes(a) : HalfRangeWorkspaceBytes(a));
}

TStudyWorkers StudyWorkers(std::size_t points, std::size_t orders, unsigned threads,
                           TTransformKind kind) {
  threads = std::max(threads, 1u);
  const std::uint64_t fit = kStudyWorkspaceBytes / StudyWorkerBytes(points, kind);
  const auto most =
      static_cast<std::uint64_t>(std::min<std::size_t>(threads, std::max<std::size_t>(orders, 1)));
  // kStudyOrderWorkers at least: the statistics of an order are a pass on
  // one thread, and FFTW's threads share a long transform less well than
  // orders share the cores (measured, 4,194,305 points on 15 cores: 3.0 s
  // with two orders at once, 1.45 s with four, 1.4 s with six).
  const auto at = static_cast<unsigned>(
      std::clamp<std::uint64_t>(fit, std::min<std::uint64_t>(kStudyOrderWorkers, most), most));
  return {at, std::max(threads / at, 1u)};
}

std::vector<TOrderStatistics> BlockStudyStatistics(const TD1ArrT& funcTab, std::size_t orders,
                                                   unsigned threads,
                                                   const TBlockErrors& blockErrors) {
  const std::size_t n = funcTab.size();
  // The points of a wave: as many blocks as kStudyWaveValues errors hold (at
  // least one).
  const std::size_t wave = std::min(
      n, std::max<std::size_t>(1, kStudyWaveValues / std::max<std::size_t>(orders, 1) / kBlock) *
             kBlock);
  std::vector<Extended> errors(orders * wave);
  std::vector<TErrorAccumulator> sums(orders);
  std::vector<TOrderStatistics> stats(orders);
  const auto y = [&funcTab](std::size_t i) { return funcTab[i].Y; };
  for (std::size_t from = 0; from < n; from += wave) {
    const std::size_t to = std::min(n, from + wave);
    const std::size_t blocks = (to - from + kBlock - 1) / kBlock;
    const TFirstFailure failure = RunIndexed(threads, blocks, 1, [&](std::size_t b) {
      const std::size_t begin = from + b * kBlock;
      blockErrors(begin, std::min(to, begin + kBlock) - begin, &errors[begin - from], wave);
    });
    if (failure.Failed(blocks)) {
      FpClear();
      throw EFloatError(failure.Kind);
    }
    RunIndexed(std::min<unsigned>(threads, static_cast<unsigned>(orders)), orders, 1,
               [&](std::size_t j) {
                 if (stats[j].Failed) return;
                 const Extended* e = &errors[j * wave];
                 try {
                   sums[j].Walk(from, to, y, [e, from](std::size_t i) { return e[i - from]; });
                 } catch (const EFloatError& x) {
                   stats[j].Failed = true;
                   stats[j].Failure = x.kind();
                 }
               });
  }
  for (std::size_t j = 0; j < orders; ++j) {
    if (stats[j].Failed) continue;
    try {
      stats[j].Statistics = sums[j].Finish(n);
    } catch (const EFloatError& x) {
      stats[j].Failed = true;
      stats[j].Failure = x.kind();
    }
  }
  FpClear();
  return stats;
}

std::vector<TConvergenceRow> StudyRows(const std::vector<std::int32_t>& orders,
                                       const std::vector<bool>& isSpectral,
                                       const std::vector<TOrderStatistics>& direct,
                                       const std::vector<TOrderStatistics>& spectral) {
  std::vector<TConvergenceRow> rows(orders.size());
  for (std::size_t i = 0, di = 0, si = 0; i < orders.size(); ++i) {
    const TOrderStatistics& st = isSpectral[i] ? spectral[si++] : direct[di++];
    if (st.Failed) {
      FpClear();
      throw EFloatError(st.Failure);
    }
    rows[i] = ConvergenceRowOf(orders[i], st.Statistics);
  }
  FpClear();
  return rows;
}

std::vector<TConvergenceRow> SeriesConvergence(TDTF03& dtf, const TD1ArrT& funcTab) {
  if (funcTab.empty()) return {};
  const std::size_t n = funcTab.size();
  const std::vector<std::int32_t> orders = ConvergenceOrders(dtf.NHarm, n);
  // Every order is a transform of the same length: one plan for them all.
  const TKeepTransformPlans keepPlans;

  // Which orders go by transform: the test of the series at the points.
  FpClear();
  const bool grid = SpectralGridFits(funcTab, dtf);
  std::vector<std::int32_t> direct;
  std::vector<std::size_t> spectral;  // records summed
  std::vector<bool> isSpectral(orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const std::size_t count = SeriesRecordCount(dtf, orders[i]);
    isSpectral[i] = grid && SpectralCountFits(dtf, n, count);
    if (isSpectral[i])
      spectral.push_back(count);
    else
      direct.push_back(orders[i]);
  }
  FpClear();

  std::vector<TOrderStatistics> d, s;
  if (!direct.empty()) {
    // As SeriesAndError's first point does, before the terms are read.
    dtf.WidenNarrowInterval();
    d = DirectStudy(dtf, funcTab, direct);
  }
  if (!spectral.empty()) s = SpectralStudy(dtf, funcTab, spectral);

  return StudyRows(orders, isSpectral, d, s);
}

std::uint64_t ConvergenceMemoryEstimate(std::size_t points, std::int32_t nharm, unsigned threads,
                                        bool halfRange) {
  if (points < 2) return 0;
  const std::uint64_t n = points;
  const std::uint64_t orders = ConvergenceOrders(nharm, points).size();
  // The order workers hold their working storage (the transform's scratch,
  // FFTW's workspace; the errors are read from the scratch), however many
  // threads they share.
  const TTransformKind kind = halfRange ? TTransformKind::Cosine : TTransformKind::Fourier;
  const std::uint64_t workers =
      StudyWorkers(static_cast<std::size_t>(n), static_cast<std::size_t>(orders), threads, kind)
          .Orders;
  const std::uint64_t terms =
      (static_cast<std::uint64_t>(std::max(nharm, 0)) + 1) * sizeof(TSpectralTerm);
  const std::uint64_t spectral =
      workers * StudyWorkerBytes(static_cast<std::size_t>(n), kind) + terms;
  // Point by point: the errors of a wave of points for every order, and
  // their sums.
  const std::uint64_t direct =
      std::min<std::uint64_t>(orders * n,
                              std::max<std::uint64_t>(kStudyWaveValues, orders * kBlock)) *
          sizeof(Extended) +
      orders * sizeof(TErrorAccumulator);
  return std::max(spectral, direct);
}

}  // namespace fa::dtf
