#!/usr/bin/env bash
# Installs the packages, configures and builds into build/ (Ninja, ccache when present).
# Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja "$@" >/dev/null
cmake --build build
