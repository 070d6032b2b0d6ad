#!/usr/bin/env bash
# Installs the build into a scratch prefix and makes the TGZ and DEB packages from it, then
# checks that each holds the game, its manual page, README and LICENSE, that the installed game
# runs, and that the DEB says what it is (description, maintainer, section games).
# Usage: check_install.sh CMAKE CPACK BUILD_DIR WORK_DIR
set -u
cmake=$1
cpack=$2
build=$3
work=$4

rm -rf "$work"
mkdir -p "$work" || exit 1
failed=0
fail() {
  echo "$*"
  failed=1
}
# Fails unless the listing in file $1 has a line ending with each of the installed paths.
expect_paths() {
  local listing=$1 prefix=$2 path
  for path in bin/city share/man/man6/city.6 share/doc/city/README.md share/doc/city/LICENSE; do
    grep -q "$prefix$path\$" "$listing" || fail "$listing lacks $prefix$path"
  done
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}
(cd "$work/prefix" && find . -type f) >"$work/installed.txt"
expect_paths "$work/installed.txt" ./
"$work/prefix/bin/city" --version | grep -q '^city [0-9]' || fail "the installed game has no version"

"$cpack" -G "TGZ;DEB" --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" ||
  {
    cat "$work/cpack.log"
    exit 1
  }
tgz=$(find "$work/packages" -maxdepth 1 -name '*.tar.gz')
deb=$(find "$work/packages" -maxdepth 1 -name '*.deb')
[ -n "$tgz" ] || fail "no TGZ package"
[ -n "$deb" ] || fail "no DEB package"
if [ -n "$tgz" ]; then
  tar -tzf "$tgz" >"$work/tgz.txt"
  expect_paths "$work/tgz.txt" /
fi
if [ -n "$deb" ]; then
  dpkg-deb --contents "$deb" | awk '{print $NF}' >"$work/deb.txt"
  expect_paths "$work/deb.txt" ./usr/
  [ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the DEB is not in section games"
  for field in Maintainer Description; do
    [ -n "$(dpkg-deb --field "$deb" $field)" ] || fail "the DEB has no $field"
  done
fi
exit $failed
