#!/usr/bin/env bash
# Runs the video screen in a real window under Xvfb on a fresh cache folder:
# the background scan finds the clip's stretch with a face, the jump buttons
# show, and the next-moment button goes to the stretch's start. The
# screenshot must show the marks' colour on the progress bar (x 21 to 519,
# y 855 to 875 of the 540 x 960 window).
set -euo pipefail
demo=$1 script=$2 shot=$3 checker=$4 counter=$5 clip=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  "$demo" "$clip" --script "$script" --size 540x960 --dpi 160
"$checker" "$shot" 540 960
"$counter" "$shot" 255 178 25 10 21 855 498 20
echo "screenshot: $shot"
