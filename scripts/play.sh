#!/usr/bin/env bash
# Installs, builds and starts the game from its run directory (build/run).
# Without a display it starts under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build/run
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./tarvenne
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./tarvenne
fi
