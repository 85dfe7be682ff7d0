#!/usr/bin/env bash
# Measures the running game on this machine under Xvfb, 1024 x 768, Mesa's llvmpipe on
# LP_NUM_THREADS threads (2 unless set), with the settings the game picks for this machine on its
# first start:
#   1. from the program's start to the garage with a profile, START_RUNS times (3 unless set):
#      the game's own start-up lines ("Client: start-up phase", "SceneManager: scene switch
#      times", "LogoScene: offline start times", "SceneManager: first frame of scene");
#   2. quick races from the garage's main menu (the player's car on the autopilot, the rest AI
#      cars) on each course of COURSES and each car count of CARS: the racing frames' mean, median
#      and 99th percentile over FRAMES frames (600 unless set) with the processor time each of the
#      game's threads used a frame over them (the main thread, the others: the software
#      rasteriser's threads are most of that; the machine's other load moves it less than the
#      wall time, though not nothing), then the frame profiler's sections
#      averaged over as many frames with the drawing waiting for the GL, as the race logs them
#      with the developer's setting "raceProfileFrames"; the game's peak resident memory in the
#      garage and at the end of each race;
#   3. the floor beside them: a bare window of the same size cleared and swapped FRAMES times
#      (bench_bare_window --frames), three times, on the same X server.
# Three tables close the output: the starts' first frames beside the bare window's (each run, the
# means, their ratio; both as the programs print them: "Client: first frame drawn; scene=logo
# ms=..." on the game's clock, "BareWindow: first frame drawn; ms=..." on SDL's, each counted from
# early in its own start-up), the racing frame times, then where the resident memory is in the
# garage, at each race's end and in the bare window (the shared libraries' pages, heap and other
# anonymous memory, the other files' pages). Each run's whole output stays in
# build/measure-race/ (start<N>.txt, race-<course>-<cars>[-d<level>].txt, bare<N>.txt).
#
#   ./scripts/measure-race.sh              # builds first when the game is not built
#   FRAMES=1200 START_RUNS=5 ./scripts/measure-race.sh
#   COURSES="harbourLoop" CARS="8" ./scripts/measure-race.sh
#   RACE=0 ./scripts/measure-race.sh       # the starts alone
#   SHOTS=1 ./scripts/measure-race.sh      # and a screenshot of each race SHOT_MS of race time
#                                          # after the start (8000 unless set; the first frame
#                                          # there, whatever the frame rate): shot-<course>-<cars>.png
#   DETAILS="0 1 2" SHOTS=1 ./scripts/measure-race.sh
#                                          # each race once per detail level: "graphicDetail",
#                                          # "roomMirrorDetail" and "reflectionLevel" all set to it,
#                                          # as the options window writes them (unset: the settings
#                                          # the game picked); shot-<course>-<cars>-d<level>.png
#   MAPS=1 ./scripts/measure-race.sh       # and the game's memory map at each race's end
#   WHOLE_RACE=1 ./scripts/measure-race.sh # also each race to its results: its "frame times" line
#                                          # covers every frame of the race, without the profiler
#   GAME_DIR=/tmp/old/run BARE=/tmp/old/bench_bare_window OUT=/tmp/old/measure ./scripts/measure-race.sh
#                                          # another build's run directory (a build to compare)
#   GAME_WRAP="heaptrack -o /tmp/race" ./scripts/measure-race.sh   # the game started under a tool
#                                          # (its memory figures are then the tool's and the game's)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
gameDir=${GAME_DIR:-$root/build/run}
bare=${BARE:-$root/build/bench/bench_bare_window}
if [ -z "${GAME_DIR:-}" ]; then
  [ -x "$gameDir/tarvenne" ] && [ -x "$gameDir/profile" ] && [ -x "$bare" ] ||
    { ./scripts/build.sh && cmake --build build --target bench_bare_window; }
fi

frames=${FRAMES:-600}
startRuns=${START_RUNS:-3}
shotMs=${SHOT_MS:-8000}
details=${DETAILS:-}
for level in $details; do
  case "$level" in
    0 | 1 | 2) ;;
    *) echo "measure-race.sh: a detail level is 0, 1 or 2, not $level" >&2; exit 1 ;;
  esac
