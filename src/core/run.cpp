#include "core/run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "core/approx.h"
#include "core/datatable.h"
#include "base/dialogs.h"
#include "base/fp.h"
#include "core/reports.h"
#include "core/study.h"
#include "core/tabulate.h"
#include "base/parallel.h"
#include "dtf/dtf03.h"
#include "dtf/spectral.h"
#include "core/texts.h"

namespace fa::core {

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::dtf;

TRunSettings ShippedRunSettings() {
  const std::string sep(1, DecimalSeparator());
  TRunSettings settings;
  settings.Points = "257";
  settings.XB = "-3" + sep + "14159265358979";
  settings.XE = "3" + sep + "14159265358979";
  settings.Parm = "1";
  return settings;
}

void TakeEditTexts(const TRunEdits& edits, TRunSettings& settings) {
  const std::pair<IEdit*, std::string*> texts[] = {{edits.Points, &settings.Points},
                                                   {edits.XB, &settings.XB},
                                                   {edits.XE, &settings.XE},
                                                   {edits.Parm, &settings.Parm}};
  for (const auto& [edit, text] : texts)
    if (edit) *text = edit->Text();
  if (edits.Harmonics) settings.Harmonics = edits.Harmonics->Text();
}

namespace {

void ClearPanel(IGraphPanel* g) {
  if (g) g->Clear();
}

}  // namespace

std::uint64_t RunLargestJobCost(std::int32_t n, bool halfRange) {
  if (n < 2) return 0;
  const auto points = static_cast<std::uint64_t>(n);
  const auto harmonics =
      static_cast<std::uint64_t>(TDTF03::LastHarmonicOf(
          n, halfRange ? TDTF03::TExtension::Even : TDTF03::TExtension::Periodic)) +
      1;
  // The direct sums and series (a point per harmonic, one more for the
  // series), the transforms' passes and the tables' rows (a few units a
  // point).
  return points * std::max<std::uint64_t>(harmonics + 1, 4);
}

std::uint64_t StudyLargestJobCost(std::size_t points, std::int32_t nharm) {
  if (points < 2) return 0;
  // Every order of the study by transform, or every order's terms point by
  // point.
  const auto orders = static_cast<std::uint64_t>(ConvergenceOrders(nharm, points).size());
  const auto records = static_cast<std::uint64_t>(std::max(nharm, 0)) + 2;
  return static_cast<std::uint64_t>(points) * std::max<std::uint64_t>(orders, records) * 4;
}

std::uint64_t RunMemoryEstimate(std::int32_t n, const TRunMemoryShape& shape) {
  if (n < 2) return 0;
  const std::uint64_t points = static_cast<std::uint64_t>(n);
  const auto harmonics =
      static_cast<std::uint64_t>(TDTF03::LastHarmonicOf(
          n, shape.HalfRange ? TDTF03::TExtension::Even : TDTF03::TExtension::Periodic)) +
      1;
  constexpr std::uint64_t e = sizeof(Extended), p = sizeof(TGraphPoint);
  const std::uint64_t table = points * (e + p);               // FuncY, FuncTab
  const std::uint64_t graph = shape.Panels ? points * p : 0;  // FuncGraph's copy
  const std::uint64_t engine = harmonics * sizeof(THarmonic);
  const std::uint64_t outputs = 2 * points * p;  // ApproxTab, ErrorTab
  std::uint64_t steps = 0;
  if (TDTF03::SpectralPays(points, harmonics)) {
    const std::uint64_t rows = shape.Simpson ? 2 : 1;
    const std::uint64_t workspace =
        shape.HalfRange ? HalfRangeWorkspaceBytes(points - 1) : SpectralWorkspaceBytes(points - 1);
    // Simpson's two transforms in one call take FFTW's buffers for each
    // (measured at 4,194,304 points: 105 to 125 MB beside the arrays for
    // one transform, 130 to 177 MB for two).
    const std::uint64_t sums =
        SpectralPathBytes(points, rows) + shape.HeldOutputBytes + rows * workspace;
    steps = std::max(sums, outputs + workspace);
  } else {
    steps = outputs + 2 * points * e;  // the values and errors beside the outputs
  }
  // Function table and approximation table one row per point, the coefficient
  // table one per harmonic, and their headings and statistics.
  const std::uint64_t lines = 2 * points + harmonics + 32;
  return table + graph + engine + steps + lines * shape.JournalLineBytes;
}

namespace {

// Digits of v in decimal.
std::uint64_t DigitsOf(std::uint64_t v) {
  std::uint64_t d = 1;
  for (; v >= 10; v /= 10) ++d;
  return d;
}

// Characters a "%width.precf" number of magnitude up to v takes.
std::uint64_t FixedWidth(std::uint64_t width, std::uint64_t precision, Extended v) {
  v = fabsl(v);
  std::uint64_t digits = 1;
  if (!std::isfinite(v)) {
    digits = 3;  // "INF", "NAN"
  } else if (v >= 10) {
    digits = static_cast<std::uint64_t>(floorl(log10l(v))) + 2;  // one more for the rounding up
  }
  return std::max(width, 1 + digits + 1 + precision);
}

// The general number text at its longest ("-1.23456789012345E-4951").
constexpr std::uint64_t kGeneralBytes = 23;
// A real of the CSV files at its longest (the shortest text that reads back,
// "-1.2345678901234567891e-4951").
constexpr std::uint64_t kCsvRealBytes = 29;
// Headings, statistics and the lines around the tables.
constexpr std::uint64_t kJournalFrameBytes = 8192;

std::uint64_t JournalBytes(const TRunRequest& r, std::uint64_t points, std::uint64_t harmonics) {
  const std::uint64_t lineEnd = 2;  // CR LF
  if (r.Settings.ReportStyleIndex == 0) {
    // The sums alone: four lines "SSn12=..." and an empty one per harmonic.
    const std::uint64_t line = 3 + DigitsOf(harmonics) + 1 + kGeneralBytes + lineEnd;
    return kJournalFrameBytes + harmonics * (4 * line + lineEnd);
  }
  const Extended xMax = std::max(fabsl(r.XB), fabsl(r.XE));
  const std::uint64_t index = DigitsOf(points);
  // i, Xi, Yi
  std::uint64_t bytes = points * (std::max<std::uint64_t>(3, index) + 3 + FixedWidth(24, 16, xMax) +
                                  3 + FixedWidth(24, 16, 0) + lineEnd);
  // n, Cn, Pn or n, An, Bn; empty lines for no form
  const bool values = r.Settings.CoeffStyleIndex == 0 || r.Settings.CoeffStyleIndex == 1;
  bytes += harmonics * (values ? std::max<std::uint64_t>(4, DigitsOf(harmonics)) + 2 +
                                     2 * FixedWidth(22, 16, 0) + 3 + lineEnd
                               : lineEnd);
  // i, Xi, Yi, the series, the error
  if (r.Settings.ReportStyleIndex == 1)
    bytes += points * (std::max<std::uint64_t>(4, index) + 3 + FixedWidth(12, 6, xMax) + 3 +
                       2 * (FixedWidth(12, 6, 0) + 3) + FixedWidth(22, 16, 0) + lineEnd);
  return kJournalFrameBytes + bytes;
}

}  // namespace

std::uint64_t RunFileBytes(TRunFileKind kind, const TRunRequest& r) {
  const std::uint64_t points = r.Points >= 2 ? static_cast<std::uint64_t>(r.Points) : 0;
  const std::uint64_t harmonics =
      points >= 2
          ? static_cast<std::uint64_t>(TDTF03::LastHarmonicOf(r.Points, r.Settings.Extension)) + 1
          : 0;
  constexpr std::uint64_t kHeader = 4096;  // header lines, a file name among them
  constexpr std::uint64_t kImageBytes = std::uint64_t{1} << 20;
  switch (kind) {
    case TRunFileKind::Journal:
    case TRunFileKind::StandardOutput: return JournalBytes(r, points, harmonics);
    case TRunFileKind::Csv:
      return 2 * kHeader + (points + harmonics) * (DigitsOf(points) + 4 * (kCsvRealBytes + 1) + 1);
    case TRunFileKind::Spectral:
      return kHeader + harmonics * (DigitsOf(harmonics) + 1 + 2 * (kGeneralBytes + 1) + 2);
    case TRunFileKind::Convergence:
      return kHeader + (kMaxConvergenceOrders + 1) * (11 + 2 * (kGeneralBytes + 1) + 2);
    case TRunFileKind::Graph: return kImageBytes;
    case TRunFileKind::StudyGraph: return kImageBytes + 64 * harmonics;
  }
  return 0;
}

std::uint64_t MemoryFileBytes(
    const TRunRequest& request,
    const std::function<TFileStore(TRunFileKind, const std::string&)>& storeOf) {
  std::uint64_t bytes = 0;
  for (const TRunFile& f : request.Files)
    if (storeOf(f.Kind, f.Name).InMemory) bytes += RunFileBytes(f.Kind, request);
  return bytes;
}

void EnsureRunMemory(std::int32_t n, std::uint64_t available, const TRunMemoryShape& shape) {
  if (available == 0) return;
  if (RunMemoryEstimate(n, shape) > available) throw std::bad_alloc();
}

void EnsureRunFiles(std::int32_t n, std::uint64_t fileBytes, std::uint64_t stored,
                    const TRunMemoryShape& shape) {
  if (stored == 0 || fileBytes == 0) return;
  // The files are written while the run's tables are still held.
  if (RunMemoryEstimate(n, shape) + fileBytes > stored) throw std::bad_alloc();
}

void BeginRun(TAppState& s, IJournal& journal) {
  s.SeriesReady = false;
  journal.Clear();
  ClearPanel(s.GraphP);
  ClearPanel(s.GraphI);
  ClearPanel(s.GraphD);
}

namespace {

// A text of the settings read as number entry reads an edit's, and the edit
// that shows it (if any) coloured.
class TShownText final : public IEdit {
 public:
  TShownText(const std::string& text, IEdit* edit) : text_(text), edit_(edit) {}
  std::string Text() const override { return text_; }
  void SetText(const std::string&) override {}
  void SetColor(TEditColor color) override {
    if (edit_) edit_->SetColor(color);
  }

