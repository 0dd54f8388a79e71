#!/bin/bash
# Times the whole process of `umbrascan scan --json` with dlib's detector on a
# 120-frame 640 x 480 clip against the plain program (umbrascan_plain_scan:
# OpenCV reads the frames, dlib's frontal face detector, the shape predictor
# deserialised from the full 68-point model, the points printed), the two run
# one after the other RUNS times in the same shell, so both see the same load.
# The clip is the test clip scaled up and looped, made in a temporary folder;
# the scanner gets fresh settings and cache folders, and one untimed run first
# (which makes the predictor's flat copy, as any first use does).
#
#     bench/scan_vs_plain.sh UMBRASCAN PLAIN_SCAN [RUNS] [-- SCAN-OPTIONS]
#
# Pin both with taskset in front (`taskset -c 0,1 bench/scan_vs_plain.sh ...`)
# and give the scanner as many threads (`-- --threads 2`): the compute pool is
# sized to the machine's cores, not to the cores a process may use.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,16p' "$0" >&2
    exit 2
fi
umbrascan=$(realpath "$1")
plain=$(realpath "$2")
runs=${3:-5}
shift 2
[[ $# -gt 0 && $1 != -- ]] && shift
[[ $# -gt 0 && $1 == -- ]] && shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
model=/usr/share/dlib/shape_predictor_68_face_landmarks.dat
[[ -r $model ]] || { echo "no $model (package libdlib-data)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip_640x480.avi
ffmpeg -loglevel error -stream_loop 1 -i "$source_dir/tests/data/astronaut_320x240.avi" \
    -vf scale=640:480 -frames:v 120 -c:v mjpeg -q:v 3 "$clip"
frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$clip")

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
scan() { "$umbrascan" scan --json --detector dlib "$@" "$clip" > "$work/scan.json"; }
plain_run() { "$plain" "$model" "$clip" > "$work/plain.txt"; }
seconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

scan "$@"
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(seconds scan "$@")")
    theirs+=("$(seconds plain_run)")
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
plain_median=$(printf '%s\n' "${theirs[@]}" | median)
echo "clip: $frames frames, 640 x 480; cores usable: $(nproc); runs: $runs"
echo "faces: plain printed $(wc -l < "$work/plain.txt") fits"
echo "umbrascan scan --json: ${ours[*]} s (median $ours_median)"
echo "plain program:         ${theirs[*]} s (median $plain_median)"
echo "ratio of the medians:  $(echo "scale=3; $ours_median / $plain_median" | bc)"
