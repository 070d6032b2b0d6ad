#!/usr/bin/env bash
# The install and the packages of a build, in four steps that ctest runs as four tests, the last
# three on what the first made in WORK_DIR:
# - packages: installs the build into a scratch prefix and makes the TGZ and DEB packages from
#   it, then checks that each holds the game, its manual page, its documents and its desktop
#   files (menu entry, icon, AppStream metadata, bash completion) where they belong: the prefix
#   and the TGZ as `cmake --install` lays them out, the DEB as Debian wants it (the game in
#   /usr/games and its menu entry starting it there, the manual page and the changelog compressed
#   with gzip -n, a machine-readable copyright, the libraries it needs named). appstreamcli must
#   accept the metadata where it is installed, and bash-completion load the completion from
#   there. The DEB is refused when dpkg-shlibdeps cannot be found.
# - lintian: lintian, --pedantic, must report no error, no warning and no tag of hardening on the
#   DEBs.
# - hardening: hardening-check must find every protection of a distribution's build in the
#   packaged game (position independence, stack protector, fortified functions, read-only
#   relocations, immediate binding, control flow protection; it reports stack clash protection
#   only where a function's frame is large enough to need it).
# - dpkg: as root, the DEB is installed with dpkg -i, the game, its manual page and its
#   completion are looked up, with SOURCE_DIR autopkgtest runs the source package's tests on it
#   (debian/tests), and dpkg -r must leave none of its files behind; whatever happens, the
#   package is removed again before the test ends. Skipped where a package city is already
#   installed.
# The steps lintian, hardening and dpkg work as well on the packages that check_source_package.sh
# leaves in its WORK_DIR.
# Usage: check_install.sh packages WORK_DIR CMAKE CPACK BUILD_DIR
#        check_install.sh lintian|hardening WORK_DIR
#        check_install.sh dpkg WORK_DIR [SOURCE_DIR]
set -u
step=$1
work=$2

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# Fails unless the listing in file $1 has a line ending with each of the paths after $2.
expect_paths() {
  local listing=$1 path
  shift
  for path in "$@"; do
    grep -q "$path\$" "$listing" || fail "$listing lacks $path"
  done
}
# Fails unless the gzip file $1 keeps neither a file name nor a time, as gzip -n makes it.
expect_gzip_n() {
  local header
  header=$(od -An -tu1 -N8 "$1" | tr -s ' ')
  # Bytes: magic (31 139), method (8), flags (bit 3: a name follows), then four of time.
  case $header in
    " 31 139 8 "*" 0 0 0 0") (($(echo "$header" | cut -d' ' -f5) & 8)) &&
      fail "$1 keeps a file name" ;;
    *) fail "$1 is not gzip -n output (header:$header)" ;;
  esac
}
# Fails unless bash-completion, looking in the data folder $1, loads the game's completion, as it
# does at the first Tab after the command's name.
expect_completion_loaded() {
  XDG_DATA_DIRS=$1 bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion &&
    __load_completion city && complete -p city' 2>&1 | grep -q -- '-F _city city$' ||
    fail "bash-completion does not load the completion of city from $1"
}
# The value of KEY in the main group of the desktop entry $1.
entry_value() {
  sed -n '/^\[Desktop Entry\]$/,/^\[/ s/^'"$2"'=//p' "$1"
}
# The game's DEB that the step `packages` (or check_source_package.sh) made.
find_deb() {
  deb=$(find "$work/packages" -maxdepth 1 -name 'city_*.deb' 2>/dev/null)
  if [ -z "$deb" ]; then
    echo "FAILED: no DEB of the game in $work/packages: the test that makes it failed"
    exit 1
  fi
}

# What every layout holds under share/, from the desktop files.
desktop_files=(applications/invalid.city.City.desktop metainfo/invalid.city.City.metainfo.xml
  icons/hicolor/scalable/apps/invalid.city.City.svg bash-completion/completions/city)
deb_files=(./usr/games/city ./usr/share/man/man6/city.6.gz ./usr/share/doc/city/README.md
  ./usr/share/doc/city/copyright ./usr/share/doc/city/changelog.gz
  ./usr/share/lintian/overrides/city "${desktop_files[@]/#/./usr/share/}")

