#!/usr/bin/env bash
# Runs the Linux host demo under a private Xvfb with SDL's disk audio driver.
# usage: run_sdl_demo.sh DEMO X11_PROBE WORK_DIR (run|fatal|fatal_wm|nodisplay|noaudio)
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
  fatal | fatal_wm)
    # The fatal error's box answered by Enter, by Esc and by closing the
    # window under it, without a window manager and with one.
    start_xvfb
    [ "$scenario" = fatal_wm ] && start_window_manager
    for answer in Return Escape close; do
      rm -f "$work/log.txt"
      start_app "$demo"
      run_fatal_answer_session 30 "$demo_fatal_text" f "$answer"
    done
    ;;
  nodisplay)
    # No display to show a window on: a fatal error in the host's words on
    # stderr and in log.txt, exit code 1, before any sound is played. SDL
    # itself falls back to its off-screen driver when no display is named.
    what="Velkor Engine: Can't open the game window: "
    check=". Check that DISPLAY names a running X server"
    # "DISPLAY SDL_VIDEODRIVER what SDL said": - for unset.
    cases=(
      "- - there is no display to show it on (SDL's \"offscreen\" video driver draws nowhere; neither DISPLAY nor WAYLAND_DISPLAY is set)"
      "set offscreen there is no display to show it on (SDL's \"offscreen\" video driver draws nowhere)"
      "- x11 SDL's video did not start (SDL: "
    )
    start_xvfb
    display=$DISPLAY
    for case in "${cases[@]}"; do
      read -r with_display driver said <<<"$case"
      unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
      [ "$with_display" = set ] && export DISPLAY=$display
      [ "$driver" != - ] && export SDL_VIDEODRIVER=$driver
      rm -f "$work/log.txt" "$work/audio.raw"
      start_app "$demo"
      wait_app_exit 30 || fail "the program did not end without a display ($case)"
      [ "$app_rc" -eq 1 ] || fail "exit code $app_rc without a display ($case), want 1"
      grep -qF "$what$said" "$work/app.out" && grep -qF "$check" "$work/app.out" ||
        fail "no fatal text on stderr ($case)"
      expect_log 1 "Can't open the game window: $said"
      [ -e "$work/audio.raw" ] && fail "the sound started without a display ($case)"
      if grep -q "WIN07" "$work/app.out"; then fail "the Windows error code on Linux"; fi
      note "no display ($case): fatal error, exit code 1, no sound"
    done
    export DISPLAY=$display
    unset SDL_VIDEODRIVER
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
