#!/usr/bin/env bash
# Runs umbrascan at its main menu in a real window under Xvfb with SDL's
# software renderer and its own data and settings folders, drives it with a
# script that changes the options and confirms them, then checks the
# screenshot it took and the settings file it saved.
set -euo pipefail
app=$1 script=$2 screenshot=$3 checker=$4 wide=$5 clip=$6 again=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$screenshot" "$wide"
run() {
  SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$app" --data-dir "$work/data" --config-dir "$work/config" --camera "$clip" \
    --script "$1" --size 540x960 --dpi 160
}
run "$script"
"$checker" "$screenshot" 540 960
"$checker" "$wide" 960 540
settings="$work/config/settings.json"
for entry in '"detectorType": 2' '"FaceTracerColor": 4' '"isDrawOnlyCountor": 1' \
             '"adjust_threshold_Cat": -0.449999988079071'; do
  if ! grep -qF "$entry" "$settings"; then
    echo "settings file lacks $entry:" >&2
    cat "$settings" >&2
    exit 1
  fi
done
for folder in photo video; do
  [ -d "$work/data/$folder" ] || { echo "no $folder folder in the data folder" >&2; exit 1; }
done
# The choice survives a restart.
run "$again"
echo "main menu: options saved and kept, media folders made"
