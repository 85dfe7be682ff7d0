#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for a given time, a few at a time, from its committed seeds.
#
#     ./scripts/fuzz-all.sh [seconds per target] [targets at once] [name filter]
#
# Defaults: 180 seconds, 3 at once, every target. The targets are the files fuzz/*.cpp, so a
# new one is run as soon as it is there. Each target's log is build-fuzz/fuzz/logs/<name>.log;
# what it found (an input that crashes, leaks or breaks a sanitizer rule) is kept as
# build-fuzz/fuzz/artifacts/<name>-crash-... and the inputs it gathered in
# build-fuzz/fuzz/corpus/<name>/. The last lines are one line per target ("clean" or "FAILED"
# with its first report line) and the exit status is 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-180}
jobs=${2:-3}
filter=${3:-}
build=${FUZZ_BUILD_DIR:-build-fuzz}

./scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DGAME_FUZZ=ON -DGAME_TESTS=OFF -DGAME_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

names=()
for source in fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  if [ -n "$filter" ] && [[ "$name" != *"$filter"* ]]; then
    continue
  fi
  names+=("$name")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz target matches '$filter'" >&2
  exit 1
fi
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target "${names[@]/#/fuzz_}"

out="$root/$build/fuzz"
mkdir -p "$out/logs" "$out/artifacts" "$out/corpus" "$out/work"

# One target: its own scratch folder, its corpus and seeds, stopped at the time given.
run_one() {
  local name=$1 seconds=$2 out=$3 root=$4
  mkdir -p "$out/corpus/$name" "$out/work/$name"
  rm -f "$out/artifacts/$name"-*
  local seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  set +e
  (cd "$out/work/$name" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz_$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "${seeds[@]}" >"$out/logs/$name.log" 2>&1)
  local status=$?
  set -e
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$' || true)
  if [ $status -eq 0 ]; then
    printf '%-28s clean   runs=%s\n' "$name" "${runs:-?}"
  else
    local first
    first=$(grep -m1 -E 'ERROR: |runtime error:|==[0-9]+==|deadly signal|Timeout|out-of-memory' "$out/logs/$name.log" || true)
    printf '%-28s FAILED  status=%d %s\n' "$name" "$status" "${first:-see $out/logs/$name.log}"
  fi
}
export -f run_one

echo "== ${#names[@]} fuzz targets, ${seconds} s each, ${jobs} at once"
summary="$out/summary.txt"
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out" "$root" \
  | tee "$summary.unsorted"
sort "$summary.unsorted" >"$summary"
rm -f "$summary.unsorted"
echo "== summary ($summary)"
cat "$summary"
! grep -q FAILED "$summary"
