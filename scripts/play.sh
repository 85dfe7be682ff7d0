#!/usr/bin/env bash
# Installs, builds and starts the game from its run directory (build/run).
# Without a display it starts its own Xvfb. Stop the game by closing its window or with Ctrl+C
# in this terminal: either way it quits normally, saves its settings and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build/run
# A machine with no sound output at all (no sound card, no PulseAudio or PipeWire): OpenAL's null
# device gives the game's sound system a device to run against (silently), as the tests do. The
# game runs without one too: its sound is then off and the logo movies play without sound.
runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
if [ -z "${ALSOFT_DRIVERS:-}" ] && ! grep -q '[0-9]' /proc/asound/cards 2>/dev/null &&
   [ -z "${PULSE_SERVER:-}" ] && [ ! -S "$runtime/pulse/native" ] && [ ! -S "$runtime/pipewire-0" ]; then
  export ALSOFT_DRIVERS=null
fi
if [ -n "${DISPLAY:-}" ]; then
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-x11}" exec ./tarvenne
elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-wayland}" exec ./tarvenne
fi

# The X server runs in a session of its own: the terminal's Ctrl+C reaches only the game, which
# takes it as a request to quit, while the display it draws on stays up until it has finished.
# The server picks a free display number and writes it to the file once it accepts clients.
displayFile=$(mktemp)
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayFile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$displayFile"' EXIT
for _ in $(seq 100); do
  if [ -s "$displayFile" ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
display=$(head -n 1 "$displayFile")
if [ -z "$display" ]; then
  echo "play.sh: Xvfb did not start" >&2
  exit 1
fi

# Ctrl+C is the game's to handle; the script waits for it, then ends the X server.
trap ':' INT
status=0
DISPLAY=":$display" SDL_VIDEODRIVER=x11 ./tarvenne || status=$?
exit "$status"
