// Writing a run's report (PDF) against saving its journal, side by side, on
// the same run: Sin(X) on the default interval with N points (1,048,576
// unless --points=N is given). The journal is saved as the window saves it:
// its tables kept as values and their text made in blocks on all cores,
// streamed through the journal file writer; the report as "Отчёт (PDF)..."
// writes it: its document made from the state (the statistics summed again,
// the curves thinned, the coefficient rows picked) and laid out into a PDF.
// Both files go to --dir=FOLDER (the system's temporary folder by default)
// and are synced before they replace the old ones.
//
//   bench/report_time.sh   (build/bench/bench_report_pdf --benchmark_repetitions=3)
#include <benchmark/benchmark.h>

#include <QGuiApplication>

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
#include "core/journalsave.h"
#include "core/run.h"
#include "numtext/numtext.h"
#include "report/reportdata.h"
#include "report/reportpaint.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;

namespace {

std::string g_points = "1048576";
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
  fa::report::TReportSettings settings;
  TRun() {
    SetDecimalSeparator('.');
    OpenAppState(state, nullptr, nullptr, nullptr);
    state.SelFuncIndex = 10;
    TRunSettings run;
    run.Points = g_points;
    run.XB = "-3.14159265358979";
    run.XE = "3.14159265358979";
    run.Parm = "1";
    ScriptedDialogs dialogs;
    if (!RunApproximation(state, run, journal, dialogs)) {
      std::fprintf(stderr, "the run failed\n");
      std::exit(1);
    }
    settings.FuncIndex = 10;
    settings.Points = static_cast<std::int32_t>(state.FuncTab.size());
    settings.XB = state.Dtf->XB;
    settings.XE = state.Dtf->XE;
    settings.Parm = 1;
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

void BM_WriteReport(benchmark::State& state) {
  TRun& run = Run();
  const std::string name = g_dir + "/bench-report.pdf";
  for (auto _ : state) {
    const fa::report::TReportDocument doc =
        fa::report::BuildReport(run.settings, run.state, nullptr);
    if (!fa::report::WriteReportPdf(doc, name)) state.SkipWithError("the report failed");
  }
  state.counters["MB"] = static_cast<double>(FileBytes(name)) / 1e6;
  std::filesystem::remove(name);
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
BENCHMARK(BM_WriteReport)->Apply(Configure);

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
  // The report's fonts: an application of the toolkit, off screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&count, rest.data());
  Run();  // the run itself is not timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
