#!/usr/bin/env bash
# Checks that every folder includes only the layers below it. Each line of the
# table: a folder of src/ or app/, then the project folders it may include.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
declare -A allowed=(
  [src/base]="base"
  [src/numtext]="base numtext"
  [src/genfunc]="base numtext genfunc"
  [src/dtf]="base numtext dtf"
  [src/calc]="base numtext genfunc calc"
  [src/core]="base numtext genfunc dtf core"
  [src/graph]="base numtext graph"
  [app/batch]="base numtext genfunc dtf calc core graph"
  [app/window]="base numtext genfunc dtf calc core graph"
)
# Qt is for the graph panel and the programs only.
qt_free="src/base src/numtext src/genfunc src/dtf src/calc src/core"
status=0
for dir in "${!allowed[@]}"; do
  [ -d "$root/$dir" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    layer=${inc%%/*}
    [ "$layer" = "$inc" ] && continue  # a file of the same folder
    if ! grep -qw -- "$layer" <<<"${allowed[$dir]}"; then
      echo "layering: $file includes \"$inc\" ($dir may use: ${allowed[$dir]})"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$root/$dir" | sed "s#^$root/##" || true)
done
for dir in $qt_free; do
  if grep -rln --include='*.h' --include='*.cpp' -E '^#include <Q[A-Za-z]+>' "$root/$dir" >/dev/null; then
    grep -rn --include='*.h' --include='*.cpp' -E '^#include <Q[A-Za-z]+>' "$root/$dir" | sed "s#^$root/#layering: Qt in #"
    status=1
  fi
done
[ $status = 0 ] && echo "layering holds"
exit $status
