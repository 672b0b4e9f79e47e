/*
 * Turns a run's settings, its tables and an optional study into a plain TReportDocument, ready to
 * be laid out. BuildReport drives the rest: settings become (name, value) pairs, and the
 * coefficient rows and statistics come from running the journal's own table writers against a
 * TPickJournal, so the report repeats their wording. Curves are thinned to a bounded number of
 * points before they are stored. The study is passed in ready made; a null one leaves its decay
 * lines, graphs and convergence table out.
 */
#include "report/reportdata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/dialogs.h"
#include "base/journal.h"
#include "base/textfile.h"
#include "core/datatable.h"
#include "core/reports.h"
#include "core/study.h"
#include "core/texts.h"
#include "genfunc/formula.h"
#include "genfunc/genfunc.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::dtf;
using fa::numtext::FloatToGeneral;
using fa::numtext::FormatInt;

namespace fa::report {

namespace {

// A journal that keeps the lines added after its first table and the rows
// of its tables asked for by index; nothing else is made.
class TPickJournal final : public IJournal {
 public:
  explicit TPickJournal(std::vector<std::size_t> rows = {}) : wanted_(std::move(rows)) {}
  void Clear() override { after_.clear(); }
  void Add(std::string line) override {
    if (tables_ > 0) after_.push_back(std::move(line));
  }
  void AddRows(const IJournalRows& rows) override {
    ++tables_;
    for (const std::size_t i : wanted_) {
      std::string line;
      // An index past the table's end still adds an empty line, so one table leaves one entry in
      // picked_ for each wanted index, in the order asked for.
      if (i < rows.Count()) rows.Row(i, line);
      picked_.push_back(std::move(line));
    }
  }
  std::uint64_t HeldLineBytes() const override { return 0; }
  std::vector<std::string> after_, picked_;

