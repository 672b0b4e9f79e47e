#!/usr/bin/env bash
# What the convergence study adds to a run of the batch tool, on pinned cores.
#
#   bench/study_cost.sh [BATCH]        (default build/app/batch/fourier-batch)
#
#   POINTS="262144 1048576"   point counts
#   CORES="0 0,1"             taskset -c lists, one measurement set each
#   REPEATS=7                 runs of each variant
#
# For each point count and core list the two variants run in turns, REPEATS
# times each, pinned with taskset -c:
#
#   fourier-batch run --function 10 --points N                      > /dev/null
#   fourier-batch run --function 10 --points N --convergence FILE   > /dev/null
#
# and their wall times are printed as min / median milliseconds, with the
# study's run over the plain run (min over min, median over median) and what
# the study adds in units of the plain run (that ratio less 1).
set -euo pipefail
batch=${1:-build/app/batch/fourier-batch}
points=${POINTS:-262144 1048576}
cores=${CORES:-0 0,1}
repeats=${REPEATS:-7}
[ -x "$batch" ] || { echo "$0: not an executable: $batch" >&2; exit 2; }
tmp=$(mktemp -d /tmp/study-cost.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# Milliseconds of wall time of the command.
wall() {
  local t0=$EPOCHREALTIME
  "$@" > /dev/null
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) / 1000 ))
}

# "min median" of the numbers given.
minmed() {
  printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%d %d\n", v[1], m }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $repeats runs of each, wall ms min / median"
printf '%10s %6s %15s %15s %13s %13s\n' N cores run "--convergence" "ratio" "study adds"
for n in $points; do
  for c in $cores; do
    plain=() study=()
    for ((r = 0; r < repeats; ++r)); do
      plain+=("$(wall taskset -c "$c" "$batch" run --function 10 --points "$n")")
      study+=("$(wall taskset -c "$c" "$batch" run --function 10 --points "$n" \
        --convergence "$tmp/conv.txt")")
    done
    read -r pmin pmed < <(minmed "${plain[@]}")
    read -r smin smed < <(minmed "${study[@]}")
    awk -v n="$n" -v c="$c" -v pmin="$pmin" -v pmed="$pmed" -v smin="$smin" -v smed="$smed" \
      'BEGIN { printf "%10d %6s %7d / %5d %7d / %5d %5.2f / %5.2f %5.2f / %5.2f\n", n, c, pmin,
        pmed, smin, smed, smin / pmin, smed / pmed, smin / pmin - 1, smed / pmed - 1 }'
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
