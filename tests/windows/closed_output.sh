#!/usr/bin/env bash
# ulpexplore.exe with standard output a pipe whose reader has gone: the
# first prompt's write fails, and the run ends with the system's error line,
# message 38 for unit -1 and status 38, before any results file is made.
# Usage: closed_output.sh WORK_DIR COMMAND...
set -u
work=$1
shift
fail() { echo "$*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
printf 'test\n1 2 0.5\nn\n' >input
mkfifo output
exec 5<>output   # both ends, so that the next open does not wait
exec 6>output    # the end the program writes to
exec 5<&-        # and no reader left
"$@" <input >&6 2>errors.txt
status=$?
exec 6>&-
[[ $status == 38 ]] || fail "exit status $status, expected 38: $(cat errors.txt)"
mapfile -t lines < <(tr -d '\r' <errors.txt)
[[ ${lines[0]} == "runerr: "* && ${lines[0]} != "runerr: severe"* ]] || fail "no system error line first: ${lines[0]}"
[[ ${lines[1]} == "runerr: severe (38): error during write, unit -1, file CONOUT\$" ]] || fail "report line: ${lines[1]}"
grep -q $'CONOUT\\$\r$' errors.txt || fail "the report line does not end with CR LF"
[[ ! -e test.rez ]] || fail "a results file was made"
echo ok
