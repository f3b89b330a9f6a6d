#!/usr/bin/env bash
# Launch to title of the Linux game (SDL host) under Xvfb, RUNS times: the
# seconds from starting the process to its window, to the loading picture
# (the headphones alone) and to the title screen, each read from the window's
# picture as the test command's game session reads it. Sound goes to a
# private PulseAudio null sink, so that the audio device opens as on a desk.
# The in-process breakdown of loading is BM_InitGameParts of bench_game.
# usage: launch_to_title.sh GAME DATA_DIR X11_PROBE CAPTURE_CHECK WORK_DIR [RUNS]
set -u
game=$(realpath "$1")
data=$(realpath "$2")
probe=$(realpath "$3")
checker=$(realpath "$4")
work=$(realpath -m "$5")
runs=${6:-5}
tests_hosts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/hosts" && pwd)"
# shellcheck source=../../tests/hosts/host_run_lib.sh
source "$tests_hosts/host_run_lib.sh"
# shellcheck source=../../tests/hosts/game_session_lib.sh
source "$tests_hosts/game_session_lib.sh"

start_linux_game_run "$data"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
is_loading() {  # the headphones in the middle, nothing top left
  at_least "$(bright_in "$1" 0.38 0.33 0.62 0.67)" 0.05 && at_most "$(bright_in "$1" 0.05 0.04 0.2 0.1)" 0.005
}

echo "run window_s loading_s title_s"
for run in $(seq "$runs"); do
  rm -f "$work/log.txt"
  start=$(now)
  start_app "$game"
  window="" loading="" title=""
  while [ -z "$title" ]; do
    app_running || fail "the game ended before its title screen (see $work/app.out)"
    [ "$(since "$start" "$(now)")" \< 60 ] || fail "no title screen within 60 s"
    if [ -z "$window" ]; then
      main_window=$(windows_named "Velkor Engine" | head -1)
      [ -n "$main_window" ] && window=$(now)
      continue
    fi
    "$probe" save "$main_window" "$work/picture.png" 2>/dev/null || continue
    seen=$(now)
    if [ -z "$loading" ] && is_loading "$work/picture.png"; then loading=$seen; fi
    if is_title "$work/picture.png"; then title=$seen; fi
  done
  echo "$run $(since "$start" "$window") $(since "$start" "${loading:-$title}") $(since "$start" "$title")"
  "$probe" close "$main_window" >/dev/null 2>&1
  wait_app_exit 20 || stop_app
done
