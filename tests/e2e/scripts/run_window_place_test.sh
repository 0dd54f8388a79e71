#!/usr/bin/env bash
# Runs umbrascan twice in a real window under Xvfb with its own settings
# folder: the first run resizes its window and quits, the second, started
# without --size, must open at that size (its screenshot's size) and the
# settings file must keep the window's keys beside the settings it had.
set -euo pipefail
app=$1 checker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
printf '{"CameraFPS": 15}\n' >"$work/config/settings.json"
printf 'wait 3\nresize 700 500\nwait 3\nquit\n' >"$work/first.script"
printf 'wait 3\nscreenshot %s\nquit\n' "$work/second.png" >"$work/second.script"
run() {
  SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$app" --data-dir "$work/data" --config-dir "$work/config" "$@"
}
run --script "$work/first.script" --size 540x960
settings="$work/config/settings.json"
for entry in '"CameraFPS": 15' '"windowWidth": 700' '"windowHeight": 500' '"windowX":' '"windowY":'; do
  if ! grep -qF "$entry" "$settings"; then
    echo "settings file lacks $entry:" >&2
    cat "$settings" >&2
    exit 1
  fi
done
run --script "$work/second.script"
"$checker" "$work/second.png" 700 500
echo "window place: kept at the end of a run, opened there by the next"
