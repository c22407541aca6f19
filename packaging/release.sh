#!/usr/bin/env bash
# Makes a release in one command, in a folder of its own: the Debian
# packages for amd64 and arm64 (cross-built), the Windows zip, and
# SHA256SUMS over them.  Each artefact comes from a Release build of only
# the targets it ships.
#   packaging/release.sh [FOLDER]      (default: release)
# The build folders stay in FOLDER/builds; the artefacts stand at the top.
# ULPX_RELEASE_JOBS sets the builds' parallel jobs (default: every core).
set -euo pipefail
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

# Configures and builds the programs of one artefact in FOLDER/builds/NAME.
#   build NAME CMAKE_ARGS...
build() {
  local name=$1
  shift
  local dir="$out/builds/$name"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DULPX_TESTS=OFF -DULPX_BENCH=OFF \
        -DULPX_WERROR=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >"$dir.configure.log" 2>&1 \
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
  build "$arch" -DCMAKE_CXX_FLAGS="$(hardening CPPFLAGS "$arch") $(hardening CXXFLAGS "$arch")" \
        -DCMAKE_EXE_LINKER_FLAGS="$(hardening LDFLAGS "$arch")" "$@"
  (cd "$out/builds/$arch" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/builds/$arch/cpack.log"; fail "cpack for $arch failed"; }
  mv "$out/builds/$arch"/ulpexplore_*_"$arch".deb "$out/"
}

deb amd64
deb arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake"

build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
(cd "$out/builds/windows" && cpack -G ZIP >cpack.log 2>&1) || { cat "$out/builds/windows/cpack.log"; fail "cpack for Windows failed"; }
mv "$out/builds/windows"/ulpexplore-*-windows-x86_64.zip "$out/"

(cd "$out" && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "release: in $out"
(cd "$out" && cat SHA256SUMS)
