#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that includes in src/ run down the layers.

The layers are the libraries of src/CMakeLists.txt, named by folder: a file
may include what its own layer and the layers below it hold. An include that
runs up is listed; one that is not in the list of known upward includes
(upward_includes.txt beside this script: includer and included, one pair a
line) fails the check, and so does a known one that is gone (so the list
stays true). SDL, Xlib and the ImGui SDL backend may be included only under
platform/sdl, and ImGui itself only under platform/: linking them PRIVATE
keeps their libraries out of the layers above, and this keeps their headers
out.

Usage: include_layers.py SRC_DIR [--list]   (--list prints every upward include)
"""
import os
import re
import sys

# Folder prefixes, lowest layer first; the longest prefix that matches wins.
LAYERS = [
    ("platform/services/", 0),
    ("platform/", 1),
    ("platform/sdl/", 2),
    ("platform/runner/", 3),
    ("tlx/locale/", 4),
    ("tlx/MsgBox/", 4),
    ("tlx/FileBrowser/model/", 4),
    ("settings/", 5),
    ("detection/", 5),
    ("tlx/FileBrowser/screens/", 6),
    ("shell/", 7),
    ("screens/", 8),
    ("app/", 9),
]
BACKEND_ONLY = re.compile(r"^(SDL2?/|SDL[_.]|X11/|imgui_impl_)")
PLATFORM_ONLY = re.compile(r"^(imgui\.h|imgui_internal\.h)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    best = None
    for prefix, rank in LAYERS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, rank)
    return best


def main():
    src = sys.argv[1]
    listing = "--list" in sys.argv[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    known = set()
    with open(os.path.join(here, "upward_includes.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                includer, included = line.split()
                known.add((includer, included))
    found = set()
    problems = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            mine = layer_of(path)
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, target in INCLUDE.findall(text):
                if kind == "<":
                    if BACKEND_ONLY.match(target) and not path.startswith("platform/sdl/"):
                        problems.append(f"{path}: <{target}> belongs to platform/sdl alone")
                    if PLATFORM_ONLY.match(target) and not path.startswith("platform/"):
                        problems.append(f"{path}: <{target}> belongs to platform/ alone")
                    continue
                theirs = layer_of(target)
                if mine is None or theirs is None or theirs[1] <= mine[1]:
                    continue
                found.add((path, target))
    for edge in sorted(found - known):
        problems.append(f"{edge[0]}: includes {edge[1]} from a higher layer")
    for edge in sorted(known - found):
        problems.append(f"upward_includes.txt lists {edge[0]} -> {edge[1]}, which is gone")
    if listing:
        for edge in sorted(found):
            print(f"{edge[0]} {edge[1]}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
