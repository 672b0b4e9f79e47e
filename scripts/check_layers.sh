#!/usr/bin/env bash
# Checks that every folder includes only the layers below it:
#   scripts/check_layers.sh [ROOT [BUILD_DIR]]
# Each line of the table: a folder of src/ or app/, then the project folders
# it may include.
#
# Each include is resolved as the compiler resolves it, whatever its spelling
# ("#include", "# include", quotes or angle brackets, "./", "../", a folder
# name followed by "..", a link): a quoted name first from the including
# file's folder, then, like every angle-bracket name, through the include
# folders the build gives the libraries (build/layer-include/<folder>, holding
# only a link <folder> to src/<folder>; see fa_layer_headers). Links and ".."
# are followed on the disk, as the system follows them when the compiler opens
# the file. The file an include lands in decides: it must belong to the
# including folder or to a folder that folder may use. A name that climbs out
# of an include folder ("../x" found through one) is refused whatever it
# reaches, since where it lands depends on where the build folder is; so is a
# link in src/ or app/ that leads out of its folder.
#
# A folder of src/ or app/ that the table does not know is an error too, so a
# new layer has to be placed in it.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd -P)
declare -A allowed=(
  [src/base]="base"
  [src/numtext]="base numtext"
  [src/genfunc]="base numtext genfunc"
  [src/dtf]="base numtext dtf"
  [src/calc]="base numtext genfunc calc"
  [src/core]="base numtext genfunc dtf core"
  [src/graph]="base numtext graph"
  [src/report]="base numtext genfunc dtf core report"
  [app/batch]="base numtext genfunc dtf calc core graph report"
  [app/window]="base numtext genfunc dtf calc core graph report"
)
layers="base numtext genfunc dtf calc core graph report"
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

# The include folders as the build lays them out: inc/<layer>/<layer> -> src/<layer>.
inc_root=$(mktemp -d)
trap 'rm -rf "$inc_root"' EXIT
for l in $layers; do
  mkdir "$inc_root/$l"
  ln -s "$root/src/$l" "$inc_root/$l/$l"
done

