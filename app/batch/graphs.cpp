// The graph module of fourier-batch (fourier-batch-graphs.so): the only part
// of the tool that uses the window toolkit.
#include "graphs.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string_view>

#include "base/dialogs.h"
#include "base/textfile.h"
#include "core/run.h"
#include "core/study.h"
#include "graph/graphxy.h"
#include "graph/imagefile.h"
#include "graph/studyplot.h"
#include "numtext/numtext.h"
#include "report/reportpaint.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;
using namespace fa::graph;

namespace {

// Qt keeps references to argc and argv for the application's lifetime.
int gArgc = 1;
char gArg0[] = "fourier-batch";
char* gArgv[] = {gArg0, nullptr};

// The off-screen platform unless the caller chose one. A platform of the
// caller's that cannot start here (xcb without a display, a misspelt name)
// would abort the program: the off-screen one is named after it, and the
// toolkit takes the first of the list that starts. The EGL platforms (eglfs,
// minimalegl) end the program themselves when they find no screen, whatever
// follows them, and a screen of their own is nothing the images need: they
// are left out of the list. (The runtime folder is the tool's, see
// TGraphModule::Open.)
std::string PlatformList(const char* chosen) {
  std::string list;
  bool offscreen = false;
  const std::string_view all = chosen ? chosen : "";
  std::size_t begin = 0;
  while (begin <= all.size()) {
    const std::size_t end = std::min(all.find(';', begin), all.size());
    const std::string_view entry = all.substr(begin, end - begin);
    begin = end + 1;
    std::string name(entry.substr(0, entry.find(':')));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty() || name == "eglfs" || name == "minimalegl") continue;
    offscreen = name == "offscreen";
    if (!list.empty()) list += ';';
    list += entry;
  }
  if (!offscreen) list += list.empty() ? "offscreen" : ";offscreen";
  return list;
}

void PrepareEnvironment() {
  setenv("QT_QPA_PLATFORM", PlatformList(std::getenv("QT_QPA_PLATFORM")).c_str(), 1);
}

// The toolkit's own complaints while it looks for a platform that starts
// (a plugin not found, no display) are not the run's messages.
void QuietPlatformMessages(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type != QtFatalMsg && context.category &&
      std::string_view(context.category).starts_with("qt.qpa"))
    return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// The study window's pens and font (its curves are drawn the same here).
const QColor kAmplitudePen(0, 100, 0);
const QColor kEMaxPen(0, 100, 0);
const QColor kERmsPen(0, 0, 160);
const QColor kMethodEMaxPen(200, 0, 0);
const QColor kMethodERmsPen(200, 120, 0);
const QColor kFunctionPen(0, 0, 0);
const QColor kPartialPen(0, 100, 0);
const QColor kMethodPen(200, 0, 0);

// A study graph as the window shows it by default: both axes logarithmic
// (log), or the approximation's linear ones.
TStudyPlot* MakeStudyPlot(const char* name, const char* keys, const char* values, bool log = true) {
  auto* plot = new TStudyPlot(nullptr, name, log, log);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  plot->setFont(font);
  plot->resize(kGraphPanelWidth - 20, kGraphPanelHeight - 44);  // a field's size, 557 x 501
  plot->SetAxisNames(QString::fromUtf8(keys), QString::fromUtf8(values));
  plot->SetLogKeys(log);
  return plot;
}

QSharedPointer<QCPGraphDataContainer> PlotData(const TStudyPoints& points) {
  QVector<QCPGraphData> data;
  data.reserve(static_cast<qsizetype>(points.size()));
  for (const auto& [key, value] : points) data.push_back({key, value});
  auto container = QSharedPointer<QCPGraphDataContainer>::create();
  container->set(data, true);
  return container;
}

QWidget* MakeHost() {
  auto* w = new QWidget;
  w->resize(kGraphPanelWidth, kGraphPanelHeight);
  return w;
}

