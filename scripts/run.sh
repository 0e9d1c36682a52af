#!/usr/bin/env bash
# Installs what is missing, builds the book and its picture pack and runs
# it: page turns read their pictures from the pack (made again when the
# artwork or the book changed), drawings edited since from their files.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DFUMBO_TESTS=OFF \
  -DFUMBO_PACK_DIR="$here/build/release/packs" >/dev/null
cmake --build "$here/build/release" -j"$(nproc)" --target fumbo picture_packs
exec "$here/build/release/fumbo" "$@"
