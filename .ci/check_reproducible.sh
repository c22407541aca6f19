#!/usr/bin/env bash
# Checks that a release rebuilds bit for bit: the commit of RELEASE_FOLDER's
# checkout is made again by packaging/release.sh in a fresh clone in another
# folder, as another user (nobody) and with the clock moved on three days
# (faketime), and the two SHA256SUMS must be the same.  On a difference,
# diffoscope shows where each artefact differs, and the check fails.
#   .ci/check_reproducible.sh RELEASE_FOLDER
set -euo pipefail
release=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "reproducibility check: $*" >&2; exit 1; }
[ -f "$release/SHA256SUMS" ] || fail "no $release/SHA256SUMS"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
git clone -q "$root" "$work/src"
git -C "$work/src" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"
mkdir -p "$work/home"
chown -R 65534:65534 "$work"

echo "reproducibility check: the release again in $work/again, as nobody, three days later"
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$work/home" ULPX_RELEASE_JOBS="${ULPX_RELEASE_JOBS:-$(nproc)}" \
  faketime -f '+3d' bash "$work/src/packaging/release.sh" "$work/again" >"$work/again.log" 2>&1 \
  || { cat "$work/again.log"; fail "the second release failed"; }

if cmp -s "$release/SHA256SUMS" "$work/again/SHA256SUMS"; then
  echo "reproducibility check: the same SHA256SUMS from two folders, two users and two dates:"
  cat "$release/SHA256SUMS"
  exit 0
fi

echo "reproducibility check: the two releases differ"
diff "$release/SHA256SUMS" "$work/again/SHA256SUMS" || true
for file in $(cut -d' ' -f3 "$release/SHA256SUMS"); do
  cmp -s "$release/$file" "$work/again/$file" && continue
  echo "== $file"
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - "$release/$file" "$work/again/$file" | head -200 || true
  else
    cmp -l "$release/$file" "$work/again/$file" | head -20 || true
  fi
done
fail "packaging/release.sh does not give the same bytes twice"
