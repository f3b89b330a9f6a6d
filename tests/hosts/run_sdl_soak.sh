#!/usr/bin/env bash
# A long session of the Linux game (SDL host) as a player has it, under Xvfb
# with its sound played into a private PulseAudio null sink in real time:
# the title left alone a minute, the intro to its end, play (walking, turning,
# shooting), death, the title again, a second game, death, the title, close.
# Checks the process's memory (flat after the first minute), the dropouts of
# the sound, the screens as the root window shows them, log.txt and the exit
# code; the figures go to report.txt.
# usage: run_sdl_soak.sh GAME DATA_DIR X11_PROBE CAPTURE_CHECK WORK_DIR [PLAY_SECONDS]
set -u
game=$(realpath "$1")
data=$(realpath "$2")
probe=$(realpath "$3")
checker=$(realpath "$4")
work=$(realpath -m "$5")
play_seconds=${6:-80}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=game_session_lib.sh
source "$here/game_session_lib.sh"

picture_from_root=1
rss_pid=""
start_linux_game_run "$data"
trap 'stop_pid "$rss_pid"; stop_app; stop_pulse; stop_xvfb' EXIT
start_capture "$work/sound.raw"
start_app "$game"

# Walks, turns and shoots for SECONDS (keys held as a player holds them).
play_for() {
  local until=$((SECONDS + $1))
  point_at "$main_window"
  while [ "$SECONDS" -lt "$until" ]; do
    hold_key Up 2
    hold_key Left 0.6
    xdotool key space
    sleep 0.5
    hold_key Down 1
    hold_key Right 0.8
    xdotool key space
    sleep 0.5
  done
}

# Play, then Esc (unless a creature ended the game first): the death screen.
play_to_death() {
  mark "play$1_start"
  play_for "$play_seconds"
  mark "play$1_end"
  xdotool key Escape
  expect_screen 30 death "death$1"
  sleep 3
  xdotool key Return
  expect_screen 20 title "title_after$1"
}

wait_for_main_window 120
expect_screen 120 title title
started=$SECONDS
sample_rss "$started" &
rss_pid=$!
note "title shown; leaving it alone a minute"
mark title_start
sleep 60
mark title_end

point_at "$main_window"
xdotool key space
expect_screen 20 intro intro
mark intro_start
# The briefing is about 40 s and fades out into exact silence, the start line
# follows: dropouts are counted over its first 35 s.
sleep 35
mark intro_end
sleep 10
xdotool key Return
play_to_death 1

note "the second game"
sleep 5
point_at "$main_window"
xdotool key space
expect_screen 20 intro intro2
sleep 5
xdotool key Return
play_to_death 2
sleep 10
mark end

"$probe" close "$main_window" || fail "could not ask the window to close"
wait_app_exit 60 || fail "the game did not end after its window was closed"
[ "$app_rc" -eq 0 ] || fail "exit code $app_rc after closing the window, want 0"
stop_pid "$capture_pid"
capture_pid=""
stop_pid "$rss_pid"
rss_pid=""
expect_nothing_left
check_game_log
session_seconds=$((SECONDS - started))
[ "$session_seconds" -ge 300 ] || fail "the session took $session_seconds s, want at least 300"

# Memory: the RSS a minute after the title against the last sample.
rss_at() { awk -v t="$1" '$1 >= t { print $2; exit }' "$work/rss.txt"; }
rss_first_minute=$(rss_at 60)
read -r last_second rss_last < <(tail -1 "$work/rss.txt")
[ -n "$rss_first_minute" ] && [ "$last_second" -gt 120 ] || fail "too few memory samples in $work/rss.txt"
growth=$(awk -v a="$rss_first_minute" -v b="$rss_last" -v t="$last_second" \
  'BEGIN { printf "%.2f", (b - a) / 1024 / ((t - 60) / 60) }')
memory="RSS $((rss_first_minute / 1024)) MB at 1 min, $(($(rss_at 300) / 1024)) MB at 5 min, $((rss_last / 1024)) MB at $last_second s ($growth MB a minute after the first)"
at_most "$growth" 5 || fail "memory grows: $memory"

# Dropouts where the game keeps sounding: the title music, the briefing,
# and play (ambience, steps, shots, the radio). The screens' quiet between
# lines and the fades are exact silence of their own and are left out.
report_soak "Linux soak, $session_seconds s from the title, exit code 0; $memory" \
  "device underruns $underruns (whole run)" -- title intro play1 play2
echo "PASS: the Linux soak"
