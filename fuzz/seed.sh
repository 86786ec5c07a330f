#!/usr/bin/env bash
# Writes the seed inputs of a fuzz target into a folder: every property list of the test fixtures and
# the binary ones in fuzz/seeds, in the form the target reads, then the kept findings of
# fuzz/regressions/<target>/. fuzz/run.sh starts its corpus with them; the normal build's replay test
# feeds them to the target once.
#
#   fuzz/seed.sh <target> <folder>
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?"usage: fuzz/seed.sh <target> <folder>"}
folder=${2:?"usage: fuzz/seed.sh <target> <folder>"}
mkdir -p "$folder"

# A 4-byte little-endian length.
length() {
    local n=$1
    printf "\\$(printf %03o $((n & 255)))\\$(printf %03o $(((n >> 8) & 255)))"
    printf "\\$(printf %03o $(((n >> 16) & 255)))\\$(printf %03o $(((n >> 24) & 255)))"
}
# A level, its obstacle list and its character list in one input (fuzz/levelpack.h); a missing file is
# an empty part. The moves, when given, follow.
pack() {
    local out=$1 level=$2 obstacles=$3 characters=$4 moves=${5:-}
    {
        for file in "$level" "$obstacles" "$characters"; do
            if [ -n "$file" ]; then
                length "$(wc -c <"$file")"
                cat "$file"
            else
                length 0
            fi
        done
        [ -z "$moves" ] || printf "$moves"
    } >"$out"
}

case "$target" in
level_scene)
    # Moves: the first byte switches debug lines (1) and sound (2) on and gives the frame count of
    # the atlases; each byte picks a move and its node.
    moves='\007\000\010\004\005\001\002\003\016\017\026\036\000\000\006\045\055\065\075\204\215\226\237'
    i=0
    for triple in \
        "tests/fixtures/anim/Level.plist tests/fixtures/anim/ObstacleList.plist tests/fixtures/anim/CharacterList.plist" \
        "tests/fixtures/enemy/Level.plist tests/fixtures/enemy/ObstacleList.plist tests/fixtures/enemy/CharacterList.plist" \
        "tests/fixtures/loaders/Level.plist tests/fixtures/loaders/ObstacleList.plist tests/fixtures/loaders/CharacterList.plist" \
        "tests/fixtures/obstacle/Level.plist tests/fixtures/obstacle/ObstacleList.plist -" \
        "tests/fixtures/devpanel/Level.plist tests/fixtures/devpanel/ObstacleList.plist -" \
        "tests/fixtures/records/level_full.plist tests/fixtures/loaders/ObstacleList.plist tests/fixtures/loaders/CharacterList.plist" \
        "fuzz/seeds/enemy_level.bplist fuzz/seeds/obstacle_list.bplist fuzz/seeds/character_list.bplist" \
        "fuzz/seeds/level_full.bplist fuzz/seeds/obstacle_list.bplist fuzz/seeds/character_list.bplist" \
        "Trovalinth_Stagewright/Resources/SampleWorkspace/Levels/Meadow.plist Trovalinth_Stagewright/Resources/SampleWorkspace/Assets/ObstacleList.plist Trovalinth_Stagewright/Resources/SampleWorkspace/Assets/CharacterList.plist"; do
        read -r level obstacles characters <<<"$triple"
        [ "$characters" = - ] && characters=
        pack "$folder/seed-$i" "$level" "$obstacles" "$characters"
        pack "$folder/seed-$i-moves" "$level" "$obstacles" "$characters" "$moves"
        i=$((i + 1))
    done
    ;;
text_parsers)
    i=0
    for text in "{0.5,0.5}" "{ 1.5 , -2 }" "10,20" "<2...5>" "1,000...2,500" "{<0...10>,<5...5>}" "-7" "+3" \
        "a,,b" "%.2f" "%6.2lf%%" "contact,wall" "defaultDevice,iPad" "nan...inf" "1e308...1e309"; do
        printf '%s' "$text" >"$folder/seed-$i"
        i=$((i + 1))
    done
    ;;
*)
    # The record decoders read a first byte that picks the root kind: each seed goes in once per kind.
    for seed in $(find tests/fixtures fuzz/seeds -name '*.plist' -o -name '*.bplist' | sort); do
        name=$(basename "$seed")
        if [ "$target" = record_decoders ]; then
            for kind in 0 1 2 3 4 5; do
                { printf "\\x3$kind"; cat "$seed"; } >"$folder/seed-$kind-$name"
            done
        else
            cp "$seed" "$folder/seed-$name"
        fi
    done
    ;;
esac

if [ -d "fuzz/regressions/$target" ]; then
    for kept in "fuzz/regressions/$target"/*; do
        [ -f "$kept" ] && cp "$kept" "$folder/regression-$(basename "$kept")"
    done
fi
exit 0
