#!/usr/bin/env bash
# Builds and runs the example game (examples/meadow) against an installed copy of the engine, as a game
# developer would: installs the build tree to a fresh prefix in the build folder, configures the example with
# find_package(Trovalinth) alone, builds it, and runs the sample workspace's Meadow level headless for a
# table of frame counts up to the most it takes, in a view (offscreen) for a few frames and for frames that
# take over a minute, and on a level where nothing moves, in a view, whose frames stop coming, and headless,
# where the checks are told that nothing moved; each run with folders of its own for settings, caches, data,
# state and runtime files (XDG_CONFIG_HOME and the like), which it names and which are checked to be those.
# Also checks that every header the package installs finds the headers it includes in the package, and
# that the README quotes the example as it is.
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
# The example's runs get folders of their own for what would go into the user's folders: settings, caches
# (fonts', the media framework's), data, state and the session's runtime files, each the user's alone, in a
# temporary folder removed afterwards, however the script ends. The largest run, started below, is stopped
# then as well when it still runs.
own=$(mktemp -d "${TMPDIR:-/tmp}/meadow_folders_XXXXXX")
most=
finish() {
    if [ -n "$most" ]; then kill "$most" 2>/dev/null || true; fi
    rm -rf "$own"
}
trap finish EXIT
for folder in config cache data state runtime; do
    mkdir -m 0700 "$own/$folder"
done
export XDG_CONFIG_HOME="$own/config" XDG_CACHE_HOME="$own/cache" XDG_DATA_HOME="$own/data" \
    XDG_STATE_HOME="$own/state" XDG_RUNTIME_DIR="$own/runtime"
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
# A run of the example on a workspace, its output in $work/<name>.out, under a time limit in seconds (which
# only a run that never ends meets).
run_example() {
    local name=$1 limit=$2
    shift 2
    QT_QPA_PLATFORM=offscreen timeout "$limit" "$work/meadow/meadow" "$@" >"$work/$name.out" 2>&1
}
# The run used the folders of its own it was given, as the example names them ("meadow: cache folder: ..."),
# and none of the user's: a folder left unset would be the user's own (~/.cache and the like).
used_own_folders() {
    local name=$1 kind
    for kind in config cache data state runtime; do
        grep -qx "meadow: $kind folder: $own/$kind" "$work/$name.out" || {
            cat "$work/$name.out"
            fail "the example's run \"$name\" did not use its own $kind folder $own/$kind: it named \"$(grep "^meadow: $kind folder: " "$work/$name.out" || true)\""
        }
    done
}
# The run passed its checks: exit status 0, and the last line "meadow: ok: ..." says that exactly the
# frames asked for ran; it used its own folders.
passed() {
    local name=$1 option=$2 count=$3 status=$4
    if [ "$status" -ne 0 ] || ! tail -n 1 "$work/$name.out" | grep -Eq "^meadow: ok: .*, $count frames, "; then
        cat "$work/$name.out"
        fail "the example, $option $count: exit status $status, last line \"$(tail -n 1 "$work/$name.out")\" (not \"meadow: ok: ..., $count frames, ...\")"
    fi
    used_own_folders "$name"
}
expect_ok() {
    local status=0
    run_example "$1" 900 "$workspace" "$2" "$3" || status=$?
    passed "$1" "$2" "$3" "$status"
}
# The largest count takes minutes under the sanitizers: it runs beside the others (and is stopped when
# one of them fails).
echo "==> running the example headless for 1000000 frames (beside the runs below)"
QT_QPA_PLATFORM=offscreen timeout 900 "$work/meadow/meadow" "$workspace" --headless 1000000 >"$work/most.out" 2>&1 &
most=$!
# Headless, the frames' clock advances 1/60 s a frame. One frame takes no time (nothing moves in it, the world
# does not step); the lift moves from the second frame on, and from frame 391 to 421 of every 420 it is back
# where it started (as at 999,998 to 1,000,000): the check sees that it moved during the run.
for count in 1 2 "$frames" 391 400 410 420 421; do
    echo "==> running the example headless for $count frames"
    expect_ok headless --headless "$count"
