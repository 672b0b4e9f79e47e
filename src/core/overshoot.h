// The overshoot of a truncated series as numbers: how far the series leaves
// the range of the tabulated function (Gibbs' overshoot next to a jump), and
// its largest error away from the interval's ends and the jumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/types.h"
#include "core/appstate.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"

namespace fa::core {

// A step between neighbouring tabulated values counts as (part of) a jump when
// it exceeds this share of the range of the values. A run of such steps one
// after another is one jump (a jump sampled at its middle is two steps), its
// height the spread of the values over the run.
inline constexpr base::Extended kJumpStepShare = 0.1L;
// The neighbourhood of an end or a jump, in grid points on each side: the
// period of the series in grid steps over M + 1 (N - 1 steps for the periodic
// series, 2 (N - 1) for the half-range ones), that is one wavelength of
// harmonic M + 1, and at least this many points.
inline constexpr std::int32_t kMinNeighbourhood = 2;

// What the series S_i (at the tabulated points X_i, truncated after M and
// summed by Method) does against the tabulated values Y_i.
struct TOvershoot {
  // Computed from at least two points; nothing else is meaningful without.
  bool Computed = false;
  std::int32_t M = 0;
  dtf::TSummation Method = dtf::TSummation::Partial;
  dtf::TDTF03::TExtension Extension = dtf::TDTF03::TExtension::Periodic;

  // The largest and the smallest value of the series, and where (the first
  // point that has it).
  base::Extended SeriesMax = 0, SeriesMin = 0;
  base::Extended XMax = 0, XMin = 0;
  // The range of the function: of the tabulated values, for the sine series
  // of the odd extension with 0 (its value at both ends, where every sine
  // vanishes and the series meets the middle of the extension's jump).
  base::Extended FuncMax = 0, FuncMin = 0;
  // How far the series leaves that range: above its top and below its
  // bottom; 0 when it stays inside.
  base::Extended Above = 0, Below = 0;
  // The largest jump of the tabulated values (kJumpStepShare), including the
  // jump of the extension at the ends: |Y_last - Y_0| for the periodic
  // series, 2 |Y_0| and 2 |Y_last| for the odd extension (none for the even
  // one). 0 when there is none.
  base::Extended Jump = 0;
  // Above and Below as shares of Jump (0 when there is no jump).
  base::Extended AboveShare = 0, BelowShare = 0;

  // Grid points on each side of an end or a jump that are left out of
  // AwayError (see kMinNeighbourhood).
  std::int64_t Neighbourhood = 0;
  // Points outside every neighbourhood; AwayError is the largest |S_i - Y_i|
  // over them, at AwayX (the first point that has it). None for M = 0, whose
  // neighbourhood is the whole period.
  std::size_t AwayPoints = 0;
  base::Extended AwayError = 0, AwayX = 0;

  friend bool operator==(const TOvershoot&, const TOvershoot&) = default;
};

// The numbers for the tabulated points func (X_i, Y_i) and the series at the
// same points, series (X_i, S_i) (an ApproxTab), of the series truncated after
// m and summed by method, of the extension given. Not Computed when there are
// fewer than two points or the two differ in size. A floating-point failure
// (an infinite or undefined value) raises EFloatError.
TOvershoot ComputeOvershoot(std::span<const base::TGraphPoint> func,
                            std::span<const base::TGraphPoint> series, std::int32_t m,
                            dtf::TSummation method, dtf::TDTF03::TExtension extension);

// The journal's lines for o (nothing when it is not Computed), numbers in the
// general number text with the decimal separator in use (the texts are the
// core catalogue's, TCoreText):
//   OvershootHeading: the method as the journal names it
//     (SummationJournalName) and M;
//   OvershootSeriesMax, then OvershootAbove with the share of the largest
//     jump (OvershootShare), or OvershootNotAbove for a series that does
//     not rise above the function's largest value;
//   OvershootSeriesMin, then OvershootBelow or OvershootNotBelow alike;
//   OvershootAway, or OvershootNoAway without a point outside the
//     neighbourhoods;
//   OvershootNeighbourhood, whose period reads "(N - 1)", or "2(N - 1)" for
//     the half-range series.
// Without a jump the share reads OvershootNoJumps.
std::vector<std::string> OvershootLines(const TOvershoot& o);

// The lines for the run's series truncated after m: those of the partial sums,
// then (for another method) those of the series summed by summation, with an
// empty line before each block. ApproxTab must hold the series summed by
// summation; the partial sums are computed here when another method is
// chosen. Nothing without coefficients of the table.
std::vector<std::string> TruncationOvershootLines(const TRunTables& t, std::int32_t m,
                                                  dtf::TSummation summation);

}  // namespace fa::core
