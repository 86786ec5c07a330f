#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Sourced by test.sh and run.sh.

STAGEWRIGHT_PACKAGES=(
    cmake g++ ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    libplist-dev libsqlite3-dev libbox2d-dev
    qt6-base-dev qt6-svg-dev qt6-multimedia-dev
    libexpat1-dev
    clang libclang-rt-dev # the fuzz targets (fuzz/run.sh): clang with libFuzzer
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

# ccache keeps its cache in the user's cache folder so rebuilds on the same machine are quick.
setup_ccache() {
    export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
    mkdir -p "$CCACHE_DIR"
    if command -v ccache >/dev/null 2>&1; then
        echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}
