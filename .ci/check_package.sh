#!/usr/bin/env bash
# Checks what a Debian package of a release holds: both programs stripped
# and built for ARCH, their compressed manual pages, the copyright file and
# the changelog, the project's version with its Debian revision, the project
# as maintainer, dependencies found by dpkg-shlibdeps, and programs that
# answer with their version (an arm64 one under qemu-user).
#   .ci/check_package.sh DEB ARCH
set -euo pipefail
deb=$1 arch=$2
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^project(ulpexplore VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
revision=$(sed -n 's/^ulpexplore (\(.*\)).*/\1/p;q' "$root/packaging/changelog")
[[ "$revision" == "$version"-* ]] || fail "the changelog's newest entry is $revision, not a revision of $version"
[ "$(basename "$deb")" = "ulpexplore_${revision}_$arch.deb" ] || fail "$deb is not named ulpexplore_${revision}_$arch.deb"
launcher=()
[ "$arch" = arm64 ] && launcher=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

echo "== dpkg-deb -I $deb"
info=$(dpkg-deb -I "$deb")
echo "$info"
echo "== dpkg-deb -c $deb"
contents=$(dpkg-deb -c "$deb")
echo "$contents"

grep -q "^ Package: ulpexplore$" <<<"$info" || fail "package name"
grep -q "^ Version: ${revision}$" <<<"$info" || fail "version is not $revision"
grep -q "^ Architecture: ${arch}$" <<<"$info" || fail "architecture is not $arch"
grep -q "^ Maintainer: The ulpexplore project <" <<<"$info" || fail "the maintainer is not the project"
# The target's own packages, never the cross toolchain's.
grep -Eq "^ Depends: .*libc6 \(>= [0-9.]+\)" <<<"$info" || fail "no libc6 dependency from dpkg-shlibdeps"
grep -Eq "^ Depends: .*libstdc\+\+6" <<<"$info" || fail "no libstdc++6 dependency"
if grep -Eq "^ Depends: .*(-cross|:$arch)" <<<"$info"; then fail "a dependency names a cross package"; fi
for path in usr/bin/ulpexplore usr/bin/ulpexplore-plot usr/share/man/man1/ulpexplore.1.gz \
            usr/share/man/man1/ulpexplore-plot.1.gz usr/share/doc/ulpexplore/copyright \
            usr/share/doc/ulpexplore/changelog.Debian.gz usr/share/lintian/overrides/ulpexplore; do
  grep -Eq " \./${path//./\\.}$" <<<"$contents" || fail "no /$path"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Every link of a document in the doc folder leads to a file in it.
"$root/.ci/check_shipped_links.sh" "$unpacked/usr/share/doc/ulpexplore" "the package's doc folder"
machine=X86-64
[ "$arch" = arm64 ] && machine=AArch64
for program in ulpexplore ulpexplore-plot; do
  file="$unpacked/usr/bin/$program"
  readelf -h "$file" | grep -q "Machine: .*$machine" || fail "$program is not built for $arch"
  readelf -S "$file" | grep -q '\.symtab' && fail "$program is not stripped"
  # Debian's hardening, seen in the program itself: relocations read-only
  # and bound at start, the stack protector, and calls through the
  # fortified checks (__memcpy_chk, __snprintf_chk, ...; lintian counts
  # only some of these, see packaging/lintian-overrides).
  symbols=$(readelf --dyn-syms -W "$file")
  readelf -lW "$file" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
  readelf -dW "$file" | grep -Eq '\(FLAGS\).*BIND_NOW|\(BIND_NOW\)' || fail "$program is not bound at start"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -E ' __[a-z0-9]+_chk(@| |$)' <<<"$symbols" | grep -vq '__stack_chk' || fail "$program is not built fortified"
  gzip -t "$unpacked/usr/share/man/man1/$program.1.gz" || fail "$program's manual page is not gzip"
  shown=$("${launcher[@]}" "$file" --version)
  [ "$shown" = "$program $version" ] || fail "the packaged $program's version is '$shown'"
done
zcat "$unpacked/usr/share/doc/ulpexplore/changelog.Debian.gz" | head -1 | grep -q "^ulpexplore ($revision) " \
  || fail "the packaged changelog is not for $revision"
grep -q "^License: Apache-2.0$" "$unpacked/usr/share/doc/ulpexplore/copyright" || fail "the copyright file names no licence"
echo "package check: $deb is sound"