 private:
  std::vector<std::size_t> wanted_;
  int tables_ = 0;
};

const char* MethodText(int index) {
  switch (index) {
    case 0: return Text(TReportText::MethodTrapezoid);
    case 1: return Text(TReportText::MethodSimpson);
    default: return Text(TReportText::MethodNone);
  }
}

const char* ExtensionText(TDTF03::TExtension e) {
  switch (e) {
    case TDTF03::TExtension::Even: return Text(TReportText::ExtensionEven);
    case TDTF03::TExtension::Odd: return Text(TReportText::ExtensionOdd);
    case TDTF03::TExtension::Periodic: break;
  }
  return Text(TReportText::ExtensionPeriodic);
}

std::string FunctionText(const TReportSettings& r) {
  switch (r.Source) {
    case TFuncSource::Formula: return Text(TReportText::FunctionFormula) + r.FormulaText;
    case TFuncSource::Table:
      return FormatText(Text(TReportText::FunctionTable),
                        {r.DataFile, FormatInt("%d", static_cast<long long>(r.DataPoints))});
    case TFuncSource::Catalogue: break;
  }
  if (r.FuncIndex >= 0 && r.FuncIndex < genfunc::kGenFuncCount)
    return genfunc::kGenFuncListTexts[r.FuncIndex];
  return Text(TReportText::FunctionNone);
}

// M as the run read it: none when every harmonic is summed (or the text
// is no count of the engine's harmonics).
std::optional<std::int32_t> HarmonicCount(const TReportSettings& r, const TDTF03* dtf) {
  if (!r.Run.Harmonics || !dtf) return std::nullopt;
  Extended v = 0;
  if (!numtext::TextToFloat(*r.Run.Harmonics, v)) return std::nullopt;
  return HarmonicCountOf(v, dtf->NHarm);
}

std::vector<std::pair<std::string, std::string>> SettingsLines(const TReportSettings& r,
                                                               const TAppState& s) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back(Text(TReportText::SettingFunction), FunctionText(r));
  out.emplace_back(Text(TReportText::SettingInterval),
                   "[" + FloatToGeneral(r.XB) + "; " + FloatToGeneral(r.XE) + "]");
  if (r.Source != TFuncSource::Table) out.emplace_back("Parm", FloatToGeneral(r.Parm));
  out.emplace_back(Text(TReportText::SettingPoints), FormatInt("%d", r.Points));
  out.emplace_back(Text(TReportText::SettingMethod), MethodText(r.Run.MethodIndex));
  out.emplace_back(Text(TReportText::SettingExtension), ExtensionText(r.Run.Extension));
  out.emplace_back(Text(TReportText::SettingPhase),
                   Text(r.Run.OutDeg ? TReportText::PhaseDegrees : TReportText::PhaseRadians));
  const TDTF03* dtf = s.Dtf.get();
  if (dtf && s.SeriesReady)
    out.emplace_back(Text(TReportText::SettingHarmonicCount), FormatInt("%d", dtf->NHarm));
  // This one optional decides both lines below: without an M the chosen summation is ignored, and
  // the run is reported as a partial sum of all harmonics whatever r.Run.Summation holds.
  const std::optional<std::int32_t> m = HarmonicCount(r, dtf);
  out.emplace_back(Text(TReportText::SettingSummation),
                   SummationName(m ? r.Run.Summation : TSummation::Partial));
  out.emplace_back("M", m ? FormatInt("%d", *m) : std::string(Text(TReportText::AllHarmonics)));
  return out;
}

// The coefficient rows n of the journal's table (its style: Cn, Pn unless
// An, Bn was chosen).
std::vector<std::string> CoefficientLines(const TDTF03& dtf, int style,
                                          const std::vector<std::size_t>& rows) {
  // The writer offers its table to the journal, which has just the wanted rows formatted. This
  // relies on the table's row index being the harmonic n; the lines come back in the order of
  // rows, not sorted.
  TPickJournal journal(rows);
  ReportCoeffTable(&dtf, style, journal);
  return journal.picked_;
}

std::vector<TReportTable> CoefficientTables(const TReportSettings& r, const TAppState& s) {
  std::vector<TReportTable> out;
  const TDTF03* dtf = s.Dtf.get();
  // Past this test NHarm is at least 0, so the first table has the row n = 0 and the size minus
  // one in its heading cannot go negative.
  if (!dtf || !s.SeriesReady || dtf->NHarm < 0) return out;
  const int style = r.Run.CoeffStyleIndex == 1 ? 1 : 0;
  const char* columns = style == 1 ? "n, An, Bn" : "n, Cn, Pn";
  std::vector<std::size_t> first;
  // Stops after 32 rows or at NHarm: with NHarm = 10 the rows are 0 to 10, eleven of them, and the
  // heading is given 10, the last order shown.
  for (std::int32_t n = 0; n < kFirstHarmonics && n <= dtf->NHarm; ++n) first.push_back(n);
  out.push_back({FormatText(Text(TReportText::FirstHarmonicsHeading),
                            {FormatInt("%d", static_cast<long long>(first.size()) - 1)}),
                 columns, CoefficientLines(*dtf, style, first)});
  // The largest amplitudes of n >= 1, the larger first (on a tie the lower n).
  std::vector<std::pair<Extended, std::size_t>> amplitudes;
  for (std::int32_t n = 1; n <= dtf->NHarm; ++n)
    if (const THarmonic* h = dtf->Record(n)) amplitudes.emplace_back(h->Cn, n);
  // The cap keeps partial_sort's middle iterator inside the vector. With NHarm = 0 there is
  // nothing to sort, and the second table gets its heading but no lines.
  const std::size_t count = std::min(kLargestHarmonics, amplitudes.size());
  std::partial_sort(amplitudes.begin(), amplitudes.begin() + static_cast<std::ptrdiff_t>(count),
                    amplitudes.end(), [](const auto& a, const auto& b) {
                      // The tie rule makes the choice repeatable, as partial_sort does not keep
                      // equal elements in order. With C1 = 2, C2 = 5 and C3 = 2 the order is 2, 1,
                      // 3.
                      return a.first > b.first || (a.first == b.first && a.second < b.second);
                    });
  std::vector<std::size_t> largest;
  for (std::size_t i = 0; i < count; ++i) largest.push_back(amplitudes[i].second);
  out.push_back({Text(TReportText::LargestHarmonicsHeading), columns,
                 CoefficientLines(*dtf, style, largest)});
  return out;
}

TReportTable ConvergenceTable(const TReportStudy& study) {
  TReportTable t;
  t.Heading = FormatText(Text(TReportText::ConvergenceHeading), {SummationName(study.Method)});
  const std::vector<std::string> lines = ConvergenceTableLines(study.Rows);
  if (lines.empty()) return t;
  t.Columns = "M, Emax, Erms";
  const std::vector<std::size_t> shown = ConvergenceRowsShown(study.Rows.size());
  if (shown.size() < study.Rows.size())
    t.Heading += FormatText(Text(TReportText::ConvergenceSample),
                            {FormatInt("%d", static_cast<long long>(shown.size())),
                             FormatInt("%d", static_cast<long long>(study.Rows.size()))});
  // The file's fields (TAB between them) in columns.
  for (const std::size_t i : shown) {
    const std::string& line = lines[i + 1];
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    // Right-aligns M to seven characters: a two-digit M gets five spaces before it, one of seven
    // digits or more gets none. The comparison comes first because 7 - a is unsigned and would
    // wrap.
    std::string row(a < 7 ? 7 - a : 0, ' ');
    row += line.substr(0, a);
    row += "   ";
    std::string eMax = line.substr(a + 1, b - a - 1);
    if (eMax.size() < 24) eMax.resize(24, ' ');
    row += eMax + "   " + line.substr(b + 1);
    t.Lines.push_back(std::move(row));
  }
  return t;
}

bool Finite(const std::pair<double, double>& p) {
  return std::isfinite(p.first) && std::isfinite(p.second);
}

// The first, lowest, highest and last finite points of [begin, end), each
// once, in their order.
template <class Get>
void AppendColumn(std::vector<std::pair<double, double>>& out, std::size_t begin, std::size_t end,
                  const Get& get) {
  // The value end stands for "none yet". The first finite point sets first, lowest and highest
  // together, so get(lo) and get(hi) are read only once they name a finite point; a column without
  // one adds nothing.
  std::size_t lo = end, hi = end, firstI = end, lastI = end;
  for (std::size_t i = begin; i < end; ++i) {
    const auto p = get(i);
    if (!Finite(p)) continue;
    if (firstI == end) firstI = lo = hi = i;
    lastI = i;
    if (p.second < get(lo).second) lo = i;
    if (p.second > get(hi).second) hi = i;
  }
  if (firstI == end) return;
  std::size_t picks[] = {firstI, lo, hi, lastI};
  // Sorting the indices puts the picks back in curve order and brings equal ones together, so the
  // loop can skip repeats. Heights 5, 1, 9, 4 keep all four points; a steadily rising column,
  // whose first is lowest and last is highest, gives two.
  std::sort(std::begin(picks), std::end(picks));
  for (std::size_t k = 0; k < 4; ++k)
    if (k == 0 || picks[k] != picks[k - 1]) out.push_back(get(picks[k]));
}

// Columns are cut by index, not by x: each takes an equal share of the points, whatever stretch of
// the axis they cover.
template <class Get>
std::vector<std::pair<double, double>> Thin(std::size_t n, std::size_t columns, Get get) {
  std::vector<std::pair<double, double>> out;
  if (n == 0) return out;
  columns = std::max<std::size_t>(columns, 1);
  if (n <= columns * 4) {
    for (std::size_t i = 0; i < n; ++i)
      if (const auto p = get(i); Finite(p)) out.push_back(p);
    return out;
  }
  out.reserve(columns * 4);
  // Multiplying before dividing makes the end of one column the start of the next, so no index is
  // lost or taken twice. With n = 4001 and 1000 columns the first covers 0 to 3 and the last 3996
  // to 4000.
  for (std::size_t c = 0; c < columns; ++c)
    AppendColumn(out, n * c / columns, n * (c + 1) / columns, get);
  return out;
}

constexpr std::size_t kGraphColumns = 1000;

TReportCurve Curve(const char* name, TColor color, const TGraphArr& points) {
  return {name, color, ThinCurve(points, kGraphColumns)};
}

std::vector<std::pair<double, double>> Positive(std::vector<std::pair<double, double>> points) {
  // Written as a negated test so that a NaN, which fails every such comparison, is removed as
  // well.
  std::erase_if(points, [](const auto& p) { return !(p.first > 0 && p.second > 0); });
  return points;
}

}  // namespace

