#!/usr/bin/env bash
# Timings of large runs, direct against spectral, and of the batch tool.
#
#   bench/run_bench.sh                 # build into build-bench/, then measure
#   BUILD_DIR=build bench/run_bench.sh # another build folder
#   bench/run_bench.sh --direct_max_points=65537   # measure the direct path up
#                                      # to 65,537 points (about 5 minutes per
#                                      # method on 2 cores) instead of estimating
#
# It prints the load average first: the figures mean something only when the
# machine is otherwise idle. Then:
#   1. the default run of Sin(X) (257 points) against the journal kept in
#      bench/golden/ (byte for byte), trapezoids/errors and Simpson/sums;
#   2. fourier-batch run --function 10 --points 262144 --report none > /dev/null,
#      five times, wall and CPU seconds; then the same with the errors report;
#   3. bench_run: the engine (coefficients + series) for N = 257, 4097, 65537,
#      262144, both methods, direct and spectral, with the table of the ratio
#      spectral/direct; the steps of a 262,144-point run; a whole run against
#      its convergence study (min and median of five, wall and process CPU
#      time); the batch tool end to end for every N.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target fourier-batch bench_run -j"$(nproc)" >/dev/null
batch="$build_dir/app/batch/fourier-batch"

echo "== $(nproc) cores; $(uptime)"

echo "== default runs against bench/golden/"
"$batch" run --function 10 --separator , | cmp - bench/golden/run-function10.txt &&
  echo "run --function 10 --separator ,: identical"
"$batch" run --function 10 --separator , --method simpson --report sums |
  cmp - bench/golden/run-function10-simpson-sums.txt &&
  echo "run --function 10 --separator , --method simpson --report sums: identical"

for report in none errors; do
  echo "== fourier-batch run --function 10 --points 262144 --report $report > /dev/null"
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e s wall, %U s user, %S s system, %M KB" \
      "$batch" run --function 10 --points 262144 --report "$report" >/dev/null
  done
done

echo "== bench_run"
"$build_dir/bench/bench_run" --benchmark_color=false "$@"
