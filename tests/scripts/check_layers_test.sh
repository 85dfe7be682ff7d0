#!/usr/bin/env bash
# The layer check itself: the repository passes it, and a copy of its sources with one include
# planted against the order fails it, naming the file. Each case starts from a fresh copy (outside
# git, where the check greps the folders).
#
#   tests/scripts/check_layers_test.sh <repository root>
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$root/scripts/check-layers.sh" >"$work/own.txt" || { echo "FAIL: the repository breaks its own order"; cat "$work/own.txt"; exit 1; }

mkdir -p "$work/base/scripts"
cp "$root/scripts/check-layers.sh" "$work/base/scripts/"
for folder in core platform device render world ui car course net game engine scenes screens tools app; do
    [ -d "$root/$folder" ] && cp -r "$root/$folder" "$work/base/"
done

fresh_copy() {
    rm -rf "$work/tree"
    cp -r "$work/base" "$work/tree"
}

# expect <pass|fail> <case> <file to plant in> <include line> [message the output must hold]
expect() {
    local want=$1 name=$2 file=$3 line=$4 message=${5:-}
    fresh_copy
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$work/tree/$file")"
        printf '%s\n' "$line" >>"$work/tree/$file"
    fi
    local got=pass
    "$work/tree/scripts/check-layers.sh" >"$work/out.txt" 2>&1 || got=fail
    if [ "$got" != "$want" ]; then
        echo "FAIL: $name: expected $want, got $got"
        cat "$work/out.txt"
        failures=$((failures + 1))
    elif [ -n "$message" ] && ! grep -qF "$message" "$work/out.txt"; then
        echo "FAIL: $name: the output does not say '$message'"
        cat "$work/out.txt"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

expect pass "the copy as it stands" "" ""
expect fail "core includes render" core/Planted.h '#include "render/Node.h"' 'core/Planted.h:1: core (rank 1) includes "render/Node.h" (rank 4)'
expect fail "car includes game" car/Planted.cpp '#include "game/RaceWorld.h"' 'car/Planted.cpp:1: car includes "game/RaceWorld.h", which stands above it in rank 6'
expect fail "net includes game" net/Planted.h '#include "game/GameRules.h"' 'net includes "game/GameRules.h", which stands above it'
expect fail "ui includes engine" ui/Planted.h '#include "engine/Scene.h"' 'ui (rank 6) includes "engine/Scene.h" (rank 7)'
expect fail "world includes tests" world/Planted.h '#include "tests/support/LogCapture.h"' 'world (rank 5) includes'
expect pass "game includes car, course, net and ui" game/Planted.h '#include "car/Car.h"
#include "course/Course.h"
#include "game/session/GameSession.h"
#include "ui/Widget.h"'
expect fail "the car's looks include no game" car/looks/Planted.h '#include "game/PresentationData.h"' 'car/looks/Planted.h:1: car/looks (rank 5.5) includes "game/PresentationData.h" (rank 6)'
expect fail "the car's looks know nothing of the car" car/looks/Planted.cpp '#include "car/Car.h"' 'car/looks/Planted.cpp:1: car/looks (rank 5.5) includes "car/Car.h" (rank 6)'
expect pass "the car makes its looks" car/Planted.cpp '#include "car/looks/CarWheel.h"'
expect fail "a sub-folder counts as its layer" course/sub/Planted.h '#include "game/GameRules.h"' 'course/sub/Planted.h:1: course includes'

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
