#!/usr/bin/env bash
# Installs missing Debian packages, builds the editor (Release) into build/release and starts it on the
# sample workspace (made on first start under the user's data folder). Extra arguments go to the editor,
# e.g. ./run.sh --screenshot build/screenshots/run.png. JOBS sets the build's parallelism (default: the processors).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing_packages

setup_ccache
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build=build/release
jobs=$(build_jobs)

cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$jobs" --target stagewright
exec "$build/stagewright" --sample-workspace "$@"
