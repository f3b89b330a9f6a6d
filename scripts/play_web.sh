#!/usr/bin/env bash
# Builds NEVRIN 3D for the browser (the data with the Linux build's tools, the
# game with Emscripten) and serves it on this machine: open the address it
# prints. Options go to the server: --port N, --host ADDRESS.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/setup.sh
cmake --preset linux
cmake --build --preset linux --target game_data
cmake --preset web
cmake --build --preset web --target web_site
exec node web/server.mjs "$@"
