#!/usr/bin/env bash
# Installs, builds and runs every test headless, with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export SDL_VIDEODRIVER=offscreen SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 ALSOFT_DRIVERS=null LP_NUM_THREADS=2
ctest --test-dir build --output-on-failure -j"$(nproc)"
