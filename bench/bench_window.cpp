// The window from the click on the run button to the painted journal, side by
// side with the batch tool on the same run.
//
//   bench_window N [REPEATS]
//
// Each repeat makes a fresh window (offscreen), picks " 10 : Sin(X)", types N
// points, clicks the run button and repaints the journal; then the batch tool
// runs the same computation with its journal to /dev/null. Printed: wall
// seconds of every repeat, min and median of both, and the peak resident
// memory of this process (the window) and of the batch tool (/usr/bin/time). Run one N per
// process: the peak of a process never goes down.
//
//   bench_window N RUNS same
//
// One window runs the same N points RUNS times over (the journal keeps every
// run's lines); printed after each run: its wall seconds, the journal's lines,
// the window's resident memory now and its peak so far (VmRSS, VmHWM).
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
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
    std::fputs("usage: bench_window N [REPEATS]\n", stderr);
    return 2;
  }
  const std::string points = argv[1];
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  SetDecimalSeparator(',');
  ScriptedDialogs dialogs;

  if (argc > 3 && std::string(argv[3]) == "same") {
    TForm1 form(dialogs);
    form.show();
    QApplication::processEvents();
    for (int r = 1; r <= repeats; ++r) {
      std::chrono::steady_clock::time_point t0;
      const double s = ClickSinRun(form, points, t0);
      if (!dialogs.log.empty()) {
        std::fprintf(stderr, "a box was shown: %s\n", dialogs.log.front().text.c_str());
        return 1;
      }
      long rss = 0, hwm = 0;
      if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
          std::sscanf(line, "VmRSS: %ld", &rss);
          std::sscanf(line, "VmHWM: %ld", &hwm);
        }
        std::fclose(f);
      }
      std::printf("run %d, %s points: %.3f s, %zu journal lines, resident %ld MB, peak %ld MB\n", r,
                  points.c_str(), s, form.MemoReport->LineCount(), rss / 1024, hwm / 1024);
    }
    return 0;
  }

  std::vector<double> window, batch;
  long batchPeakKb = 0;
  for (int r = 0; r < repeats; ++r) {
    {
      TForm1 form(dialogs);
      form.show();
      QApplication::processEvents();
      std::chrono::steady_clock::time_point t0;
      window.push_back(ClickSinRun(form, points, t0));
      if (!dialogs.log.empty()) {
        std::fprintf(stderr, "a box was shown: %s\n", dialogs.log.front().text.c_str());
        return 1;
      }
      std::printf("window %s points: %.3f s, %zu journal lines\n", points.c_str(), window.back(),
                  form.MemoReport->LineCount());
    }
    // /usr/bin/time reports the tool's own peak (a child forked from this
    // process would count the window's pages as its own).
    const std::string peakFile = "/tmp/bench_window_peak_" + std::to_string(getpid());
    const std::string cmd = "/usr/bin/time -f %M -o " + peakFile + " '" + FA_BATCH_TOOL +
                            "' run --separator , --function 10 --points " + points + " > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return 1;
    batch.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    if (std::FILE* f = std::fopen(peakFile.c_str(), "r")) {
      long kb = 0;
      if (std::fscanf(f, "%ld", &kb) == 1) batchPeakKb = std::max(batchPeakKb, kb);
      std::fclose(f);
      std::remove(peakFile.c_str());
    }
    std::printf("batch  %s points: %.3f s\n", points.c_str(), batch.back());
  }
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf(
      "N = %s: window min %.3f median %.3f s, peak %ld MB; batch min %.3f median %.3f s, peak %ld "
      "MB\n",
      points.c_str(), *std::min_element(window.begin(), window.end()), Median(window),
      self.ru_maxrss / 1024, *std::min_element(batch.begin(), batch.end()), Median(batch),
      batchPeakKb / 1024);
  return 0;
}
