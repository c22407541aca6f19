#!/usr/bin/env bash
# Runs a command inside a pseudo-terminal made by script(1), where Wine
# gives a Windows program a console, with the command's own output sent to
# a log that is shown afterwards.  Usage: under_terminal.sh LOG COMMAND...
#
# script(1) types the terminal's end-of-file character once its own input
# has ended; under Wine's terminal modes that is a NUL, which would reach
# the console's input queue in the middle of a test.  Its input is therefore
# a pipe that stays open (and silent) until the command is done.
set -u
log=$1
shift
command=$(printf '%q ' "$@")
exec 3< <(exec sleep 600)
holder=$!
script -qec "$command >$(printf '%q' "$log") 2>&1" /dev/null <&3 >/dev/null
status=$?
kill "$holder" 2>/dev/null
cat "$log"
exit "$status"
