#!/usr/bin/env bash
# Regenerates the editor's bundled content, the workspace templates and the sample workspace under
# Trovalinth_Stagewright/Resources, with the generator in scripts/samplegen. Commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_missing_packages

setup_ccache
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build=${SAMPLEGEN_BUILD_DIR:-build/release}
cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" --target stagewright_samplegen

# Everything in these two folders is generated: start from nothing, so no stale file survives.
resources=Trovalinth_Stagewright/Resources
rm -rf "$resources/Templates" "$resources/SampleWorkspace"
QT_QPA_PLATFORM=offscreen "$build/stagewright_samplegen" "$resources"
du -sh "$resources/Templates" "$resources/SampleWorkspace"
