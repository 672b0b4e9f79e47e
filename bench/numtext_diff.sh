#!/usr/bin/env bash
# The number texts of this tree against those of another revision (default:
# main), value by value (bench/numtext_diff.cpp): the other revision's
# src/numtext/numtext.cpp is compiled into the namespace fa::numtext_old and
# linked beside this tree's.
#
#   bench/numtext_diff.sh [REV] [VALUES] [SEED]
#
# The texts are also read back by both revisions (ReadDecimal, TextToFloat),
# with random and long digit strings besides; the shortest texts (the CSV's)
# are compared where the other revision has them.
#
# Prints the first differing texts, if any, and a count; exit 1 when any
# text differs.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:-main}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rename='s/namespace fa::numtext\b/namespace fa::numtext_old/; s/fa::numtext::/fa::numtext_old::/g'
git show "$rev:src/numtext/numtext.h" | sed -E "$rename" >"$tmp/old_numtext.h"
git show "$rev:src/numtext/numtext.cpp" | sed -E "$rename" |
  sed 's|#include "numtext/numtext.h"|#include "old_numtext.h"|' >"$tmp/old_numtext.cpp"
# The shortest texts too, where the revision has them.
old_sources=("$tmp/old_numtext.cpp")
new_sources=(src/numtext/numtext.cpp)
if git cat-file -e "$rev:src/numtext/shortest.cpp" 2>/dev/null; then
  git show "$rev:src/numtext/shortest.cpp" | sed -E "$rename" |
    sed 's|#include "numtext/numtext.h"|#include "old_numtext.h"|' >"$tmp/old_shortest.cpp"
  old_sources+=("$tmp/old_shortest.cpp")
  new_sources+=(src/numtext/shortest.cpp)
  flags_shortest=(-DFA_DIFF_SHORTEST)
fi
mkdir -p "$tmp/include"
ln -s "$PWD/src/base" "$tmp/include/base"
ln -s "$PWD/src/numtext" "$tmp/include/numtext"
flags=(-O2 -std=c++20 -I"$tmp/include" -I"$tmp" ${flags_shortest[@]+"${flags_shortest[@]}"})
g++ "${flags[@]}" -o "$tmp/numtext_diff" bench/numtext_diff.cpp "${old_sources[@]}" \
  "${new_sources[@]}" src/base/fp.cpp src/base/dialogs.cpp
"$tmp/numtext_diff" "${@:2}"
