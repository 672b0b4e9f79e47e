// How the series converges: the series truncated after harmonic M, the
// convergence table and the decay of amplitudes and errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/journal.h"
#include "base/types.h"
#include "core/appstate.h"
#include "dtf/convergence.h"
#include "dtf/dtf03.h"
#include "dtf/summation.h"
#include "core/texts.h"

namespace fa::core {

// kNoSeriesText (core/texts.h): "apply M" before a run has computed the
// coefficients of the table it left. kHarmonicCountRangeText: a harmonic
// count outside 0..NHarm; the largest allowed number follows.

// Whether s holds what a run that went through left: coefficients computed from
// the tabulated values in FuncY (at least 6 of them), with ApproxTab and
// ErrorTab built on FuncTab.
bool CoefficientsOfTable(const TRunTables& s);

// Reads the harmonic count M from edit as number entry reads numbers (the
// plain box kNotANumberText and a cream edit when it is no
// number) and rounds it as the run rounds the point count (to the nearest
// integer, an exact half to the even neighbour). A count outside 0..nharm is
// refused with the plain box kHarmonicCountRangeText followed by nharm. False
// after a box.
bool ReadHarmonicCount(base::IEdit& edit, std::int32_t nharm, std::int32_t& m,
                       base::IDialogs& dialogs);
// The count M for a number read: rounded half to even, none outside 0..nharm.
std::optional<std::int32_t> HarmonicCountOf(base::Extended value, std::int32_t nharm);
// The box for a count outside 0..nharm, and its text.
base::TMessage HarmonicCountRangeMessage(std::int32_t nharm);
std::string HarmonicCountRangeText(std::int32_t nharm);
// The function on GraphP (cleared first; drawn from two points on).
void PlotFunction(TAppState& s);
// The function and the approximation on GraphI, the error on GraphD.
void PlotApproximation(TAppState& s);

// "Apply M": with s.SeriesReady, reads M (ReadHarmonicCount), rebuilds and
// redraws the approximation with the series truncated after harmonic M and
// summed by summation, and appends to the journal an empty line, the line
// TruncationLine(M, summation) and the approximation table with its
// statistics. Without s.SeriesReady: the information box kNoSeriesText. False
// after a box.
bool ApplyHarmonicCount(TAppState& s, base::IEdit& edit, base::IJournal& journal,
                        base::IDialogs& dialogs,
                        dtf::TSummation summation = dtf::TSummation::Partial);
// "Apply M" composed: ApplyHarmonicCount takes its steps in turn on this
// thread; a caller that computes off the user-interface thread takes Read,
// Begin and Present there and Compute on its worker.
class THarmonicCountApply {
 public:
  // The state stays the caller's and outlives the apply.
  explicit THarmonicCountApply(TAppState& s, dtf::TSummation summation = dtf::TSummation::Partial)
      : s_(s), summation_(summation) {}
  // M read from edit (ReadTruncation): false after a box.
  bool Read(base::IEdit& edit, base::IDialogs& dialogs);
  // The approximation graphs cleared, as a run clears them before drawing.
  void Begin();
  // On any thread: the series rebuilt and its journal section
  // (ComputeTruncation, its statistics returned); reads no control and draws
  // nothing.
  std::optional<dtf::TErrorStatistics> Compute(base::IJournal& journal);
  // The approximation graphs drawn (PlotApproximation).
  void Present();
  // All four on this thread; false after a box.
  bool Run(base::IEdit& edit, base::IJournal& journal, base::IDialogs& dialogs);
  std::int32_t M() const { return m_; }
  dtf::TSummation Summation() const { return summation_; }

