#!/usr/bin/env bash
# The manual page formats without warnings, and at 80 columns its example
# lines stand whole: no line is wider than the terminal, and each example
# report and session line appears unbroken.  Exit 77 (skipped) without groff.
#   manual_page_test.sh PAGE [FILE OF LINES THAT MUST STAND WHOLE]
set -euo pipefail
page=$1
lines=${2:-}
command -v groff >/dev/null || { echo "skipped: groff not installed (Debian package groff-base)"; exit 77; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warnings:"; echo "$warnings"; exit 1; }

text=$(groff -man -Tascii -P-cbou -rLL=80n "$page" 2>/dev/null)
wide=$(awk 'length($0) > 80' <<<"$text")
[ -z "$wide" ] || { echo "lines over 80 columns:"; echo "$wide"; exit 1; }

status=0
whole() {
  while IFS= read -r line; do
    grep -qF -- "$line" <<<"$text" || { echo "not whole at 80 columns: $line"; status=1; }
  done
}
if [ -n "$lines" ]; then
  whole <"$lines"
  exit $status
fi
whole <<'LINES'
runerr: severe (24): end-of-file during read, unit -4, file CONIN$
Image              PC        Routine            Line        Source
ulpexplore         000067D6  Unknown               Unknown  Unknown
runerr: error (200): program aborting due to control-C event
Input file name (NO extension): test
 Input xStart, xEnd (0=stop), xStep: 1 2 0.5
 Another Range? (Y,y / char):n
48816 of 1000000 values (4.8%), 24.4k values/s, 0:00:39 left
Usage: ulpexplore [-h | --help | -V | --version]
ulpexplore: unknown option '--bogus'
LINES
exit $status
