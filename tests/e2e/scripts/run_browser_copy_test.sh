#!/usr/bin/env bash
# Runs umbrascan from its main menu in a real window under Xvfb with three
# photos in its photo folder: the script makes a folder in the photo gallery
# and copies two of the photos into it. Checks the screenshot, that the new
# folder holds exact copies of the two and nothing else, and that the
# originals are all still there. Arguments after the fixed ones go to
# umbrascan.
set -euo pipefail
source "$(dirname "$0")/gallery_run.sh"
app=$1 template=$2 shot=$3 checker=$4 data=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$shot"
photos="$work/data/photo"
put_photos "$photos" "$data" astronaut coffee chelsea
run_from_menu "$app" "$template" "$work" "$@"
"$checker" "$shot" 540 960
fail() { echo "$*" >&2; exit 1; }
copied=$(cd "$photos/Ghosts" && LC_ALL=C ls -A)
[ "$copied" = $'Umbrascan_astronaut.png\nUmbrascan_coffee.png' ] ||
  fail "the new folder holds: ${copied//$'\n'/ }"
for name in astronaut coffee; do
  cmp -s "$photos/Ghosts/Umbrascan_$name.png" "$data/$name.png" ||
    fail "Ghosts/Umbrascan_$name.png is not a copy of $name.png"
done
for name in astronaut coffee chelsea; do
  cmp -s "$photos/Umbrascan_$name.png" "$data/$name.png" || fail "Umbrascan_$name.png is gone or changed"
done
kept=$(find "$photos" -maxdepth 1 -type f | wc -l)
[ "$kept" -eq 3 ] || fail "the photo folder holds $kept files, not 3"
echo "browser copy: 2 photos copied into a new folder; screenshot $shot"
