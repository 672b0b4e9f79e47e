#!/usr/bin/env bash
# The layering check refuses a header of a higher or sideways layer in every
# spelling the compiler accepts (a folder name then "..", "./", "../", a link),
# and a folder it does not know; it lets through the odd spellings that stay
# in the folders a layer may use. Each case is planted in a copy of the tree.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
check=$root/scripts/check_layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$root/app" "$tmp/"
bash "$check" "$tmp" >/dev/null || { echo "the copy itself fails the check"; exit 1; }
status=0
plant() {  # file, line: the check must fail, naming the file and the include
  cp "$root/$1" "$tmp/$1"
  printf '%s\n' "$2" >>"$tmp/$1"
  local name=${2#*[<\"]}
  name=${name%[>\"]*}
  if out=$(bash "$check" "$tmp"); then
    echo "not caught: $2 in $1"
    status=1
  elif ! grep -qF "$1:" <<<"$out" || ! grep -qF "$name" <<<"$out"; then
    echo "caught without naming $1 and \"$name\": $out"
    status=1
  fi
  cp "$root/$1" "$tmp/$1"
}
allow() {  # file, line: the check must still pass
  cp "$root/$1" "$tmp/$1"
  printf '%s\n' "$2" >>"$tmp/$1"
  if ! out=$(bash "$check" "$tmp"); then
    echo "refused, though it stays in the layers $1 may use: $2: $out"
    status=1
  fi
  cp "$root/$1" "$tmp/$1"
}
# A higher or sideways layer, spelled every way the compiler finds it.
plant src/dtf/dtf03.cpp '#include "core/run.h"'
plant src/dtf/dtf03.cpp '# include "core/run.h"'
plant src/dtf/dtf03.cpp '#include <core/run.h>'
plant src/dtf/dtf03.cpp '#include "../core/run.h"'
plant src/dtf/dtf03.cpp '#include "./../core/run.h"'
plant src/dtf/dtf03.cpp '#include "dtf/../core/run.h"'
plant src/dtf/dtf03.cpp '#include <dtf/../core/run.h>'
plant src/dtf/dtf03.cpp '#include <./dtf/./../core/./run.h>'
plant src/dtf/dtf03.cpp '#include "numtext/../genfunc/genfunc.h"'
plant src/dtf/dtf03.cpp '#include "dtf/../../app/window/unit1.h"'
plant src/dtf/dtf03.h '  #  include "../dtf/../genfunc/genfunc.h"'
plant src/core/run.cpp '#include "graph/graphxy.h"'
plant src/core/run.cpp '#include "core/../graph/graphxy.h"'
plant src/base/fp.h '#include "numtext/numtext.h"'
plant src/base/fp.h '#include <base/../numtext/numtext.h>'
plant src/core/run.cpp '#include "../../app/window/unit1.h"'
plant src/numtext/numtext.cpp '#include <QString>'
# Through an include folder, ".." climbs out of it: where that lands depends
# on where the build folder is (build/layer-include/core/core/run.h exists).
plant src/dtf/dtf03.cpp '#include <../core/core/run.h>'
plant src/dtf/dtf03.cpp '#include <../../../src/core/run.h>'
# The same folder, a lower layer, and the way back into the folder itself.
allow src/dtf/dtf03.cpp '#include "./dtf03.h"'
allow src/dtf/dtf03.cpp '#include "../dtf/dtf03.h"'
allow src/dtf/dtf03.cpp '#include "dtf/../dtf/dtf03.h"'
allow src/dtf/dtf03.cpp '#include <base/../numtext/numtext.h>'
allow src/dtf/dtf03.cpp '#include "../base/fp.h"'
allow src/core/run.cpp '#include "dtf/../genfunc/genfunc.h"'

# A link in a library to another one: the include through it lands there.
ln -s ../core "$tmp/src/dtf/corelink"
ln -s ../core/run.h "$tmp/src/dtf/runlink.h"
cp "$root/src/dtf/dtf03.cpp" "$tmp/src/dtf/dtf03.cpp.orig"
printf '%s\n' '#include "corelink/run.h"' '#include "runlink.h"' >>"$tmp/src/dtf/dtf03.cpp"
out=$(bash "$check" "$tmp") && { echo "not caught: links out of src/dtf"; status=1; }
for want in '"corelink/run.h", which is src/core/run.h' '"runlink.h", which is src/core/run.h' \
  'src/dtf/corelink is a link to src/core' 'src/dtf/runlink.h is a link to src/core/run.h'; do
  grep -qF "$want" <<<"$out" || { echo "links out of src/dtf: missing \"$want\" in: $out"; status=1; }
done
mv "$tmp/src/dtf/dtf03.cpp.orig" "$tmp/src/dtf/dtf03.cpp"
rm "$tmp/src/dtf/corelink" "$tmp/src/dtf/runlink.h"

# What the compiler opened: an include whose name a macro makes is not read
# above, but the build's dependency record shows where it landed. A copy of
# the tree is configured (no window, no tests) and one dtf object compiled,
# first as it is, then with each planted include.
src_tree=$tmp/compiled
mkdir "$src_tree"
cp -r "$root/CMakeLists.txt" "$root/src" "$root/app" "$src_tree/"
cmake -S "$src_tree" -B "$src_tree/build" -G Ninja -DFA_BUILD_GUI=OFF -DFA_BUILD_TESTS=OFF \
  -DFA_BUILD_BENCH=OFF >/dev/null
object=src/dtf/CMakeFiles/fa_dtf.dir/series.cpp.o
ninja -C "$src_tree/build" "$object" >/dev/null
if ! out=$(bash "$check" "$src_tree" "$src_tree/build"); then
  echo "the compiled copy itself fails the check: $out"
  status=1
fi
compiled() {  # lines to add to src/dtf/series.cpp, then what the refusal must say
  cp "$root/src/dtf/series.cpp" "$src_tree/src/dtf/series.cpp"
  printf '%s\n' "$1" "$2" >>"$src_tree/src/dtf/series.cpp"
  if ! ninja -C "$src_tree/build" "$object" >/dev/null; then
    echo "does not compile, so it proves nothing: $1 $2"
    status=1
  elif out=$(bash "$check" "$src_tree" "$src_tree/build"); then
    echo "not caught once compiled: $1 $2"
    status=1
  elif ! grep -qF "src/dtf/series.cpp was compiled with $3" <<<"$out"; then
    echo "compiled $1 $2: the refusal does not say \"$3\": $out"
    status=1
  fi
}
compiled '#define FA_SNEAK "../core/approx.h"' '#include FA_SNEAK' 'src/core/approx.h (src/dtf may use'
compiled '#define FA_SNEAK(x) <dtf/../core/x.h>' '#include FA_SNEAK(approx)' \
  'a file recorded as '
cp "$root/src/dtf/series.cpp" "$src_tree/src/dtf/series.cpp"

mkdir "$tmp/src/extra"
if bash "$check" "$tmp" >/dev/null; then
  echo "not caught: a folder src/extra outside the table"
  status=1
fi
[ $status = 0 ] && echo "every planted include was caught"
exit $status
