#!/usr/bin/env bash
# Plays the Linux game (SDL host) under Xvfb and a private PulseAudio server,
# from a fresh folder that holds its data: the scripted game of
# game_session_lib.sh, whose title screen plays TITLE_SECONDS of music in real
# time, over which the sound device's underruns are reported.
# usage: run_sdl_game.sh GAME DATA_DIR X11_PROBE CAPTURE_CHECK WORK_DIR [TITLE_SECONDS]
set -u
game=$(realpath "$1")
data=$(realpath "$2")
probe=$(realpath "$3")
checker=$(realpath "$4")
work=$(realpath -m "$5")
title_seconds=${6:-60}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=game_session_lib.sh
source "$here/game_session_lib.sh"

start_linux_game_run "$data"
start_capture "$work/sound.raw"
start_app "$game"
run_game_session 240 "$title_seconds"
echo "PASS: the Linux game"
