#!/usr/bin/env bash
# The one-definition check itself: the repository passes it, and a copy of its sources with a
# second definition planted fails it, naming both files; what is not a second definition (a type
# of a file's unnamed namespace, of another namespace, nested in a class, declared only) passes.
# The cases run on one copy (outside git, where the check finds the files itself).
#
#   tests/scripts/check_odr_test.sh <repository root>
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$root/scripts/check-odr.sh" >"$work/own.txt" || { echo "FAIL: the repository defines a name twice"; cat "$work/own.txt"; exit 1; }

mkdir -p "$work/base/scripts"
cp "$root/scripts/check-odr.sh" "$work/base/scripts/"
for folder in core platform device render world ui car course net game engine scenes screens tools app; do
    [ -d "$root/$folder" ] && cp -r "$root/$folder" "$work/base/"
done

# expect <pass|fail> <case> <file to plant> <text> [message the output must hold]
# The planted file is new in the copy and goes again after its case.
expect() {
    local want=$1 name=$2 file=$3 text=$4 message=${5:-}
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$work/base/$file")"
        printf '%s\n' "$text" >"$work/base/$file"
    fi
    local got=pass
    "$work/base/scripts/check-odr.sh" >"$work/out.txt" 2>&1 || got=fail
    [ -n "$file" ] && rm -f "$work/base/$file"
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
expect fail "a second struct of the session's name" car/Planted.h '#pragma once
struct DrivingAids {
    int steerAid = 0;
};' 'DrivingAids: '
expect fail "both files named" net/Planted.h 'struct RaceRules {
    float grip = 1.0f;
};' 'net/Planted.h:1'
expect fail "the body on the next line" game/Planted.cpp 'class ClientSimulator
{
};' 'ClientSimulator: '
expect fail "an enum class with its base" ui/Planted.h 'enum class PartType : int { kNone };' 'PartType: '
expect pass "a file's unnamed namespace" render/Planted.cpp 'namespace {
struct DrivingAids {
    int x;
};
}  // namespace'
expect pass "another namespace" core/Planted.h 'namespace wire {
struct DrivingAids { int x; };
}'
expect fail "a one-line definition" device/Planted.h 'struct RaceRules { float grip; };' 'RaceRules: '
expect pass "nested in a class" engine/Planted.h 'class Holder {
    struct DrivingAids { int x; };
};'
expect pass "declared, not defined" app/Planted.h 'struct DrivingAids;
class ClientSimulator;'
expect pass "a variable of the type" scenes/Planted.cpp 'struct RaceRules gPlantedRules;'

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
