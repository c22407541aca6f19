#!/usr/bin/env bash
# Makes a release in one command, in a folder of its own: the Debian
# packages for amd64 and arm64 (cross-built), the Windows zip, and
# SHA256SUMS over them.  Each artefact comes from a Release build of only
# the targets it ships.
#   packaging/release.sh [FOLDER]      (default: release)
# The build folders stay in FOLDER/builds; the artefacts stand at the top.
# ULPX_RELEASE_JOBS sets the builds' parallel jobs (default: every core).
#
# The same commit gives the same bytes, whoever builds it, wherever and
# whenever: every time stamp is the commit's date (SOURCE_DATE_EPOCH), no
# folder's path enters a program, archives list their members in one order
# with one owner, and the user's umask, locale and time zone are set here.
set -euo pipefail
umask 022
export LC_ALL=C.UTF-8 TZ=UTC
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-release}" && cd "${1:-release}" && pwd)
jobs=${ULPX_RELEASE_JOBS:-$(nproc)}
fail() { echo "release: $*" >&2; exit 1; }

# A release is made of what is committed: a tree with changes would give
# artefacts that no commit holds.
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ] && [ "${ULPX_RELEASE_DIRTY:-}" != 1 ]; then
  fail "the tree has uncommitted changes (ULPX_RELEASE_DIRTY=1 makes a release of them anyway)"
fi
rm -rf "$out"/*.deb "$out"/*.zip "$out/SHA256SUMS" "$out/builds"

# The commit's date stands for "now" in every artefact: cpack's .deb takes
# its members' times from it, and the zip's are set to it below.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
echo "release: time stamps are the commit's date, $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T UTC')"

# Debian's hardening flags for a package of ARCH: only the hardening parts of
# dpkg-buildflags (fortified functions, stack protector, format checks,
# relro and bindnow).  Its -g and -O2 are left out: the Release build's own
# optimisation and the project's floating-point options stand, and nothing
# that could change arithmetic is taken.
hardening() {
  local kind=$1 arch=$2 flag kept=()
  for flag in $(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$kind"); do
    case "$flag" in
      -D_FORTIFY_SOURCE=* | -fstack-protector* | -fstack-clash-protection | -fcf-protection* \
        | -mbranch-protection=* | -Wformat* | -Werror=format-security | -Wl,-z,*) kept+=("$flag") ;;
    esac
  done
  echo "${kept[*]}"
}

# The compiler writes the source folder as "." and the build folder as
# "build" wherever a path would enter an object (__FILE__ in the checks,
# debugging information), so that the folders of this checkout leave no
# trace.  The build folder's map comes last: GCC applies the last one that
# matches, and FOLDER may lie inside the checkout.
path_maps() {
  echo "-ffile-prefix-map=$root=. -ffile-prefix-map=$out/builds/$1=build"
}

# Configures and builds the programs of one artefact in FOLDER/builds/NAME.
#   build NAME CMAKE_ARGS...
build() {
  local name=$1
  shift
  local dir="$out/builds/$name"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DULPX_TESTS=OFF -DULPX_BENCH=OFF \
        -DULPX_WERROR=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
        -DCMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS="OWNER_READ;OWNER_WRITE;OWNER_EXECUTE;GROUP_READ;GROUP_EXECUTE;WORLD_READ;WORLD_EXECUTE" \
        "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; fail "configuring $name failed"; }
  # Building ulpexplore builds the picture program and the manual pages too.
  cmake --build "$dir" -j "$jobs" --target ulpexplore ulpexplore-plot
}

# A Debian package for ARCH, with dpkg-shlibdeps finding the target's
# libraries (for arm64 in /usr/aarch64-linux-gnu, as the cross compiler's).
deb() {
  local arch=$1
  shift
  mkdir -p "$out/builds"
  build "$arch" -DCMAKE_CXX_FLAGS="$(hardening CPPFLAGS "$arch") $(hardening CXXFLAGS "$arch") $(path_maps "$arch")" \
        -DCMAKE_EXE_LINKER_FLAGS="$(hardening LDFLAGS "$arch")" "$@"
  (cd "$out/builds/$arch" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/builds/$arch/cpack.log"; fail "cpack for $arch failed"; }
  mv "$out/builds/$arch"/ulpexplore_*_"$arch".deb "$out/"
}

deb amd64
deb arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake"

# The Windows zip: what cpack -G ZIP would pack (the install, stripped, in
# one folder), packed by zip(1) instead, which is told every member's time,
# mode and order: cpack's zip takes the files' own times and the reading
# order of the folder.  -X leaves out the owner's ids and the extra time
# fields.  The PE header's time: the linker writes none (the toolchain
# file), and strip, which would write the time of stripping, writes
# SOURCE_DATE_EPOCH.
build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
              -DCMAKE_CXX_FLAGS="$(path_maps windows)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/builds/windows/CMakeCache.txt")
folder="ulpexplore-$version-windows-x86_64"
stage="$out/builds/windows-zip"
cmake --install "$out/builds/windows" --strip --prefix "$stage/$folder" >"$stage.log" 2>&1 \
  || { cat "$stage.log"; fail "installing the Windows build failed"; }
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -name '*.exe' -exec chmod 755 {} +
find "$stage" -type f ! -name '*.exe' -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage" && find "$folder" | sort | zip -q -X -9 -@ "$out/$folder.zip") || fail "zip failed"

(cd "$out" && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "release: in $out"
(cd "$out" && cat SHA256SUMS)
