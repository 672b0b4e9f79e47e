#!/usr/bin/env bash
# Installs what is needed, builds (warnings are errors), and runs every test:
# once in the normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests that exercise threads (engine, run,
# window threads) under ThreadSanitizer, then builds the libFuzzer targets
# (clang 14, tests/fuzz/build.sh, into build-fuzz/) and fuzzes each for
# FUZZ_SECONDS (60 unless set): a finding fails. --no-sanitize skips the
# sanitizer builds and the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=1
for a in "$@"; do
  case "$a" in
    --no-sanitize) sanitize=0 ;;
    *) echo "usage: scripts/test.sh [--no-sanitize]" >&2; exit 2 ;;
  esac
done
scripts/deps.sh
unset BUILD_TARGETS  # every target: the tests and benchmarks too
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

BUILD_DIR=build scripts/build.sh -DFA_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
# clang-tidy with the checks of .clang-tidy: no finding may remain.
BUILD_DIR=build scripts/tidy.sh

if [ "$sanitize" = 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug scripts/build.sh -DFA_SANITIZE=ON -DFA_BUILD_BENCH=OFF -DFA_WERROR=ON
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

  # ThreadSanitizer: the tests whose code runs on several threads (the
  # engine's workers, the run, the tabulation and the journal tables, also as
  # the window's journal keeps and saves them), and the window's controller
  # with a study running while the handlers read the run's results. The
  # window's other thread tests are left out: they fork (a child without
  # threads, rsvg-convert), which the tool does not support; Qt and GLib are
  # not instrumented, so scripts/tsan.supp silences their own reports.
  tsan_tests=(base/base_test_parallel dtf/dtf_test_quadratures dtf/dtf_test_series dtf/dtf_test_paths
              dtf/dtf_test_summation core/core_test_study dtf/dtf_test_spectral dtf/dtf_test_halfrange
              core/core_test_run core/core_test_tabulate core/core_test_reports
              window/window_test_journalstore window/window_test_controller
              core/core_test_liveseries window/window_test_livejob)
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFA_TSAN=ON \
    -DFA_BUILD_BENCH=OFF -DFA_WERROR=ON
  cmake --build build-tsan -j"$(nproc)" --target "${tsan_tests[@]##*/}"
  for t in "${tsan_tests[@]}"; do
    TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/tsan.supp" "build-tsan/tests/$t"
  done

  # libFuzzer: each target from its seeds; a crash, a sanitizer report, a leak,
  # a timeout or running out of memory stops it and fails here (the input is
  # left in build-fuzz/).
  OUT_DIR=$PWD/build-fuzz tests/fuzz/build.sh --run "${FUZZ_SECONDS:-60}" fuzz_formula fuzz_datatable fuzz_run fuzz_setup
fi
