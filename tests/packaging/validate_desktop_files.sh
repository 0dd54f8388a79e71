#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo with the tools that
# software centres use; exits 77 (skipped) when a validator is not installed.
# Usage: validate_desktop_files.sh DESKTOP_FILE METAINFO_FILE
set -uo pipefail
desktop=$1 metainfo=$2
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup installs it)"; exit 77
  fi
done
desktop-file-validate "$desktop" || exit 1
appstreamcli validate --no-net --pedantic --explain "$metainfo" || exit 1
echo "desktop entry and metainfo are valid"
