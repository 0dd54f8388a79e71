#!/usr/bin/env bash
# The installed tree is complete and relocatable: a packaging build (no
# developer fall-backs into the source or build tree) is installed into a
# temporary prefix, moved elsewhere, and run from there; its binary names no
# path of the source or build tree; the uninstall target removes every file
# that the install put there.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
bin="$work/moved/bin/umbrascan"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"

"$bin" --version | grep -q "^umbrascan " || fail "--version says nothing"
out=$("$bin" --data-dir "$work/data" scan --demo) || fail "scan --demo failed: $out"
[ -s "$work/data/demo/astronaut.umbrascan.png" ] || fail "scan --demo wrote no photo: $out"
"$bin" info "$work/moved/share/umbrascan/assets/demo/astronaut.png" | grep -q "^File:'astronaut.png'" ||
  fail "info does not describe the shipped photo"
"$bin" --data-dir "$work/data" --config-dir "$work/config" --headless --scene UB_WebCam \
  --script <(printf 'wait 30\nexpect-scene UB_WebCam\nquit\n') || fail "the camera screen did not open"

for dir in "$source" "$build"; do
  if strings "$bin" | grep -qF "$dir"; then fail "the binary names $dir"; fi
done
for file in share/icons/hicolor/256x256/apps/io.github.umbrascan.Umbrascan.png \
  share/applications/io.github.umbrascan.Umbrascan.desktop \
  share/metainfo/io.github.umbrascan.Umbrascan.metainfo.xml share/man/man1/umbrascan.1.gz \
  share/bash-completion/completions/umbrascan share/umbrascan/models/frontal_cat_face.svm; do
  [ -e "$work/moved/$file" ] || fail "$file is not installed"
done

# Installed again where the manifest says, then uninstalled: nothing is left.
cmake --install "$build" --prefix "$work/again" >/dev/null
cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/packaging/uninstall.cmake" >/dev/null
left=$( (find "$work/again" -mindepth 1 2>/dev/null || true) | head -5)
[ -z "$left" ] || fail "uninstall left: $left"
echo "installed, moved and run from $work/moved; uninstall removed everything"
