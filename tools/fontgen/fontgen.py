#!/usr/bin/env python3
"""Writes the engine's glyph tables and code-page maps as C++ source.

    tools/fontgen/fontgen.py [FONT_DIR] [OUT_DIR]

FONT_DIR defaults to /usr/share/fonts/X11/misc (Debian's xfonts-base and
xfonts-terminus), OUT_DIR to korax/printer/fonts. The output is committed,
so a build needs neither this program nor the fonts.

Glyph order (the same for every font):
  0-127    ASCII
  128-159  the Windows-1252 characters of those bytes
  160-255  ISO 8859-1
  256-383  EXTRA_CHARACTERS below: what the code pages need beyond those
"""

import codecs
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcf  # noqa: E402

GLYPHS = 384
MISSING = 256  # the blank glyph that bytes without a character print

# Glyphs 256 onwards. 256 is the blank for bytes without a character; then
# the peseta sign and the characters of PC437 from 0xB0 (shades, box
# drawing, Greek and mathematical signs), then what PC850 and PC860 add.
def _extra_characters():
    extra = [None, "\u20a7"]
    seen = set(extra)

    def take(page, first, last):
        for b in range(first, last + 1):
            try:
                ch = bytes([b]).decode(page)
            except UnicodeDecodeError:
                continue
            if glyph_of_latin(ch) is None and ch not in seen:
                seen.add(ch)
                extra.append(ch)

    take("cp437", 0xB0, 0xFF)
    take("cp437", 0x80, 0xAF)
    take("cp850", 0x80, 0xFF)
    take("cp860", 0x80, 0xFF)
    assert len(extra) <= GLYPHS - 256 - 1
    return extra


def glyph_of_latin(ch):
    """Glyph index of a character in the first 256 glyphs, or None."""
    cp = ord(ch)
    if cp < 0x80 or 0xA0 <= cp <= 0xFF:
        return cp
    try:
        b = ch.encode("cp1252")[0]
    except UnicodeEncodeError:
        return None
    return b if 0x80 <= b <= 0x9F else None


def glyph_code_points():
    """Unicode code point of every glyph index (0 = none)."""
    points = [0] * GLYPHS
    for i in range(0x20, 0x7F):
        points[i] = i
    for b in range(0x80, 0xA0):
        try:
            points[b] = ord(bytes([b]).decode("cp1252"))
        except UnicodeDecodeError:
            pass
    for i in range(0xA0, 0x100):
        points[i] = i
    for k, ch in enumerate(EXTRA):
        if ch is not None:
            points[256 + k] = ord(ch)
    return points


EXTRA = _extra_characters()
INDEX_OF = {}


def glyph_index(ch):
    g = glyph_of_latin(ch)
    if g is not None:
        return g
    return INDEX_OF.get(ch, MISSING)


# The library's fifth page (ESC t 254): accented capitals from 161,
# accented small letters from 193, a few signs between and after them;
# 128-160 and 224-255 print the blank glyph.
FIFTH_PAGE_CAPITALS = "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ"
FIFTH_PAGE_SIGNS_1 = "ªº°§¿¡£"
FIFTH_PAGE_SMALL = "àáâãäåçèéêëìíîïñòóôõöùúûü"
FIFTH_PAGE_SIGNS_2 = "«»¢µ±·"


def fifth_page():
    chars = FIFTH_PAGE_CAPITALS + FIFTH_PAGE_SIGNS_1 + FIFTH_PAGE_SMALL + FIFTH_PAGE_SIGNS_2
    assert len(chars) == 224 - 161
    table = [MISSING] * 128
    for k, ch in enumerate(chars):
        table[161 - 128 + k] = glyph_index(ch)
    return table


def page_map(codec):
    table = []
    for b in range(0x80, 0x100):
        try:
            ch = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            table.append(MISSING)
            continue
        table.append(glyph_index(ch))
    return table


# ESC t number, library code page, Python codec (None = the fifth page).
CODE_PAGES = [
    (0, 0, "cp437", "PC437"),
    (2, 1, "cp850", "PC850"),
    (3, 2, "cp860", "PC860"),
    (16, 6, "cp1252", "WPC1252"),
    (254, 24, None, "fifth page"),
]

# Table name, source file, cell width, glyph count, font ascent in the cell.
# The cell ascent places the source baseline; rows outside are kept.
FONTS = [
    ("kGlyphs9x21", "9x18.pcf.gz", 9, 384, 18, "public domain"),
    ("kGlyphs10x23", "10x20.pcf.gz", 10, 384, 20, "public domain"),
    ("kGlyphs12x23", "ter-u24n_unicode.pcf.gz", 12, 283, 19, "OFL-1.1"),
    ("kGlyphs10x24", "ter-u20n_unicode.pcf.gz", 10, 384, 20, "OFL-1.1"),
    ("kGlyphs10x24Bold", "ter-u20b_unicode.pcf.gz", 10, 384, 20, "OFL-1.1"),
]


