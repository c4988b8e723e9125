#!/bin/sh
# `make fuzz` builds the layers with clang, which the test build never does: a construct that only one compiler
# knows (a builtin, an intrinsic, a target attribute, a pragma) breaks that build unseen. This parses every source
# and header that uses one with the clang `make fuzz` installs, without building anything (seconds, not minutes).
# Status 77 (skipped) when that clang is not installed.
set -eu
source_dir=$1
build=$2
clang=${KOVI_FUZZ_CXX:-clang++-16}
command -v "$clang" >/dev/null 2>&1 || { echo "$clang is not installed: skipped"; exit 77; }
files=$(cd "$source_dir" && grep -rlE '__builtin_|__attribute__ *\(\(target|#pragma (GCC|clang)|<(cpuid|immintrin|x86intrin)\.h>' \
          Source Tools | sort)
[ -n "$files" ] || { echo "no file uses a compiler's own construct"; exit 0; }
includes=""
for layer in "$build"/layers/*; do includes="$includes -I$layer"; done
failed=0
for f in $files; do
  case "$f" in *.h) language="-x c++-header" ;; *) language="" ;; esac
  # The layers' own headers are found through the build's layer folders, as the real build finds them.
  # shellcheck disable=SC2086
  if ! "$clang" -std=c++20 -fsyntax-only -Wno-unknown-warning-option $includes -I"$source_dir" \
       -isystem /usr/include/SDL2 -isystem /usr/include/freetype2 -isystem /usr/include/libpng16 \
       $language "$source_dir/$f"; then
    echo "$f does not build with $clang"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "$(echo "$files" | wc -l) files parse with $clang"
exit $failed
