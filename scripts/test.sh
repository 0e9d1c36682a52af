#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test: the full build's, and the
# device build's program (no drawing libraries, pictures from the pack the
# full build makes) against the full one.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="$here/build/sanitize"
device="$here/build/device"
cmake -S "$here" -B "$device" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUMBO_SANITIZE=ON \
  -DFUMBO_DEVICE=ON -DFUMBO_BENCH=OFF -DFUMBO_PACK_DIR="$build/packs" >/dev/null
cmake --build "$device" -j"$(nproc)" --target fumbo
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUMBO_SANITIZE=ON \
  -DFUMBO_DEVICE_PROGRAM="$device/fumbo" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --build "$build" --target picture_packs
ctest --test-dir "$build" --output-on-failure "$@"