 private:
  TAppState& s_;
  dtf::TSummation summation_;
  std::int32_t m_ = 0;
};
// Its steps: M read (false after a box), the approximation graphs cleared,
// the series and the journal section computed (its statistics returned, none
// when the table is empty).
bool ReadTruncation(const TAppState& s, base::IEdit& edit, std::int32_t& m,
                    base::IDialogs& dialogs);
void ClearApproximationPlots(TAppState& s);
std::optional<dtf::TErrorStatistics> ComputeTruncation(
    TRunTables& t, std::int32_t m, base::IJournal& journal,
    dtf::TSummation summation = dtf::TSummation::Partial);
// The section's heading: TCoreText::TruncationHeading, M and the closing marks
// " ===" for the partial sums, with TruncationSummation and the method's
// SummationJournalName before the closing marks otherwise.
std::string TruncationLine(std::int32_t m, dtf::TSummation summation = dtf::TSummation::Partial);

// The convergence table of the last run (SeriesConvergence on its engine and
// table); empty without s.SeriesReady.
// With progress: reported as the stage Study, and stopped (ECancelled) when
// the user asks.
std::vector<dtf::TConvergenceRow> StudyConvergence(const TRunTables& s, bool seriesReady,
                                                   base::TProgress* progress = nullptr);
inline std::vector<dtf::TConvergenceRow> StudyConvergence(const TAppState& s) {
  return StudyConvergence(s, s.SeriesReady);
}
// The same for the series summed by method (SeriesConvergence(dtf, funcTab,
// method)); Partial gives the table above. Its memory is checked with the
// method's estimate.
std::vector<dtf::TConvergenceRow> StudyConvergence(const TRunTables& s, bool seriesReady,
                                                   base::TProgress* progress,
                                                   dtf::TSummation method);

// How fast the amplitudes and the errors fall (the study's decay fits).
using dtf::TDecay;
using dtf::TDecayFits;
// Harmonics near the top of the table feel the grid rather than the
// function: the quadrature amplitude of a sampled jump falls as
// cot(pi n/(N - 1)), not as 1/n, and the error of S_M at the tabulated points
// vanishes as M nears (N - 1)/2. So both fits take only n (or M) up to
// kDecayFitShare of NHarm, where the grid bends the slope by less than 3 %,
// and of the values there the upper half (at least four).
inline constexpr base::Extended kDecayFitShare = 0.25L;
// p: of the harmonics 1 <= n <= NHarm/4 with Cn > 0 as the engine holds it
// (amplitudes of 1e-12 and below it holds as 0). Not estimated with fewer
// than four of them.
TDecay AmplitudeDecay(const dtf::TDTF03& dtf);
// q: of the rows with 1 <= M <= (the last row's M)/4 and Emax above the
// rounding floor (more than 1e-12 of the largest Emax of the rows: a series
// exact to the last digits, such as Sin(X) on its period from M = 1 on, has
// no rate to show). Not estimated with fewer than four of them.
TDecay ErrorDecay(const std::vector<dtf::TConvergenceRow>& rows);
// Both fits of a study: AmplitudeDecay of the engine, ErrorDecay of its rows.
TDecayFits DecayFitsOf(const dtf::TDTF03& dtf, const std::vector<dtf::TConvergenceRow>& rows);
// The journal's three lines of the fits (p of the amplitudes, q of the errors):
//   TCoreText::DecayAmplitudes and "p = 2,00" (or ExponentNotEstimated of p),
//   TCoreText::DecayErrors and "q = 1,00" (or ExponentNotEstimated of q),
// two decimals with the separator in use, and DecayReading, a line that
// reads them.
std::vector<std::string> DecayLines(const TDecayFits& fits);
inline std::vector<std::string> DecayLines(const TDecay& p, const TDecay& q) {
  return DecayLines(TDecayFits{p, q});
}

// What a study of the last run computed: its convergence table (each row
// with the error statistics of its order) and the decay fits.
struct TStudyOutcome {
  std::vector<dtf::TConvergenceRow> Rows;
  TDecayFits Decay;
};
// StudyConvergence of the series summed by method, with DecayFitsOf its rows
// (the amplitudes' fit is the engine's whatever the method). Empty rows and
// neither fit estimated without seriesReady.
TStudyOutcome StudyRun(const TRunTables& s, bool seriesReady, base::TProgress* progress,
                       dtf::TSummation method = dtf::TSummation::Partial);

struct TRunOutcome;
// Puts lines into the outcome's journal right after its coefficient table;
// the boxes the run raised after the table stay after them. Nothing when the
// run wrote no coefficient table. (A sums report written after the table
// empties the journal, so they go with it.)
void AddAfterCoeffTable(TRunOutcome& outcome, const std::vector<std::string>& lines);
// The fits into the outcome (TRunOutcome::Decay) and their lines
// (DecayLines) after its coefficient table; nothing when the run wrote no
// coefficient table.
void AddDecay(TRunOutcome& outcome, const TDecayFits& fits);

// The convergence table as a text file: the header "M<TAB>Emax<TAB>Erms", then
// one line per row, M in decimal and the two errors in the general number text.
std::vector<std::string> ConvergenceTableLines(const std::vector<dtf::TConvergenceRow>& rows);
// Writes those lines (Windows-1251, CR LF, replacing the file); a failure shows
// the error box kFileSaveErrorText + fileName. False then.
bool WriteConvergenceTable(const std::string& fileName,
                           const std::vector<dtf::TConvergenceRow>& rows, base::IDialogs& dialogs);

}  // namespace fa::core
