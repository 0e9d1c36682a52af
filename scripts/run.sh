#!/usr/bin/env bash
# Installs what is missing, builds the book and runs it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DFUMBO_TESTS=OFF >/dev/null
cmake --build "$here/build/release" -j"$(nproc)" --target fumbo
exec "$here/build/release/fumbo" "$@"
