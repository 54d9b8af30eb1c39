#!/usr/bin/env python3
"""Checks glyphs as the engine rendered them against the source fonts.

    tools/fontgen/verify_render.py FONT_DIR DUMP

Each DUMP line is "slot index top row/row/..." : the cell of one glyph as
drawn into the band, rows from `top` rows above the cell top, '#' black.
Prints one line per mismatch and exits 1 when there is any.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontgen  # noqa: E402
import pcf  # noqa: E402

# Glyph table of each slot (index into fontgen.FONTS).
SLOT_FONT = [0, 0, 1, 1, 2, 3, 4, 1]


def main(argv):
    font_dir, dump = argv[1], argv[2]
    for k, ch in enumerate(fontgen.EXTRA):
        if ch is not None:
            fontgen.INDEX_OF[ch] = 256 + k
    points = fontgen.glyph_code_points()
    fonts = {}
    bad = 0
    checked = 0
    with open(dump) as f:
        for line in f:
            slot, index, rows = line.split()
            slot, index = int(slot), int(index)
            rows = rows.split("/")
            name, source, width, count, ascent, _ = fontgen.FONTS[SLOT_FONT[slot]]
            if source not in fonts:
                fonts[source] = pcf.Font(os.path.join(font_dir, source))
            glyph = fonts[source].glyph(points[index]) if index < count and points[index] else None
            for r, row in enumerate(rows):
                for x in range(len(row)):
                    want = False
                    if glyph is not None and x < width:
                        want = glyph.dot(x, r - (ascent - glyph.ascent))
                    if want != (row[x] == "#"):
                        print("slot %d glyph %d: row %d column %d differs" % (slot, index, r, x))
                        bad += 1
                        break
            checked += 1
    print("checked %d glyphs, %d rows differ" % (checked, bad))
    return 1 if bad or not checked else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
