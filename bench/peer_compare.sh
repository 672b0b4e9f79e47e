#!/usr/bin/env bash
# The whole batch run against its NumPy/SciPy peer (bench/peer.py), side by
# side in one run: two fourier-batch binaries (before and after a change) and
# the peer, each repeat running the three in turn on the same cores, for each
# set of cores and point count.
#
#   bench/peer_compare.sh OLD NEW [N ...]        (default N: 1048576)
#
#   REPS=7                 repeats (default 7)
#   CPUS="0,1 0-3"         the core sets, as taskset -c takes them (default
#                          "0,1 0-3": two and four pinned cores)
#   ARGS="..."             further options of both batch runs
#
# The batch runs are `fourier-batch run --function 10 --points N` with the
# journal on standard output sent to /dev/null: the whole run, journal text
# included. The peer computes the same without any text; its figure is the
# time of the computation alone (what peer.py measures, without starting
# Python and importing NumPy and SciPy), its whole process beside it. Printed:
# wall seconds min / median of each, peak resident memory, and the ratios of
# the medians (and of the minima) of each batch binary to the peer's
# computation.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [N ...]" >&2
  exit 2
fi
old=$1
new=$2
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1048576)
reps=${REPS:-7}
read -r -a cpusets <<<"${CPUS:-0,1 0-3}"
read -r -a extra <<<"${ARGS:-}"
peer="$(cd "$(dirname "$0")" && pwd)/peer.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $reps repeats"
echo "== OLD $old; NEW $new"
echo "== batch: run --function 10 --points N ${ARGS:-} >/dev/null; peer: $peer --points N"
for cpus in "${cpusets[@]}"; do
  for n in "${sizes[@]}"; do
    for r in $(seq "$reps"); do
      for which in old new peer; do
        case $which in
          old) cmd=("$old" run --function 10 --points "$n" "${extra[@]}") ;;
          new) cmd=("$new" run --function 10 --points "$n" "${extra[@]}") ;;
          peer) cmd=("$peer" --points "$n") ;;
        esac
        /usr/bin/time -o "$tmp/t" -f "%e %M" taskset -c "$cpus" "${cmd[@]}" >"$tmp/out"
        read -r wall kb <"$tmp/t"
        if [ "$which" = peer ]; then
          compute=$(grep -o 'compute_s=[0-9.]*' "$tmp/out" | cut -d= -f2)
          echo "$compute $kb" >>"$tmp/peer-$cpus-$n"
          echo "$wall $kb" >>"$tmp/peerproc-$cpus-$n"
        else
          echo "$wall $kb" >>"$tmp/$which-$cpus-$n"
        fi
      done
    done
  done
done

stats() { # a column of seconds -> "min median"
  sort -g | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.3f %.3f", v[1], m}'
}
printf "%-6s %10s  %-26s  %18s  %8s  %s\n" cores N what "wall min / median" "peak MB" "ratio to peer (min, median)"
for cpus in "${cpusets[@]}"; do
  for n in "${sizes[@]}"; do
    read -r pmin pmed <<<"$(cut -d' ' -f1 "$tmp/peer-$cpus-$n" | stats)"
    for which in old new peer peerproc; do
      f=$tmp/$which-$cpus-$n
      read -r wmin wmed <<<"$(cut -d' ' -f1 "$f" | stats)"
      kb=$(cut -d' ' -f2 "$f" | sort -g | tail -1)
      case $which in
        old) what="batch OLD" ;;
        new) what="batch NEW" ;;
        peer) what="peer, computation" ;;
        peerproc) what="peer, whole process" ;;
      esac
      ratio=""
      if [ "$which" = old ] || [ "$which" = new ]; then
        ratio=$(awk -v a="$wmin" -v b="$pmin" -v c="$wmed" -v d="$pmed" 'BEGIN {printf "%.2f, %.2f", a / b, c / d}')
      fi
      printf "%-6s %10s  %-26s  %8s / %7s  %8d  %s\n" "$cpus" "$n" "$what" "$wmin" "$wmed" $((kb / 1024)) "$ratio"
    done
  done
done
