#!/usr/bin/env bash
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): each test that
# skipped, with the reason it gave, below ctest's summary, which names the
# skipped tests without their reasons.  The reasons come from the tests'
# output in the test log: GoogleTest's "FILE:LINE: Skipped" and the lines
# after it, or a script's own line "...skipped: REASON".
#   skip_reasons.sh BUILD_FOLDER [LOG]
# (LOG, such as BUILD_FOLDER/Testing/Temporary/LastTest.log, to list the
# skips of a run that has ended.)
set -euo pipefail
# ctest writes the log of the run under way as LastTest.log.tmp and names
# it LastTest.log only after this step; LastTest.log is the run before.
log=${2:-$1/Testing/Temporary/LastTest.log.tmp}
[ -f "$log" ] || exit 0
skips=$(awk '
  function report() {
    sub(/ +$/, "", reason)
    if (name != "" && passed && reason != "") print "Skipped: " name ": " reason
    name = ""; reason = ""; passed = 0; gtest = 0; inReason = 0
  }
  /^[0-9]+\/[0-9]+ Test: / { report(); name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
  name == "" { next }
  # "Test Passed." for a skip by exit status, "Test Pass Reason:" for one
  # by the skip pattern; a failure is "Test Failed".
  /^Test Pass/ { passed = 1; next }
  /^\[==========\]/ { gtest = 1 }
  inReason && /^\[  SKIPPED \]/ { inReason = 0; next }
  inReason && /^Google Test trace:/ { inReason = 0; next }
  inReason { line = $0; gsub(/^ +| +$/, "", line); if (line != "") reason = reason line " "; next }
  /^[^ ]+:[0-9]+: Skipped$/ { inReason = 1; next }
  !gtest && reason == "" && /skipped: / { reason = $0; sub(/.*skipped: /, "", reason) }
  END { report() }
' "$log")
[ -n "$skips" ] || exit 0
sort <<<"$skips"
echo "$(wc -l <<<"$skips") skipped, each for the reason shown"
