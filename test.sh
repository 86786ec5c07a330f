#!/usr/bin/env bash
# Installs missing Debian packages, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages

launcher=$(setup_ccache)
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build=build/debug-asan
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build" "${generator[@]}" $launcher \
    -DCMAKE_BUILD_TYPE=Debug \
    -DTROVALINTH_SANITIZE=ON \
    -DTROVALINTH_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --parallel "$jobs"
# Sanitizer settings for every test process; leak detection stays on, so a test must release
# what it builds (scenes and their nodes hold each other until the nodes leave the tree).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
