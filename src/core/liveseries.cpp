#include "core/liveseries.h"

#include <cmath>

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
  BuildApproximation(snapshot.FuncTab, &dtf, live.Partial, live.PartialError, m);
  if (progress) progress->Check();
  if (method != TSummation::Partial) {
    BuildApproximation(snapshot.FuncTab, &dtf, live.Summed, live.SummedError, m, method);
    if (progress) progress->Check();
  }
  return live;
}

Extended HarmonicTerm(const TDTF03& dtf, std::int32_t n, Extended x) {
  const THarmonic* h = dtf.Record(n);
  if (h == nullptr) return 0;
  return dtf.SeriesTerm(static_cast<std::size_t>(n), SeriesOmega(dtf), dtf.SeriesArgument(x));
}

}  // namespace fa::core
