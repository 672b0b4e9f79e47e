#!/usr/bin/env bash
# Two fourier-batch binaries on large runs: are the journal, the CSV pair, the
# spectrum files and the convergence table byte for byte the same?
#
#   bench/bytes_compare.sh OLD NEW
#
#   POINTS="262145 1048576"   point counts
#   CORES="0 0,1 all"         taskset -c lists (all: no pinning)
#
# Each case runs both binaries with the same options in fresh folders and
# compares every file they leave (the spectrum files' save time aside); one
# line per case, "same" or "DIFFERENT", and exit status 1 on any difference.
set -uo pipefail
old=$(readlink -f "$1")
new=$(readlink -f "$2")
points=${POINTS:-262145 1048576}
cores=${CORES:-0 0,1 all}
tmp=$(mktemp -d /tmp/bytes-compare.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
bad=0
# Both sides run in the same folder ($tmp/w, whose name the spectrum file
# holds), then their files move to DIR.
run() {  # DIR binary cores args...
  local dir=$1 b=$2 c=$3 d=$tmp/w
  shift 3
  mkdir -p "$d"
  if [ "$c" = all ]; then
    (cd "$d" && "$b" run "$@" --journal j.txt --csv t --harvex h.txt --convergence c.txt \
      >out.txt 2>err.txt; echo $? >rc)
  else
    (cd "$d" && taskset -c "$c" "$b" run "$@" --journal j.txt --csv t --harvex h.txt \
      --convergence c.txt >out.txt 2>err.txt; echo $? >rc)
  fi
  # The save time: line 4 of the spectrum file (Windows-1251).
  [ -f "$d/h.txt" ] && LC_ALL=C sed -i '4s|: .*|: <time>|' "$d/h.txt"
  mv "$d" "$dir"
}
for n in $points; do
  for c in $cores; do
    for opts in "--method trapezoid --report errors" "--method simpson --report sums" \
      "--method simpson --extension even --report errors" \
      "--method simpson --extension odd --report sums" \
      "--method trapezoid --extension odd --harmonics 100 --summation fejer"; do
      rm -rf "$tmp/o" "$tmp/n"
      # shellcheck disable=SC2086  # the options are words
      run "$tmp/o" "$old" "$c" --function 10 --points "$n" $opts
      # shellcheck disable=SC2086
      run "$tmp/n" "$new" "$c" --function 10 --points "$n" $opts
      if diff -r "$tmp/o" "$tmp/n" >/dev/null; then r=same; else r=DIFFERENT; bad=1; fi
      printf '%9s %4s %-55s %s (%s files, %s bytes)\n' "$n" "$c" "$opts" "$r" \
        "$(find "$tmp/n" -type f | wc -l)" "$(du -sb "$tmp/n" | cut -f1)"
    done
  done
done
exit $bad
