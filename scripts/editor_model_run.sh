#!/usr/bin/env bash
# Long runs of the editor's model-based test (EditorModel.RandomSequences in the core tests): COUNT
# random operation sequences from SEED on, split over JOBS processes. A failing sequence is printed
# shrunk, as a case for the test's kFoundCases.
#
#   scripts/editor_model_run.sh [--seed N] [--count N] [--jobs N] [--length N] [--build DIR]
#
# The seed defaults to a random one; the build directory to build/release (built when missing; any
# build with stagewright_core_tests will do, e.g. build/debug-asan for a sanitised run).
set -euo pipefail
cd "$(dirname "$0")/.."

seed=$(( (RANDOM << 15 | RANDOM) * 1000 ))
count=10000
jobs=$(nproc 2>/dev/null || echo 2)
length=30
build=build/release
while [ $# -gt 0 ]; do
    case "$1" in
    --seed) seed=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --length) length=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

tests="$build/tests/stagewright_core_tests"
if [ ! -x "$tests" ]; then
    source scripts/deps.sh
    setup_ccache
    cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" --parallel "$jobs" --target stagewright_core_tests
fi

logs=$(mktemp -d)
per=$(( (count + jobs - 1) / jobs ))
pids=()
for (( j = 0; j < jobs; ++j )); do
    first=$(( seed + j * per ))
    n=$(( count - j * per < per ? count - j * per : per ))
    [ "$n" -gt 0 ] || break
    STAGEWRIGHT_MODEL_SEED=$first STAGEWRIGHT_MODEL_COUNT=$n STAGEWRIGHT_MODEL_LENGTH=$length QT_QPA_PLATFORM=offscreen \
        "$tests" --gtest_filter='EditorModel.RandomSequences' >"$logs/$j.log" 2>&1 &
    pids+=($!)
done
failed=0
for (( j = 0; j < ${#pids[@]}; ++j )); do
    if ! wait "${pids[$j]}"; then
        failed=1
        grep -A3 'fails; shrunk' "$logs/$j.log" || tail -20 "$logs/$j.log"
    fi
done
ran=$(cat "$logs"/*.log | sed -n 's/^editor model: ran \([0-9]*\) sequences, longest \([0-9]*\) steps$/\1 \2/p' |
    awk '{ n += $1; if ($2 > m) m = $2 } END { print n + 0, m + 0 }')
echo "seeds $seed ... $(( seed + count - 1 )): ${ran% *} of $count sequences run (up to $length steps, the longest ${ran#* }) in ${#pids[@]} processes"
[ "$failed" -eq 0 ] && echo "no failure" || echo "FAILED (logs in $logs)"
exit "$failed"
