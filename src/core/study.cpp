/*
 * Works on the tables of a finished run: it rebuilds the approximation with a chosen number of
 * harmonics, and studies how the error falls as that number grows. THarmonicCountApply takes the
 * first path in the order Read, Begin, Compute, Present, overwriting the run's approximation and
 * error tables before they are drawn again. StudyRun takes the second: StudyConvergence gets the
 * rows from the engine, and two straight-line fits on logarithmic scales turn amplitudes and
 * errors into decay exponents. AddDecay then puts those into the run's journal. Both paths need a
 * ready series, which is checked before the engine pointer is used.
 */
#include "core/study.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "base/dialogs.h"
#include "base/textfile.h"
#include "core/approx.h"
#include "core/export.h"
#include "core/overshoot.h"
#include "core/reports.h"
#include "core/run.h"
#include "base/parallel.h"
#include "numtext/numtext.h"
#include "dtf/spectral.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

// Tells whether the coefficients belong to the table now held, judging by sizes and counts alone;
// the values are not compared.
bool CoefficientsOfTable(const TRunTables& s) {
  if (!s.Dtf) return false;
  const TDTF03& dtf = *s.Dtf;
  const std::size_t n = s.FuncY.size();
  if (n < 6 || s.FuncTab.size() != n) return false;
  // CalcCoefficients sized the table for these n values and filled it.
  if (static_cast<std::size_t>(dtf.NPoints) != n) return false;
  // The engine must hold the highest harmonic that n points and its extension allow, with one
  // record for each number from 0 to NHarm, hence the + 1 below.
  if (dtf.NHarm != TDTF03::LastHarmonicOf(static_cast<std::int64_t>(n), dtf.Extension))
    return false;
  if (dtf.Harm.size() != static_cast<std::size_t>(dtf.NHarm) + 1) return false;
  return s.ApproxTab.size() == n && s.ErrorTab.size() == n;
}

