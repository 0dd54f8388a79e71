#!/usr/bin/env bash
# Runs a fuzz harness once over every committed corpus entry and crash
# reproducer of its own (no fuzzing): fails when any of them fails.
set -euo pipefail
harness=$1
shift
files=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f ! -name '.*' -print0 | sort -z)
done
if [ "${#files[@]}" -eq 0 ]; then
  echo "no inputs for $harness" >&2
  exit 1
fi
# Given files (not folders), libFuzzer runs each one once and stops. It ends
# with _Exit, so its scratch folder (named by its process id) is removed here.
log=$(mktemp)
status=0
"$harness" -rss_limit_mb=4096 "${files[@]}" >"$log" 2>&1 &
pid=$!
wait "$pid" || status=$?
rm -rf "/dev/shm/umbrascan-fuzz-$pid" "${TMPDIR:-/tmp}/umbrascan-fuzz-$pid"
tail -n 3 "$log"
rm -f "$log"
exit "$status"
