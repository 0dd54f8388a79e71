#!/usr/bin/env bash
# Runs umbrascan at the camera screen in a real window under Xvfb with a clip
# of a face that comes and goes twice as the camera, keeps watch, and checks
# the screenshot, the photos, the watch log and the clip written.
set -euo pipefail
app=$1 script=$2 shot=$3 checker=$4 clip=$5 avicheck=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$clip" \
  --scene UB_WebCam --script "$script" --size 540x960 --dpi 160
"$checker" "$shot" 540 960
logs=("$work"/data/watch/*.jsonl)
if [ "${#logs[@]}" -ne 1 ] || [ ! -f "${logs[0]}" ]; then
  echo "expected one watch log, found: ${logs[*]}" >&2
  exit 1
fi
lines=$(wc -l < "${logs[0]}")
if [ "$lines" -ne 2 ]; then
  echo "expected 2 sightings in ${logs[0]}, found $lines:" >&2
  cat "${logs[0]}" >&2
  exit 1
fi
# The first sighting has its photo, which is in the photo folder. The faces
# came 4 s apart, but a sighting is confirmed once its face has been scanned
# for 0.5 s, and on a loaded machine scans are skipped: a second sighting
# confirmed within 3 s of the first has no photo ("photo":null), by the rate
# limit. Every photo named is in the photo folder, and there is no other.
named=0
first=1
while read -r line; do
  name=$(sed -n 's/.*"photo":"\([^"]*\)".*/\1/p' <<<"$line")
  if [ -n "$name" ]; then
    if [ ! -f "$work/data/photo/$name" ]; then
      echo "the sighting's photo is not in the photo folder: $line" >&2
      exit 1
    fi
    named=$((named + 1))
  elif [ "$first" = 1 ] || [[ $line != *'"photo":null'* ]]; then
    echo "the sighting has no photo: $line" >&2
    exit 1
  fi
  first=0
  case $line in
    '{"time":"'*'Z",'*'"faces":[{"id":'*'"detector":"'*'"sensitivity":'*'}') ;;
    *) echo "not a sighting line: $line" >&2; exit 1 ;;
  esac
done < "${logs[0]}"
photos=$(find "$work/data/photo" -name 'Umbrascan_*.png' | wc -l)
if [ "$photos" -ne "$named" ]; then
  echo "expected $named photos, found $photos" >&2
  exit 1
fi
clips=$(find "$work/data/video" -name 'Umbrascan_*.avi')
if [ "$(wc -l <<<"$clips")" -ne 1 ] || [ -z "$clips" ]; then
  echo "expected 1 clip, found: $clips" >&2
  exit 1
fi
if find "$work/data" -name '.*partial*' | grep -q .; then
  echo "a temporary file is left" >&2
  exit 1
fi
# From 2 s before the first face to the moment watch mode ended: some 4 s.
"$avicheck" "$clips" 60
echo "screenshot: $shot"
