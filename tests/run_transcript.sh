#!/usr/bin/env bash
# Plays one transcript: runs the game in a fresh folder holding the fixtures and compares
# everything it prints with what the case expects, byte for byte. A case is a set of files
# CASE.EXT beside each other, each optional (a case has at least CASE.in or CASE.args):
#   CASE.in      the player's input (none: the input is empty)
#   CASE.args    the command-line arguments, one per line (none: no arguments)
#   CASE.out     the whole standard output (none: nothing)
#   CASE.err     the whole standard error (none: nothing; the sanitizers report there)
#   CASE.status  the exit status (none: 0)
# In CASE.in and in the fixtures, {NO_SUCH_KIND} and {NO_SUCH_OPTION} stand for an answer (or a
# saved cell's code) one past the last kind of building and the last option of the main menu, as
# transcript_sentinels (built beside the game) gives them: a refused choice stays refused when the
# game gains one.
# Usage: run_transcript.sh CITY_BINARY CASE.in|CASE.args [--record]
# --record writes what the game did as the expected files, to be checked by hand.
set -u
city=$(realpath "$1")
case_path=$(realpath "${2%.*}")
record=${3:-}
fixtures=$(dirname "$case_path")/fixtures

input=/dev/null
[ -e "$case_path.in" ] && input="$case_path.in"
arguments=()
[ -e "$case_path.args" ] && mapfile -t arguments <"$case_path.args"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
if [ -d "$fixtures" ]; then
  cp -R "$fixtures/." "$work/run/"
fi
if [ "$input" != /dev/null ]; then
  cp "$input" "$work/in"
  input="$work/in"
fi
# The files whose placeholders are put in place: the input, and the fixtures that the input or
# the arguments name (the others are never read, and spare the case a run of
# transcript_sentinels).
placeholder='{NO_SUCH_[A-Z_]*}'
named=()
grep -q "$placeholder" "$input" && named+=("$input")
while IFS= read -r fixture; do
  if grep -qF "$(basename "$fixture")" "$input" <(printf '%s\n' "${arguments[@]}"); then
    named+=("$fixture")
  fi
done < <(grep -rl "$placeholder" "$work/run")
if [ ${#named[@]} -gt 0 ]; then
  sentinels=$("$(dirname "$city")/transcript_sentinels") || {
    echo "cannot run transcript_sentinels beside $city"
    exit 1
  }
  script=
  while IFS== read -r name value; do
    script+="s/{$name}/$value/g;"
  done <<<"$sentinels"
  sed -i "$script" "${named[@]}"
  if grep -l "$placeholder" "${named[@]}"; then
    echo "the files above name a choice that transcript_sentinels does not give"
    exit 1
  fi
fi
cd "$work/run" || exit 1

timeout 60 "$city" "${arguments[@]}" <"$input" >"$work/out" 2>"$work/err"
echo $? >"$work/status"

# Writes the expected files from what the game did, leaving out those that would say nothing
# more than their absence does.
if [ "$record" = "--record" ]; then
  for name in out err status; do
    rm -f "$case_path.$name"
  done
  [ -s "$work/out" ] && cp "$work/out" "$case_path.out"
  [ -s "$work/err" ] && cp "$work/err" "$case_path.err"
  [ "$(cat "$work/status")" != 0 ] && cp "$work/status" "$case_path.status"
fi

failed=0
# Compares what the game wrote in $work/NAME with CASE.NAME, or with `default` when the case
# has no such file.
check() {
  local name=$1 default=$2 expected="$case_path.$1"
  if [ ! -e "$expected" ]; then
    expected="$work/expected.$name"
    printf '%s' "$default" >"$expected"
  fi
  if ! cmp -s "$expected" "$work/$name"; then
    echo "$name differs from $expected:"
    diff -u "$expected" "$work/$name" | head -200
    failed=1
  fi
}
check status $'0\n'
check err ""
check out ""
exit $failed
