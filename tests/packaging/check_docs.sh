#!/usr/bin/env bash
# The man page and the shell completions against the binary's own usage
# texts: every flag that a --help names must appear in the man page and in
# each completion, and every command in each completion. The bash completion
# is also run, as bash would run it for a Tab.
# Usage: check_docs.sh UMBRASCAN MAN_PAGE COMPLETIONS_DIR
set -euo pipefail
bin=$1 man=$2 completions=$3
fail=0

help_texts=$("$bin" --help 2>&1; "$bin" scan --help 2>&1; "$bin" info --help 2>&1)
# Flags as the usage texts write them: --word-word, and single-letter ones (-o).
flags=$(grep -oE '(^|[][ ,(|])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$help_texts" | sed -E 's/^[][ ,(|]//' |
  grep -vE '^-[a-zA-Z]{2,}$' | sort -u)
[ -n "$flags" ] || { echo "no flags found in the usage texts"; exit 1; }

man_text=$(sed -e 's/\\-/-/g' "$man")
for flag in $flags; do
  if ! grep -qF -- "$flag" <<<"$man_text"; then
    echo "man page: $flag is not described"; fail=1
  fi
  long=${flag#--}
  for file in umbrascan.bash _umbrascan umbrascan.fish; do
    text=$(cat "$completions/$file")
    case "$file" in
      umbrascan.fish)
        if [[ "$flag" == --* ]]; then pattern="-l $long"; else pattern="-s ${flag#-}"; fi ;;
      *) pattern="$flag" ;;
    esac
    if ! grep -qF -- "$pattern" <<<"$text"; then
      echo "$file: $flag is not completed"; fail=1
    fi
  done
done
for command in scan info help; do
  for file in umbrascan.bash _umbrascan umbrascan.fish; do
    grep -qw "$command" "$completions/$file" || { echo "$file: command $command missing"; fail=1; }
  done
done

# The bash completion as bash runs it.
complete_line() {
  # shellcheck disable=SC1090
  ( source "$completions/umbrascan.bash"
    read -r -a COMP_WORDS <<<"$1"
    [[ "$1" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _umbrascan
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' )
}
expect() {
  local got; got=$(complete_line "$1")
  if [[ " $got" != *" $2 "* ]]; then echo "bash: '$1<Tab>' gives '$got', not '$2'"; fail=1; fi
}
expect "umbrascan sc" scan
expect "umbrascan scan --det" --detector
expect "umbrascan scan --detector " dlib
expect "umbrascan --video " capture
expect "umbrascan info --j" --json
expect "umbrascan scan x.png --color " magenta
expect "umbrascan help " info

[ "$fail" = 0 ] && echo "man page and completions cover $(wc -w <<<"$flags") flags"
exit "$fail"
