// How the busy dialog's bar moves through a run: the window's computation of
// a run of Sin(X) (its journal's tables kept as the window keeps them), the
// progress read every 100 ms as the dialog reads it. Printed: one line per
// reading (seconds since the start, the stage, the share of the run done in
// per cent), and at the end the longest time the share stood still.
//
//   bench_progress_trace [POINTS] [--simpson]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/progress.h"
#include "core/appstate.h"
#include "core/run.h"
#include "numtext/numtext.h"
#include "window_run.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::numtext;

int main(int argc, char** argv) {
  SetDecimalSeparator('.');
  std::string points = "4194305";
  bool simpson = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--simpson")
      simpson = true;
    else
      points = argv[i];
  }
  TAppState s;
  TKeepingJournal journal;
  auto request = SinRunRequest(s, points, journal);
  if (!request) return 1;
  if (simpson) request->Settings.MethodIndex = 1;
  TProgress progress;
  std::atomic<bool> done{false};
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double longestStill = 0;
  std::thread dialog([&] {
    int shown = -1;
    double since = 0;
    while (!done.load()) {
      const int permille = static_cast<int>(progress.Fraction(false) * 1000);
      const double now = seconds();
      if (permille != shown) {
        shown = permille;
        since = now;
      }
      longestStill = std::max(longestStill, now - since);
      std::printf("%6.2f s  %-24s %5.1f %%\n", now, RunStageName(progress.Stage()),
                  permille / 10.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  TRunOutcome out = ComputeRun(*request, std::move(static_cast<TRunTables&>(s)), &progress);
  KeepJournal(out);
  done = true;
  dialog.join();
  std::printf("%6.2f s  end; the bar stood still for at most %.2f s\n", seconds(), longestStill);
  CloseAppState(s);
  return out.End == TRunEnd::Completed ? 0 : 2;
}
