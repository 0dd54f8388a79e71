#!/usr/bin/env bash
# A screenshot into a read-only folder or onto a full disk (small tmpfs
# mounts) fails with the system's reason and leaves no file there. Skips
# (77) where a tmpfs cannot be mounted.
set -uo pipefail
demo=$1
dir=$(mktemp -d)
cleanup() {
    umount "$dir/ro" "$dir/full" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/ro" "$dir/full"
if ! mount -t tmpfs -o size=64k,ro tmpfs "$dir/ro" 2>/dev/null ||
    ! mount -t tmpfs -o size=64k tmpfs "$dir/full" 2>/dev/null; then
    echo "cannot mount a tmpfs here"
    exit 77
fi
head -c 1M /dev/zero >"$dir/full/filler" 2>/dev/null
for fault in "ro:Read-only file system" "full:No space left on device"; do
    folder=$dir/${fault%%:*} reason=${fault#*:}
    printf 'wait 2\nscreenshot %s/a.png\n' "$folder" >"$dir/script"
    if SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" \
        --script "$dir/script" --size 540x960 --dpi 160 2>"$dir/err"; then
        echo "the screenshot into $folder was reported done"
        exit 1
    fi
    if ! grep -qF "cannot write $folder/a.png: $reason" "$dir/err"; then
        echo "no reason given:"
        cat "$dir/err"
        exit 1
    fi
    if [ -n "$(ls -A "$folder" | grep -v '^filler$')" ]; then
        echo "left in $folder:"
        ls -la "$folder"
        exit 1
    fi
done