 private:
  const std::string& text_;
  IEdit* edit_;
};

bool ReadNumber(const std::string& text, IEdit* edit, Extended& value, IDialogs& dialogs) {
  TShownText shown(text, edit);
  return ReadEditFloat(shown, value, dialogs);
}

}  // namespace

std::optional<TRunRequest> ReadRunRequest(const TAppState& s, const TRunSettings& settings,
                                          const IJournal& journal, IDialogs& dialogs,
                                          const TRunEdits& edits) {
  // 3. A function must be selected.
  if (!HasFunction(s)) {
    dialogs.Raise(MakeMessage(MsgKind::Information, TCoreText::NoFunction));
    return std::nullopt;
  }

  // 4. The four numbers, stopping at the first that cannot be read. A table
  //    brings its own values and point count: only the interval is read.
  TRunRequest r;
  r.Function = static_cast<const TFunctionChoice&>(s);
  if (r.Function.FuncSource != TFuncSource::Table) r.Function.Table = nullptr;
  r.Settings = settings;
  const TDataTable* table = r.Function.Table.get();
  Extended count = 0;
  if (!table && !ReadNumber(settings.Points, edits.Points, count, dialogs)) return std::nullopt;
  if (!ReadNumber(settings.XB, edits.XB, r.XB, dialogs)) return std::nullopt;
  if (!ReadNumber(settings.XE, edits.XE, r.XE, dialogs)) return std::nullopt;
  if (!table && !ReadNumber(settings.Parm, edits.Parm, r.Parm, dialogs)) return std::nullopt;

  // 5. The point count, rounded half to even (the default rounding mode).
  //    Counts above the 32-bit range are refused here, before anything is
  //    allocated; counts below it are as much "fewer than two" as any other
  //    negative count and go on to the tabulation's refusal.
  if (table) count = static_cast<Extended>(table->Y.size());
  const Extended rounded = std::nearbyint(count);
  constexpr Extended kMaxCount = std::numeric_limits<std::int32_t>::max();
  constexpr Extended kMinCount = std::numeric_limits<std::int32_t>::min();
  if (!(rounded <= kMaxCount)) {
    dialogs.Raise(MakeMessage(MsgKind::Information, TCoreText::TooManyPoints));
    return std::nullopt;
  }
  r.Points = rounded < kMinCount ? std::numeric_limits<std::int32_t>::min()
                                 : static_cast<std::int32_t>(rounded);
  r.Panels = s.GraphP != nullptr || s.GraphI != nullptr;
  r.JournalLineBytes = journal.HeldLineBytes();
  return r;
}

namespace {

// The boxes of a computation, recorded as values with where in its journal
// they came. A computation raises only catalogued messages and never asks
// anything: a box of a bare text, a question or a file dialog is a fault.
class TMessageRecorder final : public IDialogs {
 public:
  explicit TMessageRecorder(TRunOutcome& outcome) : outcome_(outcome) {}
  void Raise(const TMessage& m) override {
    outcome_.Messages.push_back({m.Kind, m.Id, m.Args, outcome_.Journal.Size()});
  }
  void Message(MsgKind, const std::string&) override {
    throw std::logic_error("a run raises its messages as values");
  }
  bool AskYesNo(const std::string&) override { throw std::logic_error("a run asks nothing"); }
  bool ExecuteSave(TSaveDialog&) override { throw std::logic_error("a run asks nothing"); }
  bool ExecuteOpen(TOpenDialog&) override { throw std::logic_error("a run asks nothing"); }

