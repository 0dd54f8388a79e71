#!/usr/bin/env bash
# Runs the message box scene in a real window under Xvfb with SDL's software
# renderer and Russian texts, answers both boxes by taps, and checks the two
# screenshots it took.
set -euo pipefail
demo=$1 script=$2 shot1=$3 shot2=$4 checker=$5
rm -f "$shot1" "$shot2"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$demo" --language Russian --script "$script" --size 540x960 --dpi 160
"$checker" "$shot1" 540 960
"$checker" "$shot2" 540 960
echo "screenshots: $shot1 $shot2"
