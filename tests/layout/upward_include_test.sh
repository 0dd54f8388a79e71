#!/bin/sh
# SPDX-License-Identifier: MIT
# The layer check fails on an include that runs up a layer and on a backend
# header above platform/sdl, naming each; a tree that keeps the layers passes.
set -eu
check="$(dirname "$0")/include_layers.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/services" "$tree/platform/engine" "$tree/platform/sdl" "$tree/screens/camera"
# What the known list names, so that only the faults below are new.
printf '#include "platform/camera/camera_devices.h"\n' >"$tree/platform/services/permissions.cpp"
printf '#include "platform/engine/backend.h"\n' >"$tree/platform/services/window_geometry.h"
printf '#include <SDL.h>\n#include "platform/engine/engine.h"\n' >"$tree/platform/sdl/ok.cpp"
printf '#include "platform/services/log.h"\n' >"$tree/screens/camera/ok.cpp"
python3 "$check" "$tree" || { echo "a tree that keeps the layers was refused"; exit 1; }

printf '#include "screens/camera/UB_WebCam.h"\n' >"$tree/platform/engine/up.cpp"
printf '#include <SDL2/SDL.h>\n#include <imgui.h>\n' >"$tree/screens/camera/sdl.cpp"
if python3 "$check" "$tree" 2>"$tree/out"; then
    echo "the check passed a tree with faults"; exit 1
fi
for line in "platform/engine/up.cpp: includes screens/camera/UB_WebCam.h from a higher layer" \
            "screens/camera/sdl.cpp: <SDL2/SDL.h> belongs to platform/sdl alone" \
            "screens/camera/sdl.cpp: <imgui.h> belongs to platform/ alone"; do
    grep -qxF "$line" "$tree/out" || { echo "missing: $line"; cat "$tree/out"; exit 1; }
done
rm "$tree/platform/services/permissions.cpp" "$tree/platform/engine/up.cpp" "$tree/screens/camera/sdl.cpp"
if python3 "$check" "$tree" 2>"$tree/out"; then
    echo "a known upward include that is gone was not reported"; exit 1
fi
grep -q "lists platform/services/permissions.cpp -> platform/camera/camera_devices.h, which is gone" "$tree/out"
