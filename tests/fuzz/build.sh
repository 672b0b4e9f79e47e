#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (CMake option FA_BUILD_FUZZ: every
# library instrumented for the fuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them:
#
#   tests/fuzz/build.sh                        # build into build-fuzz/
#   tests/fuzz/build.sh --run 300              # build, then fuzz each target 300 s
#   tests/fuzz/build.sh --run 600 fuzz_run     # only the targets named
#
# fuzz_formula: the formula parser and evaluator (seeds in corpus_formula/,
# tokens in formula.dict); fuzz_datatable: the data file reader (seeds in
# corpus_datatable/); fuzz_run: a whole run as the batch tool makes it, from
# the choice of the function to the study and the spectral export (seeds in
# corpus_run/); fuzz_setup: the setup file reader (seeds in corpus_setup/, tokens
# in setup.dict). The seeds are replayed by the normal build's tests
# (fuzz_corpus_*); new inputs found here go to build-fuzz/corpus_*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${OUT_DIR:-$root/build-fuzz}
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFA_BUILD_FUZZ=ON -DFA_BUILD_GUI=OFF -DFA_BUILD_BENCH=OFF -DFA_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target fuzz_formula fuzz_datatable fuzz_run fuzz_setup
bin=$out/tests/fuzz
echo "built $bin/fuzz_formula $bin/fuzz_datatable $bin/fuzz_run $bin/fuzz_setup"

if [ "${1:-}" = "--run" ]; then
  seconds=${2:-60}
  shift $(($# < 2 ? $# : 2))
  targets=(fuzz_formula fuzz_datatable fuzz_run fuzz_setup)
  [ $# -eq 0 ] || targets=("$@")
  for t in "${targets[@]}"; do
    name=${t#fuzz_}
    [ -f "$here/fuzz_$name.cpp" ] || { echo "unknown target: $t" >&2; exit 2; }
    # The seeds are read, new inputs written to the build folder's corpus.
    mkdir -p "$out/corpus_$name"
    case $name in
      formula) extra=(-dict="$here/formula.dict" -max_len=512) ;;
      datatable) extra=(-max_len=4096) ;;
      setup) extra=(-dict="$here/setup.dict" -max_len=4096) ;;
      # A run of 640 points on the direct path with its study takes well
      # under a second: one that takes 30 s hangs.
      run) extra=(-dict="$here/formula.dict" -max_len=2048 -timeout=30) ;;
    esac
    # A finding (crash, sanitizer report, leak, timeout, out of memory) ends
    # the target with a non-zero status, which ends this script; the input is
    # written to the build folder as crash-*, leak-*, timeout-* or oom-*.
    "$bin/$t" -max_total_time="$seconds" "${extra[@]}" -print_final_stats=1 \
      -artifact_prefix="$out/" "$out/corpus_$name" "$here/corpus_$name"
  done
fi
