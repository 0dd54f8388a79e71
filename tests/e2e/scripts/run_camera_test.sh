#!/usr/bin/env bash
# Runs umbrascan at the camera screen in a real window under Xvfb with the
# demo clip as the camera, takes a photo and a recording by taps, and checks
# the screenshots and the files written.
set -euo pipefail
app=$1 script=$2 shot=$3 wide=$4 checker=$5 clip=$6 avicheck=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot" "$wide"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$clip" \
  --scene UB_WebCam --script "$script" --size 540x960 --dpi 160
"$checker" "$shot" 540 960
"$checker" "$wide" 960 540
photos=$(find "$work/data/photo" -name 'Umbrascan_*.png' | wc -l)
videos=$(find "$work/data/video" -name 'Umbrascan_*.avi' | wc -l)
if [ "$photos" -ne 1 ] || [ "$videos" -ne 1 ]; then
  echo "expected 1 photo and 1 video, found $photos and $videos" >&2
  exit 1
fi
"$checker" "$(find "$work/data/photo" -name 'Umbrascan_*.png')" 320 240
# Ten seconds of a clip of 30 frames per second, less what a slow machine
# drops; whatever it dropped, the file plays for the ten seconds filmed.
"$avicheck" "$(find "$work/data/video" -name 'Umbrascan_*.avi')" 100 10
echo "screenshots: $shot $wide"