def glyph_rows(glyph, width, cell_ascent):
    """(top, rows) of a glyph placed in a cell: rows as integers with bit i
    = column i, empty rows above and below the ink removed."""
    if glyph is None:
        return 0, []
    rows = []
    for r in range(len(glyph.rows)):
        v = 0
        for x in range(width):
            if glyph.dot(x, r):
                v |= 1 << x
        rows.append(v)
    top = cell_ascent - glyph.ascent
    while rows and rows[0] == 0:
        rows.pop(0)
        top += 1
    while rows and rows[-1] == 0:
        rows.pop()
    if not rows:
        return 0, []
    return top, rows


def write_font(out_dir, name, source, width, count, cell_ascent, licence, points, font_dir):
    font = pcf.Font(os.path.join(font_dir, source))
    per_row = (width + 7) // 8
    data = []
    entries = []
    for index in range(GLYPHS):
        if index >= count:
            entries.append("    {0, 0, 0, nullptr},")
            continue
        cp = points[index]
        glyph = font.glyph(cp) if cp else None
        top, rows = glyph_rows(glyph, width, cell_ascent)
        label = "U+%04X" % cp if cp else "blank"
        if not rows:
            # Blank glyphs reach down to the baseline, so that underline
            # runs under a space at the height it runs under letters.
            entries.append("    {%d, %d, 0, nullptr},  // %d %s" % (width, cell_ascent, index, label))
            continue
        offset = len(data)
        for v in rows:
            for k in range(per_row):
                data.append((v >> (8 * k)) & 0xFF)
        entries.append("    {%d, %d, %d, kRows + %d},  // %d %s" % (width, len(rows), top, offset, index, label))
    lines = []
    if licence == "OFL-1.1":
        lines.append("// SPDX-License-Identifier: OFL-1.1 (see LICENSE-OFL-1.1.txt)")
    else:
        lines.append("// Glyphs derived from a public-domain bitmap font.")
    lines += [
        "// Generated by tools/fontgen/fontgen.py; do not edit.",
        "#include \"korax/printer/fonts/GlyphTables.hpp\"",
        "",
        "namespace Palvo::Printer::Fonts {",
        "namespace {",
        "// Rows of %d byte(s), bit 0 of the first byte = leftmost dot." % per_row,
        "constexpr uint8_t kRows[] = {",
    ]
    for i in range(0, len(data), 24):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 24]) + ",")
    lines += ["};", "}  // namespace", "",
              "const GlyphEntry %s[kGlyphIndexes] = {" % name]
    lines += entries
    lines += ["};", "", "}  // namespace Palvo::Printer::Fonts", ""]
    with open(os.path.join(out_dir, name[1:] + ".cpp"), "w") as f:
        f.write("\n".join(lines))


def write_code_pages(out_dir, points):
    lines = [
        "// Generated by tools/fontgen/fontgen.py from the published code pages; do",
        "// not edit. Each map sends a text byte b (128..255) to glyph map[b - 128] + 128.",
        "#include \"korax/printer/fonts/GlyphTables.hpp\"",
        "",
        "namespace Palvo::Printer::Fonts {",
        "",
        "const CodePageGlyphMap kCodePageMaps[kCodePageMapCount] = {",
    ]
    for escpos, library, codec, title in CODE_PAGES:
        table = fifth_page() if codec is None else page_map(codec)
        lines.append("    // %s: ESC t %d, library code page %d" % (title, escpos, library))
        lines.append("    {%d, %d, {" % (escpos, library))
        for row in range(0, 128, 16):
            vals = ", ".join("%3d" % (g - 128) for g in table[row:row + 16])
            lines.append("        %s,  // 0x%02X" % (vals, 128 + row))
        lines.append("    }},")
    lines += ["};", "", "// Unicode code point of each glyph index (0 = none).",
              "const uint16_t kGlyphCodePoints[kGlyphIndexes] = {"]
    for row in range(0, GLYPHS, 8):
        vals = ", ".join("0x%04X" % p for p in points[row:row + 8])
        lines.append("    %s,  // %d" % (vals, row))
    lines += ["};", "", "}  // namespace Palvo::Printer::Fonts", ""]
    with open(os.path.join(out_dir, "CodePageMaps.cpp"), "w") as f:
        f.write("\n".join(lines))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    font_dir = argv[1] if len(argv) > 1 else "/usr/share/fonts/X11/misc"
    out_dir = argv[2] if len(argv) > 2 else os.path.join(here, "..", "..", "korax", "printer", "fonts")
    for k, ch in enumerate(EXTRA):
        if ch is not None:
            INDEX_OF[ch] = 256 + k
    points = glyph_code_points()
    for name, source, width, count, ascent, licence in FONTS:
        write_font(out_dir, name, source, width, count, ascent, licence, points, font_dir)
    write_code_pages(out_dir, points)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
