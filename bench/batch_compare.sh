#!/usr/bin/env bash
# Two fourier-batch binaries side by side: the same runs, alternating between
# them, repeated; wall time, CPU time (user + system) and peak resident memory
# from /usr/bin/time, with the minimum and the median of the repeats.
#
#   bench/batch_compare.sh OLD NEW [N ...]
#
#   REPS=5            repeats of every run (default 5)
#   ARGS="--method simpson --report none"   further options of every run
#                     (default: the run's own defaults)
#   FUNCTION=10       catalogue entry (default 10, Sin(X))
#
# Every run writes its journal to /dev/null. The table gives, per N and binary:
# wall min / median (s), CPU min / median (s), peak memory (MB, the largest of
# the repeats) and bytes per point. The load average is printed first: on a
# shared machine the wall times mean little unless the repeats agree.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [N ...]" >&2
  exit 2
fi
old=$1
new=$2
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(262144 1048576 4194304 16777216)
reps=${REPS:-5}
fn=${FUNCTION:-10}
read -r -a extra <<<"${ARGS:-}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $reps repeats; run --function $fn ${ARGS:-}"
for n in "${sizes[@]}"; do
  for r in $(seq "$reps"); do
    for which in old new; do
      bin=$old
      [ "$which" = new ] && bin=$new
      /usr/bin/time -o "$tmp/t" -f "%e %U %S %M" "$bin" run --function "$fn" --points "$n" "${extra[@]}" >/dev/null
      read -r wall user sys kb <"$tmp/t"
      echo "$wall $(echo "$user + $sys" | bc) $kb" >>"$tmp/$which-$n"
    done
  done
done

stats() {  # column -> "min median"
  sort -g | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.2f %.2f", v[1], m}'
}
printf "%10s  %-4s  %16s  %16s  %8s  %6s\n" N bin "wall min/median" "CPU min/median" "peak MB" "B/pt"
for n in "${sizes[@]}"; do
  for which in old new; do
    f=$tmp/$which-$n
    read -r wmin wmed <<<"$(cut -d' ' -f1 "$f" | stats)"
    read -r cmin cmed <<<"$(cut -d' ' -f2 "$f" | stats)"
    kb=$(cut -d' ' -f3 "$f" | sort -g | tail -1)
    printf "%10s  %-4s  %7s / %6s  %7s / %6s  %8d  %6d\n" "$n" "$which" "$wmin" "$wmed" "$cmin" "$cmed" \
      $((kb / 1024)) $((kb * 1024 / n))
  done
done
