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
#include "core/run.h"
#include "core/study.h"
#include "graph/graphxy.h"
#include "graph/imagefile.h"
#include "numtext/numtext.h"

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
  void ShowStudy(const TGraphArr& spectrum, const TGraphArr& eMax, const TGraphArr& eRms) override;
  bool Save(const TBatchGraphFiles& files) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct TBatchGraphs::Impl {
  explicit Impl(IDialogs& d) : dialogs(d) {}
  IDialogs& dialogs;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<QWidget> hostP, hostI, hostD;
  std::unique_ptr<QWidget> hostS, hostC;
  TGraphXY* graphP = nullptr;
  TGraphXY* graphI = nullptr;
  TGraphXY* graphD = nullptr;
  TGraphXY* graphS = nullptr;  // spectrum
  TGraphXY* graphC = nullptr;  // convergence
  std::unique_ptr<TGraphXYPanel> panelP, panelI, panelD;

  ~Impl() {
    for (TGraphXY** g : {&graphP, &graphI, &graphD, &graphS, &graphC}) {
      if (*g) (*g)->Release();
      *g = nullptr;
    }
    hostP.reset();
    hostI.reset();
    hostD.reset();
    hostS.reset();
    hostC.reset();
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
  impl_->hostS.reset(MakeHost());
  impl_->hostC.reset(MakeHost());
  impl_->graphS = TGraphXY::Create(impl_->hostS.get(), dialogs);
  impl_->graphC = TGraphXY::Create(impl_->hostC.get(), dialogs);
  impl_->graphS->SetTitle(kSpectrumTitle);
  impl_->graphC->SetTitle(kConvergenceTitle);
  impl_->panelP = std::make_unique<TGraphXYPanel>(impl_->graphP);
  impl_->panelI = std::make_unique<TGraphXYPanel>(impl_->graphI);
  impl_->panelD = std::make_unique<TGraphXYPanel>(impl_->graphD);
}

TBatchGraphs::~TBatchGraphs() = default;

IGraphPanel* TBatchGraphs::PanelP() { return impl_->panelP.get(); }
IGraphPanel* TBatchGraphs::PanelI() { return impl_->panelI.get(); }
IGraphPanel* TBatchGraphs::PanelD() { return impl_->panelD.get(); }

void TBatchGraphs::ShowStudy(const TGraphArr& spectrum, const TGraphArr& eMax,
                             const TGraphArr& eRms) {
  impl_->graphS->Clear();
  impl_->graphS->PlotCurves({{spectrum, kSpectrumColor}});
  impl_->graphC->Clear();
  impl_->graphC->PlotCurves({{eMax, kEMaxColor}, {eRms, kERmsColor}});
}

bool TBatchGraphs::Save(const TBatchGraphFiles& files) {
  bool ok = true;
  const std::pair<const std::string*, TGraphXY*> jobs[] = {{&files.Function, impl_->graphP},
                                                           {&files.Approx, impl_->graphI},
                                                           {&files.Error, impl_->graphD},
                                                           {&files.Spectrum, impl_->graphS},
                                                           {&files.Convergence, impl_->graphC}};
  for (const auto& [name, graph] : jobs) {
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
  return ok;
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