# owner PATH: sets who to the folder of the tree a resolved path belongs to
# ("src/dtf", "app/window", "tests", ...), or to nothing for a file outside it.
owner() {
  local rel=${1#"$root"/}
  who=
  case $1 in
    "$root"/src/*/* | "$root"/app/*/*)
      local top=${rel%%/*} rest=${rel#*/}
      who=$top/${rest%%/*} ;;
    "$root"/*) who=${rel%%/*} ;;
  esac
}

# climbs NAME: does the name, read from its start, go above it with ".."?
climbs() {
  local depth=0 part
  local IFS=/
  for part in $1; do
    case $part in
      '' | .) ;;
      ..) depth=$((depth - 1)); [ $depth -ge 0 ] || return 0 ;;
      *) depth=$((depth + 1)) ;;
    esac
  done
  return 1
}

# refuse FILE LINE NAME DIR TARGET: is the resolved TARGET of the include NAME
# in FILE (of folder DIR) one that DIR may use? Prints the refusal.
refuse() {
  local rel=$1 lineno=$2 name=$3 dir=$4 target=$5
  owner "$target"
  [ -n "$who" ] || return 0           # outside the tree: a system header
  [ "$who" = "$dir" ] && return 0     # the including folder's own file
  local layer=${who#src/}
  if [[ $who != src/* || " $layers " != *" $layer "* ]]; then
    echo "layering: $rel:$lineno includes \"$name\", which is ${target#"$root"/} (outside the libraries)"
    status=1
  elif [[ " ${allowed[$dir]} " != *" $layer "* ]]; then
    echo "layering: $rel:$lineno includes \"$name\", which is ${target#"$root"/} ($dir may use: ${allowed[$dir]})"
    status=1
  fi
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">]'
for dir in "${!allowed[@]}"; do
  [ -d "$root/$dir" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    lineno=${rest%%:*}
    line=${rest#*:}
    rel=${file#"$root"/}
    [[ $line =~ $include_re ]] || continue
    quote=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    # A quoted name is looked up first in the including file's folder.
    if [ "$quote" = '"' ] && [ -f "${file%/*}/$name" ]; then
      refuse "$rel" "$lineno" "$name" "$dir" "$(realpath -e "${file%/*}/$name")"
      continue
    fi
    if [[ $name == /* ]]; then
      [ -f "$name" ] && refuse "$rel" "$lineno" "$name" "$dir" "$(realpath -e "$name")"
      continue
    fi
    if climbs "$name"; then
      echo "layering: $rel:$lineno includes \"$name\", which climbs out of the include folder"
      status=1
      continue
    fi
    # Then through the include folders: each library's, whether or not this
    # folder's target links it (an include the compiler would not find is
    # refused here too, with the folder it names).
    first=$name
    while [[ $first == ./* ]]; do first=${first#./}; done
    first=${first%%/*}
    [[ " $layers " == *" $first "* ]] || continue   # a system or Qt header
    for l in $layers; do
      [ -f "$inc_root/$l/$name" ] || continue
      refuse "$rel" "$lineno" "$name" "$dir" "$(realpath -e "$inc_root/$l/$name")"
    done
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$include_re" "$root/$dir" || true)
  # A link that leads out of its folder makes any spelling reach another one.
  while IFS= read -r link; do
    target=$(realpath -m "$link")
    owner "$target"
    if [ "$who" != "$dir" ]; then
      echo "layering: ${link#"$root"/} is a link to ${target#"$root"/}, outside $dir"
      status=1
    fi
  done < <(find "$root/$dir" -type l)
done

# What the compiler opened: given a Ninja build folder as well (built, so its
# record is current), every file that the compiler's dependency output
# records for each object of a folder of the table must belong to a folder it
# may use. This also sees an include whose name a macro makes, or one that
# the reading above misses.
build=${2:-}
if [ -n "$build" ]; then
  if [ ! -f "$build/build.ninja" ]; then
    echo "layering: $build is not a Ninja build folder"
    status=1
  else
    build=$(cd "$build" && pwd -P)
    # "source<TAB>dependency" for each object; the first dependency is the
    # source. Paths are made real once each (relative ones are from the build
    # folder); system headers are left out.
    deps=$(ninja -C "$build" -t deps | awk '
      /^[^ ]/ { first = 1; next }
      /^    / { p = $1; if (first) { src = p; first = 0 } ; if (p !~ "^/usr/") print src "\t" p }')
    declare -A real=()
    if [ -n "$deps" ]; then
      mapfile -t paths < <(cut -f1 <<<"$deps"; cut -f2 <<<"$deps")
      mapfile -t paths < <(printf '%s\n' "${paths[@]}" | sort -u)
      mapfile -t reals < <(cd "$build" && printf '%s\n' "${paths[@]}" | xargs -d '\n' realpath -m --)
      for i in "${!paths[@]}"; do real[${paths[$i]}]=${reals[$i]}; done
    fi
    found=()
    while IFS=$'\t' read -r src dep; do
      [ -n "$src" ] || continue
      owner "${real[$src]}"
      dir=$who
      [ -n "$dir" ] && [ -n "${allowed[$dir]+x}" ] || continue   # tests, generated files
      target=${real[$dep]}
      if [ ! -e "$target" ]; then
        # Ninja records a name with its ".." taken away without following
        # links, so one that went back up through a link (the include
        # folders are links) names a file that is not there.
        found+=("layering: ${real[$src]#"$root"/} was compiled with a file recorded as $dep, which is not there: an include that climbs through a link with \"..\"")
        continue
      fi
      owner "$target"
      [ -n "$who" ] && [ "$who" != "$dir" ] || continue
      layer=${who#src/}
      if [[ $who != src/* || " $layers " != *" $layer "* ]]; then
        found+=("layering: ${real[$src]#"$root"/} was compiled with ${target#"$root"/} (outside the libraries)")
      elif [[ " ${allowed[$dir]} " != *" $layer "* ]]; then
        found+=("layering: ${real[$src]#"$root"/} was compiled with ${target#"$root"/} ($dir may use: ${allowed[$dir]})")
      fi
    done <<<"$deps"
    if [ "${#found[@]}" -gt 0 ]; then
      printf '%s\n' "${found[@]}" | sort -u
      status=1
    fi
  fi
fi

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
