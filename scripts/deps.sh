#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Sourced by test.sh and run.sh.

STAGEWRIGHT_PACKAGES=(
    cmake g++ ninja-build pkg-config ccache lld
    libgtest-dev libgmock-dev libbenchmark-dev
    libplist-dev libsqlite3-dev libbox2d-dev libssl-dev
    qt6-base-dev qt6-svg-dev qt6-multimedia-dev
    # What Qt's media player plays sounds through: without these elements it crashes as it is made.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    libexpat1-dev
    clang libclang-rt-dev # the test build, and the fuzz targets (fuzz/run.sh) with libFuzzer
    fonts-dejavu-core fonts-material-design-icons-iconfont
    xvfb xauth
    locales-all
)

install_missing_packages() {
    local missing=()
    local p
    for p in "${STAGEWRIGHT_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: packages missing (${missing[*]}) and neither root nor sudo available" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ccache keeps its cache in the user's cache folder so rebuilds on the same machine are quick. Call it
# in the shell that builds (not in $(...)): its settings must reach the compiler. It leaves cmake's
# arguments for the compiler launcher in the array `launcher` (empty without ccache).
setup_ccache() {
    export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
    # Precompiled headers are cached too when ccache may overlook their defines and time stamps.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    mkdir -p "$CCACHE_DIR"
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
}

# The parallelism of builds and test runs: JOBS when set, otherwise the number of processors.
build_jobs() {
    if [ -n "${JOBS:-}" ]; then
        echo "$JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# Phase timing: phase_start NAME ends the running phase (printing how long it took) and starts the
# next; phase_end ends the last one and prints the table of every phase.
_phase_names=()
_phase_seconds=()
_phase_name=""
_phase_began=0
phase_start() {
    phase_end_current
    _phase_name=$1
    _phase_began=$SECONDS
    echo "==> $_phase_name"
}
phase_end_current() {
    [ -n "$_phase_name" ] || return 0
    local took=$((SECONDS - _phase_began))
    _phase_names+=("$_phase_name")
    _phase_seconds+=("$took")
    printf '==> %s took %dm%02ds\n' "$_phase_name" $((took / 60)) $((took % 60))
    _phase_name=""
}
phase_end() {
    phase_end_current
    local i total=0
    echo "Phases:"
    for i in "${!_phase_names[@]}"; do
        printf '  %-24s %4dm%02ds\n' "${_phase_names[$i]}" $((_phase_seconds[i] / 60)) $((_phase_seconds[i] % 60))
        total=$((total + _phase_seconds[i]))
    done
    printf '  %-24s %4dm%02ds\n' "total" $((total / 60)) $((total % 60))
}
