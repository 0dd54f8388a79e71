#!/usr/bin/env bash
# Runs a normal session of umbrascan in a real window under Xvfb (the script
# visits the camera, both galleries, the viewer and the player) with a video
# clip as the camera. The terminal must stay quiet: nothing on standard error
# or standard output. The session's log file in the state folder holds the
# session's lines.
set -euo pipefail
app=$1 script=$2 clip=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
XDG_STATE_HOME="$work/state" SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$clip" \
  --script "$script" --size 540x960 --dpi 160 >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/err" ] || [ -s "$work/out" ]; then
  echo "exit status $status; the terminal got:" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
log="$work/state/umbrascan/umbrascan.log"
for line in " info: isReciveActivity" " info: makeDirs:'$work/data/photo'" \
  " info: Zozov photo save: '$work/data/photo/Umbrascan_" \
  " info: recording saved: '$work/data/video/Umbrascan_" \
  " info: Open video file: $work/data/video/Umbrascan_"; do
  if ! grep -qF -- "$line" "$log"; then
    echo "the log lacks \"$line\":" >&2
    cat "$log" >&2
    exit 1
  fi
done
if grep -q " error: " "$log"; then
  echo "the session logged errors:" >&2
  grep " error: " "$log" >&2
  exit 1
fi
echo "quiet session: $(wc -l <"$log") lines in its log, none on the terminal"
