#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, address + undefined) and
# runs each one briefly from its seed corpus: a smoke, not a campaign.
#
# FUZZ_SECONDS sets the time per target (default 24, two minutes for the five
# targets). A long campaign of one
# target, keeping the corpus it grows:
#   mkdir -p build/fuzz/corpus/tga
#   build/fuzz/fuzz/fuzz_tga -max_total_time=3600 -print_final_stats=1 \
#       -rss_limit_mb=4096 build/fuzz/corpus/tga fuzz/corpus/tga
# (README: Fuzzing, for merging back).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${FUZZ_SECONDS:-24}"

cmake --preset fuzz
cmake --build --preset fuzz

# In memory where there is some: the font target writes its files per input.
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"  # scratch files of the targets
artifacts="$root/build/fuzz/artifacts"
mkdir -p "$artifacts"
found=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name="${target##*/fuzz_}"
  mkdir -p "$work/$name"
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  echo "--- fuzz_$name for ${seconds}s"
  status=0
  # The image loader takes up to 1 GiB per image; a font's pages or a copy
  # can hold several.
  "$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -artifact_prefix="$artifacts/$name-" \
    "$work/$name" "${seeds[@]}" >"$work/$name.log" 2>&1 || status=$?
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$work/$name.log" || true
  if [ "$status" != 0 ]; then
    tail -n 60 "$work/$name.log" >&2
    echo "fuzz_$name failed (exit $status); inputs are kept in $artifacts" >&2
    exit 1
  fi
  # A target that ended normally has removed its scratch files.
  leftover=$(find "$work" -mindepth 1 -maxdepth 1 -name 'velkor_fuzz_*' -print -quit)
  if [ -n "$leftover" ]; then
    echo "fuzz_$name left ${leftover##*/} in the temp folder" >&2
    exit 1
  fi
done
if [ "$found" = 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
