#!/usr/bin/env bash
# The picture program on the four shapes of results file that its memory
# and picture size are promised for, each made by ulpexplore itself from a
# dialogue on standard input: a million ranges without values, 64 ranges of
# 2048 values, 200 ranges of 10000 values, and about 5 GB in one range.
# Prints per shape the file's size, the program's peak memory (maximum
# resident set, from /usr/bin/time), the picture's size and the time taken.
#
#   bench/plot_shapes.sh BUILD_DIR [WORK_DIR]
#
# WORK_DIR (default: a fresh folder under /tmp) needs about 5.5 GB free for
# the last shape; each results file is deleted once it is measured.
set -euo pipefail

build=$(cd "${1:?usage: bench/plot_shapes.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The dialogue: the file name, then each range followed by y, the last by n.
dialogue() {
  local name=$1 range=$2 count=$3
  echo "$name"
  if ((count > 1)); then
    # yes ends by SIGPIPE once head has its lines.
    (yes "$range
y" || true) | head -n $((2 * (count - 1)))
  fi
  printf '%s\nn\n' "$range"
}

measure() {
  local name=$1 range=$2 count=$3
  (cd "$work" && dialogue "$name" "$range" "$count" | "$build/ulpexplore" >/dev/null)
  local bytes
  bytes=$(stat -c %s "$work/$name.rez")
  /usr/bin/time -f '%M %e' -o "$work/time.txt" "$build/ulpexplore-plot" "$work/$name.rez" -o "$work/$name.svg"
  read -r kib seconds <"$work/time.txt"
  printf '| %s | %s | %s | %s | %s |\n' "$name ($count x '$range')" "$bytes" "$kib" \
    "$(stat -c %s "$work/$name.svg")" "$seconds"
  rm -f "$work/$name.rez" "$work/$name.svg" "$work/time.txt"
}

echo "| shape | results file, bytes | peak memory, KiB | picture, bytes | seconds |"
echo "|---|---|---|---|---|"
measure empty-ranges "1 2 -1" 1000000
measure r64x2048 "1 1.000244 1.1920929e-7" 64
measure r200x10000 "1 1.001192 1.1920929e-7" 200
measure one-range-5GB "1 4 1.1920929e-7" 1
