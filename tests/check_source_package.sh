#!/usr/bin/env bash
# Builds the Debian source package (debian/) as a distribution builds it, from a copy of the
# sources without build folders or git's files: dpkg-buildpackage -us -uc -b, its own tests left
# out (the build option and profile nocheck: the test command runs them in its own builds), on
# two processors. The packages it makes are left in WORK_DIR/packages, where check_install.sh's
# steps lintian, hardening and dpkg look at them. Checks that the DEB holds the game in
# /usr/games, its manual page in section 6, its desktop files, with the menu entry starting
# /usr/games/city, and the changelog and copyright of debian/.
# Usage: check_source_package.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2

rm -rf "$work"
mkdir -p "$work/city" "$work/packages" || exit 1
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
  tar -C "$work/city" -xf - || exit 1
if ! (cd "$work/city" && DEB_BUILD_OPTIONS="nocheck parallel=2" dpkg-buildpackage -us -uc -b \
  -Pnocheck) >"$work/build.log" 2>&1; then
  echo "FAILED: dpkg-buildpackage:"
  tail -40 "$work/build.log"
  exit 1
fi
if grep -n 'warning:' "$work/build.log"; then
  echo "FAILED: the build printed the warnings above"
  exit 1
fi
mv "$work"/*.deb "$work/packages/" || exit 1
deb=$(find "$work/packages" -maxdepth 1 -name 'city_*.deb')
[ -n "$deb" ] || {
  echo "FAILED: no DEB of the game in $work"
  exit 1
}

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
dpkg-deb --contents "$deb" | awk '{print $NF}' >"$work/deb.txt"
expected=(./usr/games/city ./usr/share/man/man6/city.6.gz ./usr/share/doc/city/copyright
  ./usr/share/doc/city/changelog.gz ./usr/share/applications/invalid.city.City.desktop
  ./usr/share/metainfo/invalid.city.City.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/invalid.city.City.svg
  ./usr/share/bash-completion/completions/city ./usr/share/lintian/overrides/city)
for path in "${expected[@]}"; do
  grep -qx "$path" "$work/deb.txt" || fail "the DEB lacks $path"
done
grep '^\./usr/bin/.' "$work/deb.txt" && fail "the DEB has the files above in /usr/bin"
dpkg-deb -x "$deb" "$work/root" || exit 1
entry=$work/root/usr/share/applications/invalid.city.City.desktop
grep -qx 'Exec=/usr/games/city --screen' "$entry" || fail "the menu entry does not start /usr/games/city"
cmp -s <(gzip -dc "$work/root/usr/share/doc/city/changelog.gz") "$source/debian/changelog" ||
  fail "the DEB's changelog is not debian/changelog"
cmp -s "$work/root/usr/share/doc/city/copyright" "$source/debian/copyright" ||
  fail "the DEB's copyright is not debian/copyright"
# The game's version is the upstream part of the package's.
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion | sed 's/^[0-9]*://; s/-[^-]*$//')
"$work/root/usr/games/city" --version | head -1 | grep -qxF "city $version" ||
  fail "the packaged game's version is not $version"
exit $failed
