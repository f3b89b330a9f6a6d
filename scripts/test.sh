#!/usr/bin/env bash
# Builds and runs every test: native Linux, the browser build (played in
# headless chromium), the Windows cross build (and its run under wine), the
# sanitizer builds and a short fuzz smoke.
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
# The Linux game's sound in real time: the device's underruns and the dropouts.
cat build/linux/tests/hosts/sdl_game/report.txt 2>/dev/null || true
cat build/linux/tests/hosts/sdl_soak/report.txt build/linux/tests/hosts/sdl_launches/report.txt 2>/dev/null || true

step "Browser build (Emscripten) and a game in headless chromium"
# Uses the Linux build's data; the browser test bounds itself at 480 s.
timeout 1500 scripts/web_test.sh

step "Windows cross build"
cmake --preset windows
cmake --build --preset windows

step "Windows executables under wine and Xvfb"
# A private wine prefix in the build folder; the first run makes it (about a
# minute). The whole step is bounded in time.
game_exe=build/windows/game/nevrin3d.exe
[ -f "$game_exe" ] || game_exe=""
timeout 900 tests/hosts/run_wine_demo.sh build/windows/demo/velkor_host_demo.exe \
  build/linux/tests/hosts/velkor_x11_probe build/windows/wine_run build/windows/wineprefix \
  $game_exe

if [ -n "$game_exe" ] && [ -d build/linux/data ]; then
  step "Windows zip"
  cmake --build --preset windows --target package
  zip_listing="$(cmake -E chdir build/windows cmake -E tar tf nevrin3d-win64.zip)"
  grep -qx "nevrin3d.exe" <<<"$zip_listing" || { echo "nevrin3d.exe missing from the zip"; exit 1; }
  for packed in data/ruvar.bor data/screens.bor README.txt; do
    grep -qx "$packed" <<<"$zip_listing" || { echo "$packed missing from the zip"; exit 1; }
  done
  # The zip's README says how to run, quit and play, in English and Russian.
  readme_dir="$(mktemp -d)"
  zip_readme="$(cd "$readme_dir" && cmake -E tar xf "$root/build/windows/nevrin3d-win64.zip" README.txt && cat README.txt)"
  rm -rf "$readme_dir"
  for heading in "Running it" "wine nevrin3d.exe" "Keys" "Quitting" "Запуск" "Клавиши" "Выход"; do
    grep -qF "$heading" <<<"$zip_readme" || { echo "the zip's README.txt lacks \"$heading\""; exit 1; }
  done

  step "Windows game from the zip under wine: a scripted game"
  timeout 900 tests/hosts/run_wine_game.sh build/windows/nevrin3d-win64.zip \
    build/linux/tests/hosts/velkor_x11_probe build/linux/tests/hosts/velkor_capture_check \
    build/windows/wine_game build/windows/wineprefix

  step "Windows game under wine: 20 launches to the title and a close"
  # About 1.5 minutes on a quiet box; a launch that hangs is reported with its
  # threads' stacks in build/windows/wine_launches/launch_N/.
  timeout 600 tests/hosts/run_wine_launches.sh build/windows/nevrin3d-win64.zip \
    build/linux/tests/hosts/velkor_x11_probe build/linux/tests/hosts/velkor_capture_check \
    build/windows/wine_launches build/windows/wineprefix 20

  step "Windows game under wine: a 5-minute session (memory, dropouts, log, exit code)"
  # About 5.5 minutes of real time, whatever the box.
  timeout 720 tests/hosts/run_wine_soak.sh build/windows/nevrin3d-win64.zip \
    build/linux/tests/hosts/velkor_x11_probe build/linux/tests/hosts/velkor_capture_check \
    build/windows/wine_soak build/windows/wineprefix 60
fi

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
