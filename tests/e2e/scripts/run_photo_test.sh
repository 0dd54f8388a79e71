#!/usr/bin/env bash
# Runs the photo viewer in a real window under Xvfb with SDL's software
# renderer: a folder of two pictures, one handed over as the browser would,
# driven by the script; checks the three screenshots it took.
set -euo pipefail
demo=$1 script=$2 shot=$3 info=$4 wide=$5 checker=$6 data=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot" "$info" "$wide"
mkdir -p "$work/pictures"
cp "$data/astronaut.png" "$data/coffee.png" "$work/pictures/"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$demo" --picture "$work/pictures/astronaut.png" --data-dir "$work/data" \
  --config-dir "$work/config" --script "$script" --size 540x960 --dpi 160
"$checker" "$shot" 540 960
"$checker" "$info" 540 960
"$checker" "$wide" 960 540
echo "screenshots: $shot $info $wide"
