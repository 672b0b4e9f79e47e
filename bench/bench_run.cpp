// Timings of the engine side of a run (coefficients, then the series at every
// tabulated X) on the direct and the spectral path, and of the batch tool end
// to end. After the runs a table gives, for every N and method, the time of
// each path and the ratio spectral/direct.
//
// The direct path costs N*(NHarm + 1) sine-cosine pairs for the sums and as
// many sines for the series, about N^2/4 each: it is measured up to
// --direct_max_points (default 4097) and above that estimated from the time
// per pair of the largest N measured ("est." in the table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/approx.h"
#include "core/run.h"
#include "core/study.h"
#include "base/fp.h"
#include "core/appstate.h"
#include "genfunc/genfunc.h"
#include "base/journal.h"
#include "core/reports.h"
#include "core/tabulate.h"
#include "base/types.h"
#include "dtf/dtf03.h"

using namespace fa::base;
using namespace fa::dtf;
using namespace fa::core;

namespace {

using Path = TDTF03::TEvaluation;

constexpr Extended kXb = -3.14159265358979L;  // the window's default interval
constexpr Extended kXe = 3.14159265358979L;
const int kPoints[] = {257, 4097, 65537, 262144, 1048576, 4194304};
const int kStudyPoints[] = {257, 4097, 65537, 262144, 262145};
int g_directMaxPoints = 4097;

struct Table {
  std::vector<Extended> y;
  TD1ArrT points;
};

// Sin(X) on the default interval, tabulated as the run does (X_i = h*i + Xb).
const Table& TableFor(int n) {
  static std::map<int, Table> tables;
  Table& t = tables[n];
  if (t.y.empty()) {
    const Extended h = (kXe - kXb) / static_cast<Extended>(n - 1);
    for (int i = 0; i < n; ++i) {
      const Extended x = h * static_cast<Extended>(i) + kXb;
      t.y.push_back(sinl(x));
      t.points.push_back({x, t.y.back()});
    }
  }
  return t;
}

// Coefficients and series of one run on the given path.
void BM_Engine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto method = static_cast<std::uint8_t>(state.range(1));
  const auto path = static_cast<Path>(state.range(2));
  const Table& t = TableFor(n);
  TDTF03::SetEvaluation(path);
  TDTF03 e;
  e.Method = method;
  e.SetXB(kXb);
  e.SetXE(kXe);
  TGraphArr approx, error;
  for (auto _ : state) {
    e.CalcCoefficients(t.y);
    BuildApproximation(t.points, &e, approx, error);
    benchmark::DoNotOptimize(approx.data());
  }
  TDTF03::SetEvaluation(Path::Auto);
  const double pairs = static_cast<double>(n) * static_cast<double>((n - 1) / 4 + 1);
  state.counters["pairs"] = pairs;
  state.SetLabel(path == Path::Direct ? "direct" : "spectral");
}

