/*
 * Evaluates the truncated series of a finished run on a private copy of its engine and points.
 * SnapshotSeries makes the copy. LiveSeries passes it to BuildApproximation once for the partial
 * sums and, for another method, again for the summed series, on a second thread where it can.
 * PreviewSeries thins the table, builds a small snapshot of its own and hands that to LiveSeries.
 * LiveSeries writes to the snapshot's engine, so two calls must not share one snapshot at a time;
 * PreviewSeries only reads the one it is given.
 */
#include "core/liveseries.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include "base/constants.h"
#include "core/approx.h"
#include "dtf/seriespath.h"

using namespace fa::base;
using namespace fa::dtf;

namespace fa::core {

std::shared_ptr<TSeriesSnapshot> SnapshotSeries(const TRunTables& s, bool seriesReady) {
  if (!seriesReady || !s.Dtf) return nullptr;
  auto snapshot = std::make_shared<TSeriesSnapshot>();
  snapshot->Dtf = *s.Dtf;
  // The copied pointer still names the run's progress object, which must not count or stop work
  // done on the copy.
  snapshot->Dtf.Progress = nullptr;
  snapshot->FuncTab = s.FuncTab;
  return snapshot;
}

TLiveSeries LiveSeries(TSeriesSnapshot& snapshot, std::int32_t m, TSummation method,
                       TProgress* progress) {
  TLiveSeries live;
  live.M = m;
  live.Method = method;
  TDTF03& dtf = snapshot.Dtf;
  // Clears the pointer on every way out, exceptions included, so that the snapshot never keeps a
  // progress object that belongs to the caller.
  struct TReporting {
    TDTF03& dtf;
    ~TReporting() { dtf.Progress = nullptr; }
  } reporting{dtf};
  dtf.Progress = progress;
  const auto partial = [&] {
    BuildApproximation(snapshot.FuncTab, &dtf, live.Partial, live.PartialError, m);
  };
  const auto summed = [&] {
    BuildApproximation(snapshot.FuncTab, &dtf, live.Summed, live.SummedError, m, method);
  };
  // Both series widen a narrow interval first, as the run's own series did:
  // once that is done, they only read the engine, and go side by side.
  dtf.WidenNarrowInterval();
  // An interval still narrow after the widening, or with its ends reversed, takes the sequential
  // branch.
  const bool apart = !(fabsl(dtf.XE - dtf.XB) < kNarrowestInterval) && !(dtf.XB > dtf.XE);
  if (method == TSummation::Partial) {
    partial();
  } else if (!apart) {
    partial();
    summed();
  } else {
    std::exception_ptr failure;
    std::thread beside;
    try {
      beside = std::thread([&] {
        // An exception leaving a thread's function would end the program, so it is carried over in
        // failure, which is read only after the join. The two threads fill different members of
        // live.
        try {
          summed();
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      summed();  // no thread to be had: one after the other
    }
    try {
      partial();
    } catch (...) {
      // Join before leaving: destroying a joinable thread ends the program, and this one still
      // uses locals of this function.
      if (beside.joinable()) beside.join();
      throw;
    }
    if (beside.joinable()) beside.join();
    if (failure) std::rethrow_exception(failure);
  }
  if (progress) progress->Check();
  return live;
}

TLiveSeries PreviewSeries(const TSeriesSnapshot& snapshot, std::int32_t m, TSummation method,
                          std::size_t points, TProgress* progress) {
  TLiveSeries none;
  none.M = m;
  none.Method = method;
  const std::size_t n = snapshot.FuncTab.size();
  if (n < 2 || points < 2 || n <= 2 * points) return none;
  // The step k of the fraction: the largest divisor of the intervals that
  // leaves at least `points` of them, and more than the harmonics need.
  const std::size_t a = n - 1;
  const std::size_t need = snapshot.Dtf.HalfRange() ? static_cast<std::size_t>(m) + 1
                                                    : 2 * static_cast<std::size_t>(m) + 1;
  const std::size_t least = std::max(points, need + 1);
  std::size_t k = 0;
  // Divisors come in pairs d and a / d, so trying d up to the root of a finds them all. With 1001
  // points, points = 200 and m = 10 (periodic), least is 200 and the steps 2, 4 and 5 qualify; k =
  // 5 leaves 201 points.
  for (std::size_t d = 1; d * d <= a; ++d) {
    if (a % d != 0) continue;
    for (const std::size_t step : {d, a / d})
      if (step >= 2 && a / step >= least) k = std::max(k, step);
  }
  if (k == 0) return none;
  TSeriesSnapshot part;
  const TDTF03& dtf = snapshot.Dtf;
  TDTF03& e = part.Dtf;
  // The fields are copied singly so that only records 0..m come along, not the whole Harm. NPoints
  // and Step stay those of the full table, from which the coefficients came.
  e.NPoints = dtf.NPoints;
  e.HarmCount = dtf.HarmCount;
  e.NHarm = dtf.NHarm;
  e.Evaluation = dtf.Evaluation;
  e.OutDeg = dtf.OutDeg;
  e.XB = dtf.XB;
  e.XE = dtf.XE;
  e.Step = dtf.Step;
  e.Omega = dtf.Omega;
  e.Method = dtf.Method;
  e.Extension = dtf.Extension;
  const std::size_t count = std::min(dtf.Harm.size(), static_cast<std::size_t>(std::max(m, 0)) + 1);
  e.Harm.assign(dtf.Harm.begin(), dtf.Harm.begin() + static_cast<std::ptrdiff_t>(count));
  // The points of the fraction's own grid (as the transform places them).
  const std::size_t to = a / k;
  part.FuncTab.resize(to + 1);
  const Extended h = (e.XE - e.XB) / static_cast<Extended>(to);
  for (std::size_t i = 0; i <= to; ++i)
    part.FuncTab[i] = {h * static_cast<Extended>(i) + e.XB, snapshot.FuncTab[i * k].Y};
  return LiveSeries(part, m, method, progress);
}

Extended HarmonicTerm(const TDTF03& dtf, std::int32_t n, Extended x) {
  const THarmonic* h = dtf.Record(n);
  if (h == nullptr) return 0;
  return dtf.SeriesTerm(static_cast<std::size_t>(n), SeriesOmega(dtf), dtf.SeriesArgument(x));
}

}  // namespace fa::core
