// The cost per point of tabulating a formula against the catalogue entry it
// names: Sin(X) against entry 10, both through the run's tabulation on the
// window's interval. Every benchmark reports the time per point; with
// --benchmark_repetitions the min and median of the repetitions are printed.
// Then the reading of a data file of 10^7 lines, one and two columns (the
// files are written once into the temporary folder and removed at the end).
//
//   bench_formula --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "core/appstate.h"
#include "core/datatable.h"
#include "core/tabulate.h"
#include "genfunc/formula.h"
#include "numtext/numtext.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::genfunc;
using namespace fa::core;

namespace {

constexpr Extended kXb = -3.14159265358979L;  // the window's default interval
constexpr Extended kXe = 3.14159265358979L;
constexpr int kPoints = 65537;

TFormula Compile(const char* text) {
  TFormulaError err;
  return *TFormula::Compile(text, err);
}

void Finish(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TabulateEntry10(benchmark::State& state) {
  ScriptedDialogs none;
  TAppState s;
  SelectCatalogueEntry(s, 10);
  for (auto _ : state) {
    TabulateGenFunc(s, 10, kPoints, kXb, kXe, 1, none);
    benchmark::DoNotOptimize(s.FuncY.data());
  }
  Finish(state);
}

void BM_TabulateFormula(benchmark::State& state, const char* text) {
  ScriptedDialogs none;
  SetDecimalSeparator('.');
  TAppState s;
  const TFormula f = Compile(text);
  for (auto _ : state) {
    TabulateFormula(s, f, kPoints, kXb, kXe, 1, none);
    benchmark::DoNotOptimize(s.FuncY.data());
  }
  Finish(state);
}

constexpr long kTableLines = 10000000;

// A data file of kTableLines lines: "X<TAB>Y" with 17 significant digits, or Y alone.
std::string TableFile(bool twoColumns) {
  const std::string name =
      (std::filesystem::temp_directory_path() / (twoColumns ? "fa-bench-xy.txt" : "fa-bench-y.txt"))
          .string();
  if (std::filesystem::exists(name)) return name;
  std::FILE* f = std::fopen(name.c_str(), "w");
  std::fputs("# bench\n", f);
  const double h = 2.0 / static_cast<double>(kTableLines - 1);
  for (long i = 0; i < kTableLines; ++i) {
    const double x = -1.0 + h * static_cast<double>(i);
    if (twoColumns)
      std::fprintf(f, "%.17g\t%.17g\n", x, x * x - 0.5);
    else
      std::fprintf(f, "%.17g\n", x * x - 0.5);
  }
  std::fclose(f);
  return name;
}

void BM_ReadDataTable(benchmark::State& state) {
  SetDecimalSeparator('.');
  const std::string name = TableFile(state.range(0) == 2);
  for (auto _ : state) {
    TDataTable t;
    std::string message;
    if (!ReadDataTable(name, t, message) || t.Y.size() != kTableLines)
      state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(t.Y.data());
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(name)) / 1e6;
  std::filesystem::remove(name);
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_TabulateEntry10)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(BM_TabulateFormula, Sin, "Sin(X)")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(BM_TabulateFormula, SquareWave, "Sign(Sin(X))")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);
BENCHMARK_CAPTURE(BM_TabulateFormula, Pulse, "Step(X + 1) - Step(X - 1)")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

BENCHMARK(BM_ReadDataTable)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
