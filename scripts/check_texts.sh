#!/usr/bin/env bash
# Checks that the libraries of src/ write their user-visible texts once, in
# their catalogues: no string literal with a Russian letter in src/ outside
# src/<library>/texts.h and src/<library>/texts.cpp.
#   scripts/check_texts.sh [ROOT]
# A line counts when a double quote is followed, before the next one, by a
# Cyrillic letter (a comment that quotes a Russian text counts too: it names
# the text's identifier instead). Each such line is printed as FILE:LINE:TEXT;
# the exit status is 1 when there is one, else 0.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd -P)
cd "$root"
# The letters А-я, Ё and ё as UTF-8 bytes, so that no locale is needed.
cyrillic='(\xD0[\x81\x90-\xBF]|\xD1[\x80-\x8F\x91])'
found=$(LC_ALL=C grep -rnP --include='*.h' --include='*.cpp' "\"[^\"]*$cyrillic" src/ |
  grep -vP '^src/[^/]+/texts\.(h|cpp):' || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "check_texts: Russian literals outside the catalogues (src/<library>/texts.h, texts.cpp)" >&2
  exit 1
fi
