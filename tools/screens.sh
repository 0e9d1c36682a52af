#!/usr/bin/env bash
# Writes a screenshot of every screen and page the artwork has so far into
# docs/screens/, for review: the logo, the menu in the eight languages, the
# options panel, the quit dialog, every page of the five stories, page 1 of
# story 1 in the eight languages, and the bonus section. The book is played
# headless (no display needed) through the scenario driver's `screenshot`.
#
#   bash tools/screens.sh [OUT_DIR]      (default: docs/screens)
#
# FUMBO_BUILD names another build folder (default: build/release, as
# scripts/run.sh builds). FUMBO_BIN plays a program already built instead
# (nothing is set up or built), FUMBO_ARGS gives it more options (e.g.
# "--packs DIR"), FUMBO_SCREENS_LANG is the language of the logo, the
# quit dialog, the stories and the bonus (default en; the solved pages are
# played in English, as their scenarios expect), and FUMBO_SCREENS_LOGS
# names a folder that keeps each scenario's log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/docs/screens}"
build="${FUMBO_BUILD:-$here/build/release}"
lang_all="${FUMBO_SCREENS_LANG:-en}"
read -r -a extra <<< "${FUMBO_ARGS:-}"
if [ -n "${FUMBO_BIN:-}" ]; then
  fumbo="$FUMBO_BIN"
else
  bash "$here/scripts/setup.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFUMBO_TESTS=OFF -DFUMBO_BENCH=OFF >/dev/null
  # The pack too, where the build draws from one (as run.sh's does), so
  # that the screenshots show what the code and artwork draw now.
  cmake --build "$build" -j"$(nproc)" --target fumbo picture_packs >/dev/null 2>&1 ||
    cmake --build "$build" --target fumbo picture_packs
  fumbo="$build/fumbo"
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# play LANG SCRIPT: runs one scenario read from standard input.
play() {
  local lang="$1" name="$2"
  cat > "$work/$name.scn"
  local log="$work/$name.log"
  if [ -n "${FUMBO_SCREENS_LOGS:-}" ]; then mkdir -p "$FUMBO_SCREENS_LOGS"; log="$FUMBO_SCREENS_LOGS/$name.log"; fi
  if ! "$fumbo" --headless --quiet --lang "$lang" --screens "$out" ${extra[@]+"${extra[@]}"} --script "$work/$name.scn" \
      > "$log" 2>&1; then
    echo "screens: $name failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

play "$lang_all" start <<'SCN'
frames 20
screenshot logo.png
wait-label mainMenu 10000
wait 1000
screenshot menu-en.png
tap option
wait 1500
screenshot options.png
SCN

play "$lang_all" quit <<'SCN'
wait-label mainMenu 10000
back
wait 1000
screenshot quit.png
SCN

for lang in fr en de es it ja ko zh-CN; do
  play "$lang" "lang-$lang" <<SCN
wait-label mainMenu 10000
wait 1000
screenshot menu-$lang.png
tap Histoire001
wait 800
screenshot story1-page1-$lang.png
SCN
done

pages=(6 7 5 5 5)
for story in 1 2 3 4 5; do
  {
    echo "wait-label mainMenu 10000"
    echo "tap Histoire00$story"
    for ((page = 1; page <= pages[story - 1]; page++)); do
      echo "wait 800"
      echo "screenshot story$story-page$page.png"
      if [ "$page" -lt "${pages[story - 1]}" ]; then echo "tap nextBtn"; fi
    done
  } | play "$lang_all" "story$story"
done

{
  echo "wait-label mainMenu 10000"
  echo "tap Bonus"
  echo "wait 1000"
  echo "screenshot bonus.png"
  for game in 2 3 4 5 6; do
    echo "tap go0$game"
    echo "wait 800"
    echo "screenshot bonus-game$game.png"
  done
} | play "$lang_all" bonus

# Every page with a game of its own, once solved: its solve scenario played
# up to the reward, then a screenshot when the stars have burst.
for scenario in "$here"/tests/book/*_solve.scn; do
  name="$(basename "$scenario" _solve.scn)"
  {
    sed -n -E '/^# status/d; p; /expect (played starWin|trace fleche blanche|trace bravo)/q' "$scenario"
    echo "wait 400"
    echo "screenshot $name-solved.png"
  } | play en "$name-solved"
done

echo "screens: $(ls "$out" | wc -l) screenshots in $out"
