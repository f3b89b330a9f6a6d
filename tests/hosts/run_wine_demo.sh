#!/usr/bin/env bash
# Runs the Windows executables under wine and a private Xvfb: the host demo
# (window, frames, keys, waveOut audio captured through ALSA's file plugin,
# close with 0, the fatal path with 1, also when the window is closed under its
# message box, the command line, Ж typed on a Russian layout and code page)
# and, when given, the
# game in a folder without its data (the fatal path of a missing file).
# usage: run_wine_demo.sh DEMO_EXE X11_PROBE WORK_DIR WINEPREFIX [GAME_EXE]
set -u
demo=$(realpath "$1")
probe=$(realpath "$2")
work=$(realpath -m "$3")
prefix=$(realpath -m "$4")
game=${5:+$(realpath "$5")}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"
# shellcheck source=wine_lib.sh
source "$here/wine_lib.sh"
# shellcheck source=fatal_close_lib.sh
source "$here/fatal_close_lib.sh"
# shellcheck source=cyrillic_key_lib.sh
source "$here/cyrillic_key_lib.sh"

rm -rf "$work"
mkdir -p "$work"

# waveOut goes through wine's ALSA driver to ALSA's default device, here a
# file: what the game plays lands in $work/audio.raw (raw 16-bit stereo).
cat >"$work/asound.conf" <<ALSA
pcm.!default {
  type file
  slave.pcm "null"
  file "$work/audio.raw"
  format "raw"
}
ALSA
alsa_conf=/usr/share/alsa/alsa.conf
export ALSA_CONFIG_PATH="$alsa_conf:$work/asound.conf"

windows_gone() { [ -z "$(windows_named "Velkor Engine")" ]; }

cleanup() {
  stop_app
  stop_wine
  stop_xvfb
}
trap cleanup EXIT
trap "exit 124" TERM INT HUP

start_xvfb
make_wine_prefix

cp "$demo" "$work/velkor_host_demo.exe"

note "demo: window, frames, keys, audio, close"
start_app "$wine_loader" velkor_host_demo.exe alpha "two words"
run_demo_session "$work/audio.raw" 90 3
cp "$work/log.txt" "$work/log_run.txt"

note "demo: Ж on a Russian keyboard layout and code page"
run_cyrillic_key_session 90 "$wine_loader" velkor_host_demo.exe

note "demo: the fatal path"
rm -f "$work/log.txt"
start_app "$wine_loader" velkor_host_demo.exe
run_fatal_session 90 "$demo_fatal_text" f
wait_until 20 windows_gone || fail "windows left after the fatal path"

note "demo: the window closed under the fatal path's message box"
rm -f "$work/log.txt"
start_app "$wine_loader" velkor_host_demo.exe
run_fatal_close_session 90 "$demo_fatal_text" f
wait_until 20 windows_gone || fail "windows left after the fatal path"

note "demo: a quoted folder ending in a backslash"
rm -f "$work/log.txt"
# cmd hands the line over as written, so the program sees "C:\games\" itself.
printf 'velkor_host_demo.exe "C:\\games\\"\r\n' >"$work/quoted.bat"
start_app "$wine_loader" cmd /c quoted.bat
expect_log 90 "demo: first frame presented"
expect_log 5 "demo: arguments 2"
expect_log 5 'demo: argument 1 [C:\games\]'
main_window=$(windows_named "Velkor Engine" | head -1)
"$probe" close "$main_window" || fail "could not ask the window to close"
wait_until 30 windows_gone || fail "the window stayed after it was closed"
wait_app_exit 30 || fail "cmd did not end"

if [ -n "$game" ]; then
  note "game without its data: the fatal path"
  mkdir -p "$work/game"
  cp "$game" "$work/game/nevrin3d.exe"
  game_dir=$work
  work="$work/game"
  start_app "$wine_loader" nevrin3d.exe
  run_fatal_session 90 "Error in ReadFile. Can't open the file, file_name: data/"
  work=$game_dir
fi

echo "PASS: wine runs"
