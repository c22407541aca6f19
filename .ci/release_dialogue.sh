#!/usr/bin/env bash
# Runs the release checks' short dialogue with one build of both programs and
# keeps what it gives in FOLDER: the results file, the console output, the
# exit status and the picture, to be compared byte for byte with another
# build's.  LAUNCHER is empty for a program of this machine, or the
# emulator's words (qemu-aarch64 -L ..., wine).
#   .ci/release_dialogue.sh FOLDER PROGRAM PLOT [LAUNCHER...]
set -euo pipefail
folder=$1 program=$2 plot=$3
shift 3
mkdir -p "$folder"
cd "$folder"
# Normal values, a tie that rounds back to x, a descending range, a
# subnormal start with a normal step (the <x verdict, sums flushed to zero),
# a range inside the subnormals (no values), and the top of the range of
# singles.
printf 'release\n1 2 0.5\ny\n-1 0.5 0.5\ny\n1e-40 1e-36 2e-38\ny\n1e-45 1e-44 1e-45\ny\n3e38 3.3e38 1e37\nn\n' \
  >dialogue.in
status=0
"$@" "$program" <dialogue.in >console.out 2>errors.out || status=$?
echo "$status" >status
"$@" "$plot" release.rez -o picture.svg
# The summary is text of the platform's kind: on Windows its lines end with
# CR LF, which are taken out so that its words compare with Linux's.
"$@" "$plot" --summary release.rez | tr -d '\r' >summary.out
