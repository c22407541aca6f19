#!/usr/bin/env bash
# Builds the Debian package from a Release build folder and checks what it
# holds: the stripped program, the compressed manual page, the copyright
# file and the changelog, the project's version with its Debian revision,
# and dependencies found by dpkg-shlibdeps.
#   .ci/check_package.sh BUILD_FOLDER
set -euo pipefail
build=$1
fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
revision=$(sed -n 's/^ulpexplore (\(.*\)).*/\1/p;q' "$(dirname "$0")/../packaging/changelog")
rm -f "$build"/ulpexplore_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ulpexplore_*.deb)

echo "== dpkg-deb -I $deb"
info=$(dpkg-deb -I "$deb")
echo "$info"
echo "== dpkg-deb -c $deb"
contents=$(dpkg-deb -c "$deb")
echo "$contents"

grep -q "^ Package: ulpexplore$" <<<"$info" || fail "package name"
[[ "$revision" == "$version"-* ]] || fail "the changelog's newest entry is $revision, not a revision of $version"
grep -q "^ Version: ${revision}$" <<<"$info" || fail "version is not $revision"
grep -q "^ Maintainer: The ulpexplore project <" <<<"$info" || fail "the maintainer is not the project"
grep -Eq "^ Depends: .*libc6 \(>= [0-9.]+\)" <<<"$info" || fail "no libc6 dependency from dpkg-shlibdeps"
grep -Eq "^ Depends: .*libstdc\+\+6 \(>= [0-9.]+\)" <<<"$info" || fail "no libstdc++6 dependency"
grep -Eq " \./usr/bin/ulpexplore$" <<<"$contents" || fail "no /usr/bin/ulpexplore"
grep -Eq " \./usr/share/man/man1/ulpexplore\.1\.gz$" <<<"$contents" || fail "no compressed manual page"
grep -Eq " \./usr/bin/ulpexplore-plot$" <<<"$contents" || fail "no /usr/bin/ulpexplore-plot"
grep -Eq " \./usr/share/man/man1/ulpexplore-plot\.1\.gz$" <<<"$contents" || fail "no compressed manual page of ulpexplore-plot"
grep -Eq " \./usr/share/doc/ulpexplore/copyright$" <<<"$contents" || fail "no copyright file"
grep -Eq " \./usr/share/doc/ulpexplore/changelog\.Debian\.gz$" <<<"$contents" || fail "no changelog.Debian.gz"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
readelf -S "$unpacked/usr/bin/ulpexplore" | grep -q '\.symtab' && fail "the program is not stripped"
gzip -t "$unpacked/usr/share/man/man1/ulpexplore.1.gz" || fail "manual page is not gzip"
zcat "$unpacked/usr/share/doc/ulpexplore/changelog.Debian.gz" | head -1 | grep -q "^ulpexplore ($revision) " \
  || fail "the packaged changelog is not for $revision"
grep -q "^License: Apache-2.0$" "$unpacked/usr/share/doc/ulpexplore/copyright" || fail "the copyright file names no licence"
[ "$("$unpacked/usr/bin/ulpexplore" --version)" = "ulpexplore $version" ] || fail "the packaged program's version"
readelf -S "$unpacked/usr/bin/ulpexplore-plot" | grep -q '\.symtab' && fail "ulpexplore-plot is not stripped"
gzip -t "$unpacked/usr/share/man/man1/ulpexplore-plot.1.gz" || fail "ulpexplore-plot's manual page is not gzip"
[ "$("$unpacked/usr/bin/ulpexplore-plot" --version)" = "ulpexplore-plot $version" ] || fail "the packaged ulpexplore-plot's version"
echo "package check: $deb is sound"