std::optional<std::int32_t> HarmonicCountOf(Extended value, std::int32_t nharm) {
  // So 2.5 gives 2 and 3.5 gives 4, and -0.5 rounds to zero and is accepted.
  const Extended rounded = std::nearbyint(value);  // half to even: the default rounding
  // Written as a negated range so that NaN, which fails both comparisons, is refused. It has to
  // precede the cast, which is undefined for a value that does not fit.
  if (!(rounded >= 0 && rounded <= static_cast<Extended>(nharm))) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

TMessage HarmonicCountRangeMessage(std::int32_t nharm) {
  return MakeMessage(MsgKind::Plain, TCoreText::HarmonicCountRange,
                     {FormatInt("%d", static_cast<long long>(nharm))});
}

std::string HarmonicCountRangeText(std::int32_t nharm) {
  return MessageText(HarmonicCountRangeMessage(nharm));
}

// m is written only on success; after false it still holds what the caller had.
bool ReadHarmonicCount(IEdit& edit, std::int32_t nharm, std::int32_t& m, IDialogs& dialogs) {
  Extended value = 0;
  if (!ReadEditFloat(edit, value, dialogs)) return false;
  const std::optional<std::int32_t> count = HarmonicCountOf(value, nharm);
  if (!count) {
    dialogs.Raise(HarmonicCountRangeMessage(nharm));
    return false;
  }
  m = *count;
  return true;
}

void PlotFunction(TAppState& s) {
  if (!s.GraphP) return;
  s.GraphP->Clear();
  // Fewer than two points make no curve, so the graph stays cleared.
  if (s.FuncGraph.size() >= 2) s.GraphP->Plot(s.FuncGraph, DarkGreen);
}

void PlotApproximation(TAppState& s) {
  if (s.GraphI) {
    s.GraphI->Plot(s.FuncGraph, DarkGreen);
    s.GraphI->AddPlot(s.ApproxTab, DarkBlue);
  }
  if (s.GraphD) s.GraphD->Plot(s.ErrorTab, DarkGreen);
}

std::string TruncationLine(std::int32_t m, TSummation summation) {
  std::string line = Text(TCoreText::TruncationHeading) + FormatInt("%d", m);
  if (summation != TSummation::Partial)
    line.append(Text(TCoreText::TruncationSummation)).append(SummationJournalName(summation));
  return line + " ===";
}

bool ReadTruncation(const TAppState& s, IEdit& edit, std::int32_t& m, IDialogs& dialogs) {
  // Comes first because s.Dtf is dereferenced below without a test of its own.
  if (!s.SeriesReady) {
    dialogs.Raise(MakeMessage(MsgKind::Information, TCoreText::NoSeries));
    return false;
  }
  return ReadHarmonicCount(edit, s.Dtf->NHarm, m, dialogs);
}

void ClearApproximationPlots(TAppState& s) {
  if (s.GraphI) s.GraphI->Clear();
  if (s.GraphD) s.GraphD->Clear();
}

std::optional<TErrorStatistics> ComputeTruncation(TRunTables& t, std::int32_t m, IJournal& journal,
                                                  TSummation summation) {
  // Has to run first: it refills ApproxTab and ErrorTab for m, and the report and the overshoot
  // lines after it work from the tables.
  BuildApproximation(t.FuncTab, t.Dtf.get(), t.ApproxTab, t.ErrorTab, m, summation);
  journal.Add("");
  journal.Add(TruncationLine(m, summation));
  std::optional<TErrorStatistics> st =
      ReportApproxTable(t.FuncTab, t.ApproxTab, journal, &t.KeptPoints);
  for (std::string& line : TruncationOvershootLines(t, m, summation)) journal.Add(std::move(line));
  return st;
}

bool THarmonicCountApply::Read(IEdit& edit, IDialogs& dialogs) {
  return ReadTruncation(s_, edit, m_, dialogs);
}

void THarmonicCountApply::Begin() { ClearApproximationPlots(s_); }

// Is handed the tables, the count and the journal but no edit, dialog or graph; those belong to
// the steps before and after it.
std::optional<TErrorStatistics> THarmonicCountApply::Compute(IJournal& journal) {
  return ComputeTruncation(s_, m_, journal, summation_);
}

void THarmonicCountApply::Present() { PlotApproximation(s_); }

bool THarmonicCountApply::Run(IEdit& edit, IJournal& journal, IDialogs& dialogs) {
  // A refused count returns before Begin, so the earlier plots and tables stay as they were.
  if (!Read(edit, dialogs)) return false;
  Begin();
  Compute(journal);
  Present();
  return true;
}

bool ApplyHarmonicCount(TAppState& s, IEdit& edit, IJournal& journal, IDialogs& dialogs,
                        TSummation summation) {
  return THarmonicCountApply(s, summation).Run(edit, journal, dialogs);
}

std::vector<TConvergenceRow> StudyConvergence(const TRunTables& s, bool seriesReady,
                                              TProgress* progress) {
  return StudyConvergence(s, seriesReady, progress, TSummation::Partial);
}

std::vector<TConvergenceRow> StudyConvergence(const TRunTables& s, bool seriesReady,
                                              TProgress* progress, TSummation method) {
  if (!seriesReady) return {};
  WaitForLeftWork(progress);
  // The study's arrays come on top of the run's, which are still held: a
  // study that cannot fit is refused before it starts.
  const std::uint64_t cost = StudyLargestJobCost(s.FuncTab.size(), s.Dtf->NHarm);
  const std::uint64_t available = AvailableMemoryBytesFor(cost);
  const unsigned threads = WorkerCount(cost);
  // An available size of 0 counts as unknown and lets the study start. A refusal is thrown as
  // std::bad_alloc, so callers handle it like an allocation that failed midway.
  if (available != 0 && ConvergenceMemoryEstimate(s.FuncTab.size(), s.Dtf->NHarm, threads, method,
                                                  s.Dtf->HalfRange()) > available)
    throw std::bad_alloc();
  TDTF03& dtf = *s.Dtf;
  if (progress) progress->Enter(TRunStage::Study, StudyWork(s.FuncTab.size(), dtf.NHarm));
  // The engine reports to progress for as long as the study runs.
  struct TReporting {
    TDTF03& dtf;
    ~TReporting() { dtf.Progress = nullptr; }
  } reporting{dtf};
  dtf.Progress = progress;
  const TTransformProgress transforms(progress);
  return SeriesConvergence(dtf, s.FuncTab, method);
}

// ---------------------------------------------------------------------------
// Decay estimates

namespace {

// Minus the least-squares slope of lg v against lg x over the upper half of
// the points (at least four: the last four when the half is fewer); not
// estimated for fewer than four points.
TDecay FitDecay(const std::vector<Extended>& x, const std::vector<Extended>& v) {
  // Both callers pass positive, finite numbers, as the logarithms need; a new caller has to filter
  // its points likewise.
  const std::size_t k = x.size();
  if (k < 4) return {};
  // For 20 points the fit starts at 10; for 6 it starts at 2 rather than 3, to keep four points.
  const std::size_t from = std::min(k / 2, k - 4);
  const auto m = static_cast<Extended>(k - from);
  Extended sx = 0, sy = 0;
  for (std::size_t i = from; i < k; ++i) {
    sx += log10l(x[i]);
    sy += log10l(v[i]);
  }
  const Extended mx = sx / m, my = sy / m;
  Extended sxy = 0, sxx = 0;
  for (std::size_t i = from; i < k; ++i) {
    const Extended dx = log10l(x[i]) - mx;
    sxy += dx * (log10l(v[i]) - my);
    sxx += dx * dx;
  }
  // A power law v = 1/x^2 gives slope -2 and so exponent 2. If the x values were all equal, sxx
  // would be 0 and the quotient not finite, which counts as not estimated.
  const Extended slope = sxy / sxx;
  if (!std::isfinite(slope)) return {};
  return {true, -slope};
}

// The exponent as the line shows it: two decimals, a rounded zero unsigned.
std::string ExponentText(const TDecay& d, const char* name) {
  if (!d.Estimated) return FormatText(Text(TCoreText::ExponentNotEstimated), {name});
  std::string text = FormatFloat("%.2f", d.Exponent);
  // An exponent of -0.004 prints as a negative zero and loses its sign. The compared text comes
  // from FormatFloat too, so both have the same form.
  if (text == "-" + FormatFloat("%.2f", 0.0L)) text.erase(0, 1);
  return std::string(name) + " = " + text;
}

}  // namespace

TDecay AmplitudeDecay(const TDTF03& dtf) {
  const auto top = static_cast<std::int32_t>(static_cast<Extended>(dtf.NHarm) * kDecayFitShare);
  std::vector<Extended> n, c;
  for (std::int32_t h = 1; h <= top; ++h) {
    const THarmonic* r = dtf.Record(h);
    // A missing record or an amplitude without a logarithm is skipped; n keeps the true harmonic
    // numbers, so gaps do not shift the fit.
    if (r != nullptr && r->Cn > 0 && std::isfinite(r->Cn)) {
      n.push_back(static_cast<Extended>(h));
      c.push_back(r->Cn);
    }
  }
  return FitDecay(n, c);
}

TDecay ErrorDecay(const std::vector<TConvergenceRow>& rows) {
  if (rows.empty()) return {};
  // Takes the last row's M as the largest, so the rows must come in rising order of M.
  const auto top = static_cast<Extended>(rows.back().M) * kDecayFitShare;
  Extended largest = 0;
  for (const TConvergenceRow& r : rows) largest = std::max(largest, r.EMax);
  // Rows at or below 1e-12 of the largest error stay out of the fit. If the errors are all zero
  // the floor is 0 and the strict comparison below drops them; written negated, it drops NaN as
  // well.
  const Extended floor = largest * 1e-12L;
  std::vector<Extended> m, e;
  for (const TConvergenceRow& r : rows) {
    if (r.M < 1 || static_cast<Extended>(r.M) > top || !(r.EMax > floor) || !std::isfinite(r.EMax))
      continue;
    m.push_back(static_cast<Extended>(r.M));
    e.push_back(r.EMax);
  }
  return FitDecay(m, e);
}

TDecayFits DecayFitsOf(const TDTF03& dtf, const std::vector<TConvergenceRow>& rows) {
  return {AmplitudeDecay(dtf), ErrorDecay(rows)};
}

TStudyOutcome StudyRun(const TRunTables& s, bool seriesReady, TProgress* progress,
                       TSummation method) {
  TStudyOutcome out;
  // Leaves the outcome empty without touching s.Dtf, which the decay fit dereferences.
  if (!seriesReady) return out;
  out.Rows = StudyConvergence(s, seriesReady, progress, method);
  out.Decay = DecayFitsOf(*s.Dtf, out.Rows);
  return out;
}

std::vector<std::string> DecayLines(const TDecayFits& fits) {
  return {
      Text(TCoreText::DecayAmplitudes) + ExponentText(fits.Amplitudes, "p"),
      Text(TCoreText::DecayErrors) + ExponentText(fits.Errors, "q"),
      Text(TCoreText::DecayReading),
  };
}

std::vector<std::string> ConvergenceTableLines(const std::vector<TConvergenceRow>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size() + 1);
  lines.push_back("M\tEmax\tErms");
  for (const TConvergenceRow& r : rows)
    lines.push_back(FormatInt("%d", r.M) + "\t" + FloatToGeneral(r.EMax) + "\t" +
                    FloatToGeneral(r.ERms));
  return lines;
}