// A journal that only counts what it is given; blocks of lines are taken
// whole, as the batch tool's journal takes them.
class TCountingJournal : public IJournal {
 public:
  void Clear() override { bytes = 0; }
  void Add(std::string line) override { bytes += line.size() + 1; }
  void AddLines(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

// The steps of a run of Sin(X) on the default interval, one at a time, on the
// state the steps before leave: where the time of a large run goes.
enum TStep { kTabulate, kFuncTable, kCoefficients, kSeries, kCoeffTable, kApproxTable };
const char* const kStepNames[] = {"tabulation", "function table",    "coefficients",
                                  "series",     "coefficient table", "approximation table"};

void BM_RunStep(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto step = static_cast<TStep>(state.range(1));
  TAppState s;
  ScriptedDialogs none;
  s.SelFuncIndex = 10;
  s.Dtf = std::make_unique<TDTF03>();
  s.Dtf->SetXB(kXb);
  s.Dtf->SetXE(kXe);
  TCountingJournal journal;
  auto runUpTo = [&](TStep last) {
    if (last >= kTabulate) TabulateGenFunc(s, 10, n, kXb, kXe, 1, none);
    if (last >= kFuncTable) ReportFuncTable(s.FuncTab, journal, kXb, kXe);
    if (last >= kCoefficients) s.Dtf->CalcCoefficients(s.FuncY);
    if (last >= kSeries) BuildApproximation(s.FuncTab, s.Dtf.get(), s.ApproxTab, s.ErrorTab);
    if (last >= kCoeffTable) ReportCoeffTable(s.Dtf.get(), 0, journal);
    if (last >= kApproxTable) ReportApproxTable(s.FuncTab, s.ApproxTab, journal);
  };
  if (step > kTabulate) runUpTo(static_cast<TStep>(step - 1));
  for (auto _ : state) {
    switch (step) {
      case kTabulate: TabulateGenFunc(s, 10, n, kXb, kXe, 1, none); break;
      case kFuncTable: ReportFuncTable(s.FuncTab, journal, kXb, kXe); break;
      case kCoefficients: s.Dtf->CalcCoefficients(s.FuncY); break;
      case kSeries: BuildApproximation(s.FuncTab, s.Dtf.get(), s.ApproxTab, s.ErrorTab); break;
      case kCoeffTable: ReportCoeffTable(s.Dtf.get(), 0, journal); break;
      case kApproxTable: ReportApproxTable(s.FuncTab, s.ApproxTab, journal); break;
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(kStepNames[step]);
}

// A whole run of Sin(X) on the default interval as the batch tool makes it
// (RunApproximation, journal of the default report counted, not printed),
// against the convergence study of that run (SeriesConvergence).
void RunOn(TAppState& s, std::int32_t n, IJournal& journal) {
  TRunSettings settings;
  settings.Points = std::to_string(n);
  settings.XB = "-3.14159265358979";
  settings.XE = "3.14159265358979";
  settings.Parm = "1";
  s.SelFuncIndex = 10;
  ScriptedDialogs none;
  RunApproximation(s, settings, journal, none);
}

void BM_WholeRun(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TAppState s;
  OpenAppState(s, nullptr, nullptr, nullptr);
  TCountingJournal journal;
  for (auto _ : state) {
    RunOn(s, n, journal);
    benchmark::DoNotOptimize(journal.bytes);
  }
  CloseAppState(s);
}

void BM_Convergence(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TAppState s;
  OpenAppState(s, nullptr, nullptr, nullptr);
  TCountingJournal journal;
  RunOn(s, n, journal);
  std::size_t orders = 0;
  for (auto _ : state) {
    const std::vector<TConvergenceRow> rows = StudyConvergence(s);
    orders = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["orders"] = static_cast<double>(orders);
  CloseAppState(s);
}

// fourier-batch run --function 10 --points N --report none > /dev/null.
void BM_BatchRun(benchmark::State& state) {
  const std::string command = std::string(FA_BATCH_TOOL) + " run --function 10 --points " +
                              std::to_string(state.range(0)) + " --report none > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("fourier-batch failed");
      break;
    }
  }
}

void EngineArgs(benchmark::internal::Benchmark* b) {
  for (const int n : kPoints)
    for (const int method : {0, 1}) {
      b->Args({n, method, static_cast<int>(Path::Spectral)});
      if (n <= g_directMaxPoints) b->Args({n, method, static_cast<int>(Path::Direct)});
    }
}

// Collects the engine times for the table printed at the end.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  // (N, method, direct?) -> seconds per iteration
  std::map<std::tuple<int, int, bool>, double> seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      int n = 0, method = 0, path = 0;
      if (std::sscanf(name.c_str(), "BM_Engine/%d/%d/%d", &n, &method, &path) != 3) continue;
      const double s = r.real_accumulated_time / static_cast<double>(r.iterations);
      seconds[{n, method, path == static_cast<int>(Path::Direct)}] = s;
    }
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      int n = 0;
      char kind[32] = {};
      if (std::sscanf(name.c_str(), "BM_%31[A-Za-z]/%d", kind, &n) != 2) continue;
      const std::string stat = r.aggregate_name;
      if (stat != "min" && stat != "median") continue;
      const double s = r.real_accumulated_time / static_cast<double>(r.iterations);
      study[{n, kind}][stat] = s;
    }
  }

  // (N, "WholeRun" / "Convergence") -> "min" / "median" -> seconds
  std::map<std::pair<int, std::string>, std::map<std::string, double>> study;

  void PrintStudyTable() const {
    std::printf("\n%9s  %16s  %16s  %14s\n", "N", "run ms min/med", "study ms min/med",
                "study/run med");
    for (const int n : kStudyPoints) {
      auto run = study.find({n, "WholeRun"});
      auto conv = study.find({n, "Convergence"});
      if (run == study.end() || conv == study.end()) continue;
      const auto& r = run->second;
      const auto& c = conv->second;
      std::printf("%9d  %7.1f/%7.1f  %7.1f/%7.1f  %14.2f\n", n, r.at("min") * 1e3,
                  r.at("median") * 1e3, c.at("min") * 1e3, c.at("median") * 1e3,
                  c.at("median") / r.at("median"));
    }
  }

  void PrintTable() const {
    std::printf("\n%9s  %-9s  %12s  %12s  %16s\n", "N", "method", "direct ms", "spectral ms",
                "spectral/direct");
    for (const int method : {0, 1}) {
      // Time per pair of the largest N measured on the direct path.
      double perPair = 0;
      for (const int n : kPoints) {
        auto it = seconds.find({n, method, true});
        if (it != seconds.end())
          perPair = it->second / (static_cast<double>(n) * static_cast<double>((n - 1) / 4 + 1));
      }
      for (const int n : kPoints) {
        auto d = seconds.find({n, method, true});
        auto s = seconds.find({n, method, false});
        if (s == seconds.end()) continue;
        const bool estimated = d == seconds.end();
        const double direct =
            estimated ? perPair * static_cast<double>(n) * static_cast<double>((n - 1) / 4 + 1)
                      : d->second;
        std::printf("%9d  %-9s  %11.1f%s  %12.2f  %16.5f\n", n,
                    method == 0 ? "trapezoid" : "simpson", direct * 1e3, estimated ? "*" : " ",
                    s->second * 1e3, s->second / direct);
      }
    }
    std::printf(
        "* estimated from the direct time per sine-cosine pair at the largest N measured\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Own flag: --direct_max_points=N measures the direct path up to N points.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const char* flag = "--direct_max_points=";
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
      g_directMaxPoints = std::atoi(argv[i] + std::strlen(flag));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());

  benchmark::RegisterBenchmark("BM_Engine", BM_Engine)
      ->Apply(EngineArgs)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(0.5);
  auto* steps = benchmark::RegisterBenchmark("BM_RunStep", BM_RunStep);
  for (int step = kTabulate; step <= kApproxTable; ++step) steps->Args({262144, step});
  steps->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(0.5);
  // The run and its convergence study, five times each: min and median.
  for (auto* b : {benchmark::RegisterBenchmark("BM_WholeRun", BM_WholeRun),
                  benchmark::RegisterBenchmark("BM_Convergence", BM_Convergence)}) {
    for (const int n : kStudyPoints) b->Arg(n);
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
  }
  auto* batch = benchmark::RegisterBenchmark("BM_BatchRun", BM_BatchRun);
  for (const int n : kPoints) batch->Arg(n);
  batch->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

  benchmark::Initialize(&count, args.data());
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  reporter.PrintStudyTable();
  benchmark::Shutdown();
  return 0;
}
