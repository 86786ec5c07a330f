#!/usr/bin/env bash
# Builds and runs the example game (examples/meadow) against an installed copy of the engine, as a game
# developer would: installs the build tree to a fresh prefix in the build folder, configures the example with
# find_package(Trovalinth) alone, builds it, and runs the sample workspace's Meadow level headless for a
# fixed number of frames and once in a view (offscreen) for frames that take over a minute. Also checks
# that every header the package installs finds the headers it includes in the package, and that the
# README quotes the example as it is.
#   scripts/check_installed_package.sh BUILD_DIR CXX_COMPILER GENERATOR SANITIZED [COMPILER_LAUNCHER]
# ctest runs it as the test "installed_package" (see tests/CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
compiler=$2
generator=$3
sanitized=$4
launcher=${5:-}
frames=120

# A fresh prefix and example build in the same folder every run (the compiler cache then knows the
# example's compile), removed when everything passed and kept for a look when something failed.
work="$build/installed_package"
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "installed package: FAILED: $* (see $work)"
    exit 1
}

echo "==> installing $build to $work/prefix"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || {
    cat "$work/install.log"
    fail "cmake --install"
}

echo "==> checking the installed headers' includes"
include="$work/prefix/include"
missing=0
while IFS=: read -r header line; do
    wanted=${line#\#include \"}
    wanted=${wanted%\"}
    if [ ! -f "$include/$wanted" ]; then
        echo "  ${header#"$include"/} includes $wanted, which is not installed"
        missing=1
    fi
done < <(grep -rHo '^#include "[^"]*"' --include='*.h' "$include")
[ "$missing" -eq 0 ] || fail "an installed header includes a header the package does not install"

echo "==> checking the README's example against examples/meadow/meadow.cpp"
sed -n '/^\/\/ \[README example\]$/,/^\/\/ \[README example end\]$/p' "$root/examples/meadow/meadow.cpp" |
    sed '1d;$d' >"$work/example.cpp"
awk '/^```cpp$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' \
    <(sed -n '/^## Using the engine from a game$/,$p' "$root/README.md") >"$work/readme.cpp"
[ -s "$work/example.cpp" ] || fail "no [README example] region in examples/meadow/meadow.cpp"
diff -u "$work/readme.cpp" "$work/example.cpp" ||
    fail "the README's example differs from the [README example] region of examples/meadow/meadow.cpp"

echo "==> configuring examples/meadow with find_package(Trovalinth) alone"
options=(-DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$compiler" -G "$generator")
[ -n "$launcher" ] && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
flags="-Wall -Wextra -Werror"
# The package's libraries are sanitised: the example is too, so that its own code is checked alike
# (the package already links the sanitizers' runtimes into whatever links it).
[ "$sanitized" = ON ] && flags="$flags -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root/examples/meadow" -B "$work/meadow" "${options[@]}" -DCMAKE_CXX_FLAGS="$flags" \
    >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    fail "configuring the example"
}
echo "==> building the example"
cmake --build "$work/meadow" >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    fail "building the example"
}

workspace="$root/Trovalinth_Stagewright/Resources/SampleWorkspace"
echo "==> checking that the example refuses a frame count that is no whole number from 1 to 1000000"
# Each refused at once, in words on stderr, with the exit status 2 (under a time limit: a count read as
# a huge number would run for hours).
refusals=(
    '--headless|12abc|the frame count "12abc" is not a whole number from 1 to 1000000 (decimal digits only)'
    '--headless|99999999999|the frame count "99999999999" is out of range: it must be a whole number from 1 to 1000000'
    '--headless|1000001|the frame count "1000001" is out of range: it must be a whole number from 1 to 1000000'
    '--headless|0|the frame count "0" is out of range: it must be a whole number from 1 to 1000000'
    '--headless|-5|the frame count "-5" is not a whole number from 1 to 1000000 (decimal digits only)'
    '--headless|+5|the frame count "+5" is not a whole number from 1 to 1000000 (decimal digits only)'
    '--headless| 5|the frame count " 5" is not a whole number from 1 to 1000000 (decimal digits only)'
    '--headless||the frame count "" is not a whole number from 1 to 1000000 (decimal digits only)'
    '--frames|4294967297|the frame count "4294967297" is out of range: it must be a whole number from 1 to 1000000'
)
for refusal in "${refusals[@]}"; do
    IFS='|' read -r option count message <<<"$refusal"
    status=0
    QT_QPA_PLATFORM=offscreen timeout 60 "$work/meadow/meadow" "$workspace" "$option" "$count" \
        >"$work/refused.out" 2>"$work/refused.err" || status=$?
    if [ "$status" -ne 2 ] || [ "$(cat "$work/refused.err")" != "meadow: $message" ] || [ -s "$work/refused.out" ]; then
        fail "the example given $option \"$count\": exit status $status (not 2), stderr \"$(cat "$work/refused.err")\" (not \"meadow: $message\"), stdout \"$(cat "$work/refused.out")\""
    fi
done
echo "==> running the example headless for $frames frames"
QT_QPA_PLATFORM=offscreen "$work/meadow/meadow" "$workspace" --headless "$frames" ||
    fail "the example, headless"
# In a view the frames run at 60 a second at most: this many take over a minute, and the view stays until
# all of them ran, however long that takes (under a time limit, which only a view that never ends meets).
view_frames=4000
echo "==> running the example in a view (offscreen) for $view_frames frames, over a minute"
QT_QPA_PLATFORM=offscreen timeout 900 "$work/meadow/meadow" "$workspace" --frames "$view_frames" ||
    fail "the example, in a view for $view_frames frames"
rm -rf "$work"
echo "installed package: ok"
