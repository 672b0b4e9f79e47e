/*
 * Measures how far a truncated series strays from its table and words the result for the journal.
 * ComputeOvershoot takes the extremes of both, gets the jumps from FindJumps (inside the table)
 * and EndJump (where the extension joins the ends), and lets AwayError scan what lies far from
 * them. All results gather in one TOvershoot, and the order matters: the shares need Jump, and
 * AwayError needs Neighbourhood and the jump spans. OvershootLines turns the numbers into text;
 * TruncationOvershootLines does both steps for a run.
 */
#include "core/overshoot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/dialogs.h"
#include "base/fp.h"
#include "core/approx.h"
#include "core/texts.h"
#include "numtext/numtext.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

namespace {

using TExtension = TDTF03::TExtension;

// Points a to b (inclusive) of the grid.
struct TSpan {
  std::int64_t First = 0, Last = 0;
};

// The runs of steps between neighbouring values above threshold, each as the
// points it joins; their largest height goes into jump.
std::vector<TSpan> FindJumps(std::span<const TGraphPoint> func, Extended threshold,
                             Extended& jump) {
  std::vector<TSpan> jumps;
  const auto n = static_cast<std::int64_t>(func.size());
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!(std::fabs(func[at + 1].Y - func[at].Y) > threshold)) continue;
    // A step that starts where the last span ends lengthens that span. With values 0, 0, 0.5, 1, 1
    // and a threshold of 0.1, the steps at i = 1 and i = 2 give the single span 1..3.
    if (!jumps.empty() && jumps.back().Last == i)
      jumps.back().Last = i + 1;
    else
      jumps.push_back({i, i + 1});
  }
  // The height is the spread over the whole run, not the difference of its ends: 0, 1, 0 is a jump
  // of 1 although it returns to its start.
  for (const TSpan& s : jumps) {
    Extended top = func[static_cast<std::size_t>(s.First)].Y, bottom = top;
    for (std::int64_t i = s.First + 1; i <= s.Last; ++i) {
      top = std::max(top, func[static_cast<std::size_t>(i)].Y);
      bottom = std::min(bottom, func[static_cast<std::size_t>(i)].Y);
    }
    jump = std::max(jump, top - bottom);
  }
  return jumps;
}

// The jump of the extension where the interval's ends meet, above threshold.
Extended EndJump(std::span<const TGraphPoint> func, TExtension extension, Extended threshold) {
  const Extended first = func.front().Y, last = func.back().Y;
  Extended jump = 0;
  const auto take = [&](Extended height) {
    if (height > threshold) jump = std::max(jump, height);
  };
  if (extension == TExtension::Periodic) take(std::fabs(last - first));
  // The odd extension passes from -Y to Y at each end, so an end value of 3 makes a jump of 6. The
  // even extension meets itself at equal values and adds nothing.
  if (extension == TExtension::Odd) {
    take(2 * std::fabs(first));
    take(2 * std::fabs(last));
  }
  return jump;
}

// The largest |S_i - Y_i| outside the neighbourhoods (hood points on each
// side) of both ends and of every jump.
void AwayError(std::span<const TGraphPoint> func, std::span<const TGraphPoint> series,
               const std::vector<TSpan>& jumps, TOvershoot& o) {
  const auto n = static_cast<std::int64_t>(func.size());
  const std::int64_t hood = o.Neighbourhood;
  // The points left out, in ascending order: the start, the jumps, the end.
  std::vector<TSpan> out;
  out.reserve(jumps.size() + 2);
  out.push_back({0, hood});
  for (const TSpan& s : jumps) out.push_back({s.First - hood, s.Last + hood});
  out.push_back({n - 1 - hood, n - 1});
  // The spans lie in order along the grid, so one index moving forward is enough. They may overlap
  // or reach beyond 0..n - 1; their bounds are only compared, never used to index a table.
  std::size_t next = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    while (next < out.size() && out[next].Last < i) ++next;
    if (next < out.size() && out[next].First <= i) continue;
    const auto at = static_cast<std::size_t>(i);
    const Extended e = std::fabs(series[at].Y - func[at].Y);
    // The first point is taken whatever its error, so that AwayX is set even when the series fits
    // exactly; the strict comparison then keeps the earliest of equal errors.
    if (o.AwayPoints == 0 || e > o.AwayError) {
      o.AwayError = e;
      o.AwayX = func[at].X;
    }
    ++o.AwayPoints;
  }
}

