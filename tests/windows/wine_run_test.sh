#!/usr/bin/env bash
# The emulator's word when Wine, not the program, fails: with a kept Wine
# server missing, ulpexplore.exe is not started, the error stream says so in
# a line of wine_run.sh's own, and the status is 125, never the program's.
# Beside it, the same program through the same emulator in the test's own
# Wine setting answers with its version.
# Usage: wine_run_test.sh WORK_DIR EXPECTED_VERSION EMULATOR... PROGRAM
set -u
work=$1 version=$2
shift 2
fail() { echo "$*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/no-server" || exit 1

shown=$(ULPX_WINE_SERVER=kept WINEPREFIX="$work/no-server" "$@" --version 2>"$work/errors")
status=$?
((status == 125)) || fail "status $status with no server, expected 125"
[ -z "$shown" ] || fail "the program ran with no server: $shown"
grep -q '^wine_run: no Wine server runs for .*; .* was not started$' "$work/errors" \
  || fail "no report of the missing server: $(cat "$work/errors")"
[ -z "$(ls -A "$work/no-server")" ] || fail "Wine was started in the folder without a server"

shown=$("$@" --version | tr -d '\r')
status=${PIPESTATUS[0]}
if ((status != 0)) || [ "$shown" != "ulpexplore $version" ]; then
  fail "with the test's own Wine: status $status, '$shown'"
fi
echo ok