done
courses=${COURSES:-harbourLoop pineValley}
carCounts=${CARS:-2 8 12}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null TARVENNE_AUTOPILOT=1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-race.sh: $tool is missing" >&2; exit 1; }
done

out=${OUT:-$root/build/measure-race}
rm -rf "$out"
mkdir -p "$out/run"
ln -s "$gameDir/Resource" "$out/run/Resource"
cd "$out/run"
# A player with a profile and the sample car (the garage's way in on a later start).
"$gameDir/profile" new tester >/dev/null
"$gameDir/profile" give-car car.sample >/dev/null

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
# The game's process (under a wrapper, the wrapper's child).
game_pid() {
  if [ -n "${GAME_WRAP:-}" ]; then pgrep -x tarvenne -P "$game" 2>/dev/null || echo "$game"; else echo "$game"; fi
}
# The game's peak resident memory so far, in MB.
peak_mb() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$(game_pid)/status"; }
# The game's resident memory now, in MB, split in three as bench_bare_window splits its own: the
# shared libraries' pages (with the pages of theirs the loader copied to relocate), the rest of
# the anonymous memory (heap, stacks, the buffers shared with the X server), and the other files'
# pages (the program itself, the fonts and resources it maps). Printed "libraries anonymous files".
resident_split() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {
         path = $6; lib = index(path, ".so") > 0; file = substr(path, 1, 1) == "/" && index(path, "/SYSV") != 1
       }
       /^Rss:/ { rss = $2 }
       /^Anonymous:/ {
         if (lib) libs += rss; else if (file) { files += rss - $2; anon += $2 } else anon += rss
       }
       END { printf "%.1f %.1f %.1f", libs / 1024, anon / 1024, files / 1024 }' "/proc/$(game_pid)/smaps"
}
# Starts the game with its output in $1 and passes the logo (Space) to the garage's first frame.
start_to_garage() {
  # shellcheck disable=SC2086  # GAME_WRAP is a command prefix, split as words
  ${GAME_WRAP:-} "$gameDir/tarvenne" >"$1" 2>&1 &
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
  # Under a wrapper the game is the wrapper's child: it is asked to quit first.
  if [ -n "${GAME_WRAP:-}" ]; then pkill -TERM -x tarvenne -P "$game" 2>/dev/null || true; fi
  kill -TERM "$game" 2>/dev/null || true
  wait "$game" || true
  game=
}

echo "== The machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# The first start saves this machine's graphics profile; the measured starts come after it.
start_to_garage "$out/first.txt"
stop_game
echo "raceProfileFrames $frames" >>clientconfig.g
if [ "${SHOTS:-0}" = 1 ]; then echo "raceShotMs $shotMs" >>clientconfig.g; fi

# Sets the three detail settings to $1 in the saved settings, as the options window does (its
# spins write each one's level, 0 to 2).
set_detail() {
  local key
  for key in graphicDetail roomMirrorDetail reflectionLevel; do
    if grep -q "^$key " clientconfig.g; then
      sed -i -E "s/^$key .*/$key $1/" clientconfig.g
    else
      echo "$key $1" >>clientconfig.g
    fi
  done
}

echo "== From the program's start to the garage (a profile, settings saved; ms) =="
for n in $(seq "$startRuns"); do
  start_to_garage "$out/start$n.txt"
  sleep 2
  echo "-- start $n (peak resident in the garage: $(peak_mb) MB)"
  garageSplit=$(resident_split)
  stop_game
  grep -E "Client: start-up phase|EngineStartUp: times|EngineStartUp: audio|Client: first frame drawn|SceneManager: scene switch times|LogoScene: offline start times|SceneManager: first frame of scene" \
    "$out/start$n.txt" | sed 's/^/  /'
done

declare -a table=() splits=()
[ -n "${garageSplit:-}" ] && splits+=("$(printf '%-20s %10s %10s %10s' garage $garageSplit)")
courseIndex() {
  case "$1" in
    harbourLoop) echo 0 ;;
    pineValley) echo 1 ;;
    *) echo "measure-race.sh: no way to choose the course $1" >&2; return 1 ;;
  esac
}
courseId() {
  case "$1" in
    harbourLoop) echo 1 ;;
    pineValley) echo 2 ;;
  esac
}

