#!/usr/bin/env bash
# Screenshots of the slider of the window "Сходимость ряда" on the square
# wave Sign(Sin(X)) at 4,097 points (NHarm = 1024), for looking at by eye:
#
#   bench/slider_shots.sh WINDOW_BINARY OUTDIR
#
#   m1.png, m5.png, m64.png, mN.png   "Приближение" with the slider at M = 1,
#                                     5, 64 and NHarm (the arrow keys, End)
#   play.png                          a play from 0 to 64 with Lanczos, under way
#   point.png                         harmonic 5 pointed at in the spectrum:
#                                     the status line
#   point-term.png                    its term on "Приближение"
#   projector.png                     after Ctrl+Plus three times
#
# Under Xvfb ($WIN_DISPLAY, default :7) with openbox, as window_shots.sh;
# positions are those of the study window at its first size (760 x 720).
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 WINDOW_BINARY OUTDIR" >&2
  exit 2
fi
bin=$(readlink -f "$1")
out=$2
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
app_start "$bin" || fail "no window"
click "${POS_MENU_FUNC[@]}"
sleep 0.5
click "${POS_MENU_FORMULA[@]}"
dlg=$(find_window '^Своя функция$' 10)
[ -n "$dlg" ] || fail "no formula dialog"
xdotool windowactivate --sync "$dlg" >/dev/null 2>&1
xdotool type --delay 30 'Sign(Sin(X))'
xdotool key Return
sleep 0.5
type_into "${POS_POINTS[@]}" 4097
click "${POS_RUN[@]}"
app_idle 800
click 135 8   # the menu "Анализ"
sleep 0.5
click 197 52  # "Сходимость ряда..."
sid=$(find_window '^Сходимость ряда$' 10)
[ -n "$sid" ] || fail "no study window"
app_idle 1000
# study-window positions
TAB_SPECTRUM=(36 18)
TAB_APPROX=(199 18)
SLIDER_END=(412 611)  # the slider's handle at M = NHarm
COMBO=(592 611)
PLAY=(45 639)
HARMONIC5=(238 227)   # C5 on the spectrum (log-log)
sclick() {
  xdotool mousemove --window "$sid" "$1" "$2" click 1
  sleep 0.3
}
keys() {
  local k
  for k in "$@"; do xdotool key "$k"; done
  app_idle 400
}
sclick "${TAB_APPROX[@]}"
sclick "${SLIDER_END[@]}"
keys Home Right
shot "$out/m1.png"
keys Right Right Right Right
shot "$out/m5.png"
for _ in $(seq 59); do xdotool key Right; done
app_idle 400
shot "$out/m64.png"
keys End
shot "$out/mN.png"
# A play with Lanczos (the third method).
sclick "${COMBO[@]}"
sleep 0.5
keys Down Down Return
xdotool windowactivate --sync "$sid" >/dev/null 2>&1
sclick "${SLIDER_END[@]}"
keys Home
sclick "${PLAY[@]}"
sleep 2.5
shot "$out/play.png"
sleep 8
sclick "${TAB_SPECTRUM[@]}"
app_idle 300
xdotool mousemove --window "$sid" $((HARMONIC5[0] - 2)) $((HARMONIC5[1] - 2))
sleep 0.2
xdotool mousemove --window "$sid" "${HARMONIC5[@]}"
app_idle 300
import -window root "$out/point.png"
sclick "${TAB_APPROX[@]}"
app_idle 300
shot "$out/point-term.png"
xdotool windowactivate --sync "$sid" >/dev/null 2>&1
keys ctrl+plus ctrl+plus ctrl+plus
shot "$out/projector.png"
app_stop
ls -1 "$out"/*.png
