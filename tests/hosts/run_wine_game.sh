#!/usr/bin/env bash
# Plays the shipped Windows game under wine, Xvfb and a private PulseAudio
# server, as a player gets it: the zip unpacked into a fresh folder and
# nevrin3d.exe started there with its data. The scripted game and its checks
# are in game_session_lib.sh; the title screen plays TITLE_SECONDS of music in
# real time, over which the sound device's underruns are reported.
# usage: run_wine_game.sh ZIP X11_PROBE CAPTURE_CHECK WORK_DIR WINEPREFIX [TITLE_SECONDS]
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
# After game_session_lib.sh: the pictures are read from the screen.
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"

unpack_shipped_game "$zip"
note "unpacked $zip into $work"

start_xvfb
make_wine_prefix
start_pulse
start_capture "$work/sound.raw"
start_app "$wine_loader" nevrin3d.exe
run_game_session 240 "$title_seconds"
echo "PASS: the Windows game under wine"