# One quick race of $2 cars on the course $1, measured, at the detail level $3 when given (the
# saved settings otherwise); its output in race-$1-$2[-d$3].txt.
race() {
  local course=$1 cars=$2 detail=${3:-} suffix="" steps
  [ -n "$detail" ] && suffix="-d$detail"
  local log="$out/race-$course-$cars$suffix.txt"
  steps=$(courseIndex "$course")
  [ -n "$detail" ] && set_detail "$detail"
  start_to_garage "$log"
  local garageMb
  sleep 2
  garageMb=$(peak_mb)
  click 108 476                                 # mainMenu.quickRaceBtn
  wait_line "Created channel; chanId=1" 60 "$log"
  sleep 1
  # newChannelWin (x 216, y 8) .rightCourseSelectBtn (x 468, y 560, 36 x 28): its centre, y
  # counted from the window's top.
  for _ in $(seq "$steps"); do click 702 186; done
  for _ in $(seq 11); do click 330 452; done    # numAIsSpin's left arrow: one opponent
  for _ in $(seq $((cars - 2))); do click 388 452; done           # its right arrow
  click 796 726                                 # newChannelWin.startBtn
  wait_line "QuickRace: mode=3" 60 "$log"
  grep -F "QuickRace: mode=3" "$log" | grep -q "opponents=$((cars - 1)) course=$(courseId "$course") " ||
    { echo "measure-race.sh: the race is not $cars cars on $course: $(grep -F 'QuickRace: mode=3' "$log")" >&2; return 1; }
  wait_line "RacingScene: frame profile;" 600 "$log"
  if [ "${WHOLE_RACE:-0}" = 1 ]; then
    wait_line "RacingScene: frame times" 900 "$log"
  fi
  local raceMb
  raceMb=$(peak_mb)
  splits+=("$(printf '%-20s %10s %10s %10s' "$course $cars$suffix" $(resident_split))")
  # The game's memory map at the end of the race, for a look at what holds it.
  if [ "${MAPS:-0}" = 1 ]; then cp "/proc/$(game_pid)/smaps" "$out/smaps-$course-$cars.txt"; fi
  if [ "${SHOTS:-0}" = 1 ]; then
    # The game's own screenshot of its frame $shotMs ms into the race, HUD and all
    # ("raceShotMs"): the same moment of the race in every run and build.
    if wait_line "RacingScene: screenshot of race time; race_ms=$shotMs " 600 "$log"; then
      sleep 2
      local shot
      shot=$(ls -t Screen/*.png 2>/dev/null | head -n 1)
      if [ -n "$shot" ]; then mv "$shot" "$out/shot-$course-$cars$suffix.png"; fi
    fi
  fi
  stop_game
  echo "== A race frame: $cars cars on $course${detail:+, detail level $detail}, 1024 x 768, llvmpipe on $LP_NUM_THREADS threads, $frames racing frames =="
  echo "  peak resident: garage $garageMb MB, race $raceMb MB"
  grep -E "QuickRace: mode=|RacingScene: racing frame (times|cpu)|RacingScene: frame profile|RacingScene: frame times" "$log" |
    sed 's/^/  /'
  local line cpu
  line=$(grep -F "RacingScene: racing frame times" "$log" | head -n 1)
  cpu=$(grep -F "RacingScene: racing frame cpu;" "$log" | head -n 1)
  table+=("$(printf '%-12s %4s %6s %8s %8s %8s %9s %9s %9s' "$course" "$cars" "${detail:--}" \
    "$(sed -n 's/.* mean_ms=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* median_ms=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* p99_ms=\([0-9.]*\).*/\1/p' <<<"$line")" "$raceMb" \
    "$(sed -n 's/.* main_ms=\([0-9.]*\).*/\1/p' <<<"$cpu")" \
    "$(sed -n 's/.* others_ms=\([0-9.]*\).*/\1/p' <<<"$cpu")")")
}

if [ "${RACE:-1}" != 0 ]; then
  for course in $courses; do
    for cars in $carCounts; do
      # Without DETAILS one race on the settings the game picked ("saved").
      for detail in ${details:-saved}; do
        [ "$detail" = saved ] && detail=""
        race "$course" "$cars" "$detail"
        echo "  (load now: $(cut -d' ' -f1-3 /proc/loadavg))"
      done
    done
  done
fi

echo "== The floor: a bare window cleared and swapped, 1024 x 768, $frames frames =="
for n in 1 2 3; do
  "$bare" --frames "$frames" >"$out/bare$n.txt" 2>&1 || true
  grep -F "BareWindow: frame times" "$out/bare$n.txt" | sed 's/^/  /'
done
line=$(grep -hF "BareWindow: frame times" "$out"/bare*.txt | sort -t= -k3 -n | sed -n 2p)

# The starts' first frames beside the bare window's: each run, the means, and their ratio.
firstFrameMs() { sed -n "s/.*$1.* ms=\([0-9]*\).*/\1/p" "$2" 2>/dev/null | head -n 1; }
echo "== Start to the first frame (ms; the game's logo against a bare window, same X server) =="
printf '%-8s %8s %8s\n' run game bare
rows=$startRuns
[ "$rows" -lt 3 ] && rows=3
gameMs=() bareMs=()
for n in $(seq "$rows"); do
  g="" b=""
  [ "$n" -le "$startRuns" ] && g=$(firstFrameMs "Client: first frame drawn; scene=logo" "$out/start$n.txt")
  [ "$n" -le 3 ] && b=$(firstFrameMs "BareWindow: first frame drawn;" "$out/bare$n.txt")
  [ -n "$g" ] && gameMs+=("$g")
  [ -n "$b" ] && bareMs+=("$b")
  printf '%-8s %8s %8s\n' "$n" "${g:--}" "${b:--}"
done
meanOf() { if [ $# -gt 0 ]; then printf '%s\n' "$@" | awk '{ s += $1 } END { printf "%.1f", s / NR }'; fi; }
gameMean=$(meanOf "${gameMs[@]}")
bareMean=$(meanOf "${bareMs[@]}")
printf '%-8s %8s %8s\n' mean "${gameMean:--}" "${bareMean:--}"
if [ -n "$gameMean" ] && [ -n "$bareMean" ]; then
  echo "ratio (game / bare): $(awk -v g="$gameMean" -v b="$bareMean" 'BEGIN { if (b > 0) printf "%.2f", g / b; else print "-" }')"
fi

if [ ${#table[@]} -gt 0 ]; then
  echo "== Racing frame times (ms; $frames frames each), the race's peak resident memory (MB), and the"
  echo "   processor time a frame of the main thread and of the others (the rasteriser's among them, ms) =="
  printf '%-12s %4s %6s %8s %8s %8s %9s %9s %9s\n' course cars detail mean median p99 peak_mb main_cpu other_cpu
  printf '%s\n' "${table[@]}"
  printf '%-12s %4s %6s %8s %8s %8s %9s\n' "bare window" "-" "-" \
    "$(sed -n 's/.* mean_ms=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* median_ms=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* p99_ms=\([0-9.]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* peak_rss_mb=\([0-9.]*\).*/\1/p' <<<"$line")"
fi
if [ ${#splits[@]} -gt 0 ]; then
  echo "== Resident memory now (MB): the shared libraries, heap and other anonymous memory, the other files =="
  printf '%-20s %10s %10s %10s\n' "" libraries anonymous files
  printf '%s\n' "${splits[@]}"
  split=$(grep -hF "BareWindow: resident now" "$out"/bare*.txt | head -n 1)
  printf '%-20s %10s %10s %10s\n' "bare window" \
    "$(sed -n 's/.* libraries_mb=\([0-9.]*\).*/\1/p' <<<"$split")" \
    "$(sed -n 's/.* anonymous_mb=\([0-9.]*\).*/\1/p' <<<"$split")" \
    "$(sed -n 's/.* files_mb=\([0-9.]*\).*/\1/p' <<<"$split")"
fi
echo "== The machine's load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(the settings: $out/run/clientconfig.g)"
