#!/usr/bin/env bash
# ulpexplore.exe in a pseudo-terminal made by script(1), where Wine gives it
# a console, the dialogue typed at that console.  AT=end: at "Apasa orice
# tasta" it must wait for the console, and end once KEYS are typed there;
# AT=held: as end, and at the question (its results file still open) a
# second run in the same folder, its input from a file, must get the file
# for reading only and end with message 47, the file untouched;
# AT=range: KEYS are typed at the range prompt instead of a range.  Then the
# exit status and the first error-stream line must be the ones given, and
# the results file the golden one (AT=end) or started (AT=range).  Standard output and the
# error stream go to files (Wine gives a console only while standard input
# is the terminal, so the input cannot be a file here).
# Usage: key_wait_under_terminal.sh WORK_DIR AT GOLDEN_REZ KEYS STATUS REPORT COMMAND...
# (KEYS and REPORT in printf's notation; REPORT empty: no error output.)
set -u
work=$1 at=$2 golden=$3 keys=$4 expected_status=$5 expected_report=$6
shift 6
fail() { echo "$*"; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
mkfifo terminal-input
command=$(printf '%q ' "$@")
script -qec "$command >console.txt 2>errors.txt; echo \$? >status" /dev/null <terminal-input >/dev/null &
runner=$!
# The terminal's input stays open, and silent but for what is typed here.
exec 4>terminal-input

# Waits until the console output holds the prompt the given number of times.
await_prompt() {
  local waited=0
  until (($(grep -o -F -- "$1" console.txt 2>/dev/null | wc -l) >= $2)); do
    ((waited++ < 300)) || { kill "$runner"; fail "no prompt '$1'"; }
    sleep 0.1
  done
  sleep 0.5
}
# Each answer is typed once its prompt has stood for a moment: Wine's
# console drops what was typed before its first read set the terminal up.
await_prompt 'Input file name' 1
printf 'test\r' >&4
await_prompt 'Input xStart' 1
# A second run beside the first, which holds its results file open at the
# question (the file is closed, stored, before the closing messages).
second_run_gets_the_file_read_only() {
  local started
  started=$(cat test.rez)
  printf 'test\n1 2 0.5\nn\n' >second-input
  "$@" <second-input >second-console.txt 2>second-errors.txt
  second=$?
  [[ $second == 47 ]] || { kill "$runner"; fail "the second run's status is $second, expected 47"; }
  grep -q '^runerr: severe (47): write to READONLY file, unit 1, file .*test\.rez'$'\r''$' second-errors.txt ||
    { kill "$runner"; fail "the second run's report: $(head -n 1 second-errors.txt)"; }
  [[ $(cat test.rez) == "$started" ]] || { kill "$runner"; fail "the second run changed the first's results file"; }
}

if [[ $at == end || $at == held ]]; then
  printf '1 2 0.5\r' >&4
  await_prompt 'Another Range' 1
  [[ $at == held ]] && second_run_gets_the_file_read_only "$@"
  printf 'n\r' >&4
  await_prompt 'Apasa orice tasta' 1
  sleep 1
  [[ -e status ]] && fail "the program ended without waiting for a key (status $(cat status))"
fi

printf "$keys" >&4
waited=0
until [[ -e status ]]; do
  ((waited++ < 300)) || { kill "$runner"; fail "the program did not end after the keys"; }
  sleep 0.1
done
exec 4>&-
wait "$runner"

status=$(cat status)
[[ $status == "$expected_status" ]] || fail "exit status $status, expected $expected_status; errors: $(cat errors.txt)"
if [[ $at != range ]]; then
  cmp -s test.rez "$golden" || fail "test.rez differs from $golden"
else
  [[ $(head -c 8 test.rez) == " Model: " ]] || fail "test.rez does not hold the preamble"
fi
if [[ -z $expected_report ]]; then
  [[ -s errors.txt ]] && fail "error output: $(cat errors.txt)"
else
  report=$(head -n 1 errors.txt)
  [[ $report == "$(printf "$expected_report")" ]] || fail "report line: $report"
fi
echo "ok"
