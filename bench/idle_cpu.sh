#!/usr/bin/env bash
# The editor's idle CPU: starts the editor on the sample workspace with its sample level open, lets it
# settle, then reports the CPU time the process used over a span (10 s by default) as a share of one
# core, and how often its threads woke up meanwhile (context switches a second, from
# /proc/<pid>/task/*/status: all threads, and the main thread, which runs the scene's frame timer).
# Nothing is clicked or typed meanwhile, so an editor that idles reports close to 0% and few wake-ups.
#
#   bench/idle_cpu.sh [editor binary] [seconds]      (default: build/release/stagewright, 10)
#
# Without a display it runs itself under xvfb-run (a real X server without a window manager); with
# QT_QPA_PLATFORM=offscreen it needs none. User data and settings go to a temporary folder.
# SETTLE (seconds, default 5) is the wait before the span: start-up copies the sample workspace and opens
# its level, which on a busy machine or in a sanitizer build takes longer (give it 20 or more there).
set -euo pipefail
cd "$(dirname "$0")/.."
editor=${1:-build/release/stagewright}
span=${2:-10}
settle=${SETTLE:-5}

if [[ ! -x $editor ]]; then
    echo "idle_cpu: no editor at $editor (build it: cmake --build build/release --target stagewright)" >&2
    exit 2
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && ${QT_QPA_PLATFORM:-} != offscreen ]]; then
    exec xvfb-run -a "$0" "$@"
fi

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    "$editor" --sample-workspace >"$home/output.txt" 2>&1 &
pid=$!

# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Context switches (voluntary and not) of each thread of the process, a line "tid count" each; with
# "main", of the main thread only.
switches() {
    local files=("/proc/$pid/task/"*/status)
    [[ ${1:-} == main ]] && files=("/proc/$pid/task/$pid/status")
    awk '/^Pid:/ { tid = $2 } /^(non)?voluntary_ctxt_switches:/ { n[tid] += $2 }
         END { for (t in n) print t, n[t] }' "${files[@]}" 2>/dev/null
}
# The switches between two readings, over the threads alive at both (a thread that came or went during
# the span counts for nothing, rather than taking its whole count with it).
woken_between() {
    awk 'NR == FNR { before[$1] = $2; next } ($1 in before) { n += $2 - before[$1] } END { print n + 0 }' \
        <(printf '%s\n' "$1") <(printf '%s\n' "$2")
}

sleep "$settle"
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the editor ended early:" >&2; cat "$home/output.txt" >&2; exit 1; }
before=$(cpu_ticks)
woken=$(switches)
mainWoken=$(switches main)
start=$(date +%s.%N)
sleep "$span"
after=$(cpu_ticks)
wokenAfter=$(switches)
mainWokenAfter=$(switches main)
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" -v p="${QT_QPA_PLATFORM:-xcb}" \
    -v w="$(woken_between "$woken" "$wokenAfter")" -v m="$(woken_between "$mainWoken" "$mainWokenAfter")" \
    'BEGIN { secs = e - s; printf "idle CPU over %.1f s (%s): %.2f%% of one core, %.1f wake-ups a second (main thread %.1f)\n", secs, p, 100 * t / hz / secs, w / secs, m / secs }'
