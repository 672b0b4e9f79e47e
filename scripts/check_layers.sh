#!/usr/bin/env bash
# Checks that every folder includes only the layers below it. Each line of the
# table: a folder of src/ or app/, then the project folders it may include.
# Every spelling counts: "#include", "# include", quotes or angle brackets,
# and paths with "..", which are resolved against the including file's folder.
# A folder of src/ or app/ that the table does not know is an error too, so a
# new layer has to be placed in it.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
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
layers="base numtext genfunc dtf calc core graph"
# Qt is for the graph panel and the programs only.
qt_free="src/base src/numtext src/genfunc src/dtf src/calc src/core"
status=0

for top in src app; do
  [ -d "$root/$top" ] || continue
  for d in "$root/$top"/*/; do
    dir=$top/$(basename "$d")
    if [ -z "${allowed[$dir]+x}" ]; then
      echo "layering: $dir is not in the table of scripts/check_layers.sh"
      status=1
    fi
  done
done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
for dir in "${!allowed[@]}"; do
  [ -d "$root/$dir" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    lineno=${rest%%:*}
    line=${rest#*:}
    rel=${file#"$root"/}
    [[ $line =~ $include_re ]] || continue
    inc=${BASH_REMATCH[1]}
    if [[ $inc == *..* || $inc == ./* ]]; then
      # A relative path: where does it lead from the file's folder?
      target=$(realpath -m "$(dirname "$file")/$inc")
      [ "$(dirname "$target")" = "$(dirname "$file")" ] && continue
      case $target in
        "$root"/src/*) inc=${target#"$root"/src/} ;;
        "$root"/*) inc=${target#"$root"/} ;;
        *) continue ;;
      esac
      layer=${inc%%/*}
      if [[ " $layers " != *" $layer "* ]]; then
        echo "layering: $rel:$lineno includes \"${BASH_REMATCH[1]}\" (outside the libraries)"
        status=1
        continue
      fi
    else
      layer=${inc%%/*}
      [ "$layer" = "$inc" ] && continue               # a file of the same folder, or a system header
      [[ " $layers " == *" $layer "* ]] || continue   # not a project folder
    fi
    if [[ " ${allowed[$dir]} " != *" $layer "* ]]; then
      echo "layering: $rel:$lineno includes \"${BASH_REMATCH[1]}\" ($dir may use: ${allowed[$dir]})"
      status=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$include_re" "$root/$dir" || true)
done

qt_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]+'
for dir in $qt_free; do
  [ -d "$root/$dir" ] || continue
  if grep -rlnE --include='*.h' --include='*.cpp' "$qt_re" "$root/$dir" >/dev/null; then
    grep -rnE --include='*.h' --include='*.cpp' "$qt_re" "$root/$dir" | sed "s#^$root/#layering: Qt in #"
    status=1
  fi
done
[ $status = 0 ] && echo "layering holds"
exit $status
