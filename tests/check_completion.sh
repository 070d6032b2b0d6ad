#!/usr/bin/env bash
# Completes command lines of the game with its bash completion and compares what it offers with
# what is expected: options and their beginnings, file names, and nothing where the game reads no
# more. The lines are completed in a fresh shell, with the completion alone (MODE alone), or with
# bash-completion loaded first, as an interactive shell has it (MODE loaded). Alone, the options
# it offers must also be those that `city --help` lists.
# Usage: check_completion.sh alone|loaded CITY COMPLETION_FILE WORK_DIR
set -u
mode=$1
city=$(realpath "$2")
completion=$(realpath "$3")
work=$4
loader=/usr/share/bash-completion/bash_completion
case $mode in
  alone) ;;
  loaded)
    [ -r "$loader" ] || {
      echo "FAILED: no $loader to load"
      exit 1
    }
    ;;
  *)
    echo "usage: check_completion.sh alone|loaded CITY COMPLETION_FILE WORK_DIR"
    exit 2
    ;;
esac

rm -rf "$work"
mkdir -p "$work/saves" || exit 1
cd "$work" || exit 1
touch mycity.sav "my town.sav" other.txt saves/old.sav ./-dash.sav a:b.sav || exit 1

bash --norc --noprofile -c 'source "$1" && declare -F _city >/dev/null' _ "$completion" || {
  echo "FAILED: $completion does not define _city"
  exit 1
}
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Prints, for each LINE with the cursor at its end, one line: what the completion offers, sorted
# and joined by '|'. The lines are completed one after the other in one fresh shell; the words
# are split as the shell splits them, at blanks and around '=' and ':'.
# Usage: complete_lines MODE LINE..., MODE "alone" or "loaded" (after bash-completion).
complete_lines() {
  local mode=$1
  shift
  # shellcheck disable=SC2016
  bash --norc --noprofile -c '
    mode=$1 completion=$2 loader=$3
    shift 3
    [ "$mode" = loaded ] && { source "$loader" || exit 1; }
    source "$completion" || exit 1
    for COMP_LINE; do
      split=${COMP_LINE//:/ : }
      read -r -a COMP_WORDS <<<"${split//=/ = }"
      # A line that ends with a blank is completing a new, empty word.
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _city city "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}" | grep -v "^$" | LC_ALL=C sort | paste -sd"|"
    done
  ' completion "$mode" "$completion" "$loader" "$@"
}

# Each case: the line, then what is offered, with '|' between two offers.
cases=(
  'city --sc' '--screen'
  'city --s' '--screen'
  'city --v' '--version'
  'city --he' '--help'
  'city --' '--|--help|--screen|--version'
  'city -' '--|--help|--screen|--version|-h|-s'
  'city --x' ''
  'city my' 'my town.sav|mycity.sav'
  'city o' 'other.txt'
  'city saves/' 'saves/old.sav'
  'city -s my' 'my town.sav|mycity.sav'
  'city --scr myc' 'mycity.sav'
  'city -- -d' '-dash.sav'
  'city -- my' 'my town.sav|mycity.sav'
  'city mycity.sav -' '--|--help|--screen|--version|-h|-s'
  'city mycity.sav ' ''
  'city - ' ''
  'city --help ' ''
  'city --vers -' ''
  'city -h m' ''
  'city -s --help my' ''
)
if [ "$mode" = loaded ]; then
  # Only bash-completion's reading of the line keeps a name with a colon whole; the shell then
  # replaces what follows the colon.
  cases+=('city a:' 'b.sav')
fi
lines=() expected=()
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  lines+=("${cases[i]}")
  expected+=("${cases[i + 1]}")
done
mapfile -t actual < <(complete_lines "$mode" "${lines[@]}")
for i in "${!lines[@]}"; do
  [ "${actual[i]-(nothing printed)}" = "${expected[i]}" ] ||
    fail "($mode) '${lines[i]}' offers '${actual[i]-(nothing printed)}', not '${expected[i]}'"
done
[ "$mode" = alone ] || exit $failed

# The options the game lists in its help, against those the completion offers.
listed=$("$city" --help | grep -oE '^ +(-[a-z], )?--[a-z]*' | grep -oE -- '-[-a-z]+' | LC_ALL=C sort)
offered=$(complete_lines alone 'city -' | tr '|' '\n')
[ -n "$listed" ] || fail "no option found in city --help"
[ "$listed" = "$offered" ] ||
  fail "city --help lists: ${listed//$'\n'/ }; the completion offers: ${offered//$'\n'/ }"
exit $failed
