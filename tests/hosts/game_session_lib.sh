# The scripted game shared by the runs of the real NEVRIN 3D under Xvfb
# (sourced after host_run_lib.sh, bash): a private PulseAudio server whose
# null sink consumes the sound in real time while parec records it, keys
# typed into the window, pictures of the screens, the sound of each step,
# log.txt and the exit code.
#
# The caller sets: work, probe, checker (velkor_capture_check); it starts the
# game with start_app after start_pulse and start_capture.

pulse_pid=""
capture_pid=""

# The start of a run of the Linux game: a fresh $work that holds DATA_DIR as
# data/, Xvfb and the sound server started, everything stopped on exit.
start_linux_game_run() {  # start_linux_game_run DATA_DIR
  rm -rf "$work"
  mkdir -p "$work"
  trap 'stop_app; stop_pulse; stop_xvfb' EXIT
  trap "exit 124" TERM INT HUP
  [ -f "$1/ruvar.bor" ] || fail "no game data in $1"
  ln -s "$1" "$work/data"
  export SDL_AUDIODRIVER=pulseaudio LIBGL_ALWAYS_SOFTWARE=1
  start_xvfb
  start_pulse
}
capture=""
declare -A marks

# A server of our own on a socket in $work: nothing of the machine's sound
# setup is used or touched. The null sink plays in real time, like a card.
start_pulse() {
  command -v pulseaudio >/dev/null || fail "pulseaudio is not installed"
  command -v parec >/dev/null || fail "parec (pulseaudio-utils) is not installed"
  local dir="$work/pulse"
  mkdir -p "$dir"
  chmod 700 "$dir"
  cat >"$dir/server.pa" <<PA
load-module module-null-sink sink_name=capture rate=44100 channels=2 format=s16le
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/socket
set-default-sink capture
PA
  printf 'autospawn = no\n' >"$dir/client.conf"
  export PULSE_SERVER="unix:$dir/socket" PULSE_CLIENTCONFIG="$dir/client.conf"
  XDG_RUNTIME_DIR="$dir" HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=stderr -F "$dir/server.pa" >"$dir/server.log" 2>&1 &
  pulse_pid=$!
  wait_until 30 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start (see $dir/server.log)"
  note "PulseAudio null sink on $PULSE_SERVER (pid $pulse_pid)"
}

stop_pulse() {
  stop_pid "$capture_pid"
  capture_pid=""
  stop_pid "$pulse_pid"
  pulse_pid=""
}

# Records what reaches the sink, with little buffering so that the bytes on
# disk keep up with the clock: an offset into the file is a moment of the run.
start_capture() {
  capture=$1
  parec -d capture.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=20 >"$capture" \
    2>"$work/parec.log" &
  capture_pid=$!
  wait_until 20 audio_grew "$capture" 0 || fail "parec records nothing"
}

mark() {
  marks[$1]=$(file_size "$capture")
  echo "$1 ${marks[$1]}" >>"$work/marks.txt"
}
# One second of capture in bytes.
second_bytes=176400

measure() {  # measure WHAT FROM_MARK TO_MARK
  "$checker" "$1" "$capture" "${marks[$2]}" "${marks[$3]}"
}

# at_least VALUE MIN: compares decimals (dB, shares) in awk.
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }
at_most() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v <= m) }'; }

# The game's picture, saved as PNG: wine draws GL into a window of its own
# (see picture_windows), so the first window whose picture is not all black.
# With picture_from_root=1, the screen as a player sees it: the root window
# (the SDL window fills it).
picture_from_root=""
save_picture() {  # save_picture FILE
  if [ -n "$picture_from_root" ]; then
    "$probe" save "$(xwininfo -root | awk '/Window id:/ { print $4 }')" "$1" 2>/dev/null
    return
  fi
  local window
  for window in $(picture_windows "$main_window"); do
    "$probe" save "$window" "$1" 2>/dev/null || continue
    [ "$("$checker" bright "$1" 0 0 1 1)" != "0.0000" ] && return 0
  done
  return 1
}
bright_in() { "$checker" bright "$1" "${@:2}"; }