std::string G(Extended v) { return FloatToGeneral(v); }

// OvershootShare, or OvershootNoJumps.
std::string ShareText(const TOvershoot& o, Extended share) {
  // Without a jump the share was left at 0, which would read as a measured value, so a text of its
  // own stands in.
  if (!(o.Jump > 0)) return Text(TCoreText::OvershootNoJumps);
  return FormatText(Text(TCoreText::OvershootShare), {FormatFloat("%.2f", share * 100), G(o.Jump)});
}

}  // namespace

TOvershoot ComputeOvershoot(std::span<const TGraphPoint> func, std::span<const TGraphPoint> series,
                            std::int32_t m, TSummation method, TExtension extension) {
  TOvershoot o;
  const std::size_t n = func.size();
  // Computed stays false here, which OvershootLines answers with no lines.
  if (n < 2 || series.size() != n) return o;
  o.Computed = true;
  o.M = m;
  o.Method = method;
  o.Extension = extension;
  // Starts from a clean floating-point state, so that the checks below answer for this computation
  // and not for earlier arithmetic.
  FpClear();

  o.FuncMax = o.FuncMin = func[0].Y;
  o.SeriesMax = o.SeriesMin = series[0].Y;
  o.XMax = o.XMin = func[0].X;
  for (std::size_t i = 1; i < n; ++i) {
    o.FuncMax = std::max(o.FuncMax, func[i].Y);
    o.FuncMin = std::min(o.FuncMin, func[i].Y);
    if (series[i].Y > o.SeriesMax) {
      o.SeriesMax = series[i].Y;
      o.XMax = func[i].X;
    }
    if (series[i].Y < o.SeriesMin) {
      o.SeriesMin = series[i].Y;
      o.XMin = func[i].X;
    }
  }
  // For a table running from 2 to 5 the range becomes 0..5; otherwise the sine series, which falls
  // to 0 at the ends, would count as 2 below the function.
  if (extension == TExtension::Odd) {
    o.FuncMax = std::max(o.FuncMax, Extended(0));
    o.FuncMin = std::min(o.FuncMin, Extended(0));
  }
  o.Above = std::max(Extended(0), o.SeriesMax - o.FuncMax);
  o.Below = std::max(Extended(0), o.FuncMin - o.SeriesMin);

  const Extended range = o.FuncMax - o.FuncMin;
  // The barriers keep the results computed ahead of FpCheck, so a failure is raised before the
  // range decides what counts as a jump.
  FpBarrier(o.Above);
  FpBarrier(o.Below);
  FpCheck();
  std::vector<TSpan> jumps;
  // A constant table has no range and no jump, except under the odd extension: a constant 3 has
  // range 3 because 0 was taken in above, and its ends give a jump of 6.
  if (range > 0) {
    const Extended threshold = kJumpStepShare * range;
    jumps = FindJumps(func, threshold, o.Jump);
    // The end jump only raises Jump and needs no span, since AwayError leaves out both ends in any
    // case.
    o.Jump = std::max(o.Jump, EndJump(func, extension, threshold));
  }
  if (o.Jump > 0) {
    o.AboveShare = o.Above / o.Jump;
    o.BelowShare = o.Below / o.Jump;
  }

  // One wavelength of harmonic M + 1 in grid steps, rounded up.
  const auto period =
      static_cast<std::int64_t>(n - 1) * (extension == TExtension::Periodic ? 1 : 2);
  const std::int64_t orders = static_cast<std::int64_t>(std::max(m, 0)) + 1;
  // With 101 points and M = 6 the periodic series gives (100 + 6) / 7 = 15 points, a half-range
  // one (200 + 6) / 7 = 29. For M = 99 the periodic quotient is 1 and the minimum applies.
  o.Neighbourhood = std::max<std::int64_t>(kMinNeighbourhood, (period + orders - 1) / orders);
  AwayError(func, series, jumps, o);
  FpBarrier(o.AwayError);
  FpBarrier(o.AboveShare);
  FpBarrier(o.BelowShare);
  FpCheck();
  return o;
}

