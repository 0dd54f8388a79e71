#!/usr/bin/env bash
# Runs umbrascan at the camera screen in a real window under Xvfb with a
# picture as the camera: takes a photo, opens the photo gallery (the
# scroll-list browser), checks the screenshot shows the photo's preview in
# the first row, opens the photo in the viewer and goes back.
set -euo pipefail
app=$1 script=$2 shot=$3 viewerShot=$4 checker=$5 previewChecker=$6 picture=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot" "$viewerShot"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$picture" \
  --scene UB_WebCam --script "$script" --size 540x960 --dpi 160
"$checker" "$shot" 540 960
"$checker" "$viewerShot" 540 960
photos=$(find "$work/data/photo" -name 'Umbrascan_*.png' | wc -l)
if [ "$photos" -ne 1 ]; then
  echo "expected 1 photo, found $photos" >&2
  exit 1
fi
# At 540 x 960 and 160 dpi the rows are 72 px high below a 72 px header and a
# 43 px title; the first row's icon square spans about x 12-72, y 127-187.
"$previewChecker" "$shot" 18 133 48 48
echo "screenshots: $shot $viewerShot"
