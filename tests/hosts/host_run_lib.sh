# Shared by the runs of the real executables under Xvfb (sourced, bash).
# Everything waits with a deadline; everything started here is ended by pid.
#
# The caller sets: work (an empty working directory) and probe (x11_probe).

xvfb_pid=""
wm_pid=""
app_pid=""
app_rc=""
main_window=""

note() { echo "--- $*"; }
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/log.txt" ]; then
    echo "log.txt:" >&2
    sed 's/\r$//' "$work/log.txt" | tail -40 >&2
  fi
  [ -f "$work/app.out" ] && { echo "program output:" >&2; tail -20 "$work/app.out" >&2; }
  exit 1
}

# wait_until SECONDS COMMAND...: polls COMMAND every 0.2 s; false on timeout.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

stop_pid() {  # stop_pid PID: TERM, then KILL after 3 s
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 15); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null
  return 0
}

start_xvfb() {
  local display_file="$work/xvfb.display"
  : >"$display_file"
  # -noreset: a keyboard layout set here stays when the last client goes.
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 30 test -s "$display_file" || fail "Xvfb did not start"
  export DISPLAY=":$(tr -dc '0-9' <"$display_file")"
  note "Xvfb on $DISPLAY (pid $xvfb_pid)"
}

stop_xvfb() {
  stop_window_manager
  stop_pid "$xvfb_pid"
  xvfb_pid=""
}

# A small window manager (openbox) on the Xvfb display, as a desktop has one:
# it frames the windows, stacks a program's boxes above their windows and
# gives the keyboard focus to new windows.
start_window_manager() {
  command -v openbox >/dev/null || fail "openbox is not installed"
  mkdir -p "$work/wm"
  HOME="$work/wm" XDG_CONFIG_HOME="$work/wm" openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_until 20 window_manager_up || fail "openbox did not start (see $work/wm.log)"
  note "openbox on $DISPLAY (pid $wm_pid)"
}
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
stop_window_manager() {
  stop_pid "$wm_pid"
  wm_pid=""
}

# start_app COMMAND...: runs in $work, output to $work/app.out.
start_app() {
  app_rc=""
  (cd "$work" && exec "$@") >"$work/app.out" 2>&1 &
  app_pid=$!
}

app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! app_running; }

# wait_app_exit SECONDS: sets app_rc; false if it is still running.
wait_app_exit() {
  wait_until "$1" app_gone || return 1
  wait "$app_pid"
  app_rc=$?
  app_pid=""
  return 0
}

stop_app() {
  stop_pid "$app_pid"
  app_pid=""
}

# Under a window manager the top-level windows are the frames it made, each
# holding a program's window: the whole tree is searched then.
windows_named() {
  if [ -z "$wm_pid" ]; then
    "$probe" list "$1" 2>/dev/null
    return
  fi
  local id
  xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" 'index($0, t) { print $1 }' |
    while read -r id; do echo $((id)); done
}
windows_gone() { [ -z "$(windows_named "Velkor Engine")" ]; }
# The processes whose working folder is $work: the program and whatever it started.
processes_in_work() {
  local link
  for link in /proc/[0-9]*/cwd; do
    [ "$(readlink "$link" 2>/dev/null)" = "$work" ] && echo "${link//[^0-9]/}"
  done
  return 0
}
nothing_left_running() { [ -z "$(processes_in_work)" ] && windows_gone; }
expect_nothing_left() {
  wait_until 10 nothing_left_running ||
    fail "left running: processes $(echo $(processes_in_work)), windows $(echo $(windows_named "Velkor Engine"))"
}
window_count_is() { [ "$(windows_named "$1" | wc -l)" -ge "$2" ]; }
# Stops waiting early when the program is gone.
window_up_or_app_gone() { window_count_is "Velkor Engine" 1 || app_gone; }
wait_for_main_window() {  # wait_for_main_window SECONDS
  wait_until "$1" window_up_or_app_gone
  window_count_is "Velkor Engine" 1 || fail "no window titled Velkor Engine"
  main_window=$(windows_named "Velkor Engine" | head -1)
}

log_has() { [ -f "$work/log.txt" ] && grep -qF -- "$1" "$work/log.txt"; }
expect_log() {  # expect_log SECONDS LINE
  wait_until "$1" log_has "$2" || fail "log.txt lacks: $2"
}

# The window's centre as "X Y" on the screen.
window_centre() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

# Without a window manager nobody moves the keyboard focus: point at the
# window and give it the focus before typing.
point_at() {
  # shellcheck disable=SC2046
  xdotool mousemove $(window_centre "$1")
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.3
}

