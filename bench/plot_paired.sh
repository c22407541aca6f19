#!/usr/bin/env bash
# Paired whole-process runs of the picture program on one results file: the
# page writer (A, --html) and the SVG writer (B) in turn, A B A B ..., each
# run timed by /usr/bin/time, and the ratio A/B of wall time and of peak
# memory pair by pair; prints the medians and each side's median figures.
# Below 1: the page writer is faster.
#
#   bench/plot_paired.sh PLOT_PROGRAM FILE.rez [PAIRS]
#
# e.g. bench/plot_paired.sh build-release/ulpexplore-plot m20.rez 5
set -euo pipefail
plot=$(realpath "$1") file=$(realpath "$2") pairs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run; prints "wall peak-kB".
timed() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$plot" "$file" "$@" > /dev/null
  cat "$work/time"
}

timed --html -o "$work/a.html" > /dev/null  # warm-up, the file into the page cache
timed -o "$work/b.svg" > /dev/null
for ((i = 0; i < pairs; ++i)); do
  read -r aw am < <(timed --html -o "$work/a.html")
  read -r bw bm < <(timed -o "$work/b.svg")
  echo "$aw $bw $am $bm"
done | awk '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { ++n; ratio[n] = $1 / $2; aw[n] = $1; bw[n] = $2; am[n] = $3; bm[n] = $4 }
  END {
    printf "pairs %d  page/SVG median wall ratio %.3f\n", n, median(ratio, n)
    printf "page: wall %.2f s, peak %d kB;  SVG: wall %.2f s, peak %d kB (medians)\n", median(aw, n), median(am, n), median(bw, n), median(bm, n)
  }'
