#!/usr/bin/env bash
# Runs umbrascan from its main menu in a real window under Xvfb with photos in
# its photo folder and in a folder below it: the script opens a photo from the
# gallery, scans it, pages to the next one and goes back. Checks the three
# screenshots, that the scan marked the picture (which fills the window's
# width at y 210 to 750) and that paging changed it. Arguments after the fixed
# ones go to umbrascan.
set -euo pipefail
app=$1 template=$2 plain=$3 marked=$4 next=$5 checker=$6 differ=$7 data=$8
shift 8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$plain" "$marked" "$next"
photos="$work/data/photo"
mkdir -p "$photos/Night"
for name in astronaut coffee chelsea; do
  cp "$data/$name.png" "$photos/Umbrascan_$name.png"
done
for name in astronaut coffee; do
  cp "$data/$name.png" "$photos/Night/Umbrascan_$name.png"
done
sed "s|%PHOTO_DIR%|$photos|g" "$template" >"$work/script"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" --script "$work/script" \
  --size 540x960 --dpi 160 "$@"
for shot in "$plain" "$marked" "$next"; do
  "$checker" "$shot" 540 960
done
"$differ" "$plain" "$marked" 50 0 210 540 540
"$differ" "$marked" "$next" 5000
echo "viewer from the browser: scanned, paged, back in the folder; screenshots $marked $next"
