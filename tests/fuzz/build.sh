#!/usr/bin/env bash
# Builds the libFuzzer targets (not part of the normal build) with clang 14,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs them:
#
#   tests/fuzz/build.sh                 # build into build-fuzz/
#   tests/fuzz/build.sh --run 300       # build, then fuzz each target 300 s
#   tests/fuzz/build.sh --run 600 fuzz_run   # only the targets named
#
# fuzz_formula: the formula parser and evaluator (seeds in corpus_formula/,
# tokens in formula.dict); fuzz_datatable: the data file reader; fuzz_run: a
# whole run as the batch tool makes it, from the choice of the function to the
# study and the spectral export (seeds in corpus_run/), built on every source
# of the libraries below the graphs, with FFTW long double.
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
# The run's libraries: compiled once into objects (on every core), then linked.
objdir="$out/obj-run"
mkdir -p "$objdir"
sources=("$root"/src/base/*.cpp "$root"/src/numtext/*.cpp "$root"/src/genfunc/*.cpp
         "$root"/src/dtf/*.cpp "$root"/src/core/*.cpp "$here/fuzz_run.cpp")
objects=()
for src in "${sources[@]}"; do
  rel=${src#"$root"/}
  objects+=("$objdir/${rel//\//_}.o")
done
for i in "${!sources[@]}"; do
  if [ ! -e "${objects[$i]}" ] || [ "${sources[$i]}" -nt "${objects[$i]}" ] ||
     [ -n "$(find "$root/src" -name '*.h' -newer "${objects[$i]}" -print -quit)" ]; then
    printf '%s\0%s\0' "${sources[$i]}" "${objects[$i]}"
  fi
done | xargs -0 -r -n2 -P"$(nproc)" bash -c \
  'n=$#; clang++-14 "${@:1:n-2}" -c "${@:n-1:1}" -o "${@:n:1}"' compile \
  "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}"
clang++-14 "${flags[@]}" "${objects[@]}" -lfftw3l_threads -lfftw3l -pthread -o "$out/fuzz_run"
echo "built $out/fuzz_formula $out/fuzz_datatable $out/fuzz_run"

if [ "${1:-}" = "--run" ]; then
  seconds=${2:-60}
  shift $(( $# < 2 ? $# : 2 ))
  targets=(fuzz_formula fuzz_datatable fuzz_run)
  [ $# -eq 0 ] || targets=("$@")
  mkdir -p "$out/corpus_formula" "$out/corpus_datatable" "$out/corpus_run"
  cp -n "$here"/corpus_formula/* "$out/corpus_formula/"
  cp -n "$here"/corpus_run/* "$out/corpus_run/"
  for t in "${targets[@]}"; do
    case $t in
      fuzz_formula)
        "$out/fuzz_formula" -max_total_time="$seconds" -dict="$here/formula.dict" -max_len=512 \
          -print_final_stats=1 "$out/corpus_formula" ;;
      fuzz_datatable)
        "$out/fuzz_datatable" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
          "$out/corpus_datatable" ;;
      fuzz_run)
        # A run of 640 points on the direct path with its study takes well
        # under a second: one that takes 30 s hangs.
        "$out/fuzz_run" -max_total_time="$seconds" -dict="$here/formula.dict" -max_len=2048 \
          -timeout=30 -print_final_stats=1 "$out/corpus_run" ;;
      *) echo "unknown target: $t" >&2; exit 2 ;;
    esac
  done
fi
