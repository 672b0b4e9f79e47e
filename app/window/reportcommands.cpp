// "Файлы" -> "Отчёт (PDF)..." and "Печать...": the report of the last run,
// saved as a PDF file or printed through the system's print dialog with a
// preview. Both paint the same pages (report/reportpaint.h).
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <new>

#include "base/textfile.h"
#include "core/run.h"
#include "core/study.h"
#include "report/reportdata.h"
#include "report/reportpaint.h"
#include "unit1.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::report;

namespace fa::window {

namespace {

// A curve of the study's graphs as the report draws it.
TReportCurve StudyCurve(const char* name, TColor color, const TPlotData& data) {
  TReportCurve c{name, color, {}};
  // A curve without data keeps its name and colour but has no points.
  if (!data) return c;
  std::vector<std::pair<double, double>> points;
  points.reserve(static_cast<std::size_t>(data->size()));
  for (const QCPGraphData& d : *data) points.emplace_back(d.key, d.value);
  c.Points = ThinCurve(points, 1000);
  return c;
}

}  // namespace

// Gathers the last run and, when the study window has results, its rows, decay lines and three
// graphs into one document. It dereferences reportSettings_, so a caller must first check that it
// is set, as both commands below do. An unfinished study is left out by passing nullptr.
TReportDocument TForm1::ReportDocument() const {
  TReportStudy study;
  const bool studied = studyView_.Ready && studyView_.Rows;
  if (studied) {
    const TStudyView& v = studyView_;
    study.Rows = *v.Rows;
    study.DecayLines = core::DecayLines(v.Decay);
    // With a summation method other than the partial sum, the convergence graph gets two more
    // curves and the approximation graph one. Their names end in the method's name: for M = 5 the
    // plain curve is "S_M, M = 5" and the other adds ", " and that name.
    const bool method = v.Method != dtf::TSummation::Partial;
    const std::string name = method ? std::string(", ") + dtf::SummationName(v.Method) : "";
    TReportGraph spectrum{
        "Спектр амплитуд", "n", "Cn", true, true, {StudyCurve("Cn", {0, 100, 0}, v.Spectrum)}};
    TReportGraph convergence{
        "Сходимость ряда",
        "M",
        "Emax, Erms",
        true,
        true,
        {StudyCurve("Emax", {0, 100, 0}, v.EMax), StudyCurve("Erms", {0, 0, 160}, v.ERms)}};
    if (method) {
      convergence.Curves.push_back(StudyCurve(("Emax" + name).c_str(), {200, 0, 0}, v.MethodEMax));
      convergence.Curves.push_back(
          StudyCurve(("Erms" + name).c_str(), {200, 120, 0}, v.MethodERms));
    }
    const std::string m = "S_M, M = " + std::to_string(v.M);
    TReportGraph approx{"Приближение: ряд до гармоники M = " + std::to_string(v.M),
                        "X",
                        "Y",
                        false,
                        false,
                        {StudyCurve("f(X)", {0, 127, 0}, v.Function),
                         StudyCurve(m.c_str(), {0, 0, 127}, v.PartialSeries)}};
    if (method)
      approx.Curves.push_back(StudyCurve((m + name).c_str(), {200, 0, 0}, v.MethodSeries));
    study.Graphs = {spectrum, convergence, approx};
  }
  return BuildReport(*reportSettings_, app_, studied ? &study : nullptr);
}

void TForm1::Report1Click() {
  // A report needs the settings of a run that was started and a table of function values.
  if (runInProgress_ || !reportSettings_ || app_.FuncTab.empty()) return;
  RunHandler([&] {
    SaveDialogReport.Filter = kReportFilter;
    if (!dialogs_.ExecuteSave(SaveDialogReport)) return;
    // The extension is added before the question, so the question concerns the file that will
    // really be written. An empty question means there is nothing to ask.
    const std::string fileName = WithPdfExtension(SaveDialogReport.FileName);
    const std::string question = ReportReplaceQuestion(fileName);
    if (!question.empty() && !dialogs_.AskYesNo(question)) return;
    bool ok = false;
    try {
      ok = WriteReportPdf(ReportDocument(), fileName);
    } catch (const std::bad_alloc&) {
      // Running out of memory gets its own text here; any other exception goes on to RunHandler.
      dialogs_.Message(MsgKind::Error, kOutOfMemoryText);
      return;
    }
    if (!ok) dialogs_.Message(MsgKind::Error, kFileSaveErrorText + fileName);
  });
}

void TForm1::Print1Click() {
  if (runInProgress_ || !reportSettings_ || app_.FuncTab.empty()) return;
  RunHandler([&] {
    // The document is built once, before the preview. paintRequested can come several times, as
    // when the page setup changes, and each time the same document is painted. The lambda holds it
    // by reference, which works because exec() blocks here and the preview, declared later, is
    // destroyed first.
    const TReportDocument doc = ReportDocument();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(kReportTitle));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview1"));
    preview.setWindowTitle(QStringLiteral("Печать отчёта"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&doc](QPrinter* p) { PaintReport(doc, *p); });
    preview.resize(900, 900);
    preview.exec();
  });
}

}  // namespace fa::window
