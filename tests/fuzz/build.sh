#!/usr/bin/env bash
# Builds the libFuzzer targets (not part of the normal build) with clang 14,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs them:
#
#   tests/fuzz/build.sh                 # build into build-fuzz/
#   tests/fuzz/build.sh --run 300       # build, then fuzz each target 300 s
#
# fuzz_formula: the formula parser and evaluator (seeds in corpus_formula/,
# tokens in formula.dict); fuzz_datatable: the data file reader.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${OUT_DIR:-$root/build-fuzz}
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/src")
base=("$root/src/base/fp.cpp" "$root/src/base/dialogs.cpp" "$root/src/base/bigmem.cpp"
      "$root/src/numtext/numtext.cpp")
clang++-14 "${flags[@]}" "$here/fuzz_formula.cpp" "$root/src/genfunc/formula.cpp" \
  "$root/src/genfunc/genfunc.cpp" "${base[@]}" -o "$out/fuzz_formula"
clang++-14 "${flags[@]}" "$here/fuzz_datatable.cpp" "$root/src/core/datatable.cpp" \
  "$root/src/base/textfile.cpp" "$root/src/base/cleanup.cpp" "${base[@]}" -o "$out/fuzz_datatable"
echo "built $out/fuzz_formula $out/fuzz_datatable"

if [ "${1:-}" = "--run" ]; then
  seconds=${2:-60}
  mkdir -p "$out/corpus_formula" "$out/corpus_datatable"
  cp -n "$here"/corpus_formula/* "$out/corpus_formula/"
  "$out/fuzz_formula" -max_total_time="$seconds" -dict="$here/formula.dict" -max_len=512 \
    -print_final_stats=1 "$out/corpus_formula"
  "$out/fuzz_datatable" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$out/corpus_datatable"
fi
