#!/usr/bin/env bash
# The layering check refuses a header of a higher or sideways layer in every
# spelling, and a folder it does not know. Each case is planted in a copy of
# the tree.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
check=$root/scripts/check_layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$root/app" "$tmp/"
bash "$check" "$tmp" >/dev/null || { echo "the copy itself fails the check"; exit 1; }
status=0
plant() {  # file, line: the check must fail, naming the file
  cp "$root/$1" "$tmp/$1"
  printf '%s\n' "$2" >>"$tmp/$1"
  if out=$(bash "$check" "$tmp"); then
    echo "not caught: $2 in $1"
    status=1
  elif ! grep -q "$1" <<<"$out"; then
    echo "caught without naming $1: $out"
    status=1
  fi
  cp "$root/$1" "$tmp/$1"
}
plant src/dtf/dtf03.cpp '#include "core/run.h"'
plant src/dtf/dtf03.cpp '# include "core/run.h"'
plant src/dtf/dtf03.cpp '#include <core/run.h>'
plant src/dtf/dtf03.cpp '#include "../core/run.h"'
plant src/dtf/dtf03.h '  #  include "../dtf/../genfunc/genfunc.h"'
plant src/core/run.cpp '#include "graph/graphxy.h"'
plant src/base/fp.h '#include "numtext/numtext.h"'
plant src/core/run.cpp '#include "../../app/window/unit1.h"'
plant src/numtext/numtext.cpp '#include <QString>'
mkdir "$tmp/src/extra"
if bash "$check" "$tmp" >/dev/null; then
  echo "not caught: a folder src/extra outside the table"
  status=1
fi
[ $status = 0 ] && echo "every planted include was caught"
exit $status