# expect_colours WINDOW "FX FY R G B" ...: each channel within 40.
colours_match() {
  local window=$1
  shift
  local spec fx fy r g b got gr gg gb
  for spec in "$@"; do
    read -r fx fy r g b <<<"$spec"
    got=$("$probe" pixels "$window" "$fx" "$fy") || return 1
    read -r gr gg gb <<<"$got"
    for pair in "$r:$gr" "$g:$gg" "$b:$gb"; do
      local want=${pair%%:*} have=${pair##*:}
      local diff=$((want > have ? want - have : have - want))
      [ "$diff" -le 40 ] || { last_colour="$fx,$fy: got $got, want $r $g $b"; return 1; }
    done
  done
}
# The windows that may hold the GL picture: the window itself and every window
# of its size. Wine draws GL into a child window kept off screen and copies it
# into the top-level window; under Xvfb without a window manager that copy
# stays black, so the picture is read where GL drew it.
picture_windows() {
  local size
  size=$("$probe" size "$1" | tr ' ' 'x')
  echo "$1"
  xwininfo -root -tree | awk -v size=" $size+" 'index($0, size) { print $1 }'
}
colours_match_somewhere() {
  local window
  for window in $(picture_windows "$1"); do
    shift_specs=("${@:2}")
    colours_match "$window" "${shift_specs[@]}" && { picture_window=$window; return 0; }
  done
  return 1
}
expect_colours() {  # expect_colours SECONDS WINDOW SPEC...
  local seconds=$1
  shift
  last_colour=""
  wait_until "$seconds" colours_match_somewhere "$@" || fail "picture differs ($last_colour)"
  note "picture as drawn in window $picture_window"
}

# Byte counts of an audio capture: silent means every byte is zero.
nonzero_bytes_in_head() { head -c "$2" "$1" | tr -d '\0' | wc -c; }
nonzero_bytes_after() { tail -c +"$(($2 + 1))" "$1" | tr -d '\0' | wc -c; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
audio_sounds_after() { [ "$(nonzero_bytes_after "$1" "$2")" -gt 4000 ]; }
audio_grew() { [ "$(file_size "$1")" -gt "$2" ]; }

window_size() { "$probe" size "$1"; }
window_size_is() { [ "$(window_size "$1")" = "$2" ]; }
screen_size() { xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w " " h }'; }

# The mouse procedures and Alt+Enter: a click and both wheel turns at one
# point a quarter of the way in from the window's top-left corner must come
# with the same place (the wheel's point is given in screen pixels and must be
# taken back to the client area), and Alt+Enter must fill the screen and then
# give the window its size back (where the window is smaller than the screen,
# as under wine; the SDL window takes the whole screen from the start).
run_pointer_and_fullscreen_checks() {
  local window=$1 X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 4)) $((Y + HEIGHT / 4))
  sleep 0.3
  xdotool click 1 click 4 click 5
  expect_log 10 "demo: button 257 up at "
  expect_log 10 "demo: wheel -120 at "
  local places
  places=$(grep -a "demo: \(button 257\|wheel\)" "$work/log.txt" | sed 's/.* at //' | tr -d '\r' | sort -u)
  [ "$(grep -ac "demo: \(button 257 down\|button 257 up\|wheel 120\|wheel -120\) at " "$work/log.txt")" -eq 4 ] ||
    fail "want one left press, one release and a wheel turn each way, got: $(grep -a "demo: \(button\|wheel\)" "$work/log.txt")"
  [ "$(wc -l <<<"$places")" -eq 1 ] || fail "the click and the wheel came at different places: $(echo $places)"
  note "click and wheel at the same place of the window ($places)"

  local windowed screen
  windowed=$(window_size "$window")
  screen=$(screen_size)
  if [ "$windowed" = "$screen" ]; then
    note "the window fills the screen already ($screen): Alt+Enter shows no change here"
    return 0
  fi
  xdotool key alt+Return
  wait_until 10 window_size_is "$window" "$screen" || fail "Alt+Enter left the window at $(window_size "$window"), the screen is $screen"
  xdotool key alt+Return
  wait_until 10 window_size_is "$window" "$windowed" || fail "the second Alt+Enter left the window at $(window_size "$window"), want $windowed"
  note "Alt+Enter fills the screen ($screen) and gives the window back ($windowed)"
}

# The demo's picture: top-left blue, top-right white (yellow when flipped),
# bottom-left red, bottom-right green.
plain_picture=("0.25 0.25 0 0 255" "0.75 0.25 255 255 255" "0.25 0.75 255 0 0" "0.75 0.75 0 255 0")
flipped_picture=("0.25 0.25 0 0 255" "0.75 0.25 255 255 0" "0.25 0.75 255 0 0" "0.75 0.75 0 255 0")

