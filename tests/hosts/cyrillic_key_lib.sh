# A Cyrillic key typed into the Windows demo under wine (sourced after
# host_run_lib.sh, bash).
#
# The Win32 window is ANSI, so WM_CHAR brings a byte of the Russian code page
# (1251): Ж is 0xC6 there, which read as UTF-16 would be Æ. Wine takes its ANSI
# code page from the locale: under C it is 1252, where Ж has no byte and
# arrives as "?". So the program runs under ru_RU.UTF-8, made here in $work
# (the system's locales stay as they are), and the X server gets the us,ru
# layout, on which xdotool finds Ж and q among the keys. Without them in the
# map xdotool rebinds a spare key for each press, and wine may read the map
# before or after the rebinding: keys go missing. Xvfb must run with -noreset,
# or the layout is lost when the last client disconnects.
#
# run_cyrillic_key_session WINDOW_SECONDS COMMAND...: COMMAND starts the demo.
run_cyrillic_key_session() {
  local slow=$1
  shift
  local locales="$work/locale"
  mkdir -p "$locales"
  localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >"$work/localedef.out" 2>&1
  [ -s "$locales/ru_RU.UTF-8/LC_CTYPE" ] || fail "could not make the ru_RU.UTF-8 locale (is the locales package installed?)"
  setxkbmap -layout us,ru || fail "setxkbmap could not set the us,ru layout"
  setxkbmap -query | grep -q '^layout: *us,ru$' || fail "the X server did not keep the us,ru layout"

  rm -f "$work/log.txt"
  start_app env LOCPATH="$locales" LC_ALL=ru_RU.UTF-8 "$@"
  wait_for_main_window "$slow"
  expect_log "$slow" "demo: first frame presented"
  point_at "$main_window"
  xdotool key Cyrillic_ZHE q
  # The log is UTF-8: U+0416 is the bytes D0 96.
  wait_until 10 log_has "demo: text Ж" || fail "Ж (U+0416) did not arrive as a character"
  expect_log 5 "demo: text q"
  note "Ж and q arrived as characters"

  "$probe" close "$main_window" || fail "could not ask the window to close"
  wait_app_exit 30 || fail "the program did not end after its window was closed"
  [ "$app_rc" -eq 0 ] || fail "exit code $app_rc after closing the window, want 0"
  setxkbmap -layout us || fail "setxkbmap could not set the us layout back"
}
