#!/usr/bin/env bash
# The docs program on a copy of the docs: it finds a list changed by hand, names it, writes it
# back as the tables give it, and leaves the rest of the page as it was.
# Usage: check_docs.sh CITY_DOCS SOURCES WORK_FOLDER
set -u
city_docs=$1
sources=$2
work=$3
rm -rf "$work"
mkdir -p "$work/doc"
cp "$sources/README.md" "$work/"
cp "$sources/doc/city.6.in" "$work/doc/"
failed=0
fail() {
  echo "$1"
  failed=1
}

"$city_docs" --check "$work" || fail "the committed docs differ from what the tables give"
# A price in the README's list of kinds and a letter in the manual page's, both by hand.
sed -i 's/^- \*\*\([A-Za-z ]*\)\*\* (\([A-Z]\), \$\([0-9]*\)):/- **\1** (\2, $9\3):/' "$work/README.md"
sed -i '0,/^\.BR \(.*\) " (\(.\)), /s//.BR \1 " (Z), /' "$work/doc/city.6.in"
cmp -s "$sources/README.md" "$work/README.md" && fail "the README was not changed for the test"
if "$city_docs" --check "$work" 2>"$work/err"; then
  fail "--check passed docs changed by hand"
fi
grep -q 'README.md: the list "kinds" is not' "$work/err" || fail "--check did not name the README's kinds"
grep -q 'doc/city.6.in: the list "kinds" is not' "$work/err" ||
  fail "--check did not name the manual page's kinds"
cmp -s "$sources/README.md" "$work/README.md" && fail "--check changed the README"
"$city_docs" "$work" >/dev/null || fail "the docs could not be written again"
cmp "$sources/README.md" "$work/README.md" || fail "the README was not written back as it was"
cmp "$sources/doc/city.6.in" "$work/doc/city.6.in" || fail "the manual page was not written back"

# A list whose end marker is gone is refused, and the page is left alone.
sed -i '/^<!-- end kinds -->$/d' "$work/README.md"
cp "$work/README.md" "$work/README.before"
"$city_docs" "$work" 2>"$work/err" && fail "a list without its end marker was accepted"
grep -q 'README.md: no list "kinds"' "$work/err" || fail "the missing marker was not named"
cmp -s "$work/README.before" "$work/README.md" || fail "a page with a broken list was written"
[ $failed = 0 ] && rm -rf "$work"
exit $failed
