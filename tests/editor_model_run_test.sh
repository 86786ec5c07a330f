#!/usr/bin/env bash
# Checks scripts/editor_model_run.sh (the long runs of the editor's model-based test) against a fake test
# executable, which records the seeds each process is given and runs as each case says:
# the seeds are split over the processes without a gap or an overlap, a run passes only when every
# process passes and every sequence given ran (0 of N, or one process short, fails with the count), an
# option that is no number in range stops the script, in words, before anything runs (a seed range past
# the largest seed naming --seed and --count, the largest seed and the most --count may be), a relative
# --build folder is taken from where the script is run, and the processes' logs are removed after a
# run that passes and kept, and named, after one that fails.
#
#   tests/editor_model_run_test.sh SCRIPT
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") # run from other folders below
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/tests" "$work/tmp" "$work/elsewhere" "$work/bin"
# A build started by the script would be a fault here (every run is given a build folder that holds the
# fake): cmake only says so.
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake was run: $*"
exit 1
EOF
chmod +x "$work/bin/cmake"
fake="$work/build/tests/stagewright_core_tests"
cat >"$fake" <<'EOF'
#!/usr/bin/env bash
# One process of the model test: STAGEWRIGHT_MODEL_COUNT seeds from STAGEWRIGHT_MODEL_SEED, as FAKE_RUN
# says: all of them, none, one fewer (the process given FAKE_SHORT), nothing printed, or a failure.
echo "$STAGEWRIGHT_MODEL_SEED $STAGEWRIGHT_MODEL_COUNT $STAGEWRIGHT_MODEL_LENGTH" >>"$FAKE_SEEDS"
ran=$STAGEWRIGHT_MODEL_COUNT
case "$FAKE_RUN" in
none) ran=0 ;;
short) [ "$STAGEWRIGHT_MODEL_SEED" != "$FAKE_SHORT" ] || ran=$((ran - 1)) ;;
silent) exit 0 ;;
fails)
    if [ "$STAGEWRIGHT_MODEL_SEED" = "$FAKE_SHORT" ]; then
        echo "seed $FAKE_SHORT (4 steps) fails; shrunk to 1 steps: the tab is not marked changed"
        echo "as a case for kFoundCases:"
        exit 1
    fi
    ;;
esac
echo "editor model: ran $ran sequences, longest $((ran > 0 ? STAGEWRIGHT_MODEL_LENGTH : 0)) steps"
EOF
chmod +x "$fake"

failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# Runs the script as FAKE_RUN=$1 with the options after it, from the folder $from (the build folder
# given as $build); sets status, out (both streams) and seeds (the processes' seeds, counts and
# lengths, sorted). A run that passes, or stops before it runs, leaves no log folder; one that fails
# names the folder its logs are kept in, which is then removed.
from=$work build=$work/build
run() {
    local mode=$1
    shift
    : >"$work/seeds"
    out=$(cd "$from" && PATH="$work/bin:$PATH" FAKE_RUN=$mode FAKE_SHORT=103 FAKE_SEEDS="$work/seeds" \
        TMPDIR="$work/tmp" bash "$script" --build "$build" "$@" 2>&1)
    status=$?
    seeds=$(sort -n "$work/seeds")
    local logs left
    logs=$(sed -n 's/^FAILED (logs in \(.*\))$/\1/p' <<<"$out")
    left=$(ls -A "$work/tmp")
    if [ "$status" -ne 1 ]; then
        [ -z "$left" ] || fail "FAKE_RUN=$mode $*: exit status $status, and $left left in TMPDIR"
    elif [ -z "$logs" ] || ! ls "$logs"/*.log >/dev/null 2>&1; then
        fail "FAKE_RUN=$mode $*: failed without naming a folder that holds its logs; it printed:"$'\n'"$out"
    elif [ "$logs" != "$work/tmp/$left" ]; then
        fail "FAKE_RUN=$mode $*: logs named as kept in $logs; TMPDIR holds $left"
    fi
    rm -rf "${work:?}"/tmp/*
}

expect() { # name, expected status, a line the output must hold
    [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2; it printed:"$'\n'"$out"
    grep -qxF -- "$3" <<<"$out" || fail "$1: no line \"$3\"; it printed:"$'\n'"$out"
}

split=$'100 3 5\n103 3 5\n106 1 5'
options=(--seed 100 --count 7 --jobs 3 --length 5)

run all "${options[@]}"
expect "every sequence run" 0 "seeds 100 ... 106: 7 of 7 sequences run (up to 5 steps, the longest 5) in 3 processes"
expect "every sequence run" 0 "no failure"
[ "$seeds" = "$split" ] || fail "the seeds split as: $seeds"

run none "${options[@]}"
expect "no sequence run" 1 "only 0 of 7 sequences ran"
expect "no sequence run" 1 "seeds 100 ... 106: 0 of 7 sequences run (up to 5 steps, the longest 0) in 3 processes"
[ "$seeds" = "$split" ] || fail "the seeds split as: $seeds"

run silent "${options[@]}"
expect "nothing printed" 1 "only 0 of 7 sequences ran"

run short "${options[@]}"
expect "one process short" 1 "only 6 of 7 sequences ran"

run fails "${options[@]}"
expect "a sequence fails" 1 "seed 103 (4 steps) fails; shrunk to 1 steps: the tab is not marked changed"
grep -q '^FAILED (logs in ' <<<"$out" || fail "a sequence fails: not told FAILED; it printed:"$'\n'"$out"

# A relative build folder is the caller's, not the project's: from the folder that holds it, and from
# another one.
for relative in build ../build; do
    from=$work
    [ "$relative" = build ] || from=$work/elsewhere
    build=$relative
    run all "${options[@]}"
    expect "--build $relative from $from" 0 "no failure"
    [ "$seeds" = "$split" ] || fail "--build $relative from $from: the seeds split as: $seeds"
done
from=$work build=$work/build

# Options refused before anything runs.
largest=9223372036854775807
refused() { # name, the message, options...
    local name=$1 message=$2
    shift 2
    run all "$@"
    expect "$name" 2 "$script: $message"
    [ -z "$seeds" ] || fail "$name: the test ran: $seeds"
}
refused "a count that is no number" "--count 'abc' is not a whole number (decimal digits only)" --count abc
refused "a count of 0" "--count '0' is out of range: 1 to $largest" --count 0
refused "a negative seed" "--seed '-1' is negative" --seed -1
refused "a seed too large" "--seed '9223372036854775808' is larger than $largest" --seed 9223372036854775808
refused "a length too long" "--length '10001' is out of range: 1 to 10000" --length 10001
refused "no jobs" "--jobs '0' is out of range: 1 to $largest" --jobs 0
# A seed range past the largest seed names the options, the largest seed and the most --count may be.
refused "seeds past the largest" \
    "--count 2 from --seed $largest runs past the largest seed, $largest: --count may be 1 at most from that seed" \
    --seed "$largest" --count 2
refused "seeds past the largest, from seed 2" \
    "--count $largest from --seed 2 runs past the largest seed, $largest: --count may be $((largest - 1)) at most from that seed" \
    --seed 2 --count "$largest"
# Without --seed the seed is a random one, which the message gives (it is 0 once in 2^30 runs, from
# which every count fits).
run all --count "$largest"
random=$(sed -n "s/^.*: --count $largest from the random seed \([0-9]*\) runs past.*$/\1/p" <<<"$out")
most='?'
[ -z "$random" ] || most=$((largest - random + 1))
expect "seeds past the largest from the random seed" 2 \
    "$script: --count $largest from the random seed ${random:-?} runs past the largest seed, $largest: --count may be $most at most from that seed"
refused "an option without its value" "--count needs a value" --count
refused "an unknown option" "unknown option: --seeds" --seeds 5
refused "an empty build folder" "--build needs a folder" --build ''

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "editor_model_run.sh: every check passed"
