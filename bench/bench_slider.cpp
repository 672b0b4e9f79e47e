// The slider of the window "Сходимость ряда" on the square wave, offscreen:
//
//   bench_slider step N [REPEATS] [METHOD]   a slider step to the repainted graph
//   bench_slider play N [SPEED] [END] [METHOD] a play from 0 to END at SPEED a second
//
// step: after the run and its study, each repeat moves the slider by one
// harmonic (alternately up and down around M = 64) and serves the event loop
// until the series at that M is drawn and "Приближение" is repainted;
// printed: each step's milliseconds, then min and median. play: the M drawn
// while a play runs, how many of 1..END were drawn, and how long after the
// play's end its last M was on the screen. METHOD: partial (default), fejer,
// lanczos or hann.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "convergenceform.h"
#include "core/liveseries.h"
#include "core/userfunc.h"
#include "graph/studyplot.h"
#include "numtext/numtext.h"
#include "window_click.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::window;

namespace {

TConvergenceForm* SquareWaveStudy(TForm1& form, ScriptedDialogs& dialogs, const std::string& n) {
  form.show();
  form.Convergence1->trigger();
  if (!fa::core::ChooseFormula(form.State(), "Sign(Sin(X))", dialogs)) return nullptr;
  form.EditNumP->setText(QString::fromStdString(n));
  form.SpButCalcDTF->click();
  QApplication::processEvents();
  while (form.StudyPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  QApplication::processEvents();
  TConvergenceForm* study = form.FormConvergence();
  study->PageControlS->setCurrentWidget(study->TabSheetS3);
  QApplication::processEvents();
  return study->HasSnapshot() ? study : nullptr;
}

// Serves the event loop until the slider's series at m is drawn, then
// repaints; with `exact`, until it is drawn at every point.
void UntilDrawn(TConvergenceForm* study, std::int32_t m, bool exact = true) {
  while (exact ? study->LivePending() : study->ShownM() != m)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
  QApplication::processEvents();  // the queued replot
  study->GraphA()->repaint();
}

int Method(const char* name) {
  const char* const names[] = {"partial", "fejer", "lanczos", "hann"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(name, names[i]) == 0) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_slider step|play N [REPEATS|SPEED] [METHOD|END]\n", stderr);
    return 2;
  }
  const std::string mode = argv[1], points = argv[2];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparator(',');
  ScriptedDialogs dialogs;
  TForm1 form(dialogs);
  TConvergenceForm* study = SquareWaveStudy(form, dialogs, points);
  if (!study) {
    std::fputs("the study did not come\n", stderr);
    return 1;
  }
  if (mode == "step") {
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 21;
    const int method = argc > 4 ? Method(argv[4]) : 0;
    if (method < 0) return 2;
    study->CmbBoxSummation->setCurrentIndex(method);
    std::vector<double> ms, exact;
    for (int r = 0; r < repeats; ++r) {
      const std::int32_t m =
          (std::getenv("STEP_M") ? std::atoi(std::getenv("STEP_M")) : 64) + (r % 2);
      const auto t0 = std::chrono::steady_clock::now();
      study->SliderHarmM->SetM(m);
      study->SlideTo(m);
      UntilDrawn(study, m, false);
      ms.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1000);
      UntilDrawn(study, m);
      exact.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1000);
      if (study->ShownM() != m) {
        std::fprintf(stderr, "M = %d was not drawn\n", m);
        return 1;
      }
      std::printf("step to M = %d: first picture %.1f ms, exact %.1f ms\n", m, ms.back(),
                  exact.back());
    }
    // The parts of a step: the series alone (on the worker), and the drawing
    // of the graph as the last step left it.
    std::vector<double> series, drawing;
    const auto snapshot = fa::core::SnapshotSeries(form.State(), true);
    for (int r = 0; r < repeats; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      const TLiveView view = MakeLiveView(*snapshot, 64 + r % 2, study->Summation());
      series.push_back(Seconds(std::chrono::steady_clock::now() - t0) * 1000);
      const auto t1 = std::chrono::steady_clock::now();
      study->GraphA()->replot(QCustomPlot::rpImmediateRefresh);
      study->GraphA()->repaint();
      drawing.push_back(Seconds(std::chrono::steady_clock::now() - t1) * 1000);
    }
    std::printf("series alone %.1f / %.1f ms, replot and repaint %.1f / %.1f ms\n", Min(series),
                Median(series), Min(drawing), Median(drawing));
    std::printf(
        "| %s | %s | %.1f / %.1f | %.1f / %.1f |  (N | method | slider step to the "
        "first repainted graph | to the exact one; min / median ms)\n",
        points.c_str(), study->CmbBoxSummation->currentText().toStdString().c_str(), Min(ms),
        Median(ms), Min(exact), Median(exact));
  } else if (mode == "play") {
    const std::string speed = argc > 3 ? argv[3] : "64";
    const std::int32_t end = argc > 4 ? std::atoi(argv[4]) : 64;
    const int method = argc > 5 ? Method(argv[5]) : 0;
    if (method < 0) return 2;
    study->CmbBoxSummation->setCurrentIndex(method);
    study->SliderHarmM->SetM(0);
    study->SlideTo(0);
    UntilDrawn(study, 0);
    study->EditPlaySpeed->setText(QString::fromStdString(speed));
    study->EditPlayEnd->setText(QString::number(end));
    // The M of each picture drawn: the partial sums' name in the legend.
    std::set<std::int32_t> drawn;
    TStudyPlot* plot = study->GraphA();
    QObject::connect(plot, &QCustomPlot::afterReplot, plot, [&drawn, plot] {
      if (plot->graphCount() < 2) return;
      const QString name = plot->graph(1)->name();
      drawn.insert(name.mid(name.lastIndexOf(QLatin1Char(' ')) + 1).toInt());
    });
    QElapsedTimer clock;
    clock.start();
    study->ButPlay->click();
    double ended = 0;
    while (study->Playing() || study->LivePending()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
      if (!study->Playing() && ended == 0) ended = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
    }
    QApplication::processEvents();
    study->GraphA()->repaint();
    const double last = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
    drawn.erase(0);
    std::printf(
        "| %s | %s | %s a second to %d | %zu of %d drawn | play %.0f ms, last M shown %.1f ms "
        "after its end |\n",
        points.c_str(), study->CmbBoxSummation->currentText().toStdString().c_str(), speed.c_str(),
        end, drawn.size(), end, ended, last - ended);
  } else {
    return 2;
  }
  if (!dialogs.log.empty()) {
    std::fprintf(stderr, "a box was shown: %s\n", dialogs.log.front().text.c_str());
    return 1;
  }
  return 0;
}
