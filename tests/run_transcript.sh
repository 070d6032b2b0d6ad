#!/usr/bin/env bash
# Plays one transcript: runs the game on CASE.in in a fresh folder holding the fixtures and
# compares everything it prints with CASE.out, byte for byte. The game must exit with status 0
# and print nothing on standard error (where the sanitizers report).
# Usage: run_transcript.sh CITY_BINARY CASE.in [--record]
set -u
city=$1
input=$2
expected=${input%.in}.out
fixtures=$(dirname "$input")/fixtures

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$fixtures" ]; then
  cp -R "$fixtures/." "$work/"
fi
cd "$work" || exit 1

timeout 60 "$city" <"$input" >actual 2>errors
status=$?
if [ "${3:-}" = "--record" ]; then
  cp actual "$expected"
fi
failed=0
if [ $status -ne 0 ]; then
  echo "exit status $status"
  failed=1
fi
if [ -s errors ]; then
  echo "standard error:"
  head -50 errors
  failed=1
fi
if ! cmp -s actual "$expected"; then
  echo "output differs from $expected:"
  diff -u "$expected" actual | head -200
  failed=1
fi
exit $failed