 private:
  TRunOutcome& outcome_;
};

// A run that cannot fit in memory fails now rather than part-way through.
void EnsureRunFits(const TRunRequest& r, const TRunTables& t) {
  const std::int32_t n = r.Points;
  if (n < 2) return;
  TRunMemoryShape shape;
  shape.JournalLineBytes = r.JournalLineBytes;
  shape.Panels = r.Panels;
  shape.Simpson = r.Settings.MethodIndex == 1;
  shape.HeldOutputBytes = (t.ApproxTab.size() + t.ErrorTab.size()) * sizeof(TGraphPoint);
  shape.HalfRange = r.Settings.Extension != TDTF03::TExtension::Periodic;
  EnsureRunMemory(n, AvailableMemoryBytesFor(RunLargestJobCost(n, shape.HalfRange)), shape);
  // Files that go to a folder held in memory take from the same memory.
  if (const std::uint64_t files = MemoryFileBytes(r))
    EnsureRunFiles(n, files, StoreMemoryBytes(), shape);
}

// Steps 6-7: the function's table from its source.
void TabulateSource(const TRunRequest& r, TRunTables& t, IDialogs& messages, TProgress* progress) {
  const std::int32_t n = r.Points;
  switch (r.Function.FuncSource) {
    case TFuncSource::Catalogue:
      TabulateGenFunc(t, r.Function.SelFuncIndex, n, r.XB, r.XE, r.Parm, messages, progress);
      break;
    case TFuncSource::Formula:
      TabulateFormula(t, *r.Function.Formula, n, r.XB, r.XE, r.Parm, messages, progress);
      break;
    case TFuncSource::Table: TabulateTable(t, *r.Function.Table, r.XB, r.XE, progress); break;
  }
}

// The typed M read against nharm harmonics into lastHarmonic; false, with
// its box and the run's end, when it is refused.
bool ReadHarmonics(const TRunRequest& r, TRunOutcome& out, IDialogs& messages, std::int32_t nharm,
                   std::int32_t& lastHarmonic) {
  Extended value = 0;
  if (!TextToFloat(*r.Settings.Harmonics, value)) {
    out.HarmonicsColor = TEditColor::Cream;
    messages.Raise(MakeMessage(MsgKind::Plain, TNumText::NotANumber));
    out.End = TRunEnd::HarmonicsRefused;
    return false;
  }
  out.HarmonicsColor = TEditColor::Window;
  const std::optional<std::int32_t> m = HarmonicCountOf(value, nharm);
  if (!m) {
    messages.Raise(HarmonicCountRangeMessage(nharm));
    out.End = TRunEnd::HarmonicsRefused;
    return false;
  }
  lastHarmonic = *m;
  return true;
}

// The work of steps 15-16 for the progress: the rows kept of each table
// (one pass over the harmonics; a pass over the function's points and one
// over the series), or the text of all rows made later, and the statistics'
// pass over the points.
std::uint64_t ReportRows(const TRunRequest& r, const TRunTables& t, bool keepsRows) {
  const TDTF03& dtf = *t.Dtf;
  std::uint64_t rows = 0;
  const std::uint64_t harmonics = dtf.NHarm >= 0 ? static_cast<std::uint64_t>(dtf.NHarm) + 1 : 0;
  const bool approxTable = r.Settings.ReportStyleIndex == 1 && !t.ApproxTab.empty();
  const std::uint64_t tabulated = std::min(t.FuncTab.size(), t.ApproxTab.size());
  if (keepsRows) {
    if (r.Settings.CoeffStyleIndex == 0 || r.Settings.CoeffStyleIndex == 1) rows += harmonics;
    if (approxTable) rows += 3 * tabulated;
  } else {
    // The text of every table's rows, made when the journal is shown
    // (PresentRun), and the statistics.
    rows += t.FuncTab.size() + harmonics;
    if (approxTable) rows += 2 * tabulated;
  }
  if (r.Settings.ReportStyleIndex == 0) rows += dtf.Harm.size();  // the sums' rows
  return rows;
}

// Step 16: the chosen report after the coefficient table.
void ReportChosen(const TRunRequest& r, TRunOutcome& out, std::int32_t lastHarmonic,
                  IJournal& journal, TProgress* progress) {
  TRunTables& t = out.Tables;
  const TDTF03& dtf = *t.Dtf;
  switch (r.Settings.ReportStyleIndex) {
    case 0: ReportDtfSums(t.Dtf.get(), journal); break;
    case 1:
      // A series other than the whole partial sums is named as the study's
      // truncation names it in its section of the journal.
      if (const std::int32_t m = lastHarmonic == kAllHarmonics ? dtf.NHarm : lastHarmonic;
          m != dtf.NHarm || r.Settings.Summation != TSummation::Partial) {
        journal.Add("");
        journal.Add(TruncationLine(m, r.Settings.Summation));
      }
      out.Statistics = ReportApproxTable(t.FuncTab, t.ApproxTab, journal, &t.KeptPoints, progress);
      break;
    default: break;
  }
}

// Steps 6 to 16 on outcome.Tables.
void Compute(const TRunRequest& r, TRunOutcome& out, TProgress* progress) {
  TMessageRecorder messages(out);
  TRunTables& t = out.Tables;
  IJournal& journal = out.Journal;
  const std::int32_t n = r.Points;
  EnsureRunFits(r, t);

  // 6-7. Tabulation; a journal that keeps the tables' rows keeps the function
  // table's in this stage too: a pass over the points to pack them and one
  // to bound their columns.
  const bool keepsRows = r.JournalLineBytes == IJournal::kKeptRowBytes;
  const std::uint64_t points = n > 0 ? static_cast<std::uint64_t>(n) : 0;
  if (progress) progress->Enter(TRunStage::Tabulation, keepsRows ? 3 * points : points);
  TabulateSource(r, t, messages, progress);
  if (t.FuncTab.empty()) {
    messages.Raise(MakeMessage(MsgKind::Information, TCoreText::SingularPoint));
    out.End = TRunEnd::NotTabulated;
    return;
  }
  out.Tabulated = true;

  // 8. The function table.
  ReportFuncTable(t.FuncTab, journal, r.XB, r.XE, &t.KeptPoints, r.Settings.Extension);

  // The engine computes nothing for fewer than six values and keeps the
  // table of its previous run, and the approximation is not rebuilt for
  // fewer than five points: so small a run starts from a fresh engine and no
  // approximation, and shows what it would show as the first run, never an
  // earlier run's coefficients or series as its own.
  if (!t.Dtf || t.FuncY.size() < 6) {
    t.Dtf = std::make_unique<TDTF03>();
    t.Dtf->Progress = progress;
    t.ApproxTab = TGraphArr();
    t.ErrorTab = TGraphArr();
  }

  // 9. Engine settings; an unselected method (-1) arrives as 255.
  TDTF03& dtf = *t.Dtf;
  dtf.OutDeg = r.Settings.OutDeg;
  dtf.Method = static_cast<std::uint8_t>(r.Settings.MethodIndex);
  dtf.Evaluation = r.Settings.Evaluation;
  dtf.Extension = r.Settings.Extension;

  // 10. The interval.
  for (const TDtfText refusal : dtf.SetInterval(r.XB, r.XE))
    messages.Raise(MakeMessage(MsgKind::Error, refusal));

  // 11. Coefficients, and the harmonic to truncate the series after. The
  // typed M is checked against the NHarm the coefficients will have: before
  // they are computed, so that a count out of range costs nothing and no
  // failure of the computation hides its box. When the engine computes
  // nothing (fewer than six values, or its end not above its start, whose box
  // comes first), NHarm stays what it is and M is checked after it. The
  // engine tells the stage's work by the path it takes.
  std::int32_t lastHarmonic = kAllHarmonics;
  const auto readHarmonics = [&](std::int32_t nharm) {
    return ReadHarmonics(r, out, messages, nharm, lastHarmonic);
  };
  const bool computes = t.FuncY.size() >= 6 && !(dtf.XE <= dtf.XB);
  if (r.Settings.Harmonics && computes &&
      !readHarmonics(static_cast<std::int32_t>(
          TDTF03::LastHarmonicOf(static_cast<std::int64_t>(t.FuncY.size()), r.Settings.Extension))))
    return;
  // At a length the chirp's convolution transforms, the sums and the series
  // share its chirp and plans: kept from one to the other, then let go
  // before the tables.
  std::optional<TKeepTransformPlans> keepChirp;
  if (computes && dtf.Extension == TDTF03::TExtension::Periodic &&
      TransformsByChirp(t.FuncY.size() - 1))
    keepChirp.emplace();
  if (progress)
    progress->Enter(
        TRunStage::Coefficients,
        static_cast<std::uint64_t>(TDTF03::LastHarmonicOf(n, r.Settings.Extension)) + 1);
  if (const std::optional<TDtfText> refusal = dtf.CalcCoefficients(t.FuncY))
    messages.Raise(MakeMessage(MsgKind::Error, *refusal));
  if (r.Settings.Harmonics && !computes && !readHarmonics(dtf.NHarm)) return;

  // 12-14. The approximation.
  if (progress) progress->Enter(TRunStage::Series, static_cast<std::uint64_t>(n));
  BuildApproximation(t.FuncTab, t.Dtf.get(), t.ApproxTab, t.ErrorTab, lastHarmonic,
                     r.Settings.Summation);
  keepChirp.reset();
  out.Approximated = true;

  // 15-16. Coefficient table, then the chosen report.
  if (progress) progress->Enter(TRunStage::Tables, ReportRows(r, t, keepsRows));
  ReportCoeffTable(t.Dtf.get(), r.Settings.CoeffStyleIndex, journal);
  out.CoeffTableEnd = out.Journal.Size();
  ReportChosen(r, out, lastHarmonic, journal, progress);
  out.SeriesReady = CoefficientsOfTable(t);
}

}  // namespace

void CancelRun(TRunOutcome& outcome) {
  outcome.Statistics.reset();
  outcome.Decay.reset();
  outcome.End = TRunEnd::Cancelled;
  outcome.Failure = nullptr;
  outcome.Journal.Add(kCancelledText);
  // The tables written so far read the arrays that go now: they keep their
  // values first.
  outcome.Journal.KeepRows();
  UnshareFuncGraph(outcome.Tables);
  outcome.Tables = TRunTables();
  outcome.Tables.Dtf = std::make_unique<TDTF03>();
  outcome.Tabulated = outcome.Approximated = outcome.SeriesReady = false;
}

TRunOutcome ComputeRun(const TRunRequest& request, TRunTables tables, TProgress* progress) {
  TRunOutcome out;
  out.Tables = std::move(tables);
  out.Journal = TRecordedJournal(request.JournalLineBytes);
  // A journal that keeps the tables' rows (the window's) gets them kept as
  // they are written, in blocks the user can stop, rather than all at the
  // end of the run.
  if (request.JournalLineBytes == IJournal::kKeptRowBytes) out.Journal.KeepAsRecorded(progress);
  // The engine reports through progress while this run has it; the
  // outcome's engine does not keep it.
  if (out.Tables.Dtf) out.Tables.Dtf->Progress = progress;
  const TTransformProgress transforms(progress);
  try {
    // A transform of a run stopped before may still be ending: its memory
    // comes back first.
    WaitForLeftWork(progress);
    Compute(request, out, progress);
  } catch (const ECancelled&) {
    CancelRun(out);
  } catch (const EFloatError&) {
    out.Failure = std::current_exception();
  } catch (const std::bad_alloc&) {
    out.Failure = std::current_exception();
  }
  if (out.Failure) out.End = TRunEnd::Failed;
  if (out.Tables.Dtf) out.Tables.Dtf->Progress = nullptr;
  return out;
}

void KeepJournal(TRunOutcome& outcome) { outcome.Journal.KeepRows(); }

bool PresentRun(TAppState& s, TRunOutcome outcome, IJournal& journal, IDialogs& dialogs,
                IEdit* harmonics, TProgress* progress) {
  if (progress && progress->Stage() != TRunStage::Tables) progress = nullptr;
  // The journal first, each box where the run raised it, while the tables it
  // reads are still the outcome's.
  if (harmonics && outcome.HarmonicsColor) harmonics->SetColor(*outcome.HarmonicsColor);
  std::size_t mark = 0;
  for (const TRunMessage& m : outcome.Messages) {
    outcome.Journal.Replay(journal, mark, m.JournalMark, progress);
    mark = std::max(mark, m.JournalMark);
    dialogs.Raise(m.Message());
  }
  outcome.Journal.Replay(journal, mark, outcome.Journal.Size(), progress);

  static_cast<TRunTables&>(s) = std::move(outcome.Tables);
  s.SeriesReady = outcome.SeriesReady;
  if (outcome.Tabulated) PlotFunction(s);
  if (outcome.Approximated) PlotApproximation(s);
  if (outcome.Failure) std::rethrow_exception(outcome.Failure);
  return outcome.End == TRunEnd::Completed;
}

TApproximationRun::TApproximationRun(TAppState& s, IJournal& journal, IDialogs& dialogs)
    : s_(s), journal_(journal), dialogs_(dialogs) {}

bool TApproximationRun::Start(const TRunSettings& settings, const TRunEdits& edits,
                              std::vector<TRunFile> files) {
  BeginRun(s_, journal_);
  harmonics_ = edits.Harmonics;
  request_ = ReadRunRequest(s_, settings, journal_, dialogs_, edits);
  if (!request_) return false;
  request_->Files = std::move(files);
  tables_ = std::move(static_cast<TRunTables&>(s_));
  return true;
}

void TApproximationRun::Compute(TProgress* progress) {
  outcome_ = ComputeRun(*request_, std::move(tables_), progress);
}

bool TApproximationRun::Present(TProgress* progress) {
  if (!outcome_) {
    // The computation never started: the state gets its tables back.
    if (request_) static_cast<TRunTables&>(s_) = std::move(tables_);
    return false;
  }
  return PresentRun(s_, std::move(*outcome_), journal_, dialogs_, harmonics_, progress);
}

bool TApproximationRun::Run(const TRunSettings& settings, const TRunEdits& edits) {
  if (!Start(settings, edits)) return false;
  Compute();
  return Present();
}

bool RunApproximation(TAppState& s, const TRunSettings& settings, IJournal& journal,
                      IDialogs& dialogs, const TRunEdits& edits) {
  return TApproximationRun(s, journal, dialogs).Run(settings, edits);
}

}  // namespace fa::core
