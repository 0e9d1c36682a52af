#!/usr/bin/env python3
"""Rewrites placements of the old 100 x 100 `tapArea` symbol, scaled to size,
as tap-area boxes in the placing symbol's pixels:

    {"name": "ACTx", "symbol": "tapArea", "x": 150, "y": 462, "scaleX": 7.1, "scaleY": 1.64}
 -> {"name": "ACTx", "tapArea": [150, 462, 710, 164]}

Usage: tools/tap_areas.py FILE.json...   (files are rewritten in place;
placements that are rotated or spread over several lines are reported, not
changed).
"""
import re
import sys

PLACEMENT = re.compile(r'\{[^{}]*"symbol":\s*"tapArea"[^{}]*\}')


def num(text, key, default):
    m = re.search(r'"%s":\s*(-?[0-9.]+)' % key, text)
    return float(m.group(1)) if m else default


def fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def convert(m):
    text = m.group(0)
    if '"rotation"' in text or '"keys"' in text or '"motion"' in text:
        print("left as is (turned or animated):", text, file=sys.stderr)
        return text
    scale = num(text, "scale", 1)
    sx, sy = num(text, "scaleX", scale), num(text, "scaleY", scale)
    if sx <= 0 or sy <= 0:
        print("left as is (mirrored):", text, file=sys.stderr)
        return text
    x, y = num(text, "x", 0), num(text, "y", 0)
    box = '"tapArea": [%s, %s, %s, %s]' % (fmt(x), fmt(y), fmt(100 * sx), fmt(100 * sy))
    out = re.sub(r'"symbol":\s*"tapArea"', box, text)
    out = re.sub(r',\s*"(x|y|scale|scaleX|scaleY)":\s*-?[0-9.]+', "", out)
    return out


for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        src = f.read()
    dst = PLACEMENT.sub(convert, src)
    if dst != src:
        with open(path, "w", encoding="utf-8") as f:
            f.write(dst)
        print("rewrote", path)
