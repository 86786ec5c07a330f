#!/usr/bin/env bash
# Replays a fuzz target's seeds and kept findings once (the normal build's test of that target):
#   fuzz/replay.sh <target> <replay executable>
set -euo pipefail
target=${1:?"usage: fuzz/replay.sh <target> <replay executable>"}
executable=${2:?"usage: fuzz/replay.sh <target> <replay executable>"}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$(dirname "$0")/seed.sh" "$target" "$folder"
"$executable" "$folder"
