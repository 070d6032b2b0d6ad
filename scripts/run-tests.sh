#!/usr/bin/env bash
# Builds the game, its tests, benchmarks and fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs every test: unit tests, transcripts,
# the format check, the manual page, install and packages, memcheck, short fuzzing runs and the
# full screen played in tmux.
# Then builds the same tree with g++, optimised and without sanitizers, and runs all its tests but
# memcheck, fuzzing and the format check, so that what only one compiler reports is
# caught too. Installs what it needs when it is missing. The builds are those of the presets
# "ci" and "ci-gcc" (CMakePresets.json), in build/ci and build/ci-gcc.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v clang++ >/dev/null || needed+=(clang)
command -v g++ >/dev/null || needed+=(g++)
command -v clang-format >/dev/null || needed+=(clang-format)
command -v valgrind >/dev/null || needed+=(valgrind)
command -v groff >/dev/null || needed+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || needed+=(dpkg-dev)
[ -e /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || needed+=(libbenchmark-dev)
# The full-screen mode's library, and the terminal its tests play in.
[ -e /usr/include/ncursesw/curses.h ] || needed+=(libncurses-dev)
command -v tmux >/dev/null || needed+=(tmux)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  needed+=(libclang-rt-dev)
if [ ${#needed[@]} -gt 0 ]; then
  echo "Installing ${needed[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${needed[@]}"
fi

jobs=$(nproc)
for preset in ci ci-gcc; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
