// The memory check's estimate of a run (RunMemoryEstimate) for the batch
// tool (its journal written out as it comes, no graph panels) and for the
// window (its journal's tables kept as their values, three graph panels), in
// megabytes:
//
//   bench_memory_estimate N...
//   -> N  batch-trapezoids  batch-Simpson  window-trapezoids
//
// bench/memory_check.sh sets these beside the measured peaks.
#include <cstdio>
#include <cstdlib>

#include "base/journal.h"
#include "core/run.h"

using namespace fa::base;
using namespace fa::core;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const auto n = static_cast<std::int32_t>(std::atol(argv[i]));
    TRunMemoryShape batch;
    batch.JournalLineBytes = 0;
    batch.Panels = false;
    batch.Simpson = false;
    TRunMemoryShape batchSimpson = batch;
    batchSimpson.Simpson = true;
    TRunMemoryShape window;
    window.JournalLineBytes = IJournal::kKeptRowBytes;
    window.Panels = true;
    window.Simpson = false;
    const auto mb = [](std::uint64_t b) { return static_cast<double>(b) / (1 << 20); };
    std::printf("%d %.1f %.1f %.1f\n", n, mb(RunMemoryEstimate(n, batch)),
                mb(RunMemoryEstimate(n, batchSimpson)), mb(RunMemoryEstimate(n, window)));
  }
  return 0;
}
