// Writing a run's CSV tables against saving its journal, side by side, on
// the same run: Sin(X) on the default interval with N points (4,194,304
// unless --points=N is given). The journal is saved as the window saves it:
// its tables kept as values and their text made in blocks on all cores,
// streamed through the journal file writer; the CSV tables as the export
// writes them. Both files go to --dir=FOLDER (the system's temporary folder
// by default) and are synced before they replace the old ones.
//
//   build/bench/bench_csv_export --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/edit.h"
#include "base/journal.h"
#include "core/appstate.h"
#include "core/csvexport.h"
#include "core/journalsave.h"
#include "core/run.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;

namespace {

std::string g_points = "4194304";
std::string g_dir = std::filesystem::temp_directory_path().string();

// A journal handed on as pieces of text: the journal file's source.
class TPieceJournal : public IJournal {
 public:
  explicit TPieceJournal(const TJournalWriter& write) : write_(write) {}
  void Clear() override {}
  void Add(std::string line) override {
    line += '\n';
    write_(line);
  }
  void AddLines(std::string_view text) override { write_(text); }

 private:
  const TJournalWriter& write_;
};

// The run, made once: its state and its journal as the window keeps it.
struct TRun {
  TAppState state;
  TRecordedJournal journal{IJournal::kKeptRowBytes};
  TRun() {
    SetDecimalSeparator('.');
    OpenAppState(state, nullptr, nullptr, nullptr);
    state.SelFuncIndex = 10;
    TRunSettings settings;
    settings.Points = g_points;
    settings.XB = "-3.14159265358979";
    settings.XE = "3.14159265358979";
    settings.Parm = "1";
    ScriptedDialogs dialogs;
    if (!RunApproximation(state, settings, journal, dialogs)) {
      std::fprintf(stderr, "the run failed\n");
      std::exit(1);
    }
  }
  ~TRun() { CloseAppState(state); }
};

TRun& Run() {
  static TRun run;
  return run;
}

std::uint64_t FileBytes(const std::string& name) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(name, ec);
  return ec ? 0 : n;
}

void BM_SaveJournal(benchmark::State& state) {
  TRun& run = Run();
  const std::string name = g_dir + "/bench-journal.txt";
  ScriptedDialogs dialogs;
  for (auto _ : state) {
    const bool ok = SaveJournalFile(
        name,
        [&run](const TJournalWriter& write) {
          TPieceJournal pieces(write);
          run.journal.Replay(pieces);
        },
        dialogs);
    if (!ok) state.SkipWithError("the journal could not be saved");
  }
  state.counters["MB"] = static_cast<double>(FileBytes(name)) / 1e6;
  std::filesystem::remove(name);
}

void BM_WriteCsv(benchmark::State& state) {
  TRun& run = Run();
  const TCsvFileNames names = CsvFileNames(g_dir + "/bench-tables");
  ScriptedDialogs dialogs;
  for (auto _ : state)
    if (!WriteCsvTables(run.state, names, dialogs)) state.SkipWithError("the tables failed");
  state.counters["MB"] =
      static_cast<double>(FileBytes(names.Points) + FileBytes(names.Coefficients)) / 1e6;
  std::filesystem::remove(names.Points);
  std::filesystem::remove(names.Coefficients);
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->ComputeStatistics("min", Min);
}

BENCHMARK(BM_SaveJournal)->Apply(Configure);
BENCHMARK(BM_WriteCsv)->Apply(Configure);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0)
      g_points = argv[i] + 9;
    else if (std::strncmp(argv[i], "--dir=", 6) == 0)
      g_dir = argv[i] + 6;
    else
      rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  Run();  // the run itself is not timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
