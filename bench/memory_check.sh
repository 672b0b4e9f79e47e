#!/usr/bin/env bash
# The memory check's estimate against the measured peak of real runs: the
# batch tool (trapezoids and Simpson) and the window (bench_window), at
# 262,144, 1,048,576 and 4,194,304 points (or the counts given).
#
#   BUILD_DIR=build bench/memory_check.sh [N ...]
#
# "Used" is the peak resident memory of the run minus that of the same
# program on the default 257 points (what the process holds before a run:
# libraries, the toolkit), which is what the check weighs against the memory
# still available. Ratio = estimate / used.
set -euo pipefail
build=${BUILD_DIR:-build}
batch=$build/app/batch/fourier-batch
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(262144 1048576 4194304)
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }  # KB
window_peak() {  # MB, from bench_window's last line
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_window" "$1" 1 2>/dev/null | tail -1 |
    sed -E 's/.*window .* peak ([0-9]+) MB;.*/\1/'
}
base_batch=$(peak "$batch" run --function 10)
base_window=$(window_peak 257)
printf "%10s  %-18s  %9s  %9s  %6s\n" N run "used MB" "est. MB" ratio
for n in "${sizes[@]}"; do
  read -r _ est_t est_s est_w <<<"$("$build/bench/bench_memory_estimate" "$n")"
  for m in trapezoid simpson; do
    kb=$(peak "$batch" run --function 10 --points "$n" --method "$m")
    used=$(( (kb - base_batch) / 1024 ))
    est=$est_t
    [ "$m" = simpson ] && est=$est_s
    printf "%10s  %-18s  %9d  %9.0f  %6.2f\n" "$n" "batch $m" "$used" "$est" "$(echo "$est / $used" | bc -l)"
  done
  used=$(( $(window_peak "$n") - base_window ))
  printf "%10s  %-18s  %9d  %9.0f  %6.2f\n" "$n" "window trapezoid" "$used" "$est_w" "$(echo "$est_w / $used" | bc -l)"
done
