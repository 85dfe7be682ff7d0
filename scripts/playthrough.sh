#!/usr/bin/env bash
# Builds the game and plays it through under Xvfb as a newcomer would: a new profile, the first
# licence test, the garage, a quick race, its results and replay, the exit; then once more with
# the program killed after the race; then two games racing each other online against the test
# server (with UDP, and with the states relayed). Lists the pictures each run kept.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 ALSOFT_DRIVERS=null LP_NUM_THREADS=2
status=0
ctest --test-dir build --output-on-failure -R '^playthrough_(career|killed|online|online_relay)_xvfb$' || status=$?
for folder in build/tests/playthrough/work_playthrough_*_xvfb/*/shots*; do
  [ -d "$folder" ] || continue
  echo "$folder:"
  ls "$folder" | sed 's/^/  /'
  # The race's frame times on this machine, as the game logged them with the results.
  grep -h "RacingScene: frame times" "$folder/output.txt" 2>/dev/null | sed 's/^/  /' || true
done
exit "$status"
