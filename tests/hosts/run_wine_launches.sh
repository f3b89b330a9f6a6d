#!/usr/bin/env bash
# Starts the shipped Windows game under wine COUNT times in a row, each time to
# the title picture on the screen and the title's sound in a private
# PulseAudio null sink, then closes its window and wants exit code 0. The first
# half of the launches run without a window manager, the second half under
# openbox (when it is installed). A launch that does not reach the title within
# 10 s, or does not end within 20 s of the close, fails the run; its log.txt
# and the stacks of its threads (winedbg's Windows side, gdb's Unix side) are
# kept in WORK_DIR/launch_N/. Each launch starts wine's server afresh. Prints launch-to-title min/median/max.
# usage: run_wine_launches.sh ZIP X11_PROBE CAPTURE_CHECK WORK_DIR WINEPREFIX [COUNT]
set -u
zip=$(realpath "$1")
probe=$(realpath "$2")
checker=$(realpath "$3")
work=$(realpath -m "$4")
prefix=$(realpath -m "$5")
count=${6:-20}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=game_session_lib.sh
source "$here/game_session_lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"

wm_pid=""
unpack_shipped_game "$zip"

# A window manager reparents the game's window into its frame: the window is
# found by its title anywhere in the tree, not only among the root's children.
windows_named() { xdotool search --name "^$1\$" 2>/dev/null; }

now_ms() { date +%s%3N; }

# The stacks of every thread of the hung game, both sides of wine.
keep_stacks() {  # keep_stacks DIR
  local dir=$1
  timeout 60 "$wine_loader" winedbg --command "bt all" >"$dir/winedbg_bt_all.txt" 2>&1
  if command -v gdb >/dev/null && [ -n "$app_pid" ]; then
    timeout 60 gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$dir/gdb_threads.txt" 2>&1
  fi
  for task in /proc/"$app_pid"/task/*; do
    echo "$(basename "$task") $(cat "$task/comm" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
  done >"$dir/threads_wchan.txt" 2>/dev/null
}

# A launch that crashed leaves a core dump in $work (the kernel's pattern
# "core"): its threads' stacks are kept, the dump itself is not.
keep_core_stacks() {  # keep_core_stacks DIR
  local core
  for core in "$work"/core*; do
    [ -f "$core" ] || continue
    command -v gdb >/dev/null &&
      timeout 120 gdb -batch -ex "thread apply all bt" "$wine_loader" "$core" >"$1/gdb_core_threads.txt" 2>&1
    rm -f "$core"
  done
}

title_reached() { screen_shows title title && audio_sounds_after "$capture" "$launch_bytes"; }

ulimit -c unlimited 2>/dev/null
start_xvfb
make_wine_prefix
start_pulse
start_capture "$work/sound.raw"

times=()
failed=0
with_wm_from=$((count / 2 + 1))
for launch in $(seq 1 "$count"); do
  if [ "$launch" -eq "$with_wm_from" ] && command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    note "launches $launch to $count under openbox"
  fi
  rm -f "$work/log.txt"
  launch_bytes=$(file_size "$capture")
  started=$(now_ms)
  start_app "$wine_loader" nevrin3d.exe
  main_window=""
  wait_until 10 window_up_or_app_gone
  main_window=$(windows_named "Velkor Engine" | head -1)
  if [ -n "$main_window" ] && wait_until $((10 - (($(now_ms) - started) / 1000))) title_reached; then
    took=$(($(now_ms) - started))
    times+=("$took")
    "$probe" close "$main_window"
    if wait_app_exit 20 && [ "$app_rc" -eq 0 ]; then
      note "launch $launch: title after $took ms, closed with 0"
      # Each launch starts wine afresh, as a player's first launch does.
      stop_wine
      continue
    fi
    why="exit code ${app_rc:-none (still running 20 s after the close)}"
  else
    why="no title within 10 s"
  fi
  failed=$((failed + 1))
  dir="$work/launch_$launch"
  mkdir -p "$dir"
  cp "$work/log.txt" "$work/app.out" "$work/title.png" "$dir/" 2>/dev/null
  [ -n "$app_pid" ] && keep_stacks "$dir"
  keep_core_stacks "$dir"
  # A slow launch and a hung one both fail; the report tells them apart.
  if [ "$why" = "no title within 10 s" ] && [ -n "$main_window" ] && app_running; then
    if wait_until 50 title_reached; then
      why="$why (slow: the title came after $((($(now_ms) - started) / 1000)) s)"
    else
      why="$why (hung: no title after 60 s either)"
    fi
  fi
  echo "LAUNCH $launch FAILED: $why; log.txt ends: $(tail -c 200 "$dir/log.txt" 2>/dev/null | tr -d '\r' | tr '\n' '|')" \
    "(log, pictures and stacks in $dir)"
  stop_app
  stop_wine
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
reached=${#times[@]}
if [ "$reached" -gt 0 ]; then
  min=$(head -1 <<<"$sorted")
  max=$(tail -1 <<<"$sorted")
  median=$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }' <<<"$sorted")
fi
echo "REPORT: wine launches reaching the title: $reached of $count; launch to title min/median/max" \
  "${min:-?}/${median:-?}/${max:-?} ms; load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$work/report.txt"
[ "$failed" -eq 0 ] || fail "$failed of $count launches failed"
echo "PASS: $count wine launches"
