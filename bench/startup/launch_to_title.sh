#!/usr/bin/env bash
# Launch to title of the Linux game (SDL host) under Xvfb, RUNS times: the
# seconds from starting the process to its window, to the loading picture
# (the headphones) and to the title screen (the title top left as well),
# read from the window's pixels where the test command's game session looks. Sound goes to a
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
# Fractions of the window on a grid over a box, for one call of the probe,
# which reads the window once: cheap enough to poll without slowing the game.
grid() {  # grid X0 Y0 X1 Y1 NX NY
  awk -v x0="$1" -v y0="$2" -v x1="$3" -v y1="$4" -v nx="$5" -v ny="$6" 'BEGIN {
    for (j = 0; j < ny; j++) for (i = 0; i < nx; i++)
      printf "%.4f %.4f ", x0 + (x1 - x0) * (i + 0.5) / nx, y0 + (y1 - y0) * (j + 0.5) / ny }'
}
# The boxes of is_title: the title top left, the headphones in the middle.
title_points=$(grid 0.05 0.04 0.2 0.1 64 16)
middle_points=$(grid 0.38 0.33 0.62 0.67 16 16)
title_count=$((64 * 16))
# "TITLE MIDDLE": how many bright points each box shows now.
bright_points() {
  # shellcheck disable=SC2086
  "$probe" pixels "$main_window" $title_points $middle_points 2>/dev/null |
    awk -v n="$title_count" '$1 + $2 + $3 > 384 { if (NR <= n) t++; else m++ } END { print t + 0, m + 0 }'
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
    read -r top middle < <(bright_points)
    seen=$(now)
    [ "${middle:-0}" -ge 8 ] || continue
    if [ -z "$loading" ]; then loading=$seen; fi
    if [ "${top:-0}" -ge 8 ]; then title=$seen; fi
  done
  echo "$run $(since "$start" "$window") $(since "$start" "$loading") $(since "$start" "$title")"
  "$probe" close "$main_window" >/dev/null 2>&1
  wait_app_exit 20 || stop_app
done