# The whole check of a running demo: started with the arguments alpha and
# "two words", shows the picture, logs keys, clicks and the wheel, fills the
# screen on Alt+Enter and back, sounds only after T, flips on C, survives
# Alt+F4 and ends with 0 when its window is closed.
# run_demo_session AUDIO_FILE WINDOW_SECONDS ARGUMENT_COUNT
run_demo_session() {
  local audio=$1 slow=$2 argument_count=$3
  wait_for_main_window "$slow"
  expect_log "$slow" "demo: first frame presented"
  expect_log 5 "demo: arguments $argument_count"
  expect_log 5 "demo: argument 1 [alpha]"
  expect_log 5 "demo: argument 2 [two words]"
  note "window $main_window up, presenting"
  expect_colours 20 "$main_window" "${plain_picture[@]}"

  # Nothing plays yet: whatever reached the device so far is silence.
  wait_until 20 audio_grew "$audio" 8820 || fail "no audio reaches $audio"
  local silent_bytes
  silent_bytes=$(file_size "$audio")
  [ "$(nonzero_bytes_in_head "$audio" "$silent_bytes")" -eq 0 ] || fail "audio before any sound is not silent"
  note "audio device runs, $silent_bytes silent bytes"

  point_at "$main_window"
  xdotool key a Tab Return
  expect_log 10 "demo: key 65 down"
  expect_log 5 "demo: text a"
  expect_log 5 "demo: key 65 up"
  expect_log 5 "demo: key 9 down"
  expect_log 5 "demo: text $(printf '\t')"
  expect_log 5 "demo: key 13 down"
  expect_log 5 "demo: key 13 up"
  if log_has "demo: text $(printf '\r')"; then fail "Enter gave a character event"; fi

  run_pointer_and_fullscreen_checks "$main_window"

  xdotool key alt+F4
  sleep 1.5
  app_running || fail "Alt+F4 ended the program"
  window_count_is "Velkor Engine" 1 || fail "Alt+F4 closed the window"
  if log_has "demo: key 100 down"; then fail "F4 with Alt held gave a key event"; fi

  xdotool key t
  expect_log 10 "demo: tone"
  wait_until 20 audio_sounds_after "$audio" "$silent_bytes" || fail "the tone is not in $audio"
  note "tone captured"

  xdotool key c
  expect_log 10 "demo: picture flipped"
  expect_colours 20 "$main_window" "${flipped_picture[@]}"
  note "keys reach the game and new frames show"

  "$probe" close "$main_window" || fail "could not ask the window to close"
  wait_app_exit 30 || fail "the program did not end after its window was closed"
  [ "$app_rc" -eq 0 ] || fail "exit code $app_rc after closing the window, want 0"
  # The logger wrote and closed log.txt before the process ended.
  expect_log 1 "demo: picture flipped"
  [ "$(tail -c 2 "$work/log.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "log.txt does not end with CR LF"
  note "closed with exit code 0"
}

# The fatal path: the message box shows the text, a key dismisses it, the
# exit code is 1. With KEY, the program is first shown a frame and then sent
# KEY (the demo reads a missing file on F); without, it fails by itself (the
# game without its data).
# run_fatal_session WINDOW_SECONDS TEXT [KEY]
run_fatal_session() {
  local slow=$1 text=$2 key=${3:-}
  wait_for_main_window "$slow"
  if [ -n "$key" ]; then
    expect_log "$slow" "demo: first frame presented"
    point_at "$main_window"
    xdotool key "$key"
  fi
  expect_log "$slow" "$text"
  wait_until 20 window_count_is "Velkor Engine" 2 || fail "no message box"
  local box
  box=$(windows_named "Velkor Engine" | grep -vx "$main_window" | head -1)
  note "message box $box"
  sleep 0.5
  app_running || fail "the program ended before the message box was dismissed"
  for _ in 1 2 3; do
    point_at "$box"
    xdotool key Return
    wait_app_exit 5 && break
  done
  [ -n "$app_rc" ] || fail "the message box did not go away with a key"
  [ "$app_rc" -eq 1 ] || fail "exit code $app_rc after a fatal error, want 1"
  note "fatal path ended with exit code 1"
}

# The fatal path answered as a player does, by a key typed wherever the
# keyboard focus is (no pointing at the box) or by closing the window under
# the box: exit code 1 either way, and no process or window left behind.
# The demo's fatal error brought up by KEY: its text logged and its message
# box shown over a program that still runs.
# open_fatal_box WINDOW_SECONDS TEXT KEY WHAT_COMES_NEXT
open_fatal_box() {
  local slow=$1 text=$2 key=$3
  wait_for_main_window "$slow"
  expect_log "$slow" "demo: first frame presented"
  point_at "$main_window"
  xdotool key "$key"
  expect_log "$slow" "$text"
  wait_until 20 window_count_is "Velkor Engine" 2 || fail "no message box"
  sleep 0.5
  app_running || fail "the program ended before $4"
}

# run_fatal_answer_session WINDOW_SECONDS TEXT KEY Return|Escape|close
run_fatal_answer_session() {
  local answer=$4
  open_fatal_box "$1" "$2" "$3" "the message box was answered"
  if [ "$answer" = close ]; then
    "$probe" close "$main_window" || fail "could not ask the window to close"
  else
    xdotool key "$answer"
  fi
  wait_app_exit 10 || fail "the program did not end on $answer under the message box"
  [ "$app_rc" -eq 1 ] || fail "exit code $app_rc on $answer under a fatal error's box, want 1"
  expect_nothing_left
  note "fatal error's box answered by $answer: exit code 1, nothing left running"
}

demo_fatal_text="Error in ReadFile. Can't open the file, file_name: data/missing_demo_file.bin"
