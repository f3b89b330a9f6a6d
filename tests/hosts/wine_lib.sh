# Wine for the runs of the Windows executables (sourced after host_run_lib.sh,
# bash): the loader, the server, and a private 64-bit prefix without Mono or
# Gecko, made the first time it is needed (about a minute).
# The caller sets: prefix (the prefix's folder) and work.

wine_loader=$(command -v wine64 || true)
[ -n "$wine_loader" ] || wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || wine_loader=$(command -v wine || true)
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
[ -x "$wine_loader" ] || fail "wine is not installed"

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko install dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# make_wine_prefix: needs the display (wineboot opens windows).
make_wine_prefix() {
  [ -f "$prefix/system.reg" ] && return 0
  note "making the wine prefix $prefix (the first time takes a while)"
  mkdir -p "$prefix"
  timeout 300 "$wine_loader" wineboot --init >"$work/wineboot.out" 2>&1 || fail "wineboot failed"
  timeout 120 "$wineserver" -w
}

# Ends the wineserver of our own prefix and every process it runs.
stop_wine() { "$wineserver" -k >/dev/null 2>&1; }

# The shipped zip unpacked into a fresh $work, as a player unpacks it; the
# run's own files (pictures, sound, servers' sockets) lie beside the game.
# Whatever the script started is stopped when it ends (rss_pid and wm_pid when
# the script sets them).
unpack_shipped_game() {  # unpack_shipped_game ZIP
  rm -rf "$work"
  mkdir -p "$work"
  trap stop_wine_run EXIT
  trap "exit 124" TERM INT HUP
  (cd "$work" && cmake -E tar xf "$1") || fail "could not unpack $1"
  [ -f "$work/nevrin3d.exe" ] && [ -f "$work/data/ruvar.bor" ] || fail "the zip lacks nevrin3d.exe or data/"
}
stop_wine_run() {
  stop_pid "${rss_pid:-}"
  stop_app
  stop_wine
  stop_pid "${wm_pid:-}"
  stop_pulse
  stop_xvfb
}

# The picture a player sees: read from the screen (the root window) over the
# game's window, with or without a window manager. Wine keeps a GL child
# window's picture in an off-screen X window of its own; the screen shows only
# what reaches the window itself.
picture_windows() { echo "$1"; }
colours_match() {  # colours_match WINDOW "FX FY R G B" ...: each channel within 40
  local window=$1 spec fx fy r g b got gr gg gb pair want have diff
  shift
  for spec in "$@"; do
    read -r fx fy r g b <<<"$spec"
    got=$("$probe" screen-pixels "$window" "$fx" "$fy") || return 1
    read -r gr gg gb <<<"$got"
    for pair in "$r:$gr" "$g:$gg" "$b:$gb"; do
      want=${pair%%:*} have=${pair##*:}
      diff=$((want > have ? want - have : have - want))
      [ "$diff" -le 40 ] || { last_colour="$fx,$fy: got $got, want $r $g $b"; return 1; }
    done
  done
}
save_picture() {  # save_picture FILE: the screen over the game's window, as PNG
  "$probe" screen-save "$main_window" "$1"
}
