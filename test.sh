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
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
