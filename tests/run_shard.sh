#!/usr/bin/env bash
# Runs one shard of a test executable (the shard is chosen by the environment ctest sets).
#
# LeakSanitizer checks for leaks at exit from a tracer thread of its own that stops every other thread.
# Rarely, on a loaded machine, that tracer itself crashes after every test has passed ("Tracer caught
# signal"): such a run says nothing about leaks either way, so the shard runs once more and that run
# decides. Any other failure stands as it is.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q '^Tracer caught signal' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "run_shard.sh: the leak check's own tracer crashed; running the shard again"
    "$@"
    status=$?
fi
exit "$status"
