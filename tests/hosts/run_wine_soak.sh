#!/usr/bin/env bash
# A long session of the shipped Windows game under wine, Xvfb and a private
# PulseAudio null sink recorded in real time, as a player spends it: the title
# left alone for TITLE_SECONDS, the intro to its end, play (walking, turning
# and shooting), death, the title again, a second game to its death, the title,
# a close. Checks: the picture on the screen (read from the root window), the
# game process's RSS (sampled every 5 s) flat after the first minute, no
# dropouts (runs of exact zeros of 0.3 ms or more) in the title music, the
# briefing and play beyond the allowance of check_dropouts (two a minute, more
# on a loaded machine), no error in log.txt, exit code 0.
# usage: run_wine_soak.sh ZIP X11_PROBE CAPTURE_CHECK WORK_DIR WINEPREFIX [TITLE_SECONDS]
set -u
zip=$(realpath "$1")
probe=$(realpath "$2")
checker=$(realpath "$3")
work=$(realpath -m "$4")
prefix=$(realpath -m "$5")
title_seconds=${6:-60}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=game_session_lib.sh
source "$here/game_session_lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"

rss_pid=""
unpack_shipped_game "$zip"

start_xvfb
make_wine_prefix
start_pulse
start_capture "$work/sound.raw"
start_app "$wine_loader" nevrin3d.exe
session_start=$SECONDS

# Wine runs the game in the process it was started as.
sample_rss "$session_start" &
rss_pid=$!

step() { note "$(($SECONDS - session_start)) s: $*"; }

# One stretch of play: walk, turn, shoot, ROUNDS times.
play_rounds() {  # play_rounds ROUNDS
  local round
  for round in $(seq 1 "$1"); do
    hold_key Up 2
    hold_key Left 1
    xdotool key space
    sleep 0.5
    hold_key Right 1
    hold_key Down 1
    xdotool key space
    sleep 0.5
  done
}

wait_for_main_window 120
expect_screen 120 title title
step "title; left alone for $title_seconds s"
mark title_start
sleep "$title_seconds"
mark title_end

point_at "$main_window"
xdotool key space
expect_screen 20 intro intro
mark intro_start
step "intro; played to its end"
# The briefing lasts about 40 s and fades out into exact silence before the
# start line: dropouts are counted over its first 35 s. Its end is the first
# quiet second after it.
sleep 35
mark intro_end
wait_until 35 last_second_quiet || fail "the intro's voice did not end within 70 s"
step "intro over"

xdotool key Return
wait_until 40 last_second_quiet || fail "the sound stayed loud for 40 s after the game started"
step "playing: walking, turning, shooting"
mark play1_start
play_rounds 8
mark play1_end
xdotool key Escape
expect_screen 20 death death
step "death screen"
sleep 5
xdotool key Return
expect_screen 20 title title_again
step "title again"
sleep 10

xdotool key space
expect_screen 20 intro intro_again
xdotool key Return
sleep 1
xdotool key Return
wait_until 40 last_second_quiet || fail "the sound stayed loud for 40 s after the second game started"
step "second game"
mark play2_start
play_rounds 6
mark play2_end
xdotool key Escape
expect_screen 20 death death_again
xdotool key Return
expect_screen 20 title title_last
step "title; left alone until the session has lasted 5 minutes"
[ $((SECONDS - session_start)) -lt 305 ] && sleep $((305 - (SECONDS - session_start)))
save_picture "$work/title_last.png" && is_title "$work/title_last.png" || fail "the title went from the screen"
session_seconds=$((SECONDS - session_start))

"$probe" close "$main_window" || fail "could not ask the window to close"
wait_app_exit 60 || fail "the game did not end after its window was closed"
[ "$app_rc" -eq 0 ] || fail "exit code $app_rc after closing the window, want 0"
stop_pid "$capture_pid"
capture_pid=""
note "closed with exit code 0 after $session_seconds s"
check_game_log

# Memory: from the first sample at or after 60 s to the last one.
read -r first_at first_rss <<<"$(awk '$1 >= 60 { print; exit }' "$work/rss.txt")"
read -r last_at last_rss <<<"$(tail -1 "$work/rss.txt")"
[ -n "${first_rss:-}" ] && [ -n "${last_rss:-}" ] && [ "$last_at" -gt "$first_at" ] || fail "too few RSS samples"
read -r rss_at_5min <<<"$(awk '$1 >= 300 { print $2; exit }' "$work/rss.txt")"
growth=$(awk -v a="$first_rss" -v b="$last_rss" -v t0="$first_at" -v t1="$last_at" \
  'BEGIN { printf "%.2f", (b - a) / 1024 / ((t1 - t0) / 60) }')
at_most "$growth" 5 || fail "RSS grew by $growth MB a minute after the first minute ($first_rss kB at ${first_at} s, $last_rss kB at ${last_at} s)"

# Dropouts where the game keeps sounding: the title music, the briefing's
# first 35 s, and both games' play (ambience, steps, shots, the radio).
report_soak "wine soak $session_seconds s: RSS $((first_rss / 1024)) MB at ${first_at} s, $(( ${rss_at_5min:-$last_rss} / 1024 )) MB at 5 min, $((last_rss / 1024)) MB at ${last_at} s ($growth MB/min)" \
  "device underruns $underruns (whole run)" -- title intro play1 play2
echo "PASS: the Windows game under wine, a $session_seconds s session"