packages() {
  local cmake cpack build tgz
  cmake=$(command -v "$1")
  cpack=$(command -v "$2")
  build=$3
  rm -rf "$work"
  mkdir -p "$work" || exit 1

  "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
  }
  (cd "$work/prefix" && find . -type f) >"$work/installed.txt"
  expect_paths "$work/installed.txt" ./bin/city ./share/man/man6/city.6 ./share/doc/city/README.md \
    ./share/doc/city/LICENSE "${desktop_files[@]/#/./share/}"
  "$work/prefix/bin/city" --version | head -1 | grep -q '^city [0-9]' ||
    fail "the installed game has no version"
  [ "$(man -M "$work/prefix/share/man" -w 6 city 2>&1)" = "$work/prefix/share/man/man6/city.6" ] ||
    fail "man does not find the manual page under the prefix"
  expect_completion_loaded "$work/prefix/share"
  # The metadata where software centres look for it. The id's domain, .invalid, is unknown to the
  # validator: tests/check_desktop_files.sh tells why.
  appstreamcli validate-tree --no-net --strict --override=cid-maybe-not-rdns=pedantic \
    "$work/prefix" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/appstream.log")"

  "$cpack" -G "TGZ;DEB" --config "$build/CPackConfig.cmake" -B "$work/packages" \
    >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
  }
  tgz=$(find "$work/packages" -maxdepth 1 -name '*.tar.gz')
  [ -n "$tgz" ] || fail "no TGZ package"
  if [ -n "$tgz" ]; then
    tar -tzf "$tgz" >"$work/tgz.txt"
    expect_paths "$work/tgz.txt" /bin/city /share/man/man6/city.6 /share/doc/city/README.md \
      /share/doc/city/LICENSE "${desktop_files[@]/#//share/}"
    expect_gzip_n "$tgz"
  fi
  find_deb

  dpkg-deb --contents "$deb" | awk '{print $NF}' >"$work/deb.txt"
  expect_paths "$work/deb.txt" "${deb_files[@]}"
  [ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the DEB is not in section games"
  for field in Maintainer Description; do
    [ -n "$(dpkg-deb --field "$deb" $field)" ] || fail "the DEB has no $field"
  done
  dpkg-deb --field "$deb" Depends | grep -q 'libstdc++' ||
    fail "the DEB does not name the C++ library among its dependencies"
  dpkg-deb -x "$deb" "$work/deb-root"
  for gz in man/man6/city.6.gz doc/city/changelog.gz; do
    expect_gzip_n "$work/deb-root/usr/share/$gz"
  done
  head -1 "$work/deb-root/usr/share/doc/city/copyright" |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in Debian's machine-readable format"
  "$work/deb-root/usr/games/city" --version | head -1 | grep -q '^city [0-9]' ||
    fail "the packaged game has no version"
  local entry=$work/deb-root/usr/share/applications/invalid.city.City.desktop
  [ "$(entry_value "$entry" Exec)" = "/usr/games/city --screen" ] ||
    fail "the DEB's menu entry runs '$(entry_value "$entry" Exec)'"
  [ "$(entry_value "$entry" TryExec)" = /usr/games/city ] ||
    fail "the DEB's menu entry tries '$(entry_value "$entry" TryExec)'"

  # Without dpkg-shlibdeps the DEB must be refused, not made without dependencies. cpack looks
  # for programs in the system's folders whatever the PATH, so here it is made to look in an
  # empty folder alone.
  mkdir "$work/empty-root"
  if "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/no-shlibdeps" \
    -D CMAKE_FIND_ROOT_PATH="$work/empty-root" -D CMAKE_FIND_ROOT_PATH_MODE_PROGRAM=ONLY \
    >"$work/no-shlibdeps.log" 2>&1; then
    fail "a DEB was made without dpkg-shlibdeps"
  fi
  grep -q "dpkg-shlibdeps" "$work/no-shlibdeps.log" ||
    fail "the refusal does not name dpkg-shlibdeps: $(cat "$work/no-shlibdeps.log")"
  [ -z "$(find "$work/no-shlibdeps" -maxdepth 1 -name '*.deb' 2>/dev/null)" ] ||
    fail "a DEB was left without dpkg-shlibdeps"
}

