#include "core/liveseries.h"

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
      if (beside.joinable()) beside.join();
      throw;
    }
    if (beside.joinable()) beside.join();
    if (failure) std::rethrow_exception(failure);
  }
  if (progress) progress->Check();
  return live;
}

Extended HarmonicTerm(const TDTF03& dtf, std::int32_t n, Extended x) {
  const THarmonic* h = dtf.Record(n);
  if (h == nullptr) return 0;
  return dtf.SeriesTerm(static_cast<std::size_t>(n), SeriesOmega(dtf), dtf.SeriesArgument(x));
}

}  // namespace fa::core
