#!/usr/bin/env bash
# Builds and runs the console input fuzz target (libFuzzer with address and
# undefined-behaviour sanitizers).
#
#   fuzz/run.sh [SECONDS]   fuzz for SECONDS (default 600), starting from the
#                           kept inputs in tests/corpus/input
#   fuzz/run.sh merge       minimise the working corpus together with the
#                           kept inputs back into tests/corpus/input
#   fuzz/run.sh build       only build
#
# The build and the working corpus live in build-fuzz/ (ULPX_FUZZ_BUILD
# overrides); findings are written to build-fuzz/artifacts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULPX_FUZZ_BUILD:-$root/build-fuzz}
kept=$root/tests/corpus/input
cxx=clang++-14

have_toolchain() {
  command -v "$cxx" >/dev/null 2>&1 || return 1
  local runtime
  runtime="$("$cxx" -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
  [ -f "$runtime" ]
}

ensure_toolchain() {
  if ! have_toolchain; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y clang-14 libclang-rt-14-dev
  fi
}

build_target() {
  ensure_toolchain
  mkdir -p "$build"
  "$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -ffp-contract=off -fno-fast-math -Wall -Wextra \
    -I"$root" \
    "$root/fuzz/input_fuzz.cpp" "$root/textio/check.cpp" "$root/textio/decimal.cpp" \
    "$root/textio/input.cpp" "$root/textio/console_records.cpp" "$root/textio/list_separators.cpp" \
    "$root/textio/list_repeat.cpp" "$root/textio/list_constants.cpp" "$root/textio/list_complex.cpp" \
    -o "$build/input_fuzz"
}

fuzz() {
  local seconds=$1
  build_target
  mkdir -p "$build/corpus" "$build/artifacts"
  "$build/input_fuzz" "$build/corpus" "$kept" \
    -dict="$root/fuzz/input.dict" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/"
}

merge() {
  build_target
  local fresh="$build/merged"
  rm -rf "$fresh"
  mkdir -p "$fresh" "$build/corpus"
  "$build/input_fuzz" -merge=1 -max_len=4096 "$fresh" "$kept" "$build/corpus"
  rm -f "$kept"/*
  cp "$fresh"/* "$kept"/
  echo "kept inputs: $(ls "$kept" | wc -l) files, $(du -sh "$kept" | cut -f1)"
}

case "${1:-600}" in
  merge) merge ;;
  build) build_target ;;
  *[!0-9]*) echo "usage: $0 [SECONDS|merge|build]" >&2; exit 2 ;;
  *) fuzz "${1:-600}" ;;
esac
