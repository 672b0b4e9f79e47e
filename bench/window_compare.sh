#!/usr/bin/env bash
# Two builds of the window (fourier-approx) side by side on whole runs, from
# the click on the run button to the result in the journal, driven from
# outside as a user would (Xvfb :7, openbox, xdotool):
#
#   bench/window_compare.sh OLD NEW [N ...]      (N: 262144 1048576 by default)
#
#   REPS=5       repeats of every run (default 5), alternating OLD and NEW
#   FUNCTION=10  catalogue row to pick (default 10, Sin(X)); the other inputs
#                are the shipped ones (trapezoids, [-π, π], "Абс. ошибки")
#   QUIET=1000   ms without CPU use that mark the end of a run (default 1000)
#   SHOTS=DIR    save a screenshot at the end of every run, DIR/old-N-R.png
#
# Every run starts a fresh window (fresh HOME), types N in "Число точек",
# picks the row (so the list, not an edit with a blinking cursor, has the
# focus), rests until the window is idle, and clicks the run button. The run
# is over when the busy dialog has gone and the window has used no CPU for
# QUIET ms; its wall time is from the click to the last sample at which the
# window's CPU time still grew (polled every 20 ms; CPU time counts in 10 ms
# ticks). Also reported: the CPU time of the run (all threads) and the peak
# resident memory of the window process (VmHWM, which takes in the start-up's
# own peak). A run that shows a message box is reported and left out.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [N ...]" >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(262144 1048576)
reps=${REPS:-5}
fn=${FUNCTION:-10}
quiet=${QUIET:-1000}
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "$0: not an executable: $b" >&2; exit 2; }
done
# shellcheck source=bench/window_lib.sh
. "$(dirname "$(readlink -f "$0")")/window_lib.sh"
res=$(mktemp -d /tmp/window-compare.XXXXXX)
trap 'x_stop; rm -rf "$res"' EXIT
x_start || exit 1
hz=$(getconf CLK_TCK)

# one_run BIN N NAME: sets line to "wall_s cpu_s peak_kb", or fails
one_run() {
  local bin=$1 n=$2 t0 c0 box hwm
  line=""
  app_start "$bin" || { app_stop; return 1; }
  type_into "${POS_POINTS[@]}" "$n"
  pick_function "$fn"
  app_idle 500
  xdotool mousemove --window "$win_id" "${POS_RUN[@]}"
  app_idle 300
  app_cpu
  c0=$cpu
  t0=${EPOCHREALTIME/./}
  xdotool click 1
  while :; do
    app_idle "$quiet" || { echo "the window has gone" >&2; app_stop; return 1; }
    # the busy dialog is titled by the program's name
    [ -z "$(xdotool search --onlyvisible --name '^fourier-approx$' 2>/dev/null)" ] && break
  done
  app_cpu
  box=$(xdotool search --onlyvisible --name "$WIN_BOX" 2>/dev/null | head -1)
  if [ -n "$box" ]; then
    echo "a box \"$(xdotool getwindowname "$box")\" at N = $n" >&2
    shot "$res/box-$n.png"
    app_stop
    return 1
  fi
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$app_pid/status")
  if [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS"
    shot "$SHOTS/$3.png"
  fi
  app_stop
  line=$(awk -v t="$(((idle_since - t0) / 1000))" -v c="$((cpu - c0))" -v hz="$hz" -v m="$hwm" \
    'BEGIN { printf "%.3f %.2f %d", t / 1000, c / hz, m }')
}

echo "== $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); $reps repeats; catalogue row $fn; quiet $quiet ms"
echo "   old: $old"
echo "   new: $new"
for n in "${sizes[@]}"; do
  for r in $(seq "$reps"); do
    for which in old new; do
      bin=$old
      [ "$which" = new ] && bin=$new
      if one_run "$bin" "$n" "$which-$n-$r"; then
        echo "$line" >>"$res/$which-$n"
        read -r t c m <<<"$line"
        printf '   %-3s N = %-8s repeat %d: %6.3f s, CPU %6.2f s, peak %4d MB\n' "$which" "$n" "$r" "$t" "$c" $((m / 1024))
      else
        printf '   %-3s N = %-8s repeat %d: failed\n' "$which" "$n" "$r"
      fi
    done
  done
done

stats() {  # a column of numbers -> "min median"
  sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f", v[1], m}'
}
echo "== load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%10s  %-4s  %5s  %18s  %16s  %8s\n' N bin runs "wall s min/median" "CPU s min/median" "peak MB"
for n in "${sizes[@]}"; do
  for which in old new; do
    rf=$res/$which-$n
    if [ ! -s "$rf" ]; then
      printf '%10s  %-4s  %5d  %18s\n' "$n" "$which" 0 "no run"
      continue
    fi
    read -r wmin wmed <<<"$(cut -d' ' -f1 "$rf" | stats)"
    read -r cmin cmed <<<"$(cut -d' ' -f2 "$rf" | stats)"
    kb=$(cut -d' ' -f3 "$rf" | sort -g | tail -1)
    printf '%10s  %-4s  %5d  %8.3f / %7.3f  %7.2f / %6.2f  %8d\n' "$n" "$which" "$(wc -l <"$rf")" \
      "$wmin" "$wmed" "$cmin" "$cmed" $((kb / 1024))
  done
done