done
# In a view exactly the frames asked for run, however few: the last one stops the view's frames. Each count
# runs more than once: a frame too many would come only now and then, when the window's check of the count
# comes late.
for count in 1 1 1 1 2 2 3; do
    echo "==> running the example in a view (offscreen) for $count frames"
    expect_ok view --frames "$count"
done
# Frames stop coming when nothing in the level moves: a level without obstacles and characters. The window
# gives up ten seconds after the last frame, says so, and the run fails.
echo "==> running the example in a view (offscreen) on a level where nothing moves, until it gives up"
still="$work/still-workspace"
cp -r "$workspace" "$still"
sed -i -e '/^\t\t\t<key>obstacles<\/key>$/,/^\t\t\t<\/array>$/d' \
    -e '/^\t\t\t<key>characters<\/key>$/,/^\t\t\t<\/array>$/d' "$still/Levels/Meadow.plist"
grep -Eq '<key>(obstacles|characters)</key>' "$still/Levels/Meadow.plist" &&
    fail "the level's obstacles and characters were not taken out of $still/Levels/Meadow.plist"
status=0
run_example still 60 "$still" --frames 100 || status=$?
if [ "$status" -ne 1 ]; then
    cat "$work/still.out"
    fail "the example on a level where nothing moves: exit status $status (not 1)"
fi
# The status alone does not tell: the checks of what was built (nothing) and what ran (too few frames, no
# character standing) fail there as well. The window gave up, saying so once; the run's frame count names
# the frame it gave up after; and the last line counts every failed check.
gave_up=$(grep -Ex "meadow: FAILED: no new frame for 10 s after frame [0-9]+ of 100: the window gave up" "$work/still.out" || true)
if [ -z "$gave_up" ] || [ "$(wc -l <<<"$gave_up")" -ne 1 ]; then
    cat "$work/still.out"
    fail "the example on a level where nothing moves: not one line \"meadow: FAILED: no new frame for 10 s after frame ... of 100: the window gave up\""
fi
seen=${gave_up#meadow: FAILED: no new frame for 10 s after frame }
seen=${seen%% *}
grep -qx "meadow: FAILED: ran $seen frames of 100" "$work/still.out" || {
    cat "$work/still.out"
    fail "the example on a level where nothing moves: no line \"meadow: FAILED: ran $seen frames of 100\" for the window that gave up after frame $seen"
}
failed=$(grep -c '^meadow: FAILED: ' "$work/still.out")
[ "$(tail -n 1 "$work/still.out")" = "meadow: $failed checks failed" ] || {
    cat "$work/still.out"
    fail "the example on a level where nothing moves: last line \"$(tail -n 1 "$work/still.out")\" (not \"meadow: $failed checks failed\")"
}
used_own_folders still
# Headless, the frames run whether anything moves or not: on that level the run's checks are told that no
# obstacle moved in them, so the game passes them the frame an obstacle first moved as it saw it (none
# here), not a number of its own.
echo "==> running the example headless for $frames frames on a level where nothing moves"
status=0
run_example still-headless 900 "$still" --headless "$frames" || status=$?
if [ "$status" -ne 1 ]; then
    cat "$work/still-headless.out"
    fail "the example headless on a level where nothing moves: exit status $status (not 1)"
fi
grep -qx "meadow: FAILED: no obstacle moved or turned in any of the $frames frames" "$work/still-headless.out" || {
    cat "$work/still-headless.out"
    fail "the example headless on a level where nothing moves: no line \"meadow: FAILED: no obstacle moved or turned in any of the $frames frames\""
}
used_own_folders still-headless
# In a view the frames run at 60 a second at most: this many take over a minute, and the view stays until
# all of them ran, however long that takes (under a time limit, which only a view that never ends meets).
view_frames=4000
echo "==> running the example in a view (offscreen) for $view_frames frames, over a minute"
expect_ok view --frames "$view_frames"
status=0
wait "$most" || status=$?
passed most --headless 1000000 "$status"
most=
# Every run found its folders: none was told of a folder of the user's that was not set.
if grep -l 'XDG_[A-Z_]* not set' "$work"/*.out "$work"/*.err; then
    fail "a run of the example was told that one of its folders was not set"
fi
rm -rf "$work"
echo "installed package: ok"
