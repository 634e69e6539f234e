#!/usr/bin/env python3
"""Writes the constant tables of sarith::CodeUtils (text/CodeTable*.cpp).

Every mapping is read from the C library's iconv converters through ctypes, never from Python's
own codecs: the text of the game follows the converters every Linux machine carries.

- SHIFT_JISX0213: the UCS-2 value of each two-byte Shift-JIS code, with the changes below.
- EUC-JP: the characters of the JIS X 0212 kanji rows (SS3 codes).
- CP932: the characters of the NEC duplicates and of the NEC and IBM extension rows.

Changes against SHIFT_JISX0213, all of them in CHANGES, MIDDLE_DOT_CODES and ZERO_CODES below:
- the CP932 choices for 815F, 8160, 8161, 817C, 8191, 8192, 81CA, plain ASCII for 81AD to 81AF,
  and U+9B1D for FC5A;
- U+30FB (the middle dot of 8145) for what one UCS-2 value of the font repertoire cannot hold:
  characters beyond U+FFFF, code-point sequences, the compatibility ideographs U+FA30-U+FA6A,
  and the codes of MIDDLE_DOT_CODES;
- 0 for the cells the 2000 edition leaves unassigned, among them the ten the converter takes
  from the 2004 edition.

The half-width katakana tables take the full-width form of each letter from its Unicode
decomposition (the <narrow> mapping), combine it with the sound marks and look the result up in
the Shift-JIS table; the converter itself combines the kana with the semi-voiced mark that have
no precomposed Unicode form.

Usage:
    make_code_tables.py [ROOT]           write ROOT/text/CodeTable*.cpp (ROOT: the repository)
    make_code_tables.py --check [ROOT]   fail when a checked-in table differs from this output
"""
import ctypes
import ctypes.util
import os
import struct
import sys
import unicodedata

# ---------------------------------------------------------------------------------------------
# iconv through ctypes

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                        ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                        ctypes.POINTER(ctypes.c_size_t)]
_libc.iconv_close.argtypes = [ctypes.c_void_p]
_FAILED = ctypes.c_size_t(-1).value


class Iconv:
    """One conversion descriptor; each call converts a whole short input from a fresh state."""

    def __init__(self, to_code, from_code):
        self.cd = _libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd is None or self.cd == ctypes.c_void_p(-1).value:
            sys.exit("iconv has no converter from %s to %s" % (from_code, to_code))

    def __call__(self, data):
        """The converted bytes, or None when the input is invalid or incomplete."""
        _libc.iconv(self.cd, None, None, None, None)
        in_buffer = ctypes.create_string_buffer(data, len(data))
        in_ptr = ctypes.c_char_p(ctypes.addressof(in_buffer))
        in_left = ctypes.c_size_t(len(data))
        out_buffer = ctypes.create_string_buffer(64)
        out_ptr = ctypes.c_char_p(ctypes.addressof(out_buffer))
        out_left = ctypes.c_size_t(64)
        if _libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                       ctypes.byref(out_ptr), ctypes.byref(out_left)) == _FAILED or in_left.value:
            return None
        # The JIS X 0213 encoders hold back a kana that a following mark may combine with.
        if _libc.iconv(self.cd, None, None, ctypes.byref(out_ptr),
                       ctypes.byref(out_left)) == _FAILED:
            return None
        return out_buffer.raw[:64 - out_left.value]


