#!/usr/bin/env bash
# The device build draws what the full build draws: every screen of
# tools/screens.sh, in French and in Japanese, played by the full program
# (pictures drawn from their sources) and by the device program (pictures
# from the pack), compared pixel by pixel.
#
#   screens_equal.sh FULL_PROGRAM DEVICE_PROGRAM PACK_DIR SCREEN_DIFF
#
# Fails when the device program names a picture missing from its pack, when
# a screenshot is missing, when more than share_limit % of a screenshot's
# pixels differ by more than 8 of 255, or when fewer than half of the
# screenshots are the same to 8 of 255 in every pixel (a pack made for
# another size blurs every screen a little). Differences come from pictures the
# pack holds at another scale than shown (objects scaled by code: bursting
# stars, pulsing buttons), drawn rescaled; a missing or wrong picture (a
# character, a text in the wrong language) changes several percent.
set -euo pipefail
full="$1" device="$2" packs="$3" diff="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
share_limit=2.0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for lang in fr ja; do
  FUMBO_BIN="$full" FUMBO_SCREENS_LANG="$lang" FUMBO_SCREENS_LOGS="$work/logs-full-$lang" \
    bash "$here/tools/screens.sh" "$work/full-$lang" >/dev/null
  FUMBO_BIN="$device" FUMBO_ARGS="--packs $packs" FUMBO_SCREENS_LANG="$lang" \
    FUMBO_SCREENS_LOGS="$work/logs-device-$lang" bash "$here/tools/screens.sh" "$work/device-$lang" >/dev/null
  if grep -h "picture missing" "$work/logs-device-$lang"/*.log; then
    echo "$lang: the device program lacks pictures (above)"
    status=1
  fi
  "$diff" "$work/full-$lang" "$work/device-$lang" 8 "$work/diff-$lang" > "$work/report-$lang" || true
  count=$(ls "$work/full-$lang" | wc -l)
  echo "$lang: $count screenshots; $(tail -1 "$work/report-$lang")"
  if [ "$count" -lt 50 ]; then
    echo "$lang: only $count screenshots"
    status=1
  fi
  if grep -q "missing or of another size" "$work/report-$lang"; then
    grep "missing or of another size" "$work/report-$lang"
    status=1
  fi
  # NAME   N pixels over 8 (P %), largest difference D
  if ! awk -v limit="$share_limit" '
      / pixels over / {
        share = $0; sub(/.*\(/, "", share); sub(/ %.*/, "", share)
        if (share + 0 > limit) { print "  " $0 " (over " limit " %)"; bad = 1 }
        if (share + 0 > worst) { worst = share + 0; name = $1 }
        if ($2 == 0) same++
        all++
      }
      END {
        printf "  most different: %s, %.3f %% of its pixels; %d of %d the same\n", name, worst, same, all
        if (same * 2 < all) { print "  fewer than half the same"; bad = 1 }
        exit bad
      }
    ' "$work/report-$lang"; then
    status=1
  fi
done
exit "$status"
