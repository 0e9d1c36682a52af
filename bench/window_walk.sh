#!/usr/bin/env bash
# The window's figures under a virtual display: the book started in its
# window (pinned to one core, an empty disk cache of its own), its CPU idle
# on the menu, then every story walked page by page and the bonus games
# visited with the mouse, as a child would tap through them, and its
# resident memory after that walk and its CPU idle again on the menu.
#
#   bash bench/window_walk.sh [FUMBO] [-- ARGS FOR FUMBO]
#
# FUMBO defaults to build/release/fumbo. Needs Xvfb and xdotool; uses the
# display in DISPLAY when one is set, else starts Xvfb on :77 (1280 x 800).
# PACE=SECONDS is the time on each screen after a tap (default 1.2); the
# longest frame drawn in that time is listed for each. SMAPS=1 also prints
# where the resident memory lies, by mapping; LOG=FILE keeps what the book
# wrote on standard error.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fumbo="$here/build/release/fumbo"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  fumbo="$1"
  shift
fi
[ "${1:-}" = "--" ] && shift
for tool in Xvfb xdotool taskset; do
  command -v "$tool" >/dev/null || { echo "window_walk: needs $tool" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb=""
book=""
cleanup() {
  [ -n "$book" ] && kill "$book" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "${LOG:-}" ] && cp "$work/log" "$LOG"
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:77
  sleep 1
fi

taskset -c "${CORE:-1}" "$fumbo" --raster-cache "$work/rasters" --slow-frames 0 "$@" \
  >"$work/log" 2>&1 &
book=$!
tick=$(getconf CLK_TCK)

rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$book/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$book/stat"; }
# idle SECONDS: share of a core the book used over that many seconds.
idle() {
  local t0 t1
  t0=$(cpu_ticks)
  sleep "$1"
  t1=$(cpu_ticks)
  awk -v d=$((t1 - t0)) -v s="$1" -v hz="$tick" 'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

window=""
for _ in $(seq 50); do
  window=$(xdotool search --name "Fumbo 04" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "window_walk: no window"; cat "$work/log"; exit 1; }
# The logo, then the menu.
sleep 6
echo "renderer: $(grep -m1 'drawing with' "$work/log" || echo '?')"
echo "menu, first reached: $(rss_mb) MB resident; idle $(idle 20) % of a core over 20 s"

# click X Y NAME: a tap, then PACE seconds (default 1.2) on the screen it
# led to; the longest frame drawn meanwhile (the turn's set-up and first
# frame among them) is listed under NAME.
turns="$work/turns"
click() {
  local seen
  seen=$(wc -l <"$work/log")
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "${PACE:-1.2}"
  tail -n +$((seen + 1)) "$work/log" |
    awk -v name="$3" '/^fumbo: frame [0-9]+ took / { if ($5 > worst) worst = $5; n++ }
      END { printf "%s\t%.1f\t%d\n", name, worst, n }' >>"$turns"
}
# Stage points (the window is the stage's size): the story buttons, the
# next-page arrow (past a story's last page it leads to the menu), the
# bonus button and its games' buttons.
pages=(6 7 5 5 5)
for story in 0 1 2 3 4; do
  click $((130 + 198 * story)) 670 "story $((story + 1)) page 1"
  for ((page = 1; page <= pages[story]; page++)); do
    if ((page < pages[story])); then
      click 1200 720 "story $((story + 1)) page $((page + 1))"
    else
      click 1200 720 "menu"
    fi
  done
done
echo "menu, after every story page: $(rss_mb) MB resident; idle $(idle 10) % of a core over 10 s"
click 1130 650 "bonus"
game=1
for y in 250 354 458 562 666; do
  click 1210 $((y + 40)) "bonus game $game"
  game=$((game + 1))
done
echo "after the bonus games too: $(rss_mb) MB resident; idle $(idle 10) % of a core over 10 s"
echo "peak resident: $(awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$book/status") MB"
# Each tap's screen and the longest frame in the PACE seconds after it.
awk -F '\t' -v budget=16.7 '
  { printf "  %-20s longest frame %5.1f ms (%.2f of the budget)\n", $1, $2, $2 / budget
    if ($2 > worst) { worst = $2; at = $1 }
    if ($2 > budget) over++ }
  END { printf "taps: %d; longest frame after a tap %.1f ms (%s, %.2f of the budget); %d over %.1f ms\n",
               NR, worst, at, worst / budget, over, budget }' "$turns"
awk '/^fumbo: frame [0-9]+ took / { n++; if ($5 > 16.7) over++ }
  END { printf "frames drawn in all: %d; over 16.7 ms: %d\n", n, over }' "$work/log"
if [ -n "${SMAPS:-}" ]; then
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]" }
       /^Rss:/ { rss[name] += $2 }
       END { for (n in rss) if (rss[n] >= 1024) printf "%8.1f MB %s\n", rss[n] / 1024, n }' \
    "/proc/$book/smaps" | sort -rn
fi
grep -c "trace" "$work/log" >/dev/null || { echo "window_walk: the book logged nothing"; exit 1; }
