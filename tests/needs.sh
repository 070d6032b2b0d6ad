#!/bin/sh
# Runs a test that needs more than the compiler, CMake and GoogleTest, once each of its tools is
# found; else skips it: names each missing tool and the package that has it, and ends with status
# 77, which ctest counts as a skip (SKIP_RETURN_CODE, tests/CMakeLists.txt). Where the environment
# sets CITY_REQUIRE_TOOLS=1, as the test command does once it has installed every tool, a missing
# tool fails the test instead. --root skips the test, whatever CITY_REQUIRE_TOOLS says, unless it
# runs as root.
# Usage: needs.sh [--root] TOOL=PACKAGE... -- COMMAND [ARGUMENT...]
#   TOOL is a program looked up on PATH, or a file's absolute path.
missing=""
root=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --root) root=yes ;;
    /*=*) [ -e "${1%%=*}" ] || missing="$missing, ${1%%=*} (package ${1#*=})" ;;
    *=*) command -v "${1%%=*}" >/dev/null 2>&1 || missing="$missing, ${1%%=*} (package ${1#*=})" ;;
    *)
      echo "needs.sh: not TOOL=PACKAGE: $1" >&2
      exit 2
      ;;
  esac
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: needs.sh [--root] TOOL=PACKAGE... -- COMMAND [ARGUMENT...]" >&2
  exit 2
fi
shift
if [ -n "$missing" ]; then
  if [ "${CITY_REQUIRE_TOOLS:-}" = 1 ]; then
    echo "FAILED: not installed: ${missing#, }; this run needs every tool (CITY_REQUIRE_TOOLS=1)"
    exit 1
  fi
  echo "Skipped: not installed: ${missing#, }"
  exit 77
fi
if [ -n "$root" ] && [ "$(id -u)" -ne 0 ]; then
  echo "Skipped: only root can run this test"
  exit 77
fi
exec "$@"
