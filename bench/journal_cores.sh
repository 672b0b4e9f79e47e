#!/usr/bin/env bash
# The journals, journal files, CSV tables and spectral exports of two
# fourier-batch binaries, byte for byte, at several point counts and on
# several sets of cores (taskset -c): does NEW write what OLD writes whatever
# the number of threads?
#
#   bench/journal_cores.sh OLD NEW
#
#   SIZES="257 4097 65537 262144 1048576 1048577"   point counts
#   CPUS="0 0,1 0-14"                               core sets
#
# One line per differing run, then "N runs, D differ"; exit 1 when D > 0.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 OLD NEW" >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
read -r -a sizes <<<"${SIZES:-257 4097 65537 262144 1048576 1048577}"
read -r -a cpusets <<<"${CPUS:-0 0,1 0-14}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The runs: the default, both coefficient forms with degrees, the sums
# report, a comma, values past 10^18 (the fixed columns fall back to the
# general text), tiny values, and a singular point.
variants=(
  "--function 10"
  "--function 10 --coeff an-bn --degrees --method simpson"
  "--function 10 --method simpson --report sums"
  "--function 3 --separator ,"
  "--formula Exp(X) --xb 40 --xe 45"
  "--formula Sin(X)*1E-19 --separator ,"
  "--formula 1/(X-0,5) --xb 0 --xe 1 --separator ,"
)
runs=0
bad=0
for n in "${sizes[@]}"; do
  for v in "${variants[@]}"; do
    read -r -a args <<<"$v"
    for cpus in "${cpusets[@]}"; do
      for which in old new; do
        bin=$old
        [ "$which" = new ] && bin=$new
        # Both in the same folder: the export names the file it writes.
        rm -rf "$tmp/run" "$tmp/$which"
        mkdir -p "$tmp/run"
        (cd "$tmp/run" && taskset -c "$cpus" "$bin" run "${args[@]}" --points "$n" --journal j.txt \
          --csv t --harvex h.txt >out.txt 2>err.txt
          echo "exit $?" >>err.txt)
        # The export's save time (to the second) is not compared.
        [ -f "$tmp/run/h.txt" ] && iconv -f CP1251 -t UTF-8 "$tmp/run/h.txt" |
          grep -v '^// ФАЙЛ СОХРАНЕН' >"$tmp/run/h.cmp" && rm "$tmp/run/h.txt"
        mv "$tmp/run" "$tmp/$which"
      done
      runs=$((runs + 1))
      if ! diff -r "$tmp/old" "$tmp/new" >/dev/null; then
        bad=$((bad + 1))
        echo "differ: N=$n cores=$cpus $v"
      fi
    done
  done
done
echo "$runs runs, $bad differ"
[ "$bad" -eq 0 ]
