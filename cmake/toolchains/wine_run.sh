#!/usr/bin/env bash
# Starts one Windows program under Wine: the emulator that the MinGW-w64
# toolchain file names, through which CTest and the tests that start
# ulpexplore.exe run every program of the cross build.  Wine's own
# diagnostics are off, so that they do not mix with what the program writes.
#   wine_run.sh WINE PROGRAM [ARGUMENTS...]
#
# When one Wine server is kept for a whole run (ULPX_WINE_SERVER=kept, as
# .ci/run keeps one for its Windows pass), a failure that is Wine's and not
# the program's is said on the error stream in a line of its own that
# starts "wine_run:", with status 125, so that it never reads as the
# program's result: the server missing before the start (the program is
# not started), or no longer running when the program has ended.  The
# second is looked for whatever the status: a program whose server is
# stopped in the middle of its run is ended by Wine with status 0, as if it
# had passed (seen with `wineserver -k` under a running test).  Nothing is
# retried.
set -u
wine=$1
shift
prefix=${WINEPREFIX:-$HOME/.wine}

# The folder of the server of this prefix.  Debian's Wine keeps the name of
# its parent below /tmp in the prefix's file "wineserver"; Wine as its
# authors build it uses /tmp/.wine-UID.
server_folder() {
  local parent
  if [ -f "$prefix/wineserver" ]; then
    parent=/tmp/$(cat "$prefix/wineserver")
  else
    parent=/tmp/.wine-$(id -u)
  fi
  local device inode
  read -r device inode < <(stat -c '%d %i' "$prefix") || return 1
  printf '%s/server-%x-%x' "$parent" "$device" "$inode"
}
# The server runs while a wineserver process works in that folder: its
# socket is left behind when it is killed, so the socket alone says nothing.
server_is_up() {
  local folder process name
  folder=$(server_folder 2>/dev/null) || return 1
  for process in /proc/[0-9]*; do
    read -r name 2>/dev/null <"$process/comm" || continue
    [[ $name == wineserver* ]] || continue
    [ "$(readlink "$process/cwd" 2>/dev/null)" = "$folder" ] && return 0
  done
  return 1
}
wine_failed() {
  echo "wine_run: $*" >&2
  exit 125
}

kept=false
[ "${ULPX_WINE_SERVER:-}" = kept ] && kept=true
if $kept && ! server_is_up; then
  wine_failed "no Wine server runs for $prefix, though one is kept for this run; $1 was not started"
fi
WINEDEBUG=-all "$wine" "$@"
status=$?
if $kept && ! server_is_up; then
  wine_failed "the Wine server for $prefix ended while $1 ran; its status $status is Wine's, not the program's"
fi
exit "$status"