std::string WithPdfExtension(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  // A dot counts only after the last slash: in "a.b/report" it belongs to a directory, and ".pdf"
  // is added. "report.PDF" is returned as it is, while "report.txt" becomes "report.txt.pdf".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string ext = fileName.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") return fileName;
  }
  return fileName + ".pdf";
}

std::string ReportReplaceQuestion(const std::string& fileName) {
  if (!FileExists(fileName)) return {};
  return FormatText(core::Text(TCoreText::ReplaceFile), {fileName});
}

TReportSettings ReportSettingsOf(const TRunRequest& request) {
  TReportSettings r;
  r.Run = request.Settings;
  const core::TFunctionChoice& f = request.Function;
  r.Source = f.FuncSource;
  r.FuncIndex = f.SelFuncIndex;
  // Formula and Table are tested by themselves, not by Source; when one is null its fields keep
  // their defaults.
  if (f.Formula) r.FormulaText = f.Formula->Text();
  if (f.Table) {
    r.DataFile = f.Table->FileName;
    r.DataPoints = f.Table->Y.size();
  }
  r.Points = request.Points;
  r.XB = request.XB;
  r.XE = request.XE;
  r.Parm = request.Parm;
  return r;
}

std::vector<std::string> StatisticsLines(const TRunTables& s) {
  if (s.FuncTab.empty() || s.ApproxTab.empty()) return {};
  // This journal is given no rows to keep, so it asks for none to be formatted and gathers just
  // the lines added after the table.
  TPickJournal journal;
  ReportApproxTable(s.FuncTab, s.ApproxTab, journal);
  std::vector<std::string> lines = std::move(journal.after_);
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  return lines;
}

