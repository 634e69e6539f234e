"""scripts/check_shot.py over PNG files written here: blank, lit, filtered and broken ones, and
race pictures with and without their world."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "check_shot.py")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def filtered(kind, line, previous, bpp):
    """The row `line` under filter `kind`, the inverse of what a PNG reader undoes."""
    out = bytearray(len(line))
    for i, value in enumerate(line):
        a = line[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        if kind == 0:
            predictor = 0
        elif kind == 1:
            predictor = a
        elif kind == 2:
            predictor = b
        elif kind == 3:
            predictor = (a + b) >> 1
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        out[i] = (value - predictor) & 0xFF
    return bytes([kind]) + bytes(out)


def png(width, height, pixel, colour=2, filters=(0,)):
    """An 8-bit image whose pixel (x, y) has the channel bytes pixel(x, y); row y uses filter
    filters[y % len(filters)]."""
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw, previous = bytearray(), bytes(width * bpp)
    for y in range(height):
        line = bytes(b for x in range(width) for b in pixel(x, y))
        raw += filtered(filters[y % len(filters)], line, previous, bpp)
        previous = line
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw)))
            + chunk(b"IEND", b""))


def lit_square(x, y):
    """RGB: a 10 by 10 square of varied colours at (3, 2), black elsewhere: 100 lit pixels."""
    if 3 <= x < 13 and 2 <= y < 12:
        return (x * 20 % 256, y * 7 % 256, (x + y) % 3)
    return (0, 0, 0)


def race(sky=(150, 180, 220), ground=(90, 150, 70), road=(110, 110, 114), hud=(60, 60, 250)):
    """RGB, 80 by 60, a race as the game's window shows it: the HUD's marker squares in the top
    row and its blocks in the left column on black, the sky above the horizon (row 24), grass
    below it with the road in the middle, widening towards the bottom. None draws a part black."""
    sky, ground, road = (c or (0, 0, 0) for c in (sky, ground, road))

    def pixel(x, y):
        if (y < 6 and x % 10 < 4) or (x < 24 and y % 8 < 5):
            return hud if y < 6 or x < 16 else (0, 0, 0)
        if y < 24:
            return sky
        return road if abs(x - 40) < (y - 24) * 0.9 + 2 else ground
    return pixel


class CheckShotTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def run_check(self, data, *args):
        path = os.path.join(self.folder, "shot.png")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        # --world comes before the file.
        head = [a for a in args if a == "--world"]
        tail = [a for a in args if a != "--world"]
        return subprocess.run([sys.executable, SCRIPT, *head, path, *tail], capture_output=True,
                              text=True)

    def test_counts_the_lit_pixels_under_every_filter_and_colour_type(self):
        # (colour type, pixel function, filters, expected lit count)
        cases = [
            (2, lit_square, (0,), 100),
            (2, lit_square, (1,), 100),
            (2, lit_square, (2,), 100),
            (2, lit_square, (3,), 100),
            (2, lit_square, (4,), 100),
            (2, lit_square, (0, 1, 2, 3, 4), 100),
            # Grey: the pixels of odd x in rows below 5.
            (0, lambda x, y: (x % 2 * 200 if y < 5 else 0,), (4, 3), 5 * 8),
            # RGBA: alpha is not light; the first 7 pixels of row 0 are lit.
            (6, lambda x, y: (0, 0, 9 if y == 0 and x < 7 else 0, 255), (1, 4), 7),
            # Grey with alpha: one lit pixel.
            (4, lambda x, y: (1 if (x, y) == (15, 19) else 0, 255), (2,), 1),
        ]
        for colour, pixel, filters, lit in cases:
            with self.subTest(colour=colour, filters=filters):
                result = self.run_check(png(16, 20, pixel, colour, filters), str(lit))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), f"{self.folder}/shot.png: 16x20, {lit} lit pixels")

    def test_bright_counts_only_pixels_with_a_channel_at_least_that_level(self):
        # The square's red is x * 20: columns 3 to 12 give 60 to 240, so 160 and up are x 8 to 12.
        result = self.run_check(png(16, 20, lit_square), "50", "160")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), f"{self.folder}/shot.png: 16x20, 50 lit pixels")
        self.assertEqual(self.run_check(png(16, 20, lit_square), "51", "160").returncode, 1)
        for level in ("0", "256"):
            self.assertEqual(self.run_check(png(16, 20, lit_square), "1", level).returncode, 2)

    def test_fails_below_the_minimum_of_lit_pixels(self):
        result = self.run_check(png(16, 20, lit_square), "101")
        self.assertEqual(result.returncode, 1)
        self.assertIn("fewer than 101 lit pixels", result.stderr)

    def test_a_black_image_fails_even_with_the_default_minimum(self):
        result = self.run_check(png(32, 24, lambda x, y: (0, 0, 0), 2, (0, 4)))
        self.assertEqual(result.returncode, 1)
        self.assertIn("0 lit pixels", result.stdout)

    def test_world_needs_the_lit_world_the_road_in_front_and_the_band_above_the_horizon(self):
        # (name, picture, what fails: "" passes)
        cases = [
            ("a day race", race(), ""),
            ("a night race's lit sky and road", race(sky=(40, 40, 70), road=(70, 70, 72)), ""),
            ("only the HUD on black", race(sky=None, ground=None, road=None),
             "the world area lit the road grey the band above the horizon lit"),
            ("no road in front of the car", race(road=(90, 150, 70)), "the road grey"),
            ("a road too dark to tell", race(road=(40, 40, 40)), "the road grey"),
            ("nothing above the horizon", race(sky=None), "the band above the horizon lit"),
        ]
        for name, picture, fails in cases:
            with self.subTest(name):
                result = self.run_check(png(80, 60, picture), "--world")
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout + result.stderr)
                self.assertIn("80x60, world ", result.stdout)
                found = " ".join(line.split(" of ", 1)[1] for line in result.stderr.splitlines())
                self.assertEqual(found, fails, result.stderr)

    def test_texts_must_each_show_inside_the_window_and_apart(self):
        # A violet screen, 80 by 60, with white "ink" strokes (every other column) in two boxes:
        # (4, 4)-(24, 12) and (40, 30)-(70, 40).
        def screen(x, y):
            inked = (4 <= x < 24 and 4 <= y < 12) or (40 <= x < 70 and 30 <= y < 40)
            return (255, 255, 255) if inked and x % 2 == 0 else (160, 60, 230)
        shown = ["4 4 24 12 255 TITLE", "40 30 70 40 255 OK"]
        # (name, lines of FILE.png.texts, least texts or the arguments after the file (the least
        # and the texts looked for), what fails: "" passes)
        cases = [
            ("two texts where they are drawn", shown, None, ""),
            ("a blank and a faint text are not looked for",
             shown + ["10 40 30 50 255    ", "10 40 30 50 40 FADING"], None, ""),
            ("a text whose box holds no ink", shown + ["30 14 60 24 255 LOST"], None,
             "\"LOST\" [30, 14 .. 60, 24] is not drawn there (0 of 300 pixels stand out)"),
            ("a text off the right edge", ["40 30 97 40 255 WIDE"], None,
             "\"WIDE\" [40, 30 .. 97, 40] runs off the window"),
            ("two texts on one spot", shown + ["6 5 22 12 255 PILED"], None,
             "\"TITLE\" and \"PILED\" lie on top of each other"),
            ("fewer texts than the screen shows", shown[:1], "2",
             "1 texts drawn, at least 2 expected"),
            ("the names looked for are shown", shown, ["2", "TITLE", "OK"], ""),
            ("a name looked for is only a part of a text", shown, ["1", "TITL"],
             "\"TITL\" is not among the texts drawn"),
            ("a name looked for is faint", shown + ["10 40 30 50 40 FADING"], ["1", "FADING"],
             "\"FADING\" is not among the texts drawn"),
        ]
        for name, lines, least, fails in cases:
            with self.subTest(name):
                path = os.path.join(self.folder, "shot.png")
                with open(path + ".texts", "w", encoding="utf-8") as f:
                    f.write("# left top right bottom alpha text\n" + "".join(l + "\n" for l in lines))
                extra = least if isinstance(least, list) else [least] if least else []
                with open(path, "wb") as f:
                    f.write(png(80, 60, screen))
                result = subprocess.run([sys.executable, SCRIPT, "--texts", path, *extra],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout + result.stderr)
                found = "".join(line.split(": ", 2)[2] for line in result.stderr.splitlines())
                self.assertEqual(found, fails)
        # --shown looks for the names alone: a text off the window beside them is not its
        # business, a name without ink or not drawn is.
        shown_cases = [
            ("the names are drawn beside a text off the window", ["40 30 97 40 255 WIDE"] + shown,
             ["TITLE", "OK"], ""),
            ("a name whose box holds no ink", shown + ["30 14 60 24 255 LOST"], ["TITLE", "LOST"],
             "\"LOST\" [30, 14 .. 60, 24] is not drawn there (0 of 300 pixels stand out)"),
            ("a name not drawn", shown, ["TITLE", "GONE"], "\"GONE\" is not among the texts drawn"),
        ]
        for name, lines, names, fails in shown_cases:
            with self.subTest(name):
                path = os.path.join(self.folder, "shot.png")
                with open(path + ".texts", "w", encoding="utf-8") as f:
                    f.write("# left top right bottom alpha text\n" + "".join(l + "\n" for l in lines))
                result = subprocess.run([sys.executable, SCRIPT, "--shown", path, *names],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout + result.stderr)
                found = "".join(line.split(": ", 2)[2] for line in result.stderr.splitlines())
                self.assertEqual(found, fails)
        # Without its list of texts the shot cannot be checked.
        os.remove(os.path.join(self.folder, "shot.png.texts"))
        result = subprocess.run([sys.executable, SCRIPT, "--texts", os.path.join(self.folder, "shot.png")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("shot.png.texts", result.stderr)

    def test_missing_truncated_and_foreign_files_fail(self):
        whole = png(16, 20, lit_square)
        for name, data in [("missing", None), ("empty", b""), ("not a PNG", b"GIF89a" + whole[6:]),
                           ("truncated", whole[:len(whole) // 2]),
                           ("16-bit", whole.replace(struct.pack(">IIB", 16, 20, 8), struct.pack(">IIB", 16, 20, 16)))]:
            with self.subTest(name):
                result = self.run_check(data)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("check_shot: ", result.stderr)


if __name__ == "__main__":
    unittest.main()
