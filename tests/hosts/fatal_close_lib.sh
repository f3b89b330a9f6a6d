# The fatal path with the window closed instead of the message box answered
# (sourced after host_run_lib.sh, bash). Win32: a failure still ends the
# process with 1 when the user closes the main window while the box is open.
#
# run_fatal_close_session WINDOW_SECONDS TEXT KEY (start_app first)
run_fatal_close_session() {
  open_fatal_box "$1" "$2" "$3" "its window was closed"
  "$probe" close "$main_window" || fail "could not ask the window to close"
  wait_app_exit 30 || fail "the program did not end when its window was closed under the message box"
  [ "$app_rc" -eq 1 ] || fail "exit code $app_rc after closing the window under a fatal error's box, want 1"
  note "window closed under the message box: exit code 1"
}