// Gives five lines in a fixed order; the choices below change the wording of a line, not the
// number of lines.
std::vector<std::string> OvershootLines(const TOvershoot& o) {
  if (!o.Computed) return {};
  std::vector<std::string> lines;
  lines.push_back(FormatText(Text(TCoreText::OvershootHeading),
                             {SummationJournalName(o.Method), FormatInt("%d", o.M)}));
  std::string top = FormatText(Text(TCoreText::OvershootSeriesMax), {G(o.SeriesMax), G(o.XMax)});
  if (o.Above > 0)
    top += FormatText(Text(TCoreText::OvershootAbove), {G(o.Above), ShareText(o, o.AboveShare)});
  else
    top += FormatText(Text(TCoreText::OvershootNotAbove), {G(o.FuncMax)});
  lines.push_back(std::move(top));
  std::string bottom = FormatText(Text(TCoreText::OvershootSeriesMin), {G(o.SeriesMin), G(o.XMin)});
  if (o.Below > 0)
    bottom += FormatText(Text(TCoreText::OvershootBelow), {G(o.Below), ShareText(o, o.BelowShare)});
  else
    bottom += FormatText(Text(TCoreText::OvershootNotBelow), {G(o.FuncMin)});
  lines.push_back(std::move(bottom));
  // The count decides, not the error: an AwayError of 0 may be a perfect fit or mean that no point
  // was left to compare.
  if (o.AwayPoints > 0)
    lines.push_back(FormatText(Text(TCoreText::OvershootAway), {G(o.AwayError), G(o.AwayX)}));
  else
    lines.emplace_back(Text(TCoreText::OvershootNoAway));
  lines.push_back(FormatText(Text(TCoreText::OvershootNeighbourhood),
                             {FormatInt("%d", static_cast<long long>(o.Neighbourhood)),
                              o.Extension == TExtension::Periodic ? "(N - 1)" : "2(N - 1)",
                              FormatInt("%d", kMinNeighbourhood)}));
  return lines;
}

std::vector<std::string> TruncationOvershootLines(const TRunTables& t, std::int32_t m,
                                                  TSummation summation) {
  const std::size_t n = t.FuncTab.size();
  // ApproxTab must match the function table point for point, because the two are compared by
  // index.
  if (!t.Dtf || n < 2 || t.ApproxTab.size() != n) return {};
  const TExtension extension = t.Dtf->Extension;
  std::vector<std::string> lines;
  const auto add = [&](const TGraphArr& series, TSummation method) {
    const std::vector<std::string> block =
        OvershootLines(ComputeOvershoot(t.FuncTab, series, m, method, extension));
    // An empty block is dropped before its separating blank line is added.
    if (block.empty()) return;
    lines.emplace_back();
    lines.insert(lines.end(), block.begin(), block.end());
  };
  // ApproxTab already holds the partial sums in this case, so one block is enough and nothing is
  // computed again.
  if (summation == TSummation::Partial) {
    add(t.ApproxTab, summation);
    return lines;
  }
  TGraphArr partial, error;
  // BuildApproximation fills an error table too, which is not needed here: AwayError takes its
  // differences from the series itself.
  BuildApproximation(t.FuncTab, t.Dtf.get(), partial, error, m, TSummation::Partial);
  error.clear();
  if (partial.size() == n) add(partial, TSummation::Partial);
  add(t.ApproxTab, summation);
  return lines;
}

}  // namespace fa::core
