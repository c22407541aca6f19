#!/usr/bin/env bash
# Runs every command block of README.md and docs/*.md as a user would type
# it at a terminal: each in a pseudo-terminal of its own (nothing is ever
# typed into it), with a time limit, from the root of a scratch copy of the
# checkout whose build folder is the given one.  Each must end by itself
# with status 0.  A block that is not a command to type (a transcript, a
# file's contents, a synopsis, or one needing root, apt or a release
# download, or one that CI runs in a pass of its own) stands after the line
#   <!-- not run: the reason -->
# and is listed with that reason.  A block of a file's lines that a command
# block makes stands after
#   <!-- not run: lines FIRST to LAST of FILE -->
# and must be those lines of FILE (without CR) once every block has run.
# Each "`XSTART XEND XSTEP` gives N" (values) in the text is run and counted.  Nothing is left in the checkout beyond
# the build folder's install manifest (~ is a scratch folder too).
#   .ci/check_doc_commands.sh BUILD_FOLDER [CHECKOUT]
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "${2:-$(dirname "$0")/..}" && pwd)
fail() { echo "doc commands: $*" >&2; exit 1; }
limit=${ULPX_DOC_COMMAND_SECONDS:-30}
terminal="$build/run_in_terminal"
[ -x "$terminal" ] || fail "no $terminal: build the tests first (the README's test command)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/checkout" "$scratch/home" "$scratch/blocks"
# The tracked files as they stand now, and the build folder under its name.
(cd "$root" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$scratch/checkout"
rm -rf "$scratch/checkout/build"
ln -s "$build" "$scratch/checkout/build"

# Every block of a Markdown file: fenced ones, and indented ones (four
# blanks after a blank line).  Each goes to blocks/N; its place and the
# reason it is not run, if any, to blocks/index.
extract_blocks() {
  awk -v out="$scratch/blocks" -v file="$1" '
    function start(kind) {
      n = ++count; inside = kind; first = NR; body = ""; pending = 0
      indent = $0; sub(/[^ ].*/, "", indent)
      reason = lastText; sub(/^ */, "", reason)
      if (reason !~ /^<!-- not run: .* -->$/) reason = ""
      sub(/^<!-- not run: /, "", reason); sub(/ -->$/, "", reason)
    }
    function finish() {
      path = out "/" file_id "-" n
      printf "%s", body > path; close(path)
      printf "%s\t%s:%d\t%s\n", path, file, first, reason >> (out "/index")
      inside = ""; lastText = ""; blank = 1
    }
    BEGIN { file_id = file; gsub(/[^A-Za-z0-9]/, "_", file_id); lastText = ""; blank = 1 }
    inside == "fence" {
      if ($0 ~ /^ ? ? ?```/) { finish(); next }
      line = $0; if (substr(line, 1, length(indent)) == indent) line = substr(line, length(indent) + 1)
      body = body line "\n"; next
    }
    inside == "indent" {
      if ($0 ~ /^(    |\t)/) { for (; pending > 0; pending--) body = body "\n"; line = $0; sub(/^(    |\t)/, "", line); body = body line "\n"; next }
      if ($0 ~ /^[ \t]*$/) { pending++; next }
      finish()
    }
    /^ ? ? ?```/ { start("fence"); next }
    blank && /^(    |\t)/ { start("indent"); line = $0; sub(/^(    |\t)/, "", line); body = line "\n"; next }
    { blank = ($0 ~ /^[ \t]*$/); if (!blank) lastText = $0 }
    END { if (inside == "fence") { print file ": a fence is not closed" > "/dev/stderr"; exit 1 } if (inside != "") finish() }
  ' "$1"
}
cd "$root"
for doc in README.md docs/*.md; do
  extract_blocks "$doc"
done

ran=0 failed=0 quoted=()
while IFS=$'\t' read -r block place reason; do
  if [[ "$reason" =~ ^lines\ [0-9]+\ to\ [0-9]+\ of\ [^\ ]+$ ]]; then
    quoted+=("$block"$'\t'"$place"$'\t'"$reason")
  fi
  if [ -n "$reason" ]; then
    echo "not run: $place ($reason)"
    continue
  fi
  ran=$((ran + 1))
  echo "== $place"
  sed 's/^/   $ /' "$block"
  status=0
  (cd "$scratch/checkout" && HOME="$scratch/home" "$terminal" "$limit" "set -e; $(cat "$block")") \
    >"$scratch/screen" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    sed 's/^/   | /' "$scratch/screen"
    if [ "$status" -eq 124 ]; then echo "   did not end by itself within $limit s at a terminal"
    else echo "   ended with status $status"; fi
    failed=$((failed + 1))
  fi
done <"$scratch/blocks/index"
# The quoted lines, from the files the blocks made.
for entry in "${quoted[@]}"; do
  IFS=$'\t' read -r block place reason <<<"$entry"
  read -r _ first _ last _ file <<<"$reason"
  if ! sed -n "${first},${last}p" "$scratch/checkout/$file" 2>/dev/null | tr -d '\r' | diff - "$block" >"$scratch/quote.diff"; then
    echo "== $place: not $reason"
    sed 's/^/   | /' "$scratch/quote.diff"
    failed=$((failed + 1))
  fi
done
# Each range that the documents say "`XSTART XEND XSTEP` gives N" values
# (or "gives no values") of gives that many.
counted=0
while IFS= read -r claim; do
  range=${claim#*\`} range=${range%%\`*}
  said=${claim##*gives } said=${said//,/}
  [ "$said" = "no values" ] && said=0
  printf 'count\n%s\nn\n' "$range" | (cd "$scratch" && setsid -w "$build/ulpexplore" >/dev/null)
  got=$(grep -c '^x:' "$scratch/count.rez" || true)
  counted=$((counted + 1))
  if [ "$got" != "$said" ]; then
    echo "== ${claim%%:\`*}: \`$range\` gives $got values, not $said"
    failed=$((failed + 1))
  fi
done < <(grep -Hno '`[-+0-9.eE ]*` gives \(no values\|[0-9][0-9,]*\)' README.md docs/*.md)
[ "$counted" -gt 0 ] || fail "no range with its count found"
[ "$ran" -gt 0 ] || fail "no command block found to run"
[ "$failed" -eq 0 ] || fail "$failed of $ran command blocks, ${#quoted[@]} quotes of files and $counted counts fail"
echo "doc commands: all $ran command blocks end by themselves at a terminal; ${#quoted[@]} quotes of their files and $counted counts of ranges hold"
