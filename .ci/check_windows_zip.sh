#!/usr/bin/env bash
# Builds the Windows zip from a Release build folder made with the MinGW-w64
# toolchain file and checks what it holds: ulpexplore.exe, needing no DLL
# beyond the system's; README.md; the manual page as text; LICENSE when the
# repository has one; and a program that runs (under Wine here).
#   .ci/check_windows_zip.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "zip check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
rm -f "$build"/ulpexplore-*.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip="$build/ulpexplore-$version-windows-x86_64.zip"
[ -f "$zip" ] || fail "no $zip"
folder="ulpexplore-$version-windows-x86_64"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
echo "== contents of $zip"
(cd "$unpacked" && find . -type f | sort)
expected=(ulpexplore.exe README.md ulpexplore.txt)
[ -f LICENSE ] && expected+=(LICENSE)
for file in "${expected[@]}"; do
  [ -s "$unpacked/$folder/$file" ] || fail "no $folder/$file"
done
cmp -s README.md "$unpacked/$folder/README.md" || fail "README.md is not the repository's"
grep -q '^NAME' "$unpacked/$folder/ulpexplore.txt" || fail "the manual page text has no NAME section"
if grep -q $'\e\|\b' "$unpacked/$folder/ulpexplore.txt"; then fail "terminal escapes or overstriking in the manual page text"; fi

# Only the system's DLLs: the compiler's own libraries are linked in.
exe="$unpacked/$folder/ulpexplore.exe"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
echo "== DLLs imported: $(echo $dlls)"
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll | ws2_32.dll) ;;
    *) fail "ulpexplore.exe needs $dll, which Windows does not have" ;;
  esac
done
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then fail "ulpexplore.exe is not stripped"; fi

shown=$(env WINEDEBUG=-all "${WINE:-/usr/lib/wine/wine64}" "$exe" --version | tr -d '\r')
[ "$shown" = "ulpexplore $version" ] || fail "--version shows '$shown'"
echo "zip check: $zip holds what it should"
