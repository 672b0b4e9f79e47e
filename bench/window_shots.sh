#!/usr/bin/env bash
# Screenshots of the window in four situations, for looking at a build by eye:
#
#   bench/window_shots.sh WINDOW_BINARY OUTDIR
#
#   a-normal-run.png            " 0 : Квадрат(X)" run with the shipped inputs:
#                               the journal tab shows the tables
#   b1-points-refused-box.png   "abc" in "Число точек", run: the error box
#   b2-points-refused-edit.png  the box closed: the edit is shown in cream (the
#                               focus moved on by Tab, so no cursor blinks in it)
#   b2-points-refused-edit-zoom.png  that edit and its row, enlarged
#   c-fp-failure-box.png        "Функция" -> "Формула..." Exp(X*3000), run:
#                               the run ends with the box "Floating point overflow"
#                               (boxes "Информация" on the way, about graphs
#                               clipped to 1E4000, are closed first)
#   d-study-window.png          the normal run, then "Анализ" -> "Сходимость
#                               ряда...": the study window with its spectrum
#
# Runs under Xvfb :7 (1400x900x24) with openbox, keyboard and mouse by
# xdotool, screenshots by ImageMagick's import. Each situation starts a fresh
# window with a fresh HOME. Exit status 1 when a window or a box that should
# appear does not.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 WINDOW_BINARY OUTDIR" >&2
  exit 2
fi
bin=$(readlink -f "$1")
out=$2
[ -x "$bin" ] || { echo "$0: not an executable: $1" >&2; exit 2; }
mkdir -p "$out"
# shellcheck source=bench/window_lib.sh
. "$(dirname "$(readlink -f "$0")")/window_lib.sh"

fail() {
  echo "$0: $*" >&2
  shot "$out/failed.png"
  x_stop
  exit 1
}
trap x_stop EXIT
x_start || exit 1

# (a) a normal run
app_start "$bin" || fail "no window"
pick_function 0
click "${POS_RUN[@]}"
app_idle 1000 || fail "the window has gone"
box=$(wait_box 1)
[ -z "$box" ] || fail "a box after the normal run"
shot "$out/a-normal-run.png"
app_stop

# (b) the point count refused
app_start "$bin" || fail "no window"
pick_function 0
type_into "${POS_POINTS[@]}" abc
click "${POS_RUN[@]}"
box=$(wait_box 10)
[ -n "$box" ] || fail "no box for the point count abc"
app_idle 500
shot "$out/b1-points-refused-box.png"
close_box "$box"
xdotool key Tab   # the focus on to the next control: no blinking cursor in the picture
app_idle 500
shot "$out/b2-points-refused-edit.png"
shot_zoom "$out/b2-points-refused-edit-zoom.png" 0 326 300 40
app_stop

# (c) a run ended by a floating-point failure
app_start "$bin" || fail "no window"
click "${POS_MENU_FUNC[@]}"
sleep 0.5
click "${POS_MENU_FORMULA[@]}"
dlg=$(find_window '^Своя функция$' 10)
[ -n "$dlg" ] || fail "no formula dialog"
xdotool windowactivate --sync "$dlg" >/dev/null 2>&1
xdotool type --delay 30 'Exp(X*3000)'
xdotool key Return
sleep 0.5
click "${POS_RUN[@]}"
for _ in 1 2 3 4 5; do
  box=$(wait_box 20)
  [ -n "$box" ] || fail "no error box for Exp(X*3000)"
  [ "$(xdotool getwindowname "$box")" = Ошибка ] && break
  close_box "$box"   # an information box on the way
  box=""
done
[ -n "$box" ] || fail "no box \"Ошибка\" for Exp(X*3000)"
app_idle 500
shot "$out/c-fp-failure-box.png"
close_box "$box"
app_stop

# (d) the study window after a normal run
app_start "$bin" || fail "no window"
pick_function 0
click "${POS_RUN[@]}"
app_idle 1000 || fail "the window has gone"
click "${POS_MENU_ANALYSIS[@]}"
sleep 0.5
click "${POS_MENU_STUDY[@]}"
study=$(find_window '^Сходимость ряда$' 10)
[ -n "$study" ] || fail "no study window"
app_idle 1500
shot "$out/d-study-window.png"
app_stop

ls -1 "$out"/*.png
