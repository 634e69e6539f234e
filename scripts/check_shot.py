#!/usr/bin/env python3
"""Checks that a screenshot shows something: fails on a missing or unreadable PNG file and on one
with fewer than MIN_LIT pixels that are not black (a blank window, or the card unit's one line of
start-up text before the menu is drawn). With BRIGHT (1 to 255) a pixel counts only when one of
its channels is at least BRIGHT: text then tells from a dark background drawn behind it.

    python3 scripts/check_shot.py FILE.png [MIN_LIT [BRIGHT]]
    python3 scripts/check_shot.py --world FILE.png
    python3 scripts/check_shot.py --texts FILE.png [LEAST [TEXT ...]]
    python3 scripts/check_shot.py --shown FILE.png TEXT ...

With --world the file is a race screenshot of the game's window (the HUD's modules along the top
and in the left column) and must show the 3D world, not only the HUD: of the world area (right of
the HUD's column, below its top row) at least 60% lit (a channel at least 32); at the bottom
centre, in front of the car, at least 60% asphalt grey (channels within 24 of each other, their
mean 60 to 200); above the horizon (the upper band of the world area) at least 60% lit. Each
region is a fraction of the image, so any window size serves. A black world fails all three.

With --texts the game's list of the texts the shot's frame drew (FILE.png.texts, written beside
every shot of a play script: each text's box in the window's pixels) is checked against the
picture: at least LEAST texts (1 by default), each inside the window, each box holding the
text's ink (pixels that stand out from the box's commonest colour), no two boxes of different
texts on top of each other. An empty, piled or cut-off screen fails. Each TEXT given must be
one of the texts shown, whole (blanks at its ends aside): a screen that leaves out a name fails.
With --shown only the TEXTs are looked for, each among the texts shown with its ink in its box,
whatever else the screen draws: for a screen whose other texts are known to stand wrong.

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


# A text shows when at least this share of its box, and this many pixels, stand out from the
# box's commonest colour by INK_STEP in a channel; two texts pile when their boxes share this
# much of the smaller one; a box may stand this many pixels off the window (the glyphs' quads
# carry a pixel of border each side).
INK_SHARE = 0.02
INK_MIN = 6
INK_STEP = 48
PILE_SHARE = 0.3
OFF_WINDOW = 3
# A text fainter than this (a fade, a blink's off phase) is not looked for.
SHOWN_ALPHA = 128


def read_texts(path):
    """The texts a shot's frame drew, from FILE.png.texts (the game writes it beside each shot):
    (left, top, right, bottom, text) in the window's pixels, the blank and faint ones left out."""
    texts = []
    with open(path + ".texts", encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(" ", 5)
            if len(fields) < 5:
                raise ValueError(f"a line of {path}.texts has {len(fields)} fields")
            left, top, right, bottom, alpha = (int(v) for v in fields[:5])
            text = fields[5] if len(fields) == 6 else ""
            if alpha >= SHOWN_ALPHA and text.strip():
                texts.append((left, top, right, bottom, text))
    return texts


def text_faults(width, height, rows, bpp, colours, texts, whole=True):
    """What is wrong with the texts of one frame: a box off the window, a box without ink, two
    boxes on top of each other; only the ink unless `whole`."""
    faults = []
    for left, top, right, bottom, text in texts:
        if whole and (left < -OFF_WINDOW or top < -OFF_WINDOW or right > width + OFF_WINDOW
                or bottom > height + OFF_WINDOW):
            faults.append(f"\"{text}\" [{left}, {top} .. {right}, {bottom}] runs off the window")
        x0, y0 = max(0, left), max(0, top)
        x1, y1 = min(width, right), min(height, bottom)
        if x1 <= x0 or y1 <= y0:
            continue
        counts = {}
        pixels = []
        for y in range(y0, y1):
            line = rows[y]
            for x in range(x0, x1):
                pixel = tuple(line[x * bpp:x * bpp + colours])
                pixels.append(pixel)
                key = tuple(c >> 4 for c in pixel)
                counts[key] = counts.get(key, 0) + 1
        common = max(counts, key=counts.get)
        base = tuple((c << 4) + 8 for c in common)
        ink = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, base)) >= INK_STEP)
        if ink < INK_MIN or ink < INK_SHARE * len(pixels):
            faults.append(f"\"{text}\" [{left}, {top} .. {right}, {bottom}] is not drawn there "
                          f"({ink} of {len(pixels)} pixels stand out)")
    for i, a in enumerate(texts if whole else []):
        for b in texts[i + 1:]:
            if a[4] == b[4]:
                continue
            w = min(a[2], b[2]) - max(a[0], b[0])
            h = min(a[3], b[3]) - max(a[1], b[1])
            smaller = min((a[2] - a[0]) * (a[3] - a[1]), (b[2] - b[0]) * (b[3] - b[1]))
            if w > 0 and h > 0 and smaller > 0 and w * h > PILE_SHARE * smaller:
                faults.append(f"\"{a[4]}\" and \"{b[4]}\" lie on top of each other")
    return faults


def check_texts(path, least, expected=(), alone=False):
    """--texts, or with `alone` --shown: the expected texts only, each with its ink."""
    try:
        width, height, rows, bpp, colours = decode(path)
        texts = read_texts(path)
    except (OSError, ValueError, zlib.error) as e:
        print(f"check_shot: {path}: {e}", file=sys.stderr)
        return 1
    wanted = {text.strip() for text in expected}
    if alone:
        texts = [t for t in texts if t[4].strip() in wanted]
    faults = text_faults(width, height, rows, bpp, colours, texts, not alone)
    if len(texts) < least:
        faults.append(f"{len(texts)} texts drawn, at least {least} expected")
    shown = {t[4].strip() for t in texts}
    faults += [f"\"{text}\" is not among the texts drawn" for text in expected
               if text.strip() not in shown]
    print(f"{path}: {width}x{height}, {len(texts)} texts, {len(faults)} faults")
    for fault in faults:
        print(f"check_shot: {path}: {fault}", file=sys.stderr)
    return 1 if faults else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--world":
        return check_world(sys.argv[2])
    if len(sys.argv) >= 3 and sys.argv[1] == "--texts":
        return check_texts(sys.argv[2], int(sys.argv[3]) if len(sys.argv) >= 4 else 1,
                           sys.argv[4:])
    if len(sys.argv) >= 4 and sys.argv[1] == "--shown":
        return check_texts(sys.argv[2], 0, sys.argv[3:], alone=True)
    if len(sys.argv) not in (2, 3, 4) or sys.argv[1] in ("--world", "--texts", "--shown"):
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