# The screens, told apart by where their light is (fractions of the window, y down).
is_title() {  # the title top left, the headphones in the middle, black top right
  at_least "$(bright_in "$1" 0.05 0.04 0.2 0.1)" 0.02 &&
    at_least "$(bright_in "$1" 0.38 0.33 0.62 0.67)" 0.05 &&
    at_most "$(bright_in "$1" 0.6 0.05 0.95 0.3)" 0.005
}
is_intro() {  # the story across the top, nothing in the middle
  at_least "$(bright_in "$1" 0.05 0.05 0.95 0.3)" 0.03 && at_most "$(bright_in "$1" 0.38 0.33 0.62 0.67)" 0.005
}
is_death() {  # the white plan over most of the screen, the footprints in red
  at_least "$(bright_in "$1" 0 0 1 1)" 0.35 && [ "$("$checker" red "$1" 0 0 1 1)" -ge 10 ]
}
screen_shows() { save_picture "$work/$2.png" && "is_$1" "$work/$2.png"; }
expect_screen() {  # expect_screen SECONDS title|intro|death NAME
  wait_until "$1" screen_shows "$2" "$3" || fail "the $2 screen did not show (last picture: $work/$3.png)"
  note "$2 screen shown: $work/$3.png"
}

# True once the last second of the capture has no sound louder than a quarter
# of full scale (what capture_check steps counts): the story voice is over and
# only the ambience remains.
last_second_quiet() {
  local end
  end=$(file_size "$capture")
  at_most "$("$checker" peak "$capture" $((end - second_bytes)) "$end")" -12.1
}

