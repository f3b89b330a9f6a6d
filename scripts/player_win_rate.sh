#!/usr/bin/env bash
# Plays a range of seeds with the ear-only player, in parallel processes, and
# sorts the games by how they ended, from each game's sound-command trace:
#   scripts/player_win_rate.sh FIRST LAST [JOBS]
# Needs a linux build with its data (cmake --preset linux && cmake --build
# --preset linux). Prints wins with their game time, losses by cause (a win in
# the trace the player did not hear, ambush, first body not found, caught in
# state 6, stopped early on music wrongly heard, time bound, other) and the seeds
# of each class, the wall time per game, and where the rules placed the
# monsters of the last stretch (scripts/player_spawns.py). Traces and
# journals stay in build/linux/win_rate/ (BUILD_DIR=... for another build).
# PLAYER=human plays the player within human limits instead (8 key presses a
# second, hearing 0.3 s late, growls known only by coarse traits); its games
# go to build/linux/win_rate_human/, with its key-rate and reaction figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
first="${1:?usage: player_win_rate.sh FIRST LAST [JOBS]}"
last="${2:?usage: player_win_rate.sh FIRST LAST [JOBS]}"
jobs="${3:-$(nproc)}"
build="${BUILD_DIR:-$root/build/linux}"
runner="$build/tests/player/test_player_win"
[ -x "$runner" ] || { echo "player_win_rate: $runner is missing; build the linux preset first" >&2; exit 1; }
[ -f "$build/data/ruvar.bor" ] || { echo "player_win_rate: $build/data/ruvar.bor is missing; build the game data first" >&2; exit 1; }
player="${PLAYER:-}"
case "$player" in
  "" | human) ;;
  *) echo "player_win_rate: PLAYER is 'human' or unset, not '$player'" >&2; exit 1 ;;
esac
out="$build/win_rate${player:+_$player}"
mkdir -p "$out"

play_one() {
  local seed="$1"
  # The test writes player_seed_<seed>.trace and .journal into its binary dir.
  PLAYER_SEED="$seed" VELKOR_BINARY_DIR="$build" "$runner" --gtest_also_run_disabled_tests \
    --gtest_filter='*FromEnvironment' > "$out/seed_$seed.log" 2>&1 || true
  mv -f "$build/player_seed_$seed.trace" "$out/seed_$seed.trace" 2>/dev/null || true
  mv -f "$build/player_seed_$seed.journal" "$out/seed_$seed.journal" 2>/dev/null || true
}
export -f play_one
export build runner out PLAYER="$player"

started=$(date +%s)
seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'play_one {}'

# A game's end, from its trace and the player's journal: quest voice 7 in the
# trace is a win when the player heard it and the win music after it (else
# win_not_heard); the end-screen music after play began is a death, placed by
# the last quest voice heard. Without either, the journal's "ended" line tells
# a run the player stopped on music it wrongly heard (stopped_early) from one
# that ran to the time bound.
for seed in $(seq "$first" "$last"); do
  trace="$out/seed_$seed.trace"
  [ -f "$trace" ] || { echo "$seed other 0"; continue; }
  ended=$(sed -n 's/^ended //p' "$out/seed_$seed.journal" 2>/dev/null | tail -1)
  awk -v seed="$seed" -v ended="${ended:-none}" '
    $2 ~ /^play/ && $3 ~ /nevrin_quest_[0-9]\.ogg/ {
      n = substr($3, length("data/nevrin_quest_") + 1, 1) + 0
      if (n == 1 && start < 0) start = $1
      if (n > quest) quest = n
      if (n == 7 && win < 0) win = $1
    }
    $2 == "play" && $3 == "data/music.ogg" && start >= 0 && win < 0 && died < 0 { died = $1 }
    BEGIN { start = -1; win = -1; died = -1; quest = 0 }
    END {
      if (win >= 0 && ended == "win_screen_heard") { printf "%s win %.1f\n", seed, (win - start) / 60; exit }
      if (win >= 0) { print seed, "win_not_heard", 0; exit }
      # Story voice 2 and no further: the first body was never reached.
      if (quest == 2) { print seed, "first_body_not_found", 0; exit }
      if (died < 0 && ended == "time_bound") { print seed, "time_bound", 0; exit }
      if (died < 0 && (ended == "end_music_heard" || ended == "no_win_music_heard")) { print seed, "stopped_early", 0; exit }
      if (died < 0) { print seed, "other", 0; exit }
      if (quest == 3) print seed, "ambush", 0
      else if (quest == 6) print seed, "caught_in_state_6", 0
      else print seed, "other", 0
    }' "$trace"
done > "$out/results.txt"

total=$(wc -l < "$out/results.txt")
wins=$(awk '$2 == "win"' "$out/results.txt" | wc -l)
echo "${player:-present} player, seeds $first to $last: $wins of $total won ($(( $(date +%s) - started )) s wall time, $jobs at a time)"
awk '$2 == "win" { s = s " " $3 } END { if (s != "") print "game seconds per win:" s }' "$out/results.txt"
# Wall time of each game, from its test log.
for seed in $(seq "$first" "$last"); do
  sed -n 's/.*FromEnvironment (\([0-9]*\) ms).*/\1/p' "$out/seed_$seed.log" 2>/dev/null | head -1
done | sort -n | awk '{ t[NR] = $1 / 1000 } END { if (NR) printf "wall seconds per game: median %.0f, most %.0f\n", t[int((NR + 1) / 2)], t[NR] }'
for class in win_not_heard ambush first_body_not_found caught_in_state_6 stopped_early time_bound other; do
  seeds=$(awk -v c="$class" '$2 == c { printf " %s", $1 }' "$out/results.txt")
  [ -n "$seeds" ] && echo "$class:$seeds"
done
if [ "$player" = human ] && command -v python3 > /dev/null; then
  python3 "$root/scripts/player_limits.py" "$out" $(seq "$first" "$last")
fi
if command -v python3 > /dev/null; then
  traces=()
  for seed in $(seq "$first" "$last"); do [ -f "$out/seed_$seed.trace" ] && traces+=("$out/seed_$seed.trace"); done
  [ ${#traces[@]} -gt 0 ] && python3 "$root/scripts/player_spawns.py" "${traces[@]}"
fi
exit 0
