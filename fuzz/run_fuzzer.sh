#!/usr/bin/env bash
# One bounded fuzzing run, as a test: the committed seed corpus is copied into a fresh folder,
# so the fuzzer grows the copy and never the original, and the run fails on any finding (crash,
# sanitizer report, leak, an input that runs too long, a memory blow-up). Findings are kept in
# WORK/artifacts.
# Usage: run_fuzzer.sh FUZZER SEED_CORPUS WORK [LIBFUZZER_OPTION...]
set -u
fuzzer=$1
seeds=$2
work=$3
shift 3

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts" || exit 1
cp "$seeds"/* "$work/corpus/" || exit 1

# The files the games save go to a scratch folder in memory when there is one: saving flushes to
# the disk, which would slow the run down a hundredfold.
parent="$work"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  parent=/dev/shm
fi
scratch=$(mktemp -d "$parent/city-fuzz-run.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

# AddressSanitizer holds freed memory back for 256 MiB by default before it reuses it: the
# fresh pages that costs took half of each run's time. 16 MiB still holds the memory of many
# inputs, which is the span a use after free of one input needs. Options already given come
# after, and win.
ASAN_OPTIONS=quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS} TMPDIR="$scratch" "$fuzzer" -seed=1 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" \
  "$work/corpus"
status=$?
if [ $status -ne 0 ]; then
  echo "fuzzing failed (exit status $status); what it found is in $work/artifacts"
fi
exit $status
