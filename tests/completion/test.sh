#!/usr/bin/env bash
# tests/completion/test.sh COMPLETION: kordavin-route's bash completion
# (packaging/kordavin-route.bash) asked as bash asks it, in a scratch folder
# of a few files: options after '-', PNG files after --png, HTML files after
# --html, every file after -o and for the input. Exit 77 (skipped) where
# bash-completion is not installed.
set -o pipefail  # not -e or -u: bash-completion's functions are not written for them
completion=$1
library=/usr/share/bash-completion/bash_completion
[ -f "$library" ] || { echo "skipped: bash-completion is not installed (apt-get install bash-completion)"; exit 77; }
# shellcheck disable=SC1090
source "$library"
source "$completion"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch maze.png page.html route.txt kordavin07.in
fail=0
expect() {  # WANTED WORDS...: the completions of the last word, sorted
  local want=$1
  shift
  COMP_WORDS=(kordavin-route "$@") COMP_CWORD=$# COMP_LINE="kordavin-route $*" COMP_POINT=${#COMP_LINE} COMPREPLY=()
  _kordavin_route kordavin-route "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$want" ]; then
    echo "FAIL: kordavin-route $* -> '$got', wanted '$want'"
    fail=1
  fi
}
expect "--heat --help --html=" --h
expect "--output=" --o
expect "maze.png" --png ""
expect "page.html" --html ""
expect "kordavin07.in maze.png page.html route.txt" -o ""
expect "kordavin07.in maze.png page.html route.txt" ""
expect "route.txt" --check r
expect "maze.png" --png=""
exit $fail
