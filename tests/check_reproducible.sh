#!/usr/bin/env bash
# Makes the release packages twice, as `cmake --workflow --preset release` makes them, from two
# copies of the sources in two folders of different names, and fails unless the two .deb and the
# two .tar.gz are the same byte for byte.
# Usage: check_reproducible.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2

rm -rf "$work"
mkdir -p "$work" || exit 1
folders=("$work/one/city" "$work/a-second-folder/sources-of-city")
for folder in "${folders[@]}"; do
  mkdir -p "$folder" || exit 1
  # The sources as they are, without build folders or git's own files.
  tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
    tar -C "$folder" -xf - || exit 1
  if ! (cd "$folder" && cmake --workflow --preset release) >"$folder.log" 2>&1; then
    echo "FAILED: the release workflow in $folder:"
    tail -40 "$folder.log"
    exit 1
  fi
done

failed=0
for pattern in '*.deb' '*.tar.gz'; do
  first=$(find "${folders[0]}/build/release" -maxdepth 1 -name "$pattern")
  second=$(find "${folders[1]}/build/release" -maxdepth 1 -name "$pattern")
  if [ -z "$first" ] || [ -z "$second" ]; then
    echo "FAILED: no $pattern package in one of the builds"
    failed=1
  elif cmp "$first" "$second"; then
    echo "same: $(basename "$first") ($(wc -c <"$first") bytes)"
  else
    echo "FAILED: $first and $second differ"
    failed=1
  fi
done
exit $failed