bool WriteConvergenceTable(const std::string& fileName, const std::vector<TConvergenceRow>& rows,
                           IDialogs& dialogs) {
  bool ok = false;
  try {
    ok = WriteTextLines(fileName, ConvergenceTableLines(rows));
  } catch (const std::exception&) {
    ok = false;  // building or writing the file failed (no memory, say)
  }
  // A false result and a caught exception end in the same single error box.
  if (!ok) dialogs.Raise(MakeMessage(MsgKind::Error, TBaseText::FileSaveError, {fileName}));
  return ok;
}

void AddDecay(TRunOutcome& outcome, const TDecayFits& fits) {
  // Without a coefficient table in the journal the outcome is left alone, its Decay included.
  if (!outcome.CoeffTableEnd) return;
  outcome.Decay = fits;
  AddAfterCoeffTable(outcome, DecayLines(fits));
}

void AddAfterCoeffTable(TRunOutcome& outcome, const std::vector<std::string>& lines) {
  if (!outcome.CoeffTableEnd || lines.empty()) return;
  // CoeffTableEnd itself is not moved, so a later call puts its lines above those of an earlier
  // one.
  const std::size_t at = *outcome.CoeffTableEnd;
  std::string text;
  for (const std::string& line : lines) text.append(line).append(1, '\n');
  outcome.Journal.Insert(at, std::move(text));
  // The lines were joined into one text and inserted once, so marks move by one however many lines
  // there are: with at = 5, mark 5 becomes 6 and mark 4 stays.
  for (TRunMessage& m : outcome.Messages)
    if (m.JournalMark >= at) ++m.JournalMark;
}

}  // namespace fa::core
