#!/usr/bin/env bash
# The README's commands in a fresh clone on a machine without GoogleTest and
# Google Benchmark, made by hiding their headers, CMake files, libraries and
# sources behind empty mounts in a private mount namespace (needs root):
# the program builds, starts and installs, and the test command fails with
# the message that names the packages.
#   .ci/without_googletest.sh
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "without GoogleTest: $*" >&2; exit 1; }

if [ "${ULPX_IN_PRIVATE_MOUNTS:-}" != 1 ]; then
  exec env ULPX_IN_PRIVATE_MOUNTS=1 unshare --mount --propagation private bash "$0"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
touch "$work/empty-file"
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=/usr/lib/$arch
hidden=(/usr/include/gtest /usr/include/gmock /usr/include/benchmark /usr/src/googletest
        "$lib/cmake/GTest" "$lib/cmake/benchmark")
for f in "$lib"/lib{gtest,gtest_main,gmock,gmock_main,benchmark,benchmark_main}.{a,so}; do
  hidden+=("$f")
done
for path in "${hidden[@]}"; do
  if [ -d "$path" ]; then
    mount --bind "$work/empty" "$path"
  elif [ -e "$path" ]; then
    mount --bind "$work/empty-file" "$path"
  fi
done
[ ! -e /usr/include/gtest/gtest.h ] && [ ! -e /usr/src/googletest/CMakeLists.txt ] || fail "GoogleTest is still visible"

git clone --quiet "$PWD" "$work/ulpexplore"
cd "$work/ulpexplore"

# The README's first command, as it stands there, answering the dialogue.
printf 't\n1 0 1\n' | { cmake -S . -B build -G Ninja && cmake --build build --target ulpexplore && ./build/ulpexplore; } \
  > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the run command failed"; }
grep -q "Input file name (NO extension):" "$work/run.log" || { cat "$work/run.log"; fail "the program did not start"; }
[ -f t.rez ] || fail "the program wrote no results file"

# An install right after it.
cmake --install build --strip --prefix "$work/prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; }
[ -x "$work/prefix/bin/ulpexplore" ] || fail "no installed program"
[ -f "$work/prefix/share/man/man1/ulpexplore.1.gz" ] || fail "no installed manual page"

# The README's test command, as it stands there: it must fail and say why.
status=0
{ cmake -S . -B build -G Ninja && cmake --build build && ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"; } \
  > "$work/test.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat "$work/test.log"; fail "the test command passed without GoogleTest"; }
grep -q "libgtest-dev and libgmock-dev" "$work/test.log" || { cat "$work/test.log"; fail "the failure does not name the packages"; }
echo "without GoogleTest: the program builds, starts and installs; the test command fails naming the packages"
