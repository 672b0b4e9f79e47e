#!/usr/bin/env bash
# The texts check refuses a Russian literal planted anywhere in src/ but a
# library's catalogue (src/<library>/texts.h, texts.cpp), in a comment's
# quotes too, and lets through the catalogues and literals of other letters.
# Each case is planted in a copy of src/.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
check=$root/scripts/check_texts.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$tmp/"
bash "$check" "$tmp" >/dev/null || { echo "the copy itself fails the check"; exit 1; }
status=0
restore() { if [ -e "$root/$1" ]; then cp "$root/$1" "$tmp/$1"; else rm -f "$tmp/$1"; fi; }
plant() {  # file, line: the check must fail, naming the file
  printf '%s\n' "$2" >>"$tmp/$1"
  if out=$(bash "$check" "$tmp" 2>/dev/null); then
    echo "not caught: $2 in $1"
    status=1
  elif ! grep -qF "$1:" <<<"$out"; then
    echo "caught without naming $1: $out"
    status=1
  fi
  restore "$1"
}
allow() {  # file, line: the check must still pass
  printf '%s\n' "$2" >>"$tmp/$1"
  if ! out=$(bash "$check" "$tmp" 2>/dev/null); then
    echo "refused: $2 in $1: $out"
    status=1
  fi
  restore "$1"
}
plant src/core/run.cpp 'const char* t = "Ошибка";'
plant src/dtf/dtf03.h 'inline constexpr const char* kT = "ёлка";'
plant src/base/journal.cpp 'const char* t = "X = " "Ё";'
plant src/graph/graphxy.cpp '// the box "Нет данных" is shown'
plant src/genfunc/formula.cpp 'const char* t = u8"и";'
# A catalogue is one file pair per library, at its top.
mkdir -p "$tmp/src/core/extra"
plant src/core/extra/texts.cpp 'const char* t = "Ошибка";'
plant src/core/mytexts.cpp 'const char* t = "Ошибка";'
allow src/core/texts.cpp 'const char* t = "Ошибка";'
allow src/dtf/texts.h '// "Ошибка"'
allow src/genfunc/formula.cpp 'const char* t = "«" "…" "»" "Ω σ";'
allow src/core/run.cpp '// Russian words without quotes: ошибка'
exit $status