hold_key() {  # hold_key KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# title (TITLE_SECONDS of music in real time), any key, intro, Enter, the
# story voice, walk, turn, shoot, Esc, the death screen, Enter, the title
# again, close: exit code 0, log.txt, and the sound of every step.
# run_game_session LOAD_SECONDS TITLE_SECONDS
run_game_session() {
  local load_seconds=$1 title_seconds=$2
  wait_for_main_window "$load_seconds"
  expect_screen "$load_seconds" title title
  mark title_start
  sleep "$title_seconds"
  mark title_end

  point_at "$main_window"
  xdotool key space
  expect_screen 20 intro intro
  mark intro_start
  sleep 4
  mark intro_end

  xdotool key Return
  wait_until 30 last_second_quiet || fail "the sound stayed loud for 30 s after the game started"
  mark stand_start
  sleep 1
  mark stand_end
  hold_key Up 3
  sleep 0.5
  mark walk_end
  sleep 0.5
  mark before_turn_start
  sleep 1.2
  mark before_turn_end
  hold_key Left 2
  sleep 0.3
  mark after_turn_start
  sleep 1.2
  mark after_turn_end
  xdotool key space
  sleep 1
  mark shot_end
  xdotool key Escape
  expect_screen 20 death death
  xdotool key Return
  expect_screen 20 title title_again

  "$probe" close "$main_window" || fail "could not ask the window to close"
  wait_app_exit 60 || fail "the game did not end after its window was closed"
  [ "$app_rc" -eq 0 ] || fail "exit code $app_rc after closing the window, want 0"
  stop_pid "$capture_pid"
  capture_pid=""
  note "closed with exit code 0"
  check_game_log
  check_game_sound "$title_seconds"
}

check_game_log() {
  expect_log 1 "Starting the engine."
  expect_log 1 "Sound output underruns: "
  [ "$(tail -c 2 "$work/log.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "log.txt does not end with CR LF"
  if grep -qiE "error|can't" "$work/log.txt"; then fail "log.txt reports an error"; fi
  underruns=$(sed -n 's/^Sound output underruns: \([0-9]*\).*/\1/p' "$work/log.txt" | tail -1)
}

check_game_sound() {
  local title_seconds=$1 level steps before after
  level=$(measure level title_start title_end)
  at_least "${level% *}" -40 || fail "no music on the title screen (RMS $level dBFS)"
  note "title music: RMS $level dBFS"
  level=$(measure level intro_start intro_end)
  at_least "${level% *}" -40 || fail "no intro voice (RMS $level dBFS)"
  note "intro voice: RMS $level dBFS"

  steps=$(measure steps stand_start stand_end)
  [ "$steps" -eq 0 ] || fail "$steps loud sounds while standing still"
  steps=$(measure steps stand_end walk_end)
  # Six steps in three seconds; one may be lost to a late frame or a dropout.
  [ "$steps" -ge 4 ] || fail "$steps footsteps in 3 s of walking, want at least 4"
  note "footsteps: $steps in 3 s of walking"

  before=$(measure balance before_turn_start before_turn_end)
  after=$(measure balance after_turn_start after_turn_end)
  at_least "$(awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; print d < 0 ? -d : d }')" 2 ||
    fail "the left-right balance did not follow the half turn ($before dB before, $after dB after)"
  note "left-right balance: $before dB before the half turn, $after dB after"

  steps=$(measure steps after_turn_end shot_end)
  [ "$steps" -ge 1 ] || fail "no shot heard"
  note "shot heard"

  local dropouts
  dropouts=$(measure dropouts title_start title_end)
  # Also kept in report.txt: ctest shows no output of a test that passed.
  echo "REPORT: $title_seconds s of title music in real time: $underruns device underruns (whole run);" \
    "$(tell_dropouts "$dropouts"); load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs" |
    tee "$work/report.txt"
  check_dropouts "$dropouts" "the title music"
}

# "COUNT SHARE PER_MINUTE LONGEST_MS" of capture_check dropouts, in words.
tell_dropouts() {
  local count share per_minute longest
  read -r count share per_minute longest <<<"$1"
  echo "$count dropouts of 0.3 ms or more ($per_minute a minute, $share% of the time, longest $longest ms)"
}

# The goal is none. A busy machine (the test command runs tests side by side)
# may delay the sound server's client, and under wine its own audio thread
# (0 device underruns, gaps of about 10 ms): two dropouts a minute are
# allowed, and one more a minute for each runnable task per CPU above one.
# The fault this guards against gave 135 a minute.
allowed_dropouts_per_minute() {
  awk -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cpus="$(nproc)" \
    'BEGIN { extra = load / cpus - 1; printf "%.1f", 2 + (extra > 0 ? extra : 0) }'
}
check_dropouts() {  # check_dropouts "COUNT SHARE PER_MINUTE LONGEST_MS" WHAT
  local count share per_minute longest allowed
  read -r count share per_minute longest <<<"$1"
  allowed=$(allowed_dropouts_per_minute)
  at_most "$per_minute" "$allowed" ||
    fail "$2 drops out $per_minute times a minute ($share% of the time), at most $allowed allowed at this load"
}

# A soak's report and its dropout checks: the summary lines given (each
# becomes a REPORT line), then the dropouts of each part between its marks
# PART_start and PART_end, and the load; into WORK/report.txt as well. Fails
# when a part drops out more often than check_dropouts allows.
report_soak() {  # report_soak "SUMMARY LINE" ... -- PART ...
  local lines=() parts=() part
  while [ "$1" != "--" ]; do lines+=("$1"); shift; done
  shift
  parts=("$@")
  local -A found
  for part in "${parts[@]}"; do found[$part]=$(measure dropouts "${part}_start" "${part}_end"); done
  {
    printf 'REPORT: %s\n' "${lines[@]}"
    echo "REPORT: dropouts where the game keeps sounding:"
    for part in "${parts[@]}"; do echo "REPORT:   $part: $(tell_dropouts "${found[$part]}")"; done
    echo "REPORT: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
  } | tee "$work/report.txt"
  for part in "${parts[@]}"; do check_dropouts "${found[$part]}" "the $part sound"; done
}

# "SECONDS_SINCE_START RSS_KB" of the game's process every 5 s into
# $work/rss.txt while it runs (run it in the background).
sample_rss() {  # sample_rss START_SECONDS
  local start=$1 rss
  while rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null) && [ -n "$rss" ]; do
    echo "$((SECONDS - start)) $rss" >>"$work/rss.txt"
    sleep 5
  done
}
