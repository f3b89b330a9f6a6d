#!/usr/bin/env bash
# Runs the Linux host demo under a private Xvfb with SDL's disk audio driver.
# usage: run_sdl_demo.sh DEMO X11_PROBE WORK_DIR (run|fatal|nodisplay|noaudio)
set -u
demo=$(realpath "$1")
probe=$(realpath "$2")
work=$(realpath -m "$3")
scenario=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=host_run_lib.sh
source "$here/host_run_lib.sh"

rm -rf "$work"
mkdir -p "$work"
cleanup() {
  stop_app
  stop_xvfb
}
trap cleanup EXIT
trap "exit 124" TERM INT HUP

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/audio.raw"
export LIBGL_ALWAYS_SOFTWARE=1

case "$scenario" in
  run)
    start_xvfb
    start_app "$demo" alpha "two words"
    run_demo_session "$work/audio.raw" 30 3
    ;;
  fatal)
    start_xvfb
    start_app "$demo"
    run_fatal_session 30 "$demo_fatal_text" f
    ;;
  nodisplay)
    # No display: the fatal text, in the host's own words, goes to stderr
    # only, and the exit code is 1.
    unset DISPLAY WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11
    start_app "$demo"
    wait_app_exit 30 || fail "the program did not end without a display"
    [ "$app_rc" -eq 1 ] || fail "exit code $app_rc without a display, want 1"
    what="Velkor Engine: Can't open the game window: SDL's video did not start (SDL: "
    check="). Check that DISPLAY names a running X server"
    grep -qF "$what" "$work/app.out" && grep -qF "$check" "$work/app.out" || fail "no fatal text on stderr"
    expect_log 1 "Can't open the game window: SDL's video did not start"
    if grep -q "WIN07" "$work/app.out"; then fail "the Windows error code on Linux"; fi
    ;;
  noaudio)
    # No sound driver works: a message box says so in SDL's terms, with what
    # to check, and the exit code is 1.
    export SDL_AUDIODRIVER=no_such_driver
    start_xvfb
    start_app "$demo"
    run_fatal_session 30 "Can't start the sound: SDL has no audio driver that works here ("
    expect_log 1 "Check that a sound card or a sound server (PulseAudio or PipeWire) is available"
    if log_has "waweOutOpen"; then fail "the Windows call named on Linux"; fi
    # A driver that starts but cannot open its output.
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/no/such/folder/audio.raw"
    rm -f "$work/log.txt"
    start_app "$demo"
    run_fatal_session 30 "Can't open the sound output through SDL's disk driver: "
    expect_log 1 "or choose another driver with SDL_AUDIODRIVER"
    if log_has "waweOutOpen"; then fail "the Windows call named on Linux"; fi
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