class TBatchGraphs final : public IBatchGraphs {
 public:
  // The graphs and the failed saves show their boxes through dialogs.
  explicit TBatchGraphs(IDialogs& dialogs);
  ~TBatchGraphs() override;
  TBatchGraphs(const TBatchGraphs&) = delete;
  TBatchGraphs& operator=(const TBatchGraphs&) = delete;

  IGraphPanel* PanelP() override;
  IGraphPanel* PanelI() override;
  IGraphPanel* PanelD() override;
  void ShowStudy(const TStudyPoints& amplitudes, const TStudyPoints& eMax, const TStudyPoints& eRms,
                 const std::string& method) override;
  bool SaveApproxFrame(const TStudyPoints& function, const std::vector<TNamedPoints>& series,
                       const std::string& fileName) override;
  bool Save(const TBatchGraphFiles& files) override;
  bool SaveReport(const fa::report::TReportDocument& doc, const std::string& fileName) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct TBatchGraphs::Impl {
  explicit Impl(IDialogs& d) : dialogs(d) {}
  IDialogs& dialogs;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<QWidget> hostP, hostI, hostD;
  TGraphXY* graphP = nullptr;
  TGraphXY* graphI = nullptr;
  TGraphXY* graphD = nullptr;
  std::unique_ptr<TStudyPlot> plotS;  // spectrum
  std::unique_ptr<TStudyPlot> plotC;  // convergence
  std::unique_ptr<TStudyPlot> plotA;  // approximation, made for the first frame
  std::unique_ptr<TGraphXYPanel> panelP, panelI, panelD;

  ~Impl() {
    for (TGraphXY** g : {&graphP, &graphI, &graphD}) {
      if (*g) (*g)->Release();
      *g = nullptr;
    }
    hostP.reset();
    hostI.reset();
    hostD.reset();
    plotS.reset();
    plotC.reset();
    plotA.reset();
    app.reset();
  }
};

TBatchGraphs::TBatchGraphs(IDialogs& dialogs) : impl_(std::make_unique<Impl>(dialogs)) {
  PrepareEnvironment();
  const QtMessageHandler before = qInstallMessageHandler(QuietPlatformMessages);
  impl_->app = std::make_unique<QApplication>(gArgc, gArgv);
  qInstallMessageHandler(before);
  // QApplication has set the process locale from the environment; the
  // separator was read before, and numbers are not written through it.
  std::setlocale(LC_NUMERIC, "C");
  InstallFontSubstitutes();
  impl_->hostP.reset(MakeHost());
  impl_->hostI.reset(MakeHost());
  impl_->hostD.reset(MakeHost());
  impl_->graphP = TGraphXY::Create(impl_->hostP.get(), dialogs);
  impl_->graphI = TGraphXY::Create(impl_->hostI.get(), dialogs);
  impl_->graphD = TGraphXY::Create(impl_->hostD.get(), dialogs);
  impl_->plotS.reset(MakeStudyPlot("GraphS", "n", "Cn"));
  impl_->plotC.reset(MakeStudyPlot("GraphC", "M", "Emax, Erms"));
  impl_->panelP = std::make_unique<TGraphXYPanel>(impl_->graphP);
  impl_->panelI = std::make_unique<TGraphXYPanel>(impl_->graphI);
  impl_->panelD = std::make_unique<TGraphXYPanel>(impl_->graphD);
}

TBatchGraphs::~TBatchGraphs() = default;

IGraphPanel* TBatchGraphs::PanelP() { return impl_->panelP.get(); }
IGraphPanel* TBatchGraphs::PanelI() { return impl_->panelI.get(); }
IGraphPanel* TBatchGraphs::PanelD() { return impl_->panelD.get(); }

void TBatchGraphs::ShowStudy(const TStudyPoints& amplitudes, const TStudyPoints& eMax,
                             const TStudyPoints& eRms, const std::string& method) {
  impl_->plotS->SetCurves({{QStringLiteral("Cn"), kAmplitudePen, PlotData(amplitudes)}});
  if (method.empty()) {
    impl_->plotC->SetCurves({{QStringLiteral("Emax"), kEMaxPen, PlotData(eMax)},
                             {QStringLiteral("Erms"), kERmsPen, PlotData(eRms)}});
    return;
  }
  const QString name = QString::fromStdString(method);
  impl_->plotC->SetCurves({{QStringLiteral("Emax, ") + name, kMethodEMaxPen, PlotData(eMax)},
                           {QStringLiteral("Erms, ") + name, kMethodERmsPen, PlotData(eRms)}});
}

bool TBatchGraphs::SaveApproxFrame(const TStudyPoints& function,
                                   const std::vector<TNamedPoints>& series,
                                   const std::string& fileName) {
  bool saved = false;
  try {
    if (!impl_->plotA) impl_->plotA.reset(MakeStudyPlot("GraphA", "X", "Y", false));
    std::vector<TPlotCurve> curves{
        {QStringLiteral("f(X)"), kFunctionPen, PlotData(function), Qt::SolidLine, true}};
    for (const TNamedPoints& s : series)
      curves.push_back({QString::fromStdString(s.Name),
                        curves.size() == 1 ? kPartialPen : kMethodPen, PlotData(s.Points)});
    impl_->plotA->SetCurves(std::move(curves));
    saved = impl_->plotA->SaveImage(fileName, TPlotImage::Png);
  } catch (const std::bad_alloc&) {
    impl_->dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    return false;
  }
  if (!saved) impl_->dialogs.Message(MsgKind::Error, kFileSaveErrorText + fileName);
  return saved;
}

bool TBatchGraphs::Save(const TBatchGraphFiles& files) {
  bool ok = true;
  const std::pair<const std::string*, TGraphXY*> fields[] = {{&files.Function, impl_->graphP},
                                                             {&files.Approx, impl_->graphI},
                                                             {&files.Error, impl_->graphD}};
  for (const auto& [name, graph] : fields) {
    if (name->empty()) continue;
    try {
      graph->SaveToFile(*name, 'J');
    } catch (const std::bad_alloc&) {
      impl_->dialogs.Message(MsgKind::Error, kOutOfMemoryText);
      ok = false;
    } catch (const std::exception& e) {
      impl_->dialogs.Message(MsgKind::Error, e.what());
      ok = false;
    }
  }
  const std::pair<const std::string*, TStudyPlot*> plots[] = {
      {&files.Spectrum, impl_->plotS.get()}, {&files.Convergence, impl_->plotC.get()}};
  for (const auto& [name, plot] : plots) {
    if (name->empty()) continue;
    // The study window's rule with JPEG as the filter chosen.
    QString file = QString::fromStdString(*name);
    const TPlotImage kind = PlotImageKind(file, static_cast<int>(TPlotImage::Jpeg));
    const std::string fileName = file.toStdString();
    bool saved = false;
    try {
      saved = plot->SaveImage(fileName, kind);
    } catch (const std::bad_alloc&) {
      impl_->dialogs.Message(MsgKind::Error, kOutOfMemoryText);
      ok = false;
      continue;
    }
    if (!saved) {
      impl_->dialogs.Message(MsgKind::Error, kFileSaveErrorText + fileName);
      ok = false;
    }
  }
  return ok;
}

bool TBatchGraphs::SaveReport(const fa::report::TReportDocument& doc, const std::string& fileName) {
  try {
    if (fa::report::WriteReportPdf(doc, fileName)) return true;
  } catch (const std::bad_alloc&) {
    impl_->dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    return false;
  }
  impl_->dialogs.Message(MsgKind::Error, kFileSaveErrorText + fileName);
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool FaGraphNameUsable(const char* name) {
  return fa::graph::ImageFileName(name, ".jpg").has_value();
}

extern "C" __attribute__((visibility("default"))) IBatchGraphs* FaGraphsOpen(IDialogs* dialogs,
                                                                             char separator) {
  // This module's own copy of the program-wide setting the graphs use.
  SetDecimalSeparator(separator);
  return new TBatchGraphs(*dialogs);
}
