#!/usr/bin/env bash
# The scanner's speed with parallel jobs and segments, and its memory, timed
# as a user runs it (wall-clock seconds of whole runs):
#
#   photos   300 pictures of 640 x 480 (frames of the test clip, scaled up),
#            dlib: the default (every compute thread) against one thread in
#            all (UMBRASCAN_THREADS=1 ... --jobs 1), and one process against
#            one process per file (xargs -n1)
#   video    the test clip scaled to 640 x 480 and looped to MINUTES minutes,
#            dlib, --segments = --threads = CORES against one thread in all;
#            the frames of each output (ffprobe)
#   memory   peak RSS (/usr/bin/time -v) of the photos with --jobs 8 and --jobs 1
#
#   bench/scan_jobs.sh BINARY [CORES] [MINUTES] [WORK-FOLDER]
#
# CORES defaults to nproc; run it under `taskset -c 0,1 ... 2` for a 2-core run.
# The inputs are made in WORK-FOLDER (default: a new folder in $TMPDIR or /tmp)
# with the ffmpeg command-line tool and kept there for the next run.
set -euo pipefail

binary=$(realpath "${1:?usage: scan_jobs.sh BINARY [CORES] [MINUTES] [WORK-FOLDER]}")
cores=${2:-$(nproc)}
minutes=${3:-10}
work=${4:-${TMPDIR:-/tmp}/umbrascan-scan-jobs}
here=$(cd "$(dirname "$0")/.." && pwd)
clip=$here/tests/data/astronaut_320x240.avi
mkdir -p "$work/photos" "$work/out" "$work/state"
export XDG_STATE_HOME=$work/state

if [ ! -f "$work/photos/photo_300.png" ]; then
  ffmpeg -v error -y -stream_loop 3 -i "$clip" -vf scale=640:480 -frames:v 300 \
    -start_number 1 "$work/photos/photo_%03d.png"
fi
video=$work/video_${minutes}min.avi
if [ ! -f "$video" ]; then
  ffmpeg -v error -y -i "$clip" -vf scale=640:480 -c:v mjpeg -q:v 3 "$work/clip640.avi"
  loops=$(( minutes * 60 / 3 ))  # the clip is 3 s long
  ffmpeg -v error -y -stream_loop $(( loops - 1 )) -i "$work/clip640.avi" -c copy "$video"
fi

# Seconds of wall-clock time a command takes.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
ratio() { echo "scale=2; $1 / $2" | bc; }
frames() {
  ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
    -of csv=p=0 "$1"
}
scan() { "$binary" --config-dir "$work/config" scan --detector dlib "$@"; }

echo "scan_jobs: $cores cores, $(nproc) online to this process, load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
capped=$(( cores < 8 ? cores : 8 ))
photos=("$work"/photos/*.png)
all=$(seconds scan --threads "$cores" --json "${photos[@]}")
one=$(UMBRASCAN_THREADS=1 seconds scan --jobs 1 --json "${photos[@]}")
echo "photos: all cores ${all} s, one thread ${one} s, speed-up $(ratio "$one" "$all")" \
  "(goal $(echo "0.7 * $capped" | bc))"
each=$(seconds sh -c "printf '%s\n' \"\$@\" | xargs -n1 '$binary' --config-dir '$work/config' \
  scan --detector dlib --threads $cores --json" sh "${photos[@]}")
echo "photos: one process ${all} s, one per file ${each} s, $(ratio "$each" "$all") x (goal 10)"

for jobs in 1 8; do
  /usr/bin/time -v "$binary" --config-dir "$work/config" scan --detector dlib --json \
    --jobs $jobs "${photos[@]}" 2> "$work/time$jobs" > /dev/null || true
  rss=$(awk -F: '/Maximum resident/ {print $2}' "$work/time$jobs" | tr -d ' ')
  echo "memory: --jobs $jobs peak RSS $(( rss / 1024 )) MiB"
done

rm -f "$work/out/"*.avi
segs=$(seconds scan --threads "$cores" --segments "$cores" -o "$work/out/segments.avi" "$video")
single=$(UMBRASCAN_THREADS=1 seconds scan -o "$work/out/single.avi" "$video")
echo "video ($minutes min, $(frames "$video") frames): --segments $cores ${segs} s," \
  "one thread ${single} s, speed-up $(ratio "$single" "$segs") (goal $(echo "0.7 * $cores" | bc))"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "video frames out: segments $(frames "$work/out/segments.avi"), one thread $(frames "$work/out/single.avi")"
