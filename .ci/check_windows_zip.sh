#!/usr/bin/env bash
# Checks the Windows zip of a release: ulpexplore.exe and ulpexplore-plot.exe,
# needing no DLL beyond the system's; README.md with the pages of docs/,
# every link of every document leading to a file in the zip;
# both manual pages as text; LICENSE when the repository has one; and both
# programs run from the unpacked zip under Wine: their versions, a dialogue,
# and its picture written with -o twice onto the same file.
#   .ci/check_windows_zip.sh ZIP
set -euo pipefail
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "zip check: $*" >&2; exit 1; }
wine=("${WINE:-/usr/lib/wine/wine64}")

version=$(sed -n 's/^project(ulpexplore VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
folder="ulpexplore-$version-windows-x86_64"
[ "$(basename "$zip")" = "$folder.zip" ] || fail "$zip is not named $folder.zip"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
echo "== contents of $zip"
(cd "$unpacked" && find . -type f | sort)
expected=(ulpexplore.exe ulpexplore-plot.exe README.md ulpexplore.txt ulpexplore-plot.txt)
[ -f "$root/LICENSE" ] && expected+=(LICENSE)
for file in "${expected[@]}"; do
  [ -s "$unpacked/$folder/$file" ] || fail "no $folder/$file"
done
cmp -s "$root/README.md" "$unpacked/$folder/README.md" || fail "README.md is not the repository's"
# Every page the README links to is there beside it.
for page in $(grep -o '](docs/[^)#]*' "$root/README.md" | sed 's/^](//' | sort -u); do
  cmp -s "$root/$page" "$unpacked/$folder/$page" || fail "the README links to $page, which the zip lacks"
done
# Every link of every document in the zip leads to a file in it.
"$root/.ci/check_shipped_links.sh" "$unpacked/$folder" "the zip"
for text in ulpexplore.txt ulpexplore-plot.txt; do
  grep -q '^NAME' "$unpacked/$folder/$text" || fail "the manual page text $text has no NAME section"
  if grep -q $'\e\|\b' "$unpacked/$folder/$text"; then fail "terminal escapes or overstriking in $text"; fi
done

# Only the system's DLLs: the compiler's own libraries are linked in.
for program in ulpexplore ulpexplore-plot; do
  exe="$unpacked/$folder/$program.exe"
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
  echo "== DLLs $program.exe imports: $(echo $dlls)"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll | ws2_32.dll) ;;
      *) fail "$program.exe needs $dll, which Windows does not have" ;;
    esac
  done
  if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then fail "$program.exe is not stripped"; fi
  shown=$(env WINEDEBUG=-all "${wine[@]}" "$exe" --version | tr -d '\r')
  [ "$shown" = "$program $version" ] || fail "$program.exe --version shows '$shown'"
done

# Both programs from the unpacked zip: a dialogue, then its picture with
# -o, and again onto the picture that is now there.
cd "$unpacked"
printf 'zip\n1 2 0.5\nn\n' | env WINEDEBUG=-all "${wine[@]}" "$folder/ulpexplore.exe" >/dev/null \
  || fail "ulpexplore.exe ended with status $?"
cmp -s zip.rez "$root/tests/golden/example1.rez" || fail "ulpexplore.exe's results file differs from tests/golden/example1.rez"
for run in first second; do
  status=0
  env WINEDEBUG=-all "${wine[@]}" "$folder/ulpexplore-plot.exe" zip.rez -o zip.svg 2>plot.err || status=$?
  [ "$status" -eq 0 ] || { cat plot.err; fail "ulpexplore-plot.exe -o zip.svg, the $run time, ended with status $status"; }
  grep -q '</svg>' zip.svg || fail "no whole picture in zip.svg after the $run run"
done
echo "zip check: $zip holds what it should, and both programs run from it"
