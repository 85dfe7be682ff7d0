#!/usr/bin/env bash
# Measures the running game on this machine under Xvfb, 1024 x 768, Mesa's llvmpipe on
# LP_NUM_THREADS threads (2 unless set), with the settings the game picks for this machine on its
# first start:
#   1. from the program's start to the garage with a profile, START_RUNS times (3 unless set):
#      the game's own start-up lines ("Client: start-up phase", "SceneManager: scene switch
#      times", "LogoScene: offline start times", "SceneManager: first frame of scene");
#   2. a quick race of 8 cars (the player's car on the autopilot and seven AI cars) from the
#      garage's main menu: the frame profiler's sections averaged over FRAMES racing frames (600
#      unless set), as the race logs them with the developer's setting "raceProfileFrames".
# Each run's whole output stays in build/measure-race/ (start<N>.txt, race.txt).
#
#   ./scripts/measure-race.sh              # builds first when the game is not built
#   FRAMES=1200 START_RUNS=5 ./scripts/measure-race.sh
#   RACE=0 ./scripts/measure-race.sh       # the starts alone
#   WHOLE_RACE=1 ./scripts/measure-race.sh # also the race to its results: its "frame times" line
#                                          # covers every frame of the race, without the profiler
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ -x build/run/tarvenne ] && [ -x build/run/profile ] || ./scripts/build.sh

frames=${FRAMES:-600}
startRuns=${START_RUNS:-3}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null TARVENNE_AUTOPILOT=1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-race.sh: $tool is missing" >&2; exit 1; }
done

out="$root/build/measure-race"
rm -rf "$out"
mkdir -p "$out/run"
ln -s "$root/build/run/Resource" "$out/run/Resource"
cd "$out/run"
# A player with a profile and the sample car (the garage's way in on a later start).
"$root/build/run/profile" new tester >/dev/null
"$root/build/run/profile" give-car car.sample >/dev/null

# The X server of this measure, on a display of its own, ended with the script.
displayFile=$(mktemp)
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayFile" 2>/dev/null &
xvfb=$!
game=
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$displayFile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  if [ -s "$displayFile" ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
[ -s "$displayFile" ] || { echo "measure-race.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$displayFile")"

# Waits up to $2 seconds for a line holding $1 in the game's output $3.
wait_line() {
  local deadline=$((SECONDS + $2))
  until grep -qF -- "$1" "$3"; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$game" 2>/dev/null; then
      echo "measure-race.sh: no \"$1\" in $3" >&2
      return 1
    fi
    sleep 0.1
  done
}
window() { xdotool search --name ' Tarvenne' 2>/dev/null | head -n 1; }
# A left click at (x, y) of the game's 1024 x 768 window (top-left origin).
click() {
  local id
  id=$(window)
  xdotool mousemove --window "$id" "$1" "$2" click 1
  sleep 0.4
}
# Starts the game with its output in $1 and passes the logo (Space) to the garage's first frame.
start_to_garage() {
  "$root/build/run/tarvenne" >"$1" 2>&1 &
  game=$!
  wait_line "Client: first frame drawn; scene=logo" 90 "$1"
  local deadline=$((SECONDS + 60)) id
  until grep -qF "SceneManager: first frame of scene; name=newGarage" "$1"; do
    id=$(window)
    [ -n "$id" ] && xdotool windowfocus "$id" key space 2>/dev/null || true
    [ $SECONDS -lt $deadline ] || { echo "measure-race.sh: the garage did not come" >&2; return 1; }
    sleep 0.2
  done
}
# Ends the game as closing its window does (SDL takes SIGTERM as the request to quit): it quits
# normally and saves its settings. (A background job ignores SIGINT.)
stop_game() {
  kill -TERM "$game"
  wait "$game" || true
  game=
}

# The first start saves this machine's graphics profile; the measured starts come after it.
start_to_garage "$out/first.txt"
stop_game
echo "raceProfileFrames $frames" >>clientconfig.g

echo "== From the program's start to the garage (a profile, settings saved; ms) =="
for n in $(seq "$startRuns"); do
  start_to_garage "$out/start$n.txt"
  [ "$n" -lt "$startRuns" ] && stop_game
  echo "-- start $n"
  grep -E "Client: start-up phase|EngineStartUp: times|Client: first frame drawn|SceneManager: scene switch times|LogoScene: offline start times|SceneManager: first frame of scene" \
    "$out/start$n.txt" | sed 's/^/  /'
done
if [ "${RACE:-1}" = 0 ]; then
  stop_game
  exit 0
fi

# The race: the main menu's quick race, seven opponents in the room, start.
sleep 2
click 108 476                                 # mainMenu.quickRaceBtn
wait_line "Created channel; chanId=1" 60 "$out/start$startRuns.txt"
sleep 1
for _ in $(seq 11); do click 330 452; done    # numAIsSpin's left arrow: one opponent
for _ in $(seq 6); do click 388 452; done     # its right arrow: seven
click 796 726                                 # newChannelWin.startBtn
wait_line "QuickRace: mode=3" 60 "$out/start$startRuns.txt"
grep -F "QuickRace: mode=3" "$out/start$startRuns.txt" | grep -q "opponents=7" ||
  { echo "measure-race.sh: the race has not seven opponents" >&2; exit 1; }
wait_line "RacingScene: frame profile;" 600 "$out/start$startRuns.txt"
if [ "${WHOLE_RACE:-0}" = 1 ]; then
  wait_line "RacingScene: frame times" 600 "$out/start$startRuns.txt"
fi
stop_game
cp "$out/start$startRuns.txt" "$out/race.txt"

echo "== A race frame: 8 cars, 1024 x 768, llvmpipe on $LP_NUM_THREADS threads, $frames racing frames =="
grep -E "QuickRace: mode=|RacingScene: frame profile|RacingScene: frame times" "$out/race.txt" | sed 's/^/  /'
echo "(the settings: $out/run/clientconfig.g)"
