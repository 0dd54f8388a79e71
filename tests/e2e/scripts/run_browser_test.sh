#!/usr/bin/env bash
# Runs umbrascan at the camera screen in a real window under Xvfb with a
# picture as the camera and the immediate-mode browser (--browser imgui):
# takes a photo, shares the screen, opens the photo gallery and checks that
# it lists the photo; checks the screenshot, the photo and the captured screen.
set -euo pipefail
app=$1 script=$2 shot=$3 checker=$4 picture=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot"
# A stand-in mail program takes the share, so the captured screen is kept.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-email"
chmod +x "$work/bin/xdg-email"
PATH="$work/bin:$PATH" SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$picture" \
  --scene UB_WebCam --script "$script" --size 540x960 --dpi 160 --browser imgui
"$checker" "$shot" 540 960
photos=$(find "$work/data/photo" -name 'Umbrascan_*.png' | wc -l)
if [ "$photos" -ne 1 ]; then
  echo "expected 1 photo, found $photos" >&2
  exit 1
fi
"$checker" "$work/data/Umbrascan_screen_1.png" 540 960
echo "screenshot: $shot"
