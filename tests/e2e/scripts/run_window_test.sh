#!/usr/bin/env bash
# Runs the demonstration app in a real window under Xvfb with SDL's software
# renderer, drives it with a script, and checks the screenshot it took.
set -euo pipefail
demo=$1 script=$2 screenshot=$3 checker=$4
rm -f "$screenshot"
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" --script "$script" --size 540x960 --dpi 160
"$checker" "$screenshot" 960 540
