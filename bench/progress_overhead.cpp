// What reporting progress costs a run: the window's computation of a run of
// Sin(X) (tabulation, coefficients, series, the journal's tables kept as the
// window keeps them) without a progress and with one that a dialog reads
// five times a second, in turns, ROUNDS times each. Printed: min and median
// wall time of each and the median's ratio, and the same of the process's
// processor time (steadier on a busy machine).
//
//   bench_progress_overhead [POINTS... ] [--rounds R] [--only without|with]
//
// --only runs one of the two (after the same warming run), for counting
// instructions with valgrind --tool=callgrind, which does not depend on what
// else the machine is doing.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/progress.h"
#include "core/appstate.h"
#include "core/run.h"
#include "numtext/numtext.h"
#include "window_run.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::numtext;

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct TTimes {
  double wall, cpu;
};

TTimes RunOnce(const std::string& points, bool withProgress) {
  TAppState s;
  TKeepingJournal journal;
  const auto request = SinRunRequest(s, points, journal);
  if (!request) std::exit(1);
  TProgress progress;
  std::atomic<bool> done{false};
  std::thread dialog;
  if (withProgress)
    dialog = std::thread([&] {
      double seen = 0;
      while (!done.load()) {
        seen += progress.Fraction(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      if (seen < 0) std::puts("");
    });
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  TRunOutcome out = ComputeRun(*request, std::move(static_cast<TRunTables&>(s)),
                               withProgress ? &progress : nullptr);
  KeepJournal(out);
  const TTimes t{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 CpuSeconds() - cpu};
  done = true;
  if (dialog.joinable()) dialog.join();
  if (out.End != TRunEnd::Completed) std::exit(2);
  CloseAppState(s);
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  SetDecimalSeparator('.');
  std::vector<std::string> sizes;
  int rounds = 5;
  int only = -1;  // both
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else if (std::string(argv[i]) == "--only" && i + 1 < argc)
      only = std::string(argv[++i]) == "with" ? 1 : 0;
    else
      sizes.emplace_back(argv[i]);
  }
  if (sizes.empty()) sizes = {"1048576", "4194304"};
  for (const std::string& points : sizes) {
    std::vector<double> wall[2], cpu[2];
    RunOnce(points, false);  // warm: plans, pages
    for (int r = 0; r < rounds; ++r) {
      for (const bool with : {false, true}) {
        if (only >= 0 && with != (only == 1)) continue;
        const TTimes t = RunOnce(points, with);
        wall[with].push_back(t.wall);
        cpu[with].push_back(t.cpu);
      }
    }
    if (only >= 0) {
      std::printf("%s points, %s progress: wall %.3f s, cpu %.3f s (medians)\n", points.c_str(),
                  only ? "with" : "without", Median(wall[only]), Median(cpu[only]));
      continue;
    }
    for (const auto* what : {"wall", "cpu"}) {
      const auto& v = what[0] == 'w' ? wall : cpu;
      const double a = Median(v[0]), b = Median(v[1]);
      std::printf("%s points, %s: without %.3f s (min %.3f), with %.3f s (min %.3f): %+.1f %%\n",
                  points.c_str(), what, a, *std::min_element(v[0].begin(), v[0].end()), b,
                  *std::min_element(v[1].begin(), v[1].end()), (b / a - 1) * 100);
    }
  }
  return 0;
}
