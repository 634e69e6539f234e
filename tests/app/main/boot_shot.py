#!/usr/bin/env python3
"""Checks a screenshot of the game's window for the boot's notice: the marker square of the
dialog layout's open module list (its colour at its place, as layoutgen --marker prints them)
and, below the markers' top row, where a dialog's title and lines stand, at least MIN_TEXT
pixels of the text's white.

    python3 boot_shot.py FILE.png X Y HALF 0xAARRGGBB [MIN_TEXT]

Status 0 when both show, 1 when not (the reason on standard error), 2 on a bad command line.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import check_shot  # noqa: E402

TOLERANCE = 24  # per channel: the software renderer's rounding
TEXT_TOP = 32  # the first row below the markers' top row


def pixel(rows, bpp, x, y):
    line = rows[y]
    return tuple(line[x * bpp:x * bpp + 3])


def main():
    if len(sys.argv) not in (6, 7):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    x, y, half = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    argb = int(sys.argv[5], 16)
    want = ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)
    min_text = int(sys.argv[6]) if len(sys.argv) == 7 else 40
    try:
        width, height, rows, bpp, _ = check_shot.decode(path)
    except (OSError, ValueError) as e:
        print(f"boot_shot: {path}: {e}", file=sys.stderr)
        return 1
    if not (0 <= x < width and 0 <= y < height):
        print(f"boot_shot: the marker ({x}, {y}) lies outside {width}x{height}", file=sys.stderr)
        return 1
    got = pixel(rows, bpp, x, y)
    if any(abs(a - b) > TOLERANCE for a, b in zip(got, want)):
        print(f"boot_shot: the marker at ({x}, {y}) is {got}, not {want}", file=sys.stderr)
        return 1
    white = 0
    for row in range(TEXT_TOP, height):
        for col in range(width):
            r, g, b = pixel(rows, bpp, col, row)
            if r > 200 and g > 200 and b > 200:
                white += 1
    print(f"{path}: marker {got} at ({x}, {y}), {white} white pixels below the markers")
    if white < min_text:
        print(f"boot_shot: fewer than {min_text} white pixels: no text", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
