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
