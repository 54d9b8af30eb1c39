"""Reader for X11 PCF bitmap fonts (optionally gzip-compressed).

Only what the table generator needs: per-glyph metrics, bitmaps and the
code-point encoding, plus the font's ascent and descent.
"""

import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_BYTE_MASK = 1 << 2  # integers most significant byte first
PCF_BIT_MASK = 1 << 3   # bits of a bitmap byte most significant first
PCF_COMPRESSED_METRICS = 0x100


class Glyph:
    """One glyph: bearings, advance, ascent/descent and rows of booleans."""

    def __init__(self, lsb, rsb, advance, ascent, descent, rows):
        self.lsb = lsb
        self.rsb = rsb
        self.advance = advance
        self.ascent = ascent
        self.descent = descent
        self.rows = rows  # rows[r][c], c = 0 is column lsb

    def dot(self, x, y):
        """Dot at column x (0 = origin) and row y (0 = baseline - 1 ... up
        is negative); used by the pixel checks: y counts from the top of
        the glyph's own ascent."""
        c = x - self.lsb
        if y < 0 or y >= len(self.rows) or c < 0 or c >= self.rsb - self.lsb:
            return False
        return self.rows[y][c]


class Font:
    def __init__(self, path):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x01fcp":
            raise ValueError("not a PCF font: " + path)
        count = struct.unpack_from("<I", self.data, 4)[0]
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<IIII", self.data, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self._read_accelerators()
        self._read_metrics()
        self._read_bitmaps()
        self._read_encodings()

    # -- helpers ---------------------------------------------------------
    def _table(self, kind):
        fmt, size, offset = self.tables[kind]
        stored = struct.unpack_from("<I", self.data, offset)[0]
        if stored != fmt:
            raise ValueError("PCF table format mismatch")
        return fmt, offset + 4

    @staticmethod
    def _endian(fmt):
        return ">" if fmt & PCF_BYTE_MASK else "<"

    def _read_accelerators(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        fmt, pos = self._table(kind)
        e = self._endian(fmt)
        # 8 bytes of flags, then font ascent, descent, max overlap
        self.ascent, self.descent = struct.unpack_from(e + "ii", self.data, pos + 8)

    def _read_metrics(self):
        fmt, pos = self._table(PCF_METRICS)
        e = self._endian(fmt)
        self.metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (n,) = struct.unpack_from(e + "H", self.data, pos)
            pos += 2
            for i in range(n):
                v = [b - 0x80 for b in self.data[pos + 5 * i: pos + 5 * i + 5]]
                self.metrics.append(tuple(v))
        else:
            (n,) = struct.unpack_from(e + "I", self.data, pos)
            pos += 4
            for i in range(n):
                self.metrics.append(struct.unpack_from(e + "hhhhh", self.data, pos + 12 * i))

    def _read_bitmaps(self):
        fmt, pos = self._table(PCF_BITMAPS)
        e = self._endian(fmt)
        (n,) = struct.unpack_from(e + "I", self.data, pos)
        pos += 4
        offsets = struct.unpack_from(e + "%dI" % n, self.data, pos)
        pos += 4 * n
        sizes = struct.unpack_from(e + "4I", self.data, pos)
        pos += 16
        pad = 1 << (fmt & 3)
        unit = 1 << ((fmt >> 4) & 3)
        msb_bits = bool(fmt & PCF_BIT_MASK)
        msb_bytes = bool(fmt & PCF_BYTE_MASK)
        base = pos
        self.glyphs = []
        for i in range(n):
            lsb, rsb, adv, asc, desc = self.metrics[i][:5]
            width = rsb - lsb
            height = asc + desc
            stride = ((width + 7) // 8 + pad - 1) // pad * pad
            raw = bytearray(self.data[base + offsets[i]: base + offsets[i] + stride * height])
            if unit > 1 and msb_bits != msb_bytes:
                for k in range(0, len(raw), unit):
                    raw[k:k + unit] = raw[k:k + unit][::-1]
            rows = []
            for r in range(height):
                row = []
                for c in range(width):
                    b = raw[r * stride + c // 8]
                    bit = (b >> (7 - c % 8)) & 1 if msb_bits else (b >> (c % 8)) & 1
                    row.append(bool(bit))
                rows.append(row)
            self.glyphs.append(Glyph(lsb, rsb, adv, asc, desc, rows))
        del sizes

    def _read_encodings(self):
        fmt, pos = self._table(PCF_BDF_ENCODINGS)
        e = self._endian(fmt)
        min2, max2, min1, max1, default = struct.unpack_from(e + "5h", self.data, pos)
        pos += 10
        cols = max2 - min2 + 1
        count = cols * (max1 - min1 + 1)
        idx = struct.unpack_from(e + "%dH" % count, self.data, pos)
        self.encoding = {}
        for k, g in enumerate(idx):
            if g != 0xFFFF:
                code = (min1 + k // cols) * 256 + min2 + k % cols
                self.encoding[code] = g

    def glyph(self, code_point):
        """The glyph of a code point, or None when the font has none."""
        g = self.encoding.get(code_point)
        return None if g is None else self.glyphs[g]