std::vector<std::pair<double, double>> ThinCurve(const TGraphArr& points, std::size_t columns) {
  return Thin(points.size(), columns, [&](std::size_t i) {
    return std::pair<double, double>(static_cast<double>(points[i].X),
                                     static_cast<double>(points[i].Y));
  });
}

std::vector<std::pair<double, double>> ThinCurve(const TD1ArrT& points, std::size_t columns) {
  return Thin(points.size(), columns, [&](std::size_t i) {
    return std::pair<double, double>(static_cast<double>(points[i].X),
                                     static_cast<double>(points[i].Y));
  });
}

std::vector<std::pair<double, double>> ThinCurve(
    const std::vector<std::pair<double, double>>& points, std::size_t columns) {
  return Thin(points.size(), columns, [&](std::size_t i) { return points[i]; });
}

std::vector<std::size_t> ConvergenceRowsShown(std::size_t count) {
  std::vector<std::size_t> out;
  if (count <= kConvergenceAll) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(i);
    return out;
  }
  for (std::size_t i = 0; i < kConvergenceHead; ++i) out.push_back(i);
  // Then about ten rows a decade up to the last.
  double at = static_cast<double>(kConvergenceHead);
  while (true) {
    // From 32 on the rows are 40, 50, 63, 80, 101 and so on. A table of 101 rows shows 0 to 31,
    // then 40, 50, 63, 80 and its last row 100: 37 in all.
    at *= 1.2589254117941673;  // 10^(1/10)
    const auto i = static_cast<std::size_t>(at);
    if (i >= count - 1) break;
    if (i > out.back()) out.push_back(i);
  }
  out.push_back(count - 1);
  return out;
}

std::vector<TReportGraph> StudyGraphs(const TRunTables& s, const std::vector<TConvergenceRow>& rows,
                                      TSummation method) {
  std::vector<TReportGraph> out;
  if (!s.Dtf) return out;
  std::vector<std::pair<double, double>> amplitudes, eMax, eRms;
  // A positive C0 is gathered here too, but Positive removes it below, since a logarithmic n axis
  // has no place for 0.
  for (std::int32_t n = 0; n <= s.Dtf->NHarm; ++n)
    if (const THarmonic* h = s.Dtf->Record(n); h && h->Cn > 0)
      amplitudes.emplace_back(n, static_cast<double>(h->Cn));
  for (const TConvergenceRow& r : rows) {
    // A zero has no logarithm. Each error is tested by itself, so a row can give a point to one
    // curve and not to the other.
    if (r.EMax > 0) eMax.emplace_back(r.M, static_cast<double>(r.EMax));
    if (r.ERms > 0) eRms.emplace_back(r.M, static_cast<double>(r.ERms));
  }
  const std::string suffix =
      method == TSummation::Partial ? std::string() : std::string(", ") + SummationName(method);
  // Positive runs before the thinning, so points that a logarithmic axis cannot show do not use up
  // a column's picks.
  out.push_back({Text(TReportText::SpectrumGraph),
                 "n",
                 "Cn",
                 true,
                 true,
                 {{"Cn", {0, 100, 0}, ThinCurve(Positive(amplitudes), kGraphColumns)}}});
  out.push_back({Text(TReportText::ConvergenceGraph),
                 "M",
                 "Emax, Erms",
                 true,
                 true,
                 {{"Emax" + suffix, {0, 100, 0}, ThinCurve(eMax, kGraphColumns)},
                  {"Erms" + suffix, {0, 0, 160}, ThinCurve(eRms, kGraphColumns)}}});
  return out;
}

TReportDocument BuildReport(const TReportSettings& settings, const TAppState& s,
                            const TReportStudy* study) {
  TReportDocument doc;
  doc.Title = kReportTitle;
  doc.Settings = SettingsLines(settings, s);
  doc.Statistics = StatisticsLines(s);
  if (study) doc.Decay = study->DecayLines;
  // The function's points: FuncTab's (FuncGraph borrows them, or is gone).
  const TReportCurve function{"f(X)", DarkGreen, ThinCurve(s.FuncTab, kGraphColumns)};
  doc.Graphs.push_back({kGraphPTitle, "X", "Y", false, false, {function}});
  doc.Graphs.push_back({kGraphITitle,
                        "X",
                        "Y",
                        false,
                        false,
                        {function, Curve(Text(TReportText::SeriesCurve), DarkBlue, s.ApproxTab)}});
  doc.Graphs.push_back({kGraphDTitle,
                        "X",
                        Text(TReportText::ErrorAxis),
                        false,
                        false,
                        {Curve("", DarkGreen, s.ErrorTab)}});
  if (study)
    for (const TReportGraph& g : study->Graphs) doc.Graphs.push_back(g);
  doc.Tables = CoefficientTables(settings, s);
  if (study && !study->Rows.empty()) doc.Tables.push_back(ConvergenceTable(*study));
  return doc;
}

}  // namespace fa::report
