#!/usr/bin/env bash
# Checks a release made by packaging/release.sh: exactly its four files, the
# checksums, each .deb (its contents, and lintian with no errors), the zip,
# and the same short dialogue run by each artefact's programs (the arm64
# ones under qemu-user, the zip's under Wine) against a Linux build of this
# machine, byte for byte: results file, console output, status, picture
# and summary.
#   .ci/check_release.sh RELEASE_FOLDER LINUX_BUILD_FOLDER
set -euo pipefail
release=$(cd "$1" && pwd)
reference=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "release check: $*" >&2; exit 1; }

version=$(sed -n 's/^project(ulpexplore VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
revision=$(sed -n 's/^ulpexplore (\(.*\)).*/\1/p;q' "$here/../packaging/changelog")
artefacts=("ulpexplore_${revision}_amd64.deb" "ulpexplore_${revision}_arm64.deb"
           "ulpexplore-$version-windows-x86_64.zip")
shown=$(cd "$release" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
wanted=$(printf '%s\n' "${artefacts[@]}" SHA256SUMS | sort)
[ "$shown" = "$wanted" ] || fail "the release folder holds"$'\n'"$shown"$'\n'"not"$'\n'"$wanted"
(cd "$release" && sha256sum --check --strict SHA256SUMS) || fail "a checksum does not match"
[ "$(cut -d' ' -f3 "$release/SHA256SUMS" | sort)" = "$(printf '%s\n' "${artefacts[@]}" | sort)" ] \
  || fail "SHA256SUMS does not cover exactly the artefacts"

"$here/check_package.sh" "$release/${artefacts[0]}" amd64
"$here/check_package.sh" "$release/${artefacts[1]}" arm64

# Debian's own checks, run unprivileged as lintian asks, from a copy that
# user may read.  What it still says, and why it stays:
# initial-upload-closes-no-bugs (the package is not uploaded to Debian's
# archive, so no bug asks for it to close) and the note
# binary-has-unneeded-section (CMake's strip keeps .comment).  The
# hardening tags do not appear: the packages are built with Debian's
# hardening flags (packaging/release.sh), which .ci/check_package.sh finds
# in each program; the one tag that lintian cannot decide from the
# programs' symbols is overridden with its reason
# (packaging/lintian-overrides).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$release"/*.deb "$work/"
for deb in "$work"/*.deb; do
  echo "== lintian $(basename "$deb")"
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp \
    lintian --fail-on error --display-info "$deb" | tee "$work/lintian.out"
  if grep -q 'hardening-' "$work/lintian.out"; then fail "lintian finds hardening missing in $(basename "$deb")"; fi
done

# The short dialogue: first by the Linux build, then by each artefact.
"$here/release_dialogue.sh" "$work/linux" "$reference/ulpexplore" "$reference/ulpexplore-plot"
[ "$(cat "$work/linux/status")" = 0 ] || fail "the Linux build's dialogue ended with status $(cat "$work/linux/status")"
same_as_linux() {
  local name=$1
  diff -r "$work/linux" "$work/$name" >"$work/$name.diff" || { head -40 "$work/$name.diff"; fail "$name differs from the Linux build"; }
  echo "release check: $name gives the Linux build's results, byte for byte"
}
for arch in amd64 arm64; do
  dpkg-deb -x "$release/ulpexplore_${revision}_$arch.deb" "$work/unpacked-$arch"
done
"$here/release_dialogue.sh" "$work/amd64" "$work/unpacked-amd64/usr/bin/ulpexplore" "$work/unpacked-amd64/usr/bin/ulpexplore-plot"
same_as_linux amd64
"$here/release_dialogue.sh" "$work/arm64" "$work/unpacked-arm64/usr/bin/ulpexplore" "$work/unpacked-arm64/usr/bin/ulpexplore-plot" \
  qemu-aarch64 -L /usr/aarch64-linux-gnu
same_as_linux arm64
(cd "$work" && cmake -E tar xf "$release/${artefacts[2]}")
windows="$work/ulpexplore-$version-windows-x86_64"
"$here/release_dialogue.sh" "$work/windows" "$windows/ulpexplore.exe" "$windows/ulpexplore-plot.exe" \
  env WINEDEBUG=-all "${WINE:-/usr/lib/wine/wine64}"
same_as_linux windows
"$here/check_windows_zip.sh" "$release/${artefacts[2]}"
echo "release check: $release is sound"
