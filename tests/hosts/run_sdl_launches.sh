#!/usr/bin/env bash
# Starts the Linux game (SDL host) COUNT times under one Xvfb and one private
# PulseAudio null sink, each time to the title (its picture on the root window
# and its music in the sink) and then a close. A launch that does not reach
# the title within 10 s fails the test, with its log.txt and the stacks of
# its threads (gdb) kept in its folder. Reports launch-to-title min/median/max.
# usage: run_sdl_launches.sh GAME DATA_DIR X11_PROBE CAPTURE_CHECK WORK_DIR [COUNT]
set -u
game=$(realpath "$1")
data=$(realpath "$2")
probe=$(realpath "$3")
checker=$(realpath "$4")
run_dir=$(realpath -m "$5")
count=${6:-20}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=game_session_lib.sh
source "$here/game_session_lib.sh"

picture_from_root=1
work=$run_dir
start_linux_game_run "$data"
start_capture "$run_dir/sound.raw"

# The title's music: the last half second of the capture is louder than -40 dBFS.
title_sounds() {
  local end
  end=$(file_size "$capture")
  at_least "$("$checker" level "$capture" $((end - second_bytes / 2)) "$end" | cut -d' ' -f1)" -40
}
title_reached() { save_picture "$work/title.png" && is_title "$work/title.png" && title_sounds; }
title_or_gone() { title_reached || app_gone; }

# The stacks of every thread of a launch that hung, beside its log.txt.
keep_stacks() {
  gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$work/stacks.txt" 2>&1
  note "stacks of its threads: $work/stacks.txt; its log: $work/log.txt"
  sed 's/\r$//' "$work/log.txt" 2>/dev/null | tail -20
}

times=()
hung=()
for launch in $(seq 1 "$count"); do
  work="$run_dir/launch_$launch"
  mkdir -p "$work"
  ln -s "$data" "$work/data"
  begin=$(date +%s%N)
  start_app "$game"
  deadline=$((SECONDS + 10))
  until title_or_gone || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
  if ! title_reached; then
    note "launch $launch did not reach the title within 10 s"
    hung+=("$launch")
    app_running && keep_stacks
    stop_app
    continue
  fi
  times+=("$((($(date +%s%N) - begin) / 1000000))")
  wait_for_main_window 5
  "$probe" close "$main_window" || fail "launch $launch: could not ask the window to close"
  wait_app_exit 20 || { keep_stacks; fail "launch $launch: the game did not end after its window was closed"; }
  [ "$app_rc" -eq 0 ] || fail "launch $launch: exit code $app_rc after closing the window, want 0"
  expect_nothing_left
  rm -rf "$work"
done
work=$run_dir

reached=${#times[@]}
summary="no launch reached the title"
if [ "$reached" -gt 0 ]; then
  summary=$(printf '%s\n' "${times[@]}" | sort -n |
    awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
      printf "launch to title %.2f / %.2f / %.2f s (min / median / max)", t[1] / 1000, m / 1000, t[NR] / 1000 }')
fi
echo "REPORT: Linux launches: $reached of $count reached the title within 10 s; $summary;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs" | tee "$run_dir/report.txt"
[ "${#hung[@]}" -eq 0 ] || fail "launches that did not reach the title: ${hung[*]} (see $run_dir/launch_N)"
echo "PASS: $count launches of the Linux game"
