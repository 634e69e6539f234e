#!/usr/bin/env python3
"""Reads an X11 PCF bitmap font (optionally gzip-compressed) and prints the glyphs of a code
range as a plain listing that fontgen reads:

    FONT <name>
    COPYRIGHT <text>
    ASCENT <pixels>
    DESCENT <pixels>
    POINT <size>
    GLYPH <code> <advance> <origin x> <origin y> <width> <height>
    <height rows of width characters, '#' set, '.' clear>

Usage: pcf2glyphs.py FONT.pcf[.gz] [FIRST LAST]   (codes in hex, default 20 7E)
"""
import gzip
import struct
import sys

PROPERTIES, ACCELERATORS, METRICS, BITMAPS = 1, 2, 4, 8
BDF_ENCODINGS, BDF_ACCELERATORS = 32, 256
COMPRESSED_METRICS = 0x100


class Table:
    def __init__(self, data, offset):
        self.data = data
        (self.format,) = struct.unpack_from("<i", data, offset)
        self.big = bool(self.format & 4)
        self.pos = offset + 4

    def take(self, kind):
        order = ">" if self.big else "<"
        (value,) = struct.unpack_from(order + kind, self.data, self.pos)
        self.pos += struct.calcsize(kind)
        return value


def read_tables(data):
    if data[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def properties(data, offset):
    t = Table(data, offset)
    count = t.take("i")
    entries = [(t.take("i"), t.take("b"), t.take("i")) for _ in range(count)]
    t.pos += (4 - (count & 3)) & 3
    strings_size = t.take("i")
    strings = data[t.pos : t.pos + strings_size]

    def text(at):
        return strings[at : strings.index(b"\0", at)].decode("latin-1")

    return {text(n): (text(v) if is_string else v) for n, is_string, v in entries}


def metrics(data, offset):
    t = Table(data, offset)
    out = []
    if t.format & COMPRESSED_METRICS:
        for _ in range(t.take("h")):
            left, right, width, ascent, descent = (t.take("B") - 0x80 for _ in range(5))
            out.append((left, right, width, ascent, descent))
    else:
        for _ in range(t.take("i")):
            left, right, width, ascent, descent, _attr = (t.take("h") for _ in range(6))
            out.append((left, right, width, ascent, descent))
    return out


def bitmaps(data, offset, glyph_metrics):
    t = Table(data, offset)
    count = t.take("i")
    offsets = [t.take("i") for _ in range(count)]
    sizes = [t.take("i") for _ in range(4)]
    pad = 1 << (t.format & 3)
    msb_bits = bool(t.format & 8)
    unit = 1 << ((t.format >> 4) & 3)
    base = t.pos
    blob = data[base : base + sizes[t.format & 3]]
    images = []
    for index, (left, right, width, ascent, descent) in enumerate(glyph_metrics):
        w, h = right - left, ascent + descent
        row_bytes = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for y in range(h):
            row = bytearray(blob[offsets[index] + y * row_bytes : offsets[index] + (y + 1) * row_bytes])
            # Scan units stored in the other byte order than the bits read.
            if unit > 1 and t.big != msb_bits:
                for u in range(0, len(row), unit):
                    row[u : u + unit] = row[u : u + unit][::-1]
            bits = []
            for x in range(w):
                byte = row[x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msb_bits else (byte >> (x % 8)) & 1
                bits.append("#" if bit else ".")
            rows.append("".join(bits))
        images.append(rows)
    return images


def encodings(data, offset):
    t = Table(data, offset)
    min2, max2, min1, max1, _default = (t.take("h") for _ in range(5))
    table = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = t.take("H")
            if index != 0xFFFF:
                table[(b1 << 8) | b2] = index
    return table


def accelerators(data, offset):
    t = Table(data, offset)
    t.pos += 8
    return t.take("i"), t.take("i")


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    path = sys.argv[1]
    first, last = (int(sys.argv[2], 16), int(sys.argv[3], 16)) if len(sys.argv) == 4 else (0x20, 0x7E)
    raw = open(path, "rb").read()
    data = gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw
    tables = read_tables(data)
    props = properties(data, tables[PROPERTIES])
    glyph_metrics = metrics(data, tables[METRICS])
    images = bitmaps(data, tables[BITMAPS], glyph_metrics)
    codes = encodings(data, tables[BDF_ENCODINGS])
    ascent, descent = accelerators(data, tables.get(BDF_ACCELERATORS, tables[ACCELERATORS]))
    print("FONT", props.get("FONT", path))
    print("COPYRIGHT", props.get("COPYRIGHT", ""))
    print("ASCENT", ascent)
    print("DESCENT", descent)
    print("POINT", int(props.get("POINT_SIZE", 0)) // 10)
    for code in range(first, last + 1):
        if code not in codes:
            continue
        index = codes[code]
        left, right, width, glyph_ascent, glyph_descent = glyph_metrics[index]
        rows = images[index]
        w, h = right - left, glyph_ascent + glyph_descent
        # A glyph without ink is a blank: its advance alone.
        if not any("#" in row for row in rows):
            w = h = 0
            rows = []
        print("GLYPH %d %d %d %d %d %d" % (code, width, left, glyph_ascent, w, h))
        for row in rows:
            print(row)


if __name__ == "__main__":
    main()
