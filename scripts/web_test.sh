#!/usr/bin/env bash
# The browser build and its test in Debian's chromium (headless). Uses the
# Linux build's data, building them if they are missing.
# usage: web_test.sh [SECONDS]   (the browser test's own time budget, default 480;
#                                 the soak session after it has 600)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if [ ! -f build/linux/data/ruvar.bor ]; then
  cmake --preset linux
  cmake --build --preset linux --target game_data
fi
cmake --preset web
cmake --build --preset web --target web_site
if ! command -v npm >/dev/null; then
  echo "npm is missing: install Node.js 20 or later with npm to run the browser test." >&2
  exit 1
fi
# The DevTools client only (playwright-core): it drives /usr/bin/chromium and downloads no browser.
(cd web && npm ci --no-audit --no-fund --loglevel=error)
node --test web/test/server_test.mjs
node --test web/test/sound_checks_test.mjs
node web/test/browser_test.mjs --seconds "${1:-480}"
# About six minutes of play: memory, dropouts, frames and CPU over a long session.
node web/test/soak_test.mjs --seconds 600
