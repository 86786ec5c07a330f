#!/usr/bin/env bash
# Long runs of the editor's model-based test (EditorModel.RandomSequences in the core tests): COUNT
# random operation sequences from SEED on, split over JOBS processes. A failing sequence is printed
# shrunk, as a case for the test's kFoundCases.
#
#   scripts/editor_model_run.sh [--seed N] [--count N] [--jobs N] [--length N] [--build DIR]
#
# The seed defaults to a random one; the build directory to the project's build/release (built when
# missing; any build with stagewright_core_tests will do, e.g. build/debug-asan for a sanitised run). A
# relative DIR is taken from the folder the script is run from.
# The numbers are whole numbers in decimal digits: a count and jobs of 1 or more, a length of 1 to
# 10000 (the test's own bound), and seeds that end at 2^63 - 1 at the most (the shell's arithmetic;
# the test's STAGEWRIGHT_MODEL_SEED reaches 2^64 - 1). Anything else stops the script before it runs.
# The processes' logs go to a new folder in TMPDIR, removed when the run passes and named when it fails.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."

usage() {
    echo "$0: $1" >&2
    echo "usage: $0 [--seed N] [--count N] [--jobs N] [--length N] [--build DIR]" >&2
    exit 2
}

# The option's value, a whole number from $3 to $4, with leading zeros dropped.
largest=9223372036854775807
number() {
    local name=$1 text=$2 least=$3 most=$4
    [[ ! $text =~ ^-[0-9]+$ ]] || usage "$name '$text' is negative"
    [[ $text =~ ^[0-9]+$ ]] || usage "$name '$text' is not a whole number (decimal digits only)"
    local digits=${text#"${text%%[!0]*}"}
    digits=${digits:-0}
    # Compared as text first (digits of equal length order as text): the shell's arithmetic would
    # wrap a value beyond $largest.
    # shellcheck disable=SC2071
    if ((${#digits} > ${#largest})) || [[ ${#digits} -eq ${#largest} && $digits > $largest ]]; then
        usage "$name '$text' is larger than $most"
    fi
    ((digits >= least && digits <= most)) || usage "$name '$text' is out of range: $least to $most"
    echo "$digits"
}

seed=$(( (RANDOM << 15 | RANDOM) * 1000 ))
seeded="the random seed $seed"
count=10000
jobs=$(nproc 2>/dev/null || echo 2)
length=30
build=build/release
while [ $# -gt 0 ]; do
    case "$1" in
    --seed | --count | --jobs | --length | --build) [ $# -ge 2 ] || usage "$1 needs a value" ;;&
    --seed) seed=$(number --seed "$2" 0 "$largest") || exit 2; seeded="--seed $seed"; shift 2 ;;
    --count) count=$(number --count "$2" 1 "$largest") || exit 2; shift 2 ;;
    --jobs) jobs=$(number --jobs "$2" 1 "$largest") || exit 2; shift 2 ;;
    --length) length=$(number --length "$2" 1 10000) || exit 2; shift 2 ;;
    --build)
        [ -n "$2" ] || usage "--build needs a folder"
        # A relative folder is the caller's, not the project's.
        if [[ $2 == /* ]]; then build=$2; else build=$caller/$2; fi
        shift 2
        ;;
    *) usage "unknown option: $1" ;;
    esac
done
# The last seed is seed + count - 1, at most $largest: from seed 1 on the count may be largest - seed + 1
# at most, which does not wrap (from seed 0 every count fits).
(( count - 1 <= largest - seed )) ||
    usage "--count $count from $seeded runs past the largest seed, $largest: --count may be $(( largest - seed + 1 )) at most from that seed"

tests="$build/tests/stagewright_core_tests"
if [ ! -x "$tests" ]; then
    source scripts/deps.sh
    setup_ccache
    cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" --parallel "$jobs" --target stagewright_core_tests
fi

logs=$(mktemp -d)
per=$(( count / jobs + (count % jobs > 0) ))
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
if [ "$failed" -eq 0 ] && [ "${ran% *}" != "$count" ]; then
    failed=1
    echo "only ${ran% *} of $count sequences ran"
    for log in "$logs"/*.log; do tail -5 "$log"; done
fi
if [ "$failed" -eq 0 ]; then
    rm -rf "$logs"
    echo "no failure"
else
    echo "FAILED (logs in $logs)"
fi
exit "$failed"
