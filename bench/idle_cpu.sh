#!/usr/bin/env bash
# Measures the processor time the app's window takes while it sits on a
# screen: starts umbrascan in a window on its own Xvfb server (fresh data and
# settings folders), lets it settle, reads the process's user + system time
# from /proc/PID/stat, waits, reads it again, and prints the share of one core
# it used in between. With --frame-stats the app also prints, at its end, how
# many frames it stepped and how many it drew.
#
#   bench/idle_cpu.sh BINARY [SECONDS] [-- APP-OPTIONS...]
#
# e.g. the main menu at rest, and the camera screen playing a 30 fps clip:
#   bench/idle_cpu.sh build/umbrascan 10
#   bench/idle_cpu.sh build/umbrascan 10 -- --scene UB_WebCam \
#       --camera tests/data/astronaut_320x240.avi
set -euo pipefail

binary=${1:?usage: idle_cpu.sh BINARY [SECONDS] [-- APP-OPTIONS...]}
shift
seconds=10
if [[ $# -gt 0 && $1 != -- ]]; then
    seconds=$1
    shift
fi
[[ ${1:-} == -- ]] && shift
settle=3

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/own_xvfb.sh"
start_own_xvfb "$work/xvfb.log"

ticks=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime of process $1, in clock ticks
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }  # the fields after the command name
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

DISPLAY=:$display XDG_RUNTIME_DIR=$work "$binary" --data-dir "$work/data" \
    --config-dir "$work/config" --frame-stats "$@" >"$work/out.log" 2>"$work/err.log" &
app_pid=$!
launched=$(date +%s.%N)
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { cat "$work/err.log" >&2; echo "the app ended" >&2; exit 1; }
before=$(cpu_ticks "$app_pid")
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks "$app_pid")
end=$(date +%s.%N)
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
awk -v t="$((after - before))" -v hz="$ticks" -v a="$start" -v b="$end" 'BEGIN {
    cpu = t / hz; wall = b - a;
    printf "cpu %.2f s over %.2f s: %.1f %% of one core\n", cpu, wall, 100 * cpu / wall }'
grep -h "renderer" "$work/err.log" || true
cat "$work/out.log"
# The frame counts are over the whole run, start-up included.
awk -v a="$launched" -v b="$end" '/^frames:/ {
    gsub(/[(,]/, " "); printf "over the run of %.1f s: %.1f frames stepped, %.1f drawn a second\n",
    b - a, $2 / (b - a), $3 / (b - a) }' "$work/out.log"
