#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs one of them on a corpus seeded from the test fixtures.
#
#   fuzz/run.sh <target> [seconds] [extra libFuzzer options...]
#   targets: plist_reader record_decoders text_parsers loaders level_scene
#
# The corpus grows in build/fuzz/corpus/<target>; inputs that fail are kept in build/fuzz/findings/.
# A timeout does not stop the run: the count of timeouts is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?"usage: fuzz/run.sh <target> [seconds] [libFuzzer options...]"}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))

build=build/fuzz
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S . -B "$build" "${generator[@]}" \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTROVALINTH_FUZZ=ON -DTROVALINTH_SANITIZE=ON -DTROVALINTH_WARNINGS_AS_ERRORS=OFF \
        -DTROVALINTH_BUILD_TESTS=OFF -DTROVALINTH_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --parallel 4 --target "fuzz_$target"

corpus=$build/corpus/$target
mkdir -p "$corpus" "$build/findings"
# Seeds: the test fixtures in the form the target reads, and the findings kept in fuzz/regressions/.
fuzz/seed.sh "$target" "$corpus"

# A target's dictionary (fuzz/<target>.dict) gives the mutations tokens they seldom make by chance.
options=()
[ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# An input that runs too long is kept with the findings and the run goes on with the time left;
# anything else that stops the target (a crash, a leak, too much memory) ends the run.
timeoutStatus=75
timeouts=0
deadline=$((SECONDS + seconds))
status=0
while [ $((deadline - SECONDS)) -gt 0 ]; do
    status=0
    "$build/fuzz/fuzz_$target" "$corpus" -max_total_time=$((deadline - SECONDS)) -rss_limit_mb=2048 -timeout=10 \
        -timeout_exitcode=$timeoutStatus -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
        "${options[@]}" "$@" ||
        status=$?
    [ "$status" -eq "$timeoutStatus" ] || break
    timeouts=$((timeouts + 1))
    status=0
done
echo "fuzz_$target: $timeouts timeout(s) (inputs in $build/findings/$target-timeout-*)"
exit "$status"
