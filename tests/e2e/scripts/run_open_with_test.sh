#!/usr/bin/env bash
# "Open with Umbrascan" in a real window under Xvfb: umbrascan runs at its main
# menu with its own data, settings and runtime folders; once its script has
# photographed the menu, a second `umbrascan PHOTO` with the same runtime
# folder hands the photo over and must exit 0 at once without a window of its
# own. The first one's script waits for the photo viewer, photographs it,
# goes back to the menu and quits; both screenshots are checked.
set -euo pipefail
app=$1 script=$2 menu_shot=$3 viewer_shot=$4 checker=$5 photos=$6
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
rm -f "$menu_shot" "$viewer_shot"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/pictures"
cp "$photos"/astronaut.png "$photos"/chelsea.png "$photos"/coffee.png "$work/pictures/"

SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$app" --data-dir "$work/data" --config-dir "$work/config" \
  --script "$script" --size 540x960 --dpi 160 &
pid=$!

for _ in $(seq 1 1200); do
  [ -s "$menu_shot" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$menu_shot" ]; then
  echo "the app did not show its main menu" >&2
  exit 1
fi
socket="$XDG_RUNTIME_DIR/umbrascan/activity.sock"
[ -S "$socket" ] || { echo "the running app listens at no $socket" >&2; exit 1; }

# The second process has no display: were the hand-over to fail, it could not
# open a window of its own and would fail too.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 30 \
  "$app" --data-dir "$work/data" --config-dir "$work/config" "$work/pictures/chelsea.png" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the second umbrascan exited $status instead of handing the photo over" >&2
  exit 1
fi

status=0
wait "$pid" || status=$?
pid=
if [ "$status" -ne 0 ]; then
  echo "the running app's script failed (exit $status)" >&2
  exit 1
fi
"$checker" "$menu_shot" 540 960
"$checker" "$viewer_shot" 540 960
echo "open with: $menu_shot $viewer_shot"
