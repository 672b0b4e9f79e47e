#!/usr/bin/env bash
# Time a point of fourier-batch runs for N and its neighbours N - 1, N + 1,
# two builds side by side: the runs alternate between the builds, repeated.
#
#   bench/lengths_compare.sh OLD NEW [N ...]
#
#   REPS=3      repeats of every run (default 3)
#   CPUS=0,1    run on these processors (taskset -c; default: all there are)
#   ARGS="..."  further options of every run (default: the run's defaults)
#
# Every run writes its journal to /dev/null. The table gives, per N and
# build, wall time min / median in microseconds a point, and the ratio of the
# median to the smaller of its neighbours' medians (for N - 1 and N + 1 the
# ratio to their centre's is left out).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [N ...]" >&2
  exit 2
fi
old=$1
new=$2
shift 2
centres=("$@")
[ ${#centres[@]} -eq 0 ] &&
  centres=(131072 262144 524288 1000004 1048576 2097152 4194304 8388608 16777216)
reps=${REPS:-3}
read -r -a extra <<<"${ARGS:-}"
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== CPUS=${CPUS:-all ($(nproc))}; load average $(cut -d' ' -f1-3 /proc/loadavg); $reps repeats; run --function 10 ${ARGS:-}"
for c in "${centres[@]}"; do
  for r in $(seq "$reps"); do
    for n in $((c - 1)) "$c" $((c + 1)); do
      for which in old new; do
        bin=$old
        [ "$which" = new ] && bin=$new
        /usr/bin/time -o "$tmp/t" -f "%e" "${pin[@]}" "$bin" run --function 10 --points "$n" "${extra[@]}" >/dev/null
        echo "$(cat "$tmp/t") $n" | awk '{printf "%.4f\n", $1 * 1e6 / $2}' >>"$tmp/$which-$n"
      done
    done
  done
done

stats() {  # -> "min median"
  sort -g | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.3f %.3f", v[1], m}'
}
printf "%10s  %22s  %22s  %14s\n" N "old us/pt min/median" "new us/pt min/median" "vs neighbours"
for c in "${centres[@]}"; do
  for n in $((c - 1)) "$c" $((c + 1)); do
    read -r omin omed <<<"$(stats <"$tmp/old-$n")"
    read -r nmin nmed <<<"$(stats <"$tmp/new-$n")"
    ratio=""
    if [ "$n" = "$c" ]; then
      ratio=$(for w in old new; do
        lo=$(stats <"$tmp/$w-$((c - 1))" | cut -d' ' -f2)
        hi=$(stats <"$tmp/$w-$((c + 1))" | cut -d' ' -f2)
        me=$(stats <"$tmp/$w-$c" | cut -d' ' -f2)
        awk -v m="$me" -v l="$lo" -v h="$hi" 'BEGIN {printf "%.2f ", m / (l < h ? l : h)}'
      done)
    fi
    printf "%10s  %10s / %9s  %10s / %9s  %14s\n" "$n" "$omin" "$omed" "$nmin" "$nmed" "$ratio"
  done
done