def code_points(data):
    return list(struct.unpack("<%dI" % (len(data) // 4), data)) if data else None


def code_bytes(code):
    return bytes([code >> 8, code & 0xFF]) if code > 0xFF else bytes([code])


# ---------------------------------------------------------------------------------------------
# The changes

CHANGES = {
    0x815F: 0xFF3C, 0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D,  # the CP932 choices
    0x8191: 0xFFE0, 0x8192: 0xFFE1, 0x81CA: 0xFFE2,
    0x81AD: 0x0027, 0x81AE: 0x0022, 0x81AF: 0x002D,  # apostrophe, quotation mark, hyphen-minus
    0xFC5A: 0x9B1D,
}


def _ranges(*spans):
    codes = set()
    for span in spans:
        first, last = span if isinstance(span, tuple) else (span, span)
        codes.update(range(first, last + 1))
    return codes


# Symbols and small kana the font repertoire lacks, and two kanji.
MIDDLE_DOT_CODES = _ranges(
    (0x81B4, 0x81B7), (0x81D4, 0x81D5), (0x824D, 0x824E), 0x8259, (0x825B, 0x825D), 0x829B,
    (0x829D, 0x829E), (0x82F3, 0x82F4), (0x83D8, 0x83E3), (0x83EC, 0x83FC), (0x8461, 0x846F),
    0x849E, (0x84BF, 0x84DC), 0x84EA, (0x86A9, 0x86B2), 0x86FB, 0xEBA2, 0xEFBD)
MIDDLE_DOT = 0x30FB
MIDDLE_DOT_CELLS = 491  # besides 8145, whose own character it is

# Assigned only by the 2004 edition, and the NEC duplicates of row 13.
ZERO_CODES = _ranges(0x879F, 0x889E, 0x9873, 0x989E, 0xEAA5, (0xEFF8, 0xEFFC),
                     (0x8790, 0x8792), (0x8794, 0x8797), (0x879A, 0x879C))
ZERO_CELLS = 57

# The inverse beyond the two-byte table.
UNICODE_EXTRAS = {0x0080: 0x80, 0x00A2: 0x8191, 0x00A3: 0x8192, 0x00A5: 0x5C, 0x00AC: 0x81CA,
                  0x00B5: 0x83CA, 0x2211: 0x83B0, 0xF8F0: 0xA0, 0xF8F1: 0xFD, 0xF8F2: 0xFE,
                  0xF8F3: 0xFF}
UNICODE_EXTRAS.update({u: u for u in range(0x80)})
UNICODE_EXTRAS.update({u: u - 0xFF61 + 0xA1 for u in range(0xFF61, 0xFFA0)})
# Values two codes produce: the CP932 choices U+2225 (8161, 81D2) and U+FF5E (8160, 81B0) go back
# to their CP932 code, the lower of the two.
UNICODE_DUPLICATES = {0x2225: 0x8161, 0xFF5E: 0x8160}
UNICODE_PAGES = sorted(_ranges((0x00, 0x04), (0x1E, 0x27), 0x30, (0x32, 0x9F), (0xF8, 0xFA), 0xFF))

CP932_WIN = [0x81E0, 0x81DF, 0x81E7, 0x8793, 0x83B0, 0x81E3, 0x81DB, 0x81DA, 0x8798, 0x8799,
             0x81E6, 0x81BF, 0x81BE]

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


# ---------------------------------------------------------------------------------------------
# The tables

def make_sjis_to_unicode(decode):
    """{code: UCS-2 value} for every cell of the 60 x 188 table."""
    table = {}
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            chars = code_points(decode(code_bytes(code)))
            if code in ZERO_CODES or not chars:
                table[code] = 0
            elif code in CHANGES:
                table[code] = CHANGES[code]
            elif (code in MIDDLE_DOT_CODES or len(chars) > 1 or chars[0] > 0xFFFF
                  or 0xFA30 <= chars[0] <= 0xFA6A):
                table[code] = MIDDLE_DOT
            else:
                table[code] = chars[0]
    zeros = sum(1 for v in table.values() if v == 0)
    dots = sum(1 for c, v in table.items() if v == MIDDLE_DOT and c != 0x8145)
    if zeros != ZERO_CELLS or dots != MIDDLE_DOT_CELLS or table[0x8145] != MIDDLE_DOT:
        sys.exit("Shift-JIS table: %d zero cells (want %d), %d middle dots besides 8145 (want %d)"
                 % (zeros, ZERO_CELLS, dots, MIDDLE_DOT_CELLS))
    return table


def make_unicode_to_sjis(sjis):
    inverse = {}
    for code in sorted(sjis):
        value = sjis[code]
        if value in (0, MIDDLE_DOT):
            continue
        if value in inverse:
            if UNICODE_DUPLICATES.get(value) != inverse[value]:
                sys.exit("U+%04X comes from %04X and %04X" % (value, inverse[value], code))
            continue
        inverse[value] = code
    inverse[MIDDLE_DOT] = 0x8145
    # ASCII stays single bytes even where a two-byte code (81AD-81AF) gives the same value.
    for value, code in UNICODE_EXTRAS.items():
        if value in inverse and value >= 0x80:
            sys.exit("U+%04X of the extras is already %04X" % (value, inverse[value]))
        inverse[value] = code
    pages = sorted({value >> 8 for value in inverse})
    if pages != UNICODE_PAGES:
        sys.exit("Unicode pages %s, want %s" % (pages, UNICODE_PAGES))
    return inverse


def make_same_character(sjis_decode, inverse):
    """{character: JIS X 0213 code}: the inverse, and the character of each code that our
    Shift-JIS table holds as the middle dot (the font lacks it; it is still that character)."""
    same = dict(inverse)
    for code in sorted(MIDDLE_DOT_CODES):
        chars = code_points(sjis_decode(code_bytes(code)))
        if chars and len(chars) == 1:
            same.setdefault(chars[0], code)
    return same


def make_x0212_to_sjis(decode, inverse):
    """Rows 0x30-0x6D x cells 0x21-0x7E; the same character is the one our Shift-JIS table
    gives back (or stands in for), so a JIS X 0212 kanji converted on to UCS-2 stays itself."""
    table = []
    for row in range(0x30, 0x6E):
        for cell in range(0x21, 0x7F):
            chars = code_points(decode(bytes([0x8F, row | 0x80, cell | 0x80])))
            table.append(inverse.get(chars[0], 0) if chars and len(chars) == 1 else 0)
    return table


def make_cp932(decode, inverse, codes):
    table = []
    for code in codes:
        chars = code_points(decode(code_bytes(code)))
        table.append(inverse.get(chars[0], 0) if chars and len(chars) == 1 else 0)
    return table


def make_halfwidth(encode):
    """The plain, voiced and semi-voiced full-width codes of the half-width bytes 0xA1-0xDF."""
    def sjis_of(text):
        data = encode(text.encode("utf-32-le"))
        return data[0] << 8 | data[1] if data and len(data) == 2 else 0

    plain, voiced, semi = [], [], []
    for byte in range(0xA1, 0xE0):
        wide = unicodedata.normalize("NFKC", chr(0xFF61 + byte - 0xA1))
        plain.append(sjis_of(wide))
        voiced.append(sjis_of(unicodedata.normalize("NFC", wide + "\u3099")))
        semi.append(sjis_of(unicodedata.normalize("NFC", wide + "\u309A")))
    # The marks alone are the spacing marks; ｲ and ｴ take the voiced forms of ヰ and ヱ, and ﾜ
    # with either mark gives ヷ.
    plain[0xDE - 0xA1], plain[0xDF - 0xA1] = 0x814A, 0x814B
    voiced[0xB2 - 0xA1], voiced[0xB4 - 0xA1] = 0x8493, 0x8494
    semi[0xDC - 0xA1] = 0x8492
    if 0 in plain:
        sys.exit("half-width byte %02X has no full-width form" % (0xA1 + plain.index(0)))
    with_voiced = [0xA6, 0xB2, 0xB3, 0xB4] + list(range(0xB6, 0xC5)) + list(range(0xCA, 0xCF)) + [0xDC]
    with_semi = list(range(0xB6, 0xBB)) + [0xBE, 0xC2, 0xC4] + list(range(0xCA, 0xCF)) + [0xDC]
    if ([b for b in range(0xA1, 0xE0) if voiced[b - 0xA1]] != with_voiced
            or [b for b in range(0xA1, 0xE0) if semi[b - 0xA1]] != with_semi):
        sys.exit("the combined half-width forms differ from the expected letters")
    return plain, voiced, semi


# ---------------------------------------------------------------------------------------------
# Output

HEADER = """\
// Generated by tools/codegen/make_code_tables.py from the C library's iconv converters
// (%s) with the changes that script lists. Do not edit: run the script.
// clang-format off
#include "text/CodeTables.h"

namespace sarith::codetables {
"""
FOOTER = """\
} // namespace sarith::codetables
// clang-format on
"""


def hex_lines(values, per_line=16, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join("0x%04X" % v for v in values[i:i + per_line]) + ",")
    return lines


def write_sjis_file(sjis):
    out = [HEADER % "SHIFT_JISX0213"]
    out.append("// Row: lead - 0x81 (leads 0x81-0x9F), lead - 0xC1 (leads 0xE0-0xFC); cell: trail - 0x40")
    out.append("// (trails 0x40-0x7E), trail - 0x41 (trails 0x80-0xFC). 0: unassigned.")
    out.append("const uint16_t tb_sjis_to_unicode[kSJIS_ROWS][kSJIS_CELLS] = {")
    for lead in LEADS:
        out.append("    { // lead 0x%02X" % lead)
        out.extend(hex_lines([sjis[lead << 8 | t] for t in TRAILS], indent="        "))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append(FOOTER)
    return "\n".join(out)


def write_unicode_file(inverse):
    out = [HEADER % "SHIFT_JISX0213"]
    out.append("// One page of 256 Shift-JIS codes per high byte of a UCS-2 value that has any; 0: none.")
    for page in UNICODE_PAGES:
        out.append("static const uint16_t tb_s%02X[256] = {" % page)
        out.extend(hex_lines([inverse.get(page << 8 | low, 0) for low in range(256)]))
        out.append("};")
    out.append("")
    out.append("const uint16_t* const tb_unicode_to_sjis[256] = {")
    names = ["tb_s%02X" % p if p in UNICODE_PAGES else "nullptr" for p in range(256)]
    for i in range(0, 256, 8):
        out.append("    " + ", ".join(names[i:i + 8]) + ",  // 0x%02X" % i)
    out.append("};")
    out.append("")
    out.append(FOOTER)
    return "\n".join(out)


def write_extra_file(x0212, halfwidth, win, nec, ibm):
    plain, voiced, semi = halfwidth
    out = [HEADER % "EUC-JP, CP932, SHIFT_JISX0213"]
    out.append("// JIS X 0212 rows 0x30-0x6D, cells 0x21-0x7E: the Shift-JIS code of the same character.")
    out.append("const uint16_t tb_x0212_to_sjis[kX0212_ROWS][kX0212_CELLS] = {")
    for r in range(0x6E - 0x30):
        out.append("    { // row 0x%02X" % (0x30 + r))
        out.extend(hex_lines(x0212[r * 94:(r + 1) * 94], indent="        "))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("// Half-width katakana 0xA1-0xDF: alone, with the voiced mark 0xDE, with the semi-voiced")
    out.append("// mark 0xDF. 0: no combined form.")
    for name, values in (("kha", plain), ("kba", voiced), ("kpa", semi)):
        out.append("const uint16_t tb_x0201_%s[kHALFWIDTH_COUNT] = {" % name)
        out.extend(hex_lines(values))
        out.append("};")
    out.append("")
    out.append("// CP932 0x8790-0x879C, the NEC duplicates of JIS X 0208 symbols.")
    out.append("const uint16_t tb_cp932_win[kCP932_WIN_COUNT] = {")
    out.extend(hex_lines(win))
    out.append("};")
    out.append("// CP932 leads 0xED and 0xEE (NEC-selected IBM extensions), 188 cells each.")
    out.append("const uint16_t tb_cp932_nec[kCP932_NEC_COUNT] = {")
    out.extend(hex_lines(nec))
    out.append("};")
    out.append("// CP932 leads 0xFA and 0xFB, 188 cells each, then 0xFC40-0xFC4B (IBM extensions).")
    out.append("const uint16_t tb_cp932_ibm[kCP932_IBM_COUNT] = {")
    out.extend(hex_lines(ibm))
    out.append("};")
    out.append("")
    out.append(FOOTER)
    return "\n".join(out)


def generate():
    sjis_decode = Iconv("UTF-32LE", "SHIFT_JISX0213")
    sjis_encode = Iconv("SHIFT_JISX0213", "UTF-32LE")
    sjis = make_sjis_to_unicode(sjis_decode)
    inverse = make_unicode_to_sjis(sjis)
    same = make_same_character(sjis_decode, inverse)
    x0212 = make_x0212_to_sjis(Iconv("UTF-32LE", "EUC-JP"), same)
    cp932 = Iconv("UTF-32LE", "CP932")
    win = make_cp932(cp932, same, range(0x8790, 0x879D))
    if win != CP932_WIN:
        sys.exit("CP932 0x8790-0x879C give %s" % " ".join("%04X" % v for v in win))
    nec = make_cp932(cp932, same, [lead << 8 | t for lead in (0xED, 0xEE) for t in TRAILS])
    ibm = make_cp932(cp932, same, [lead << 8 | t for lead in (0xFA, 0xFB) for t in TRAILS]
                     + list(range(0xFC40, 0xFC4C)))
    halfwidth = make_halfwidth(sjis_encode)
    return {
        "text/CodeTableSJIS.cpp": write_sjis_file(sjis),
        "text/CodeTableUnicode.cpp": write_unicode_file(inverse),
        "text/CodeTableExtra.cpp": write_extra_file(x0212, halfwidth, win, nec, ibm),
    }


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    stale = []
    for name, text in generate().items():
        path = os.path.join(root, name)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        sys.stderr.write("%s differ from the generator: run tools/codegen/make_code_tables.py\n"
                         % ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
