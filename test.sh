#!/usr/bin/env bash
# Installs missing Debian packages, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors) and runs every test.
# JOBS sets the build's and the tests' parallelism (default: the number of processors). The build uses
# clang, which compiles the sanitised code two to three times faster than g++; CXX picks another
# compiler (e.g. CXX=g++ ./test.sh), the code builds without warnings under both.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

phase_start "packages"
install_missing_packages

setup_ccache
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build=build/debug-asan
jobs=$(build_jobs)
compiler=$(command -v "${CXX:-clang++}")
# A build folder made with another compiler starts afresh: cmake would change compilers itself but drop
# the settings below on the way.
if [ -f "$build/CMakeCache.txt" ] &&
    [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$compiler" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

phase_start "configure"
# Line tables are all the debug information the sanitizers' reports need (files, lines, inlined calls),
# and writing no more of it makes the build quicker.
cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" \
    -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DTROVALINTH_SANITIZE=ON \
    -DTROVALINTH_WARNINGS_AS_ERRORS=ON
phase_start "build ($jobs jobs)"
cmake --build "$build" --parallel "$jobs"
# Sanitizer settings for every test process; leak detection stays on, so a test must release
# what it builds (scenes and their nodes hold each other until the nodes leave the tree).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
phase_start "tests"
status=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs" "$@") || status=$?
phase_end
exit "$status"
