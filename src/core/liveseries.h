// The series of a run at one harmonic count M, as the study window draws it
// while its slider moves: computed from a snapshot of the run (its engine and
// its tabulated points, copied once), never from the engine a later run or
// "apply M" rewrites, and exactly as "apply M" and the batch tool's
// --harmonics M compute it (the same function on the same path), so that the
// picture shows the very numbers the journal would.
#pragma once

#include <cstdint>
#include <memory>

#include "base/progress.h"
#include "base/types.h"
#include "core/appstate.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"

namespace fa::core {

// A run's engine and points as they stood when it was taken. The computation
// that uses it is its only user at a time (it may set the engine's progress
// and widen a narrow interval, as the run's own series does).
struct TSeriesSnapshot {
  dtf::TDTF03 Dtf;
  base::TD1ArrT FuncTab;
};

// A copy of the run's engine (without its progress) and of its points; null
// unless the run computed the coefficients of its table (seriesReady).
std::shared_ptr<TSeriesSnapshot> SnapshotSeries(const TRunTables& s, bool seriesReady);

// The series truncated after M: the partial sums and (Method other than
// Partial) the series summed by Method, with the error of each, S - Y.
struct TLiveSeries {
  std::int32_t M = 0;
  dtf::TSummation Method = dtf::TSummation::Partial;
  base::TGraphArr Partial, PartialError;
  base::TGraphArr Summed, SummedError;  // empty for Partial
};

// The series of snapshot truncated after m (0..NHarm) and summed by method,
// on the path the snapshot's engine takes. With progress: stopped by it
// (ECancelled), which a newer request uses to take the place of this one.
TLiveSeries LiveSeries(TSeriesSnapshot& snapshot, std::int32_t m, dtf::TSummation method,
                       base::TProgress* progress = nullptr);

// A first picture of LiveSeries for a long table: the same series (the same
// records, factors and path) at about `points` points of its own grid on the
// same interval, a whole fraction of the run's (every k-th point, the
// function's values there): the coarsest such grid with at least `points`
// intervals and more than the harmonics 0..m need not to alias. Empty (M
// still set) when the table has fewer than 2 * points points, or when no
// such fraction exists (a prime number of intervals, or too many harmonics).
TLiveSeries PreviewSeries(const TSeriesSnapshot& snapshot, std::int32_t m, dtf::TSummation method,
                          std::size_t points, base::TProgress* progress = nullptr);

// Term n of the series alone at x, in the run's extension: An sin + Bn cos of
// n Omega t (t = x, or x - XB for a half-range series), as the series adds it.
base::Extended HarmonicTerm(const dtf::TDTF03& dtf, std::int32_t n, base::Extended x);

}  // namespace fa::core
