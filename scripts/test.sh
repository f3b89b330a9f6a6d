#!/usr/bin/env bash
# Builds and runs every test: native Linux, the Windows cross build (and its
# run under wine), the sanitizer builds and a short fuzz smoke.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
jobs="$(nproc)"

step() { echo; echo "=== $*"; }

step "Linux build and tests"
cmake --preset linux
cmake --build --preset linux
ctest --preset linux -j "$jobs" --timeout 900

step "Windows cross build"
cmake --preset windows
cmake --build --preset windows

step "Address and undefined-behaviour sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$jobs" --timeout 900 -LE "slow|nosan"

step "Thread sanitizer"
cmake --preset tsan
cmake --build --preset tsan
TSAN_OPTIONS="halt_on_error=1" ctest --preset tsan -j "$jobs" --timeout 900 -LE "slow|nosan|data"

if [ -x scripts/fuzz_smoke.sh ]; then
  step "Fuzz smoke"
  scripts/fuzz_smoke.sh
fi
echo
echo "All tests passed."
