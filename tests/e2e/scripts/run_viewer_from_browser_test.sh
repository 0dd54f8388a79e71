#!/usr/bin/env bash
# Runs umbrascan from its main menu in a real window under Xvfb with photos in
# its photo folder and in a folder below it: the script opens a photo from the
# gallery, scans it, pages to the next one and goes back. Checks the three
# screenshots, that the scan marked the picture (which fills the window's
# width at y 210 to 750) and that paging changed it. Arguments after the fixed
# ones go to umbrascan.
set -euo pipefail
source "$(dirname "$0")/gallery_run.sh"
app=$1 template=$2 plain=$3 marked=$4 next=$5 checker=$6 differ=$7 data=$8
shift 8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$plain" "$marked" "$next"
photos="$work/data/photo"
put_photos "$photos" "$data" astronaut coffee chelsea
put_photos "$photos/Night" "$data" astronaut coffee
run_from_menu "$app" "$template" "$work" "$@"
for shot in "$plain" "$marked" "$next"; do
  "$checker" "$shot" 540 960
done
"$differ" "$plain" "$marked" 50 0 210 540 540
"$differ" "$marked" "$next" 5000
echo "viewer from the browser: scanned, paged, back in the folder; screenshots $marked $next"
