#!/usr/bin/env bash
# Paired whole-process runs of two builds of the program on one sweep: A and
# B in turn (A B A B ...), each run timed by /usr/bin/time, and the ratio
# A/B of wall, user and system time pair by pair; prints the median of each
# ratio.  Below 1: A is faster.
#
#   bench/paired_runs.sh PROGRAM_A PROGRAM_B 'RANGE' [PAIRS]
#
# e.g. bench/paired_runs.sh build-a/ulpexplore build-b/ulpexplore '1 2 1e-6' 10
set -euo pipefail
a=$(realpath "$1") b=$(realpath "$2") range=$3 pairs=${4:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'sweep\n%s\nn\n' "$range" > "$work/input"
mkdir "$work/a" "$work/b"

# One run in its own directory; prints "wall user system".
timed() {
  (cd "$2" && /usr/bin/time -f '%e %U %S' -o "$work/time" "$1" < "$work/input" > /dev/null)
  cat "$work/time"
}

timed "$a" "$work/a" > /dev/null  # warm-up
timed "$b" "$work/b" > /dev/null
for ((i = 0; i < pairs; ++i)); do
  read -r aw au as < <(timed "$a" "$work/a")
  read -r bw bu bs < <(timed "$b" "$work/b")
  echo "$aw $bw $au $bu $as $bs"
done | awk '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { ++n; wall[n] = $1 / $2; user[n] = ($4 > 0 ? $3 / $4 : 1); sys[n] = ($6 > 0 ? $5 / $6 : 1) }
  END { printf "pairs %d  A/B median: wall %.3f  user %.3f  system %.3f\n", n, median(wall, n), median(user, n), median(sys, n) }'
