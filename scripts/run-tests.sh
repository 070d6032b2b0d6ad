#!/usr/bin/env bash
# Builds the game, its tests, benchmarks and fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs its tests: unit tests, transcripts,
# the format check, the manual page, short fuzzing runs and the full screen played in tmux. Then
# builds the same tree with g++, optimised and without sanitizers, and runs all its tests but
# fuzzing and the format check, so that what only one compiler reports is caught too, memcheck
# on that game, and the package tests
# (install, the DEB with lintian and hardening-check, dpkg -i and -r as root, two builds compared
# byte for byte, the Debian source package built and its DEB checked the same way, with
# autopkgtest's tests of the installed game). Installs what it needs when it is missing, and then runs every test that needs a
# tool with CITY_REQUIRE_TOOLS=1, so that a tool still missing fails its test instead of skipping
# it. The builds are those of the presets "ci" and "ci-gcc" (CMakePresets.json), in build/ci and
# build/ci-gcc. Both are built and tested even when the first fails; the last lines sum up what
# ran, what failed and what was skipped, with each skip's reason, and the exit status is 0 only
# when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
start=$SECONDS

needed=()
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
command -v clang++ >/dev/null || needed+=(clang)
command -v g++ >/dev/null || needed+=(g++)
command -v clang-format >/dev/null || needed+=(clang-format)
command -v valgrind >/dev/null || needed+=(valgrind)
command -v groff >/dev/null || needed+=(groff-base)
command -v man >/dev/null || needed+=(man-db)
command -v setfacl >/dev/null || needed+=(acl)
command -v dpkg-shlibdeps >/dev/null || needed+=(dpkg-dev)
command -v lintian >/dev/null || needed+=(lintian)
# What builds the Debian source package, and runs its tests of the installed game.
command -v dh >/dev/null || needed+=(debhelper)
command -v autopkgtest >/dev/null || needed+=(autopkgtest)
# What validates the desktop entry and the AppStream metadata, and the loader of completions.
command -v desktop-file-validate >/dev/null || needed+=(desktop-file-utils)
command -v appstreamcli >/dev/null || needed+=(appstream)
command -v xmllint >/dev/null || needed+=(libxml2-utils)
[ -e /usr/share/bash-completion/bash_completion ] || needed+=(bash-completion)
# hardening-check, which looks for the protections of a distribution's build in the DEB's game;
# installed alone, without the many tools that devscripts recommends.
bare=()
command -v hardening-check >/dev/null || bare+=(devscripts)
[ -e /usr/include/gtest/gtest.h ] || needed+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || needed+=(libbenchmark-dev)
# The full-screen mode's library, and the terminal its tests play in.
[ -e /usr/include/ncursesw/curses.h ] || needed+=(libncurses-dev)
command -v tmux >/dev/null || needed+=(tmux)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  needed+=(libclang-rt-dev)
if [ ${#needed[@]} -gt 0 ] || [ ${#bare[@]} -gt 0 ]; then
  echo "Installing ${needed[*]} ${bare[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  install=($sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq)
  $sudo apt-get update -qq || exit 1
  if [ ${#needed[@]} -gt 0 ]; then
    "${install[@]}" "${needed[@]}" || exit 1
  fi
  if [ ${#bare[@]} -gt 0 ]; then
    "${install[@]}" --no-install-recommends "${bare[@]}" || exit 1
  fi
fi
export CITY_REQUIRE_TOOLS=1

jobs=$(nproc)
# ctest runs as many busy tests at once as there are processors (at least the two that the
# packages' check takes), and twice as many of the full screen's games beside them, which mostly
# wait on their terminal (tests/CMakeLists.txt).
slots=$((jobs > 2 ? jobs : 2))
mkdir -p build || exit 1
printf '{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "cores", "slots": %d}]}]}\n' \
  "$slots" >build/processors.json || exit 1
summary=()
passed=0
failed=0
skipped=0
for preset in ci ci-gcc; do
  preset_start=$SECONDS
  log="build/$preset-ctest.log"
  if ! cmake --preset "$preset" || ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: the build FAILED, no test ran")
    failed=$((failed + 1))
    continue
  fi
  # The JUnit file keeps every test's output, skipped ones' too, which ctest's own does not show.
  junit="$PWD/build/$preset-ctest.xml"
  rm -f "$junit"
  ctest --preset "$preset" -j $((3 * slots)) --resource-spec-file "$PWD/build/processors.json" \
    --output-junit "$junit" 2>&1 | tee "$log"
  # ctest's own account: "N% tests passed, F tests failed out of T", then the tests that did not
  # run (skipped) and those that failed. ctest counts a skipped test among the passed ones.
  counts=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log")
  if [ -z "$counts" ]; then
    summary+=("$preset: ctest gave no account of its tests (see $log)")
    failed=$((failed + 1))
    continue
  fi
  read -r preset_failed preset_total <<<"$counts"
  mapfile -t not_run < <(sed -n '/^The following tests did not run:/,/^$/ s/^[[:space:]]*[0-9]* - //p' "$log")
  preset_skipped=${#not_run[@]}
  passed=$((passed + preset_total - preset_failed - preset_skipped))
  failed=$((failed + preset_failed))
  skipped=$((skipped + preset_skipped))
  summary+=("$preset: $preset_total tests, $preset_failed failed, $preset_skipped skipped, in $((SECONDS - preset_start)) s")
  while read -r line; do
    summary+=("  FAILED $line")
  done < <(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - //p' "$log")
  # Each skipped test with what it said: "Skipped: reason" (needs.sh), or one line
  # "Skipped Suite.Case: reason" for each skipped case of a test program (tests/test_main.cpp),
  # named by the case where the test is that case alone.
  while IFS= read -r line; do
    summary+=("  skipped $line")
  done < <(awk '
    /<testcase / {
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
      sub(/  # GetParam\(\) = .*/, "", name)
      skipped = ($0 ~ /status="notrun"/); said = 0
    }
    skipped {
      line = $0; sub(/^.*<system-out>/, "", line)
      if (line ~ /^Skipped: /) { sub(/^Skipped: /, "", line); print name ": " line; said = 1 }
      else if (line ~ /^Skipped [^ ]+: /) {
        sub(/^Skipped /, "", line); case_name = line; sub(/: .*/, "", case_name)
        print (case_name == name ? "" : name ", case ") line; said = 1
      }
    }
    /<\/testcase>/ { if (skipped && !said) print name ": (no reason given)"; skipped = 0 }
  ' "$junit" 2>/dev/null | sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g')
done

echo
echo "==== Summary ($((SECONDS - start)) s; full logs in build/ci-ctest.log and build/ci-gcc-ctest.log)"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
