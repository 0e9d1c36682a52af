#!/usr/bin/env bash
# Builds the fuzz targets of the artwork loader and the scenario driver with
# clang's libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer on) and
# runs each for a while, starting from the fixture's files and the book's
# scenarios. Inputs that crash are left in build/fuzz/ as crash-*; put them
# in tests/stress/fuzz/found/ARTWORK-or-SCENARIO/ so that ctest replays them.
#
#   bash tests/stress/fuzz/run.sh [SECONDS_PER_TARGET]   (default 120)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
seconds="${1:-120}"

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
fi

out="$root/build/fuzz"
mkdir -p "$out/corpus/artwork" "$out/corpus/scenario"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root" -DFIXTURE_DIR="\"$root/tests/fixture\"")
runtime=("$root"/runtime/*.cpp)
echo "building the fuzz targets in $out"
clang++ "${flags[@]}" "${runtime[@]}" "$here/artwork_fuzz.cpp" -o "$out/artwork_fuzz"
clang++ "${flags[@]}" "${runtime[@]}" "$root/hosts/scenario.cpp" "$here/scenario_fuzz.cpp" -o "$out/scenario_fuzz"

cd "$out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
status=0
echo "artwork loader, ${seconds} s"
./artwork_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=20 -print_final_stats=1 \
  corpus/artwork "$root"/tests/fixture/artwork "$root"/assets/quit-50fps "$root"/tests/fixture/artwork/drawings/* \
  2> artwork.log || status=1
tail -n 12 artwork.log
echo "scenario driver, ${seconds} s"
./scenario_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
  corpus/scenario "$root"/tests/scenarios "$root"/tests/book \
  2> scenario.log || status=1
tail -n 12 scenario.log
exit $status
