#!/usr/bin/env bash
# Builds what playing needs (the game and its data, not the tests, benchmarks
# or demos) for Linux and starts NEVRIN 3D.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
cmake --preset linux
cmake --build --preset linux --target nevrin3d game_data
game="$root/build/linux/game/nevrin3d"
if [ ! -x "$game" ]; then
  echo "The game executable is not built yet (build/linux/game/nevrin3d is missing)." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: NEVRIN 3D needs a desktop session (and headphones)." >&2
  echo "Without a display, see README.md for the recorded demo (headless host)." >&2
  exit 1
fi
cd "$root/build/linux"
exec "$game"
