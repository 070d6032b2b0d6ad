#!/usr/bin/env bash
# Builds the game with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, its
# tests, benchmarks and fuzz targets, and runs every test: unit tests, transcripts, the format
# check, memcheck and short fuzzing runs. Installs what it needs when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v clang++ >/dev/null || needed+=(clang)
command -v clang-format >/dev/null || needed+=(clang-format)
command -v valgrind >/dev/null || needed+=(valgrind)
[ -e /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || needed+=(libbenchmark-dev)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  needed+=(libclang-rt-dev)
if [ ${#needed[@]} -gt 0 ]; then
  echo "Installing ${needed[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${needed[@]}"
fi

build=build-test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCITY_SANITIZE=ON -DCITY_WERROR=ON -DCITY_BENCHMARKS=ON -DCITY_FUZZ=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
