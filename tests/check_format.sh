#!/usr/bin/env bash
# Fails, listing the offenders, when a C++ source of the project is not formatted as
# .clang-format says.
# Usage: check_format.sh CLANG_FORMAT PROJECT_DIR
set -u
clang_format=$1
cd "$2" || exit 1
mapfile -t sources < <(find src tests bench fuzz doc -name '*.cpp' -o -name '*.h' | sort)
"$clang_format" --dry-run --Werror "${sources[@]}"
