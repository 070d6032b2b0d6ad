#!/usr/bin/env bash
# Fails when groff has anything to say about the manual page, every warning turned on.
# Usage: check_man_page.sh GROFF PAGE
set -u
warnings=$("$1" -man -ww -z "$2" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "groff (exit status $status) on $2:"
  echo "$warnings"
  exit 1
fi
