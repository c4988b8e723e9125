#!/bin/sh
# `make fuzz` builds with clang and libFuzzer, which the test build never does: a construct only one compiler knows,
# or a fuzz entry that does not link, would break it unseen. This runs it whole, every entry for a moment.
# Status 77 (skipped) when the clang it needs is not installed.
set -eu
source_dir=$1
command -v clang++-16 >/dev/null 2>&1 || { echo "clang++-16 is not installed: skipped"; exit 77; }
# A make of its own, not a job of the make that may have started the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
FUZZ_PARALLEL=$(nproc) exec make -C "$source_dir" fuzz FUZZ_SECONDS="${KOVI_FUZZ_CHECK_SECONDS:-1}"
