#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata as the desktop's own tools read them,
# and checks that the two name each other and the game as installed: the metadata's launchable
# is the entry's file, the entry's icon is the icon's file, the metadata provides the program
# `city`, and the entry starts it by its full path, GAME (where /usr/games is not on PATH, as in
# root's shell, a desktop would not find it otherwise). desktop-file-validate passes an entry
# with warnings and hints; here any word from it fails.
# Usage: check_desktop_files.sh ENTRY METAINFO ICON GAME
set -u
entry=$1
metainfo=$2
icon=$3
game=$4

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# The value of KEY in the entry's main group.
entry_value() {
  sed -n '/^\[Desktop Entry\]$/,/^\[/ s/^'"$1"'=//p' "$entry"
}

report=$(desktop-file-validate "$entry" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$report" ]; then
  fail "desktop-file-validate $entry ($status): $report"
fi

# --strict fails on anything but a pedantic hint. The game has no web domain of its own, so its
# id lies under .invalid, which the validator does not know as a domain: that is said once, in a
# hint, and is no fault.
appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic "$metainfo" ||
  fail "appstreamcli validate $metainfo"

id=$(basename "$entry" .desktop)
[ "$(basename "$metainfo" .metainfo.xml)" = "$id" ] || fail "$metainfo is not named after $id"
grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo does not have the id $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "$metainfo does not launch $id.desktop"
grep -q '<binary>city</binary>' "$metainfo" || fail "$metainfo does not provide the binary city"
[ "$(entry_value Icon)" = "$(basename "$icon" .svg)" ] ||
  fail "the entry's icon is '$(entry_value Icon)', not $(basename "$icon" .svg)"
[ "$(entry_value Terminal)" = true ] || fail "the entry does not open a terminal"
case $game in
  /*/city) ;;
  *) fail "the game's path $game is not a full path to city" ;;
esac
[ "$(entry_value Exec)" = "$game --screen" ] || fail "the entry runs '$(entry_value Exec)'"
[ "$(entry_value TryExec)" = "$game" ] || fail "the entry tries '$(entry_value TryExec)'"
xmllint --noout "$icon" || fail "$icon is not well-formed XML"
exit $failed