lintian_step() {
  find_deb
  echo "lintian" "$work"/packages/*.deb
  # lintian warns on standard error when run as root, as CI runs it.
  lintian --fail-on error,warning --display-info --pedantic "$work"/packages/*.deb 2>&1 |
    grep -v '^running with root privileges' | tee "$work/lintian.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings"
  if grep -q ' hardening-' "$work/lintian.log"; then
    fail "lintian finds the game less hardened than a distribution's build"
  fi
}

hardening() {
  local game=$work/hardening-root/usr/games/city start
  find_deb
  rm -rf "$work/hardening-root"
  dpkg-deb -x "$deb" "$work/hardening-root" || exit 1
  # A program is marked for the processor's control flow checks only when every object linked
  # into it is, the C library's start files too. Where those are not (as in Debian 12), no
  # program is, whatever its own code (cmake/Hardening.cmake compiles the game with
  # -fcf-protection all the same): that check is left out, and said.
  local options=()
  start=$(g++ -print-file-name=Scrt1.o 2>/dev/null)
  if [ "$(uname -m)" = x86_64 ] && ! readelf -n "$start" 2>/dev/null | grep -q 'IBT, SHSTK'; then
    echo "Not checked: control flow protection, as this system's $start is not marked for it"
    options+=(--nocfprotection)
  fi
  hardening-check "${options[@]}" "$game" || fail "hardening-check"
}

dpkg_step() {
  find_deb
  # dpkg -i and dpkg -r, one run at a time on this machine. The package is ours to remove only
  # if this run installed it.
  exec 9>/tmp/city-package-test.lock
  if ! flock -w 600 9; then
    fail "cannot take the test's lock"
    exit 1
  fi
  if dpkg-query -W -f '${Status}' city 2>/dev/null | grep -q 'ok installed'; then
    echo "Skipped: a package city is already installed here: dpkg -i and dpkg -r were not tried"
    exit 77
  fi
  installed=0
  : >"$work/dpkg.log"
  remove_package() {
    if [ $installed -eq 1 ] && dpkg-query -W city >/dev/null 2>&1; then
      dpkg -r city >>"$work/dpkg.log" 2>&1 || fail "dpkg -r city failed: $(cat "$work/dpkg.log")"
      installed=0
    fi
  }
  trap remove_package EXIT
  trap 'remove_package; exit 1' INT TERM HUP
  # Another program (apt-get) may hold dpkg's lock for a while.
  dpkg_retrying() {
    for _ in $(seq 60); do
      "$@" >>"$work/dpkg.log" 2>&1 && return 0
      grep -q 'lock' "$work/dpkg.log" || return 1
      sleep 2
    done
    return 1
  }
  installed=1
  if ! dpkg_retrying dpkg -i "$deb"; then
    fail "dpkg -i failed: $(cat "$work/dpkg.log")"
    exit 1
  fi
  /usr/games/city --version | head -1 | grep -q '^city [0-9]' ||
    fail "/usr/games/city has no version"
  [ "$(man -w 6 city 2>&1)" = /usr/share/man/man6/city.6.gz ] ||
    fail "man -w 6 city: $(man -w 6 city 2>&1)"
  expect_completion_loaded /usr/share
  # The source package's own tests of the installed game (debian/tests), as autopkgtest runs
  # them on a machine of its own: here the null runner, on this one.
  if [ -n "$autopkgtest_sources" ]; then
    autopkgtest --no-built-binaries "$autopkgtest_sources" -- null >"$work/autopkgtest.log" 2>&1 ||
      fail "autopkgtest: $(sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log")"
    sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log"
  fi

  dpkg_retrying dpkg -r city || fail "dpkg -r city failed: $(cat "$work/dpkg.log")"
  installed=0
  dpkg-query -W -f '${Status}' city 2>/dev/null | grep -q 'ok installed' &&
    fail "city is still installed after dpkg -r"
  # Every file of the package, and the folders that are its own.
  local path
  while read -r path; do
    [ ! -e "${path#.}" ] || fail "dpkg -r left ${path#.} behind"
  done < <(grep -v '/$' "$work/deb.txt"; echo ./usr/share/doc/city)
}

case $step in
  packages) packages "${@:3}" ;;
  lintian) lintian_step ;;
  hardening) hardening ;;
  dpkg)
    autopkgtest_sources=${3:-}
    dpkg_step
    ;;
  *)
    echo "usage: check_install.sh packages WORK_DIR CMAKE CPACK BUILD_DIR"
    echo "       check_install.sh lintian|hardening WORK_DIR"
    echo "       check_install.sh dpkg WORK_DIR [SOURCE_DIR]"
    exit 2
    ;;
esac
exit $failed
