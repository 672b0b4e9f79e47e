# shellcheck shell=bash disable=SC2034  # positions are used by the scripts that source this
# Helpers for driving the window (fourier-approx) from a shell under a virtual
# X server: sourced by window_shots.sh and window_compare.sh.
#
# One X server (Xvfb :7, 1400x900x24) with openbox; every window starts with
# a fresh HOME and fresh XDG folders, so no saved settings leak in.
#
# Positions are relative to the main window's client area, measured on its
# fixed layout (908 x 661): see app/window/layout.cpp.

WIN_DISPLAY=${WIN_DISPLAY:-:7}
WIN_TITLE='Аппроксимация рядами Фурье табличных'      # the main window (its title goes on)
WIN_BOX='^(Аппроксимация рядами Фурье|Информация|Ошибка|Предупреждение)$'  # message boxes

# client-area positions
POS_FUNC0=(40 59)       # LBoxSelFunc, the row " 0 : Квадрат(X)"
POS_POINTS=(122 346)    # EditNumP, "Число точек"
POS_RUN=(264 348)       # SpButCalcDTF, the run button
POS_MENU_FUNC=(80 8)    # the menu "Функция"
POS_MENU_FORMULA=(115 29)  # its item "Формула..."
POS_MENU_ANALYSIS=(132 8)  # the menu "Анализ"
POS_MENU_STUDY=(160 50)    # its item "Сходимость ряда..."

win_tmp=""
xvfb_pid=""
wm_pid=""
app_pid=""
win_id=""

export DISPLAY=$WIN_DISPLAY

# x_start: the X server and the window manager
x_start() {
  local n=${WIN_DISPLAY#:}
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
    echo "display $WIN_DISPLAY is in use (/tmp/.X$n-lock)" >&2
    return 1
  fi
  win_tmp=$(mktemp -d /tmp/window-drive.XXXXXX)
  Xvfb "$WIN_DISPLAY" -screen 0 1400x900x24 -nolisten tcp >"$win_tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; return 1; }
  mkdir -p "$win_tmp/wmhome"
  HOME=$win_tmp/wmhome openbox >"$win_tmp/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 1
}

x_stop() {
  app_stop
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wm_pid=""
  xvfb_pid=""
  [ -n "$win_tmp" ] && rm -rf "$win_tmp"
  win_tmp=""
}

# app_start BINARY: a fresh window; sets app_pid and win_id
app_start() {
  local bin=$1 h
  h=$(mktemp -d "$win_tmp/home.XXXXXX")
  mkdir -p "$h/config" "$h/cache" "$h/data" "$h/runtime" "$h/work"
  chmod 700 "$h/runtime"
  (
    cd "$h/work" || exit 1
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$WIN_DISPLAY" \
      HOME="$h" XDG_CONFIG_HOME="$h/config" XDG_CACHE_HOME="$h/cache" XDG_DATA_HOME="$h/data" \
      XDG_RUNTIME_DIR="$h/runtime" "$bin"
  ) >"$h/app.log" 2>&1 &
  app_pid=$!
  win_id=$(find_window "$WIN_TITLE" 30)
  [ -n "$win_id" ] || { echo "the window did not appear" >&2; return 1; }
  local geom
  geom=$(xwininfo -id "$win_id" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}')
  [ "$geom" = 908x661 ] || echo "note: window client area is $geom, positions assume 908x661" >&2
  xdotool windowactivate --sync "$win_id" >/dev/null 2>&1
  app_idle 500 20
}

app_stop() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  app_pid=""
  win_id=""
}

# click X Y: a click at the position in the main window's client area
click() {
  xdotool mousemove --window "$win_id" "$1" "$2" click 1
  sleep 0.2
}

# type_into X Y TEXT: click into an edit, replace its text
type_into() {
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 30 "$3"
  sleep 0.2
}

# pick_function K: the catalogue row K (the list scrolls with the keys)
pick_function() {
  click "${POS_FUNC0[@]}"
  local k
  for ((k = 0; k < $1; k++)); do xdotool key Down; done
  sleep 0.3
}

# find_window REGEX [SECONDS]: the id of a shown window whose title matches,
# empty after SECONDS. (xdotool search --sync dies of an X error when a window
# goes while it walks the tree, a menu closing for one; so ask again.)
find_window() {
  local id end=$((${EPOCHREALTIME/./} + ${2:-30} * 1000000))
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "${EPOCHREALTIME/./}" -ge "$end" ] && return 1
    pause 100
  done
}

# wait_box [SECONDS]: the id of the next message box, empty after SECONDS
wait_box() {
  find_window "$WIN_BOX" "${1:-30}"
}

# close_box ID: Enter on the box, then wait until it has gone
close_box() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool key Return
  local _
  for _ in $(seq 50); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || break
    pause 100
  done
  pause 300
}

# app_cpu: sets cpu to the window's CPU time so far, in clock ticks (all threads)
app_cpu() {
  local f
  cpu=0
  read -r -a f <"/proc/$app_pid/stat" 2>/dev/null || return 1
  cpu=$((f[13] + f[14]))
}

# pause MS: sleep without starting a process (a read that times out)
exec {pause_fd}<> <(:)
pause() {
  local ms
  printf -v ms '%d.%03d' $(($1 / 1000)) $(($1 % 1000))
  read -r -t "$ms" -u "$pause_fd" _ || :
}

# app_idle QUIET_MS [POLL_MS]: wait until the window has used no CPU for
# QUIET_MS; sets idle_since to the time (µs, from $EPOCHREALTIME) of the last
# sample at which its CPU time had grown: the end of its work, to within
# POLL_MS and the 10 ms of a clock tick
app_idle() {
  local quiet=$1 poll=${2:-20} now prev
  app_cpu
  prev=$cpu
  idle_since=${EPOCHREALTIME/./}
  while :; do
    pause "$poll"
    now=${EPOCHREALTIME/./}
    app_cpu || return 1
    if [ "$cpu" != "$prev" ]; then
      prev=$cpu
      idle_since=$now
    fi
    [ $(((now - idle_since) / 1000)) -ge "$quiet" ] && return 0
  done
}

# shot_zoom FILE X Y W H: a part of the client area, three times enlarged
shot_zoom() {
  local x y
  read -r x y < <(xwininfo -id "$win_id" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
  x=$((x + $2))
  y=$((y + $3))
  import -window root -crop "$4x$5+$x+$y" "$1.tmp.png" &&
    convert "$1.tmp.png" +repage -scale 300% "$1"
  rm -f "$1.tmp.png"
}

# shot FILE: the whole screen, the pointer moved out of the way first
shot() {
  xdotool mousemove 1390 890
  sleep 0.5
  import -window root "$1"
}
