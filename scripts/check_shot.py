#!/usr/bin/env python3
"""Checks that a screenshot shows something: fails on a missing or unreadable PNG file and on one
with fewer than MIN_LIT pixels that are not black (a blank window, or the card unit's one line of
start-up text before the menu is drawn). With BRIGHT (1 to 255) a pixel counts only when one of
its channels is at least BRIGHT: text then tells from a dark background drawn behind it.

    python3 scripts/check_shot.py FILE.png [MIN_LIT [BRIGHT]]
    python3 scripts/check_shot.py --world FILE.png

With --world the file is a race screenshot of the game's window (the HUD's modules along the top
and in the left column) and must show the 3D world, not only the HUD: of the world area (right of
the HUD's column, below its top row) at least 60% lit (a channel at least 32); at the bottom
centre, in front of the car, at least 60% asphalt grey (channels within 24 of each other, their
mean 60 to 200); above the horizon (the upper band of the world area) at least 60% lit. Each
region is a fraction of the image, so any window size serves. A black world fails all three.

Reads 8-bit grey, RGB, grey with alpha and RGBA images without interlace, every filter type; the
alpha channel is ignored. Prints the size and the count of lit pixels.
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def decode(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, idat = 8, None, bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("truncated chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError(f"unsupported format (depth {depth}, colour type {colour}, interlace {interlace})")
    bpp = CHANNELS[colour]
    stride = width * bpp
    raw = zlib.decompress(bytes(idat))
    if len(raw) != height * (stride + 1):
        raise ValueError("image data of the wrong size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 0xFF
        elif kind != 0:
            raise ValueError(f"unknown filter type {kind} in row {y}")
        rows.append(line)
        previous = line
    colours = bpp if colour in (0, 2) else bpp - 1
    return width, height, rows, bpp, colours


# The race picture's regions as fractions of the image (left, top, right, bottom): right of the
# HUD's left column and below its top row of modules; the road in front of the car; the band above
# the horizon.
WORLD = (0.30, 0.10, 1.00, 1.00)
ROAD = (0.375, 0.835, 0.625, 0.985)
ABOVE_HORIZON = (0.30, 0.10, 1.00, 0.33)
WORLD_SHARE = 0.6
LIT = 32


def region_shares(width, height, rows, bpp, colours, box):
    """Of the pixels in box (every second one each way): the share lit and the share asphalt
    grey."""
    x0, y0 = int(box[0] * width), int(box[1] * height)
    x1, y1 = int(box[2] * width), int(box[3] * height)
    total = lit = grey = 0
    for y in range(y0, y1, 2):
        line = rows[y]
        for x in range(x0, x1, 2):
            pixel = line[x * bpp:x * bpp + colours]
            high, low = max(pixel), min(pixel)
            total += 1
            lit += high >= LIT
            grey += high - low <= 24 and 60 <= sum(pixel) / len(pixel) <= 200
    return (lit / total, grey / total) if total else (0.0, 0.0)


def check_world(path):
    try:
        width, height, rows, bpp, colours = decode(path)
    except (OSError, ValueError, zlib.error) as e:
        print(f"check_shot: {path}: {e}", file=sys.stderr)
        return 1
    world, _ = region_shares(width, height, rows, bpp, colours, WORLD)
    _, road = region_shares(width, height, rows, bpp, colours, ROAD)
    above, _ = region_shares(width, height, rows, bpp, colours, ABOVE_HORIZON)
    print(f"{path}: {width}x{height}, world {world:.0%} lit, road {road:.0%} grey, "
          f"above the horizon {above:.0%} lit")
    failed = [what for what, share in (("the world area lit", world), ("the road grey", road),
                                       ("the band above the horizon lit", above))
              if share < WORLD_SHARE]
    for what in failed:
        print(f"check_shot: {path}: less than {WORLD_SHARE:.0%} of {what}", file=sys.stderr)
    return 1 if failed else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--world":
        return check_world(sys.argv[2])
    if len(sys.argv) not in (2, 3, 4) or sys.argv[1] == "--world":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    min_lit = int(sys.argv[2]) if len(sys.argv) >= 3 else 1
    bright = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    if not 1 <= bright <= 255:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        width, height, rows, bpp, colours = decode(path)
    except (OSError, ValueError, zlib.error) as e:
        print(f"check_shot: {path}: {e}", file=sys.stderr)
        return 1
    lit = 0
    for line in rows:
        for x in range(0, len(line), bpp):
            if max(line[x:x + colours]) >= bright:
                lit += 1
    print(f"{path}: {width}x{height}, {lit} lit pixels")
    if lit < min_lit:
        print(f"check_shot: {path}: fewer than {min_lit} lit pixels", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
