// How soon a run stops once the user cancels it: a 16,777,217-point run of
// Sin(X) (the window's computation and journal keeping, the study included)
// is cancelled at random moments; printed: the stage it was in and the time
// from Cancel until the computation had returned.
//
//   bench_cancel_latency [POINTS [CANCELS [SECONDS | 0..SECONDS]]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/progress.h"
#include "core/appstate.h"
#include "core/run.h"
#include "core/study.h"
#include "numtext/numtext.h"
#include "window_run.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::numtext;

int main(int argc, char** argv) {
  const std::string points = argc > 1 ? argv[1] : "16777217";
  const int cancels = argc > 2 ? std::atoi(argv[2]) : 10;
  SetDecimalSeparator('.');
  std::mt19937 random(12345);
  double worst = 0;
  for (int c = 0; c < cancels; ++c) {
    TAppState s;
    TKeepingJournal journal;
    const auto request = SinRunRequest(s, points, journal);
    if (!request) return 1;
    TProgress progress;
    std::chrono::steady_clock::time_point returned;
    std::thread worker([&] {
      TRunOutcome out = ComputeRun(*request, std::move(static_cast<TRunTables&>(s)), &progress);
      if (out.SeriesReady) {
        try {
          StudyConvergence(out.Tables, true, &progress);
        } catch (const ECancelled&) {
          CancelRun(out);
        }
      }
      KeepJournal(out);
      returned = std::chrono::steady_clock::now();
    });
    double wait = std::uniform_real_distribution<double>(0.2, 20.0)(random);
    if (argc > 3) {
      // "0..S": random moments up to S (a run shorter than 20 s); "S": the
      // moment S every time, to look closer.
      const std::string arg = argv[3];
      if (arg.starts_with("0..")) {
        const double upTo = std::atof(arg.c_str() + 3);
        wait = std::uniform_real_distribution<double>(0.05, upTo)(random);
      } else {
        wait = std::atof(argv[3]);
      }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    const TRunStage stage = progress.Stage();
    const double fraction = progress.StageFraction();
    const auto asked = std::chrono::steady_clock::now();
    progress.Cancel();
    worker.join();
    const double latency = std::chrono::duration<double>(returned - asked).count();
    worst = std::max(worst, latency);
    std::printf("cancel %2d after %5.2f s in %s (%3.0f %%): %.3f s\n", c + 1, wait,
                RunStageName(stage), fraction * 100, latency);
    CloseAppState(s);
  }
  std::printf("largest: %.3f s\n", worst);
  return 0;
}
