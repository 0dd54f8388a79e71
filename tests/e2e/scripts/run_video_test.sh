#!/usr/bin/env bash
# Runs the video screen in a real window under Xvfb, opened by the hand-over
# test scene for a clip: seeks by the progress bar with scanning on and off,
# and checks both screenshots and that the marks make the pictures differ
# (the picture lies at y 277 to 682 of the 540 x 960 window).
set -euo pipefail
demo=$1 script=$2 marked=$3 plain=$4 checker=$5 differ=$6 clip=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$marked" "$plain"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  "$demo" "$clip" --script "$script" --size 540x960 --dpi 160
"$checker" "$marked" 540 960
"$checker" "$plain" 540 960
"$differ" "$marked" "$plain" 200 0 277 540 405
echo "screenshots: $marked $plain"
