// What one fixed number text costs, for the formats and values of a run's
// tables (Sin(X) on [-pi, pi]: the grid, the values, and errors of about
// 1e-16): written in place (TNumberFormat::PutFloat, as the journal's table
// rows are made) and appended to a text that is reused (AppendFloat); the
// general number text beside them.
//
//   build/bench/bench_numtext_format --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"

using namespace fa::numtext;
using namespace fa::base;
using fa::base::Extended;

namespace {

constexpr std::size_t kValues = 4096;

std::vector<Extended> Values(int kind) {
  std::vector<Extended> v(kValues);
  std::mt19937_64 rng(7);
  const Extended pi = 3.14159265358979323846L;
  for (std::size_t i = 0; i < kValues; ++i) {
    const Extended x = -pi + 2 * pi * static_cast<Extended>(i) / (kValues - 1);
    switch (kind) {
      case 0: v[i] = x; break;            // the grid
      case 1: v[i] = std::sin(x); break;  // the function
      default: {                          // errors of the series
        const auto r = static_cast<Extended>(static_cast<long long>(rng() >> 12) - (1LL << 51));
        v[i] = r * 1e-31L;
      }
    }
  }
  return v;
}

void Appended(benchmark::State& state, const char* fmt, int kind) {
  const TNumberFormat format(fmt);
  const std::vector<Extended> values = Values(kind);
  std::string line;
  line.reserve(64);
  for (auto _ : state) {
    for (const Extended v : values) {
      line.clear();
      format.AppendFloat(line, v);
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}

void InPlace(benchmark::State& state, const char* fmt, int kind) {
  const TNumberFormat format(fmt);
  const std::vector<Extended> values = Values(kind);
  char field[TNumberFormat::kRoom];
  for (auto _ : state) {
    for (const Extended v : values) {
      benchmark::DoNotOptimize(format.PutFloat(field, v));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}

void General(benchmark::State& state) {
  const std::vector<Extended> values = Values(1);
  std::string line;
  line.reserve(64);
  for (auto _ : state) {
    for (const Extended v : values) {
      line.clear();
      AppendGeneral(line, v);
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}

}  // namespace

BENCHMARK_CAPTURE(Appended, grid_24_16, "%24.16f", 0);
BENCHMARK_CAPTURE(Appended, values_24_16, "%24.16f", 1);
BENCHMARK_CAPTURE(Appended, grid_12_6, "%12.6f", 0);
BENCHMARK_CAPTURE(Appended, values_12_6, "%12.6f", 1);
BENCHMARK_CAPTURE(Appended, errors_22_16, "%22.16f", 2);
BENCHMARK_CAPTURE(InPlace, grid_24_16, "%24.16f", 0);
BENCHMARK_CAPTURE(InPlace, values_24_16, "%24.16f", 1);
BENCHMARK_CAPTURE(InPlace, grid_12_6, "%12.6f", 0);
BENCHMARK_CAPTURE(InPlace, values_12_6, "%12.6f", 1);
BENCHMARK_CAPTURE(InPlace, errors_22_16, "%22.16f", 2);
BENCHMARK(General);

BENCHMARK_MAIN();
