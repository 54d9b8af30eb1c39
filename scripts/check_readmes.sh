#!/usr/bin/env bash
# The folder READMEs' tables of files and folders name each entry once: a
# table that lists a file twice holds two descriptions of it, of which at
# most one is what the file does now (two sides of a merge both kept). A
# table counts when its header's first cell is "file" or "folder"; its
# entries are the first cells written in backquotes.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.md' | xargs -0 awk '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  FNR == 1 { intable = 0 }
  /^\|/ {
    split($0, cell, "|"); first = trim(cell[2])
    if (!intable) {
      intable = 1; keyed = (tolower(first) == "file" || tolower(first) == "folder")
      delete seen; next
    }
    if (!keyed || first !~ /^`/) next
    if (first in seen) {
      printf "%s:%d: %s is listed again (first at line %d)\n", FILENAME, FNR, first, seen[first]
      bad = 1
    } else seen[first] = FNR
    next
  }
  { intable = 0 }
  END { exit bad }'
