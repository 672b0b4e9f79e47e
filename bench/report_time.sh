#!/usr/bin/env bash
# The report of a 1,048,576-point run against saving its journal: each timed
# three times on the same run (min and median), both files synced.
#   bench/report_time.sh [BUILD_DIR] [--points=N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_report_pdf" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@" 2>&1 | grep -E '^(Run on|Benchmark|BM_.*_(median|min) )'
