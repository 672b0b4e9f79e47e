// The window's run with the window "Сходимость ряда" closed and open, side by
// side: from the click on the run button to the painted journal, and (open)
// to the study shown.
//
//   bench_study_window N [REPEATS]
//
// Each repeat makes a fresh window (offscreen), picks " 10 : Sin(X)", types N
// points, opens the study window or not (in turns), clicks the run button and
// repaints the journal; with the window open it then serves the event loop
// until the study has been shown. Printed: wall seconds of every repeat, then
// min and median of each column.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "numtext/numtext.h"
#include "window_click.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::window;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_study_window N [REPEATS]\n", stderr);
    return 2;
  }
  const std::string points = argv[1];
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparator(',');
  ScriptedDialogs dialogs;

  std::vector<double> closed, open, studied;
  for (int r = 0; r < 2 * repeats; ++r) {
    const bool withStudy = r % 2 == 1;
    TForm1 form(dialogs);
    form.show();
    if (withStudy) form.Convergence1->trigger();
    QApplication::processEvents();
    std::chrono::steady_clock::time_point t0;
    const double shown = ClickSinRun(form, points, t0);
    (withStudy ? open : closed).push_back(shown);
    double done = 0;
    if (withStudy) {
      while (form.StudyPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      QApplication::processEvents();
      done = Seconds(std::chrono::steady_clock::now() - t0);
      studied.push_back(done);
    }
    if (!dialogs.log.empty()) {
      std::fprintf(stderr, "a box was shown: %s\n", dialogs.log.front().text.c_str());
      return 1;
    }
    std::printf("%s N = %s: journal %.3f s%s\n", withStudy ? "open  " : "closed", points.c_str(),
                shown, withStudy ? (", study shown " + std::to_string(done) + " s").c_str() : "");
  }
  std::printf(
      "| %s | %.3f / %.3f | %.3f / %.3f | %.3f / %.3f |\n"
      "  (N | journal, study window closed | journal, open | study shown, open; min / median "
      "s)\n",
      points.c_str(), Min(closed), Median(closed), Min(open), Median(open), Min(studied),
      Median(studied));
  return 0;
}
