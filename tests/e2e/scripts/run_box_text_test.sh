#!/usr/bin/env bash
# Shows the photo viewer's properties box at 96 dpi in a real window under
# Xvfb (SDL's software renderer), for a picture in a folder with a long name
# so that the path wraps, and measures the text lines in the screenshot: each
# at least the ink height of 14 px body text, on an opaque box.
set -euo pipefail
demo=$1 script=$2 shot=$3 checker=$4 data=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot"
folder="$work/pictures/night_photos_from_the_old_house_by_the_river"
mkdir -p "$folder"
cp "$data/astronaut.png" "$folder/"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$demo" --picture "$folder/astronaut.png" --data-dir "$work/data" \
  --config-dir "$work/config" --script "$script" --size 960x540 --dpi 96
# A landscape box is the middle half of the window (x 240-720, y 108-432);
# its message fills the upper part inside the frame and above the buttons.
# 14 px DejaVu Sans has capitals about 9 px high: no line may be lower than 8.
"$checker" "$shot" 248 116 464 200 8
