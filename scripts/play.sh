#!/usr/bin/env bash
# Installs, builds and starts the game from its run directory (build/run).
# Without a display it starts under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build/run
if [ -n "${DISPLAY:-}" ]; then
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-x11}" exec ./tarvenne
elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-wayland}" exec ./tarvenne
else
  SDL_VIDEODRIVER=x11 exec xvfb-run -a -s "-screen 0 1024x768x24" ./tarvenne
fi
