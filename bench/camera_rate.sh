#!/usr/bin/env bash
# Measures the camera screen's rate in a real window: starts umbrascan on an
# Xvfb server of its own (fresh data and settings folders) with CLIP as the
# camera and dlib's detector, records with marks for SECONDS (10 by default)
# and prints the screen's frame counts for the recording (frames captured,
# scanned and recorded, a second, and the longest frame) and what ffprobe
# finds in the file (frames and rate). Pin it to cores with taskset:
#
#   bench/camera_rate.sh BINARY CLIP [SECONDS] [haar|dlib]
#   taskset -c 0,1 bench/camera_rate.sh build/umbrascan /tmp/face_640x480.avi
#
# A 30 fps clip of a face at 640 x 480 or 1280 x 720, from the test clip:
#   ffmpeg -i tests/data/astronaut_320x240.avi -vf scale=1280:720 -c:v mjpeg \
#       -q:v 3 /tmp/face_1280x720.avi
set -euo pipefail

binary=${1:?usage: camera_rate.sh BINARY CLIP [SECONDS] [haar|dlib]}
clip=${2:?usage: camera_rate.sh BINARY CLIP [SECONDS] [haar|dlib]}
seconds=${3:-10}
detector=${4:-dlib}
case $detector in
    haar) type=0 ;;
    dlib) type=1 ;;
    *) echo "detector: haar or dlib" >&2; exit 2 ;;
esac

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/own_xvfb.sh"
start_own_xvfb "$work/xvfb.log"

mkdir -p "$work/config"
printf '{"detectorType": %d}\n' "$type" >"$work/config/settings.json"
cat >"$work/rate.script" <<EOF
wait-until 600 expect-visible Btn_MakeVideoFace
wait-seconds 2
click Btn_MakeVideoFace
wait-seconds $seconds
click Btn_StopVideo
wait-until 600 expect-visible Btn_MakeVideo
quit
EOF

load=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date +%s.%N)
DISPLAY=:$display XDG_RUNTIME_DIR=$work "$binary" -v --data-dir "$work/data" \
    --config-dir "$work/config" --camera "$clip" --scene UB_WebCam --size 960x720 \
    --script "$work/rate.script" >"$work/out.log" 2>"$work/err.log" ||
    { cat "$work/err.log" >&2; echo "the app failed" >&2; exit 1; }

ended=$(date +%s.%N)
echo "cores: $(nproc) of $(getconf _NPROCESSORS_ONLN); detector: $detector; clip: $clip"
# The app's processor time against the run's wall time: on a machine busy
# with other work, fewer cores than given were had.
times >"$work/times"
tail -n 1 "$work/times" | awk -v a="$started" -v b="$ended" -v load="$load" '{
    gsub(/[ms]/, " "); cpu = $1 * 60 + $2 + $3 * 60 + $4;
    printf "app processor time %.1f s over %.1f s (%.2f cores); load average before %s\n",
        cpu, b - a, cpu / (b - a), load }'
grep -h "camera frames over" "$work/err.log" || echo "(the log has no frame counts)"
video=$(find "$work/data/video" -name '*.avi' | head -n 1)
[[ -n $video ]] || { echo "no recording was saved" >&2; exit 1; }
ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1 "$video" |
    paste -sd ' ' | sed 's/^/file: /'
