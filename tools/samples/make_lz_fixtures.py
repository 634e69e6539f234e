#!/usr/bin/env python3
"""Writes the fixtures of the LZW and LZSS stream adapters.

- tests/core/morvane/data/lz_text.bin, .lzw, .lzss: a text sample and its two compressed
  streams, made here by encoders written apart from the C++ ones (a plain dictionary for LZW,
  the tree match finder for LZSS), so the adapters' writer and reader are checked against
  a second implementation of the formats.
- fuzz/corpus/LzwDecode/ and fuzz/corpus/LzssDecode/: seed inputs of the decoder fuzz targets,
  good streams and the broken kinds a decoder must survive.

Run from anywhere: python3 tools/samples/make_lz_fixtures.py
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LZW_HEADER = bytes([0x59, 0x53, 0x02, 0x00])
LZSS_HEADER = bytes([0x59, 0x53, 0x01, 0x00])


class BitWriter:
    """Codes packed most significant bit first, padded with 0 bits to a whole byte."""

    def __init__(self):
        self.bits = []

    def put(self, code, width):
        for i in range(width - 1, -1, -1):
            self.bits.append((code >> i) & 1)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def lzw_encode(plain):
    out = BitWriter()
    if plain:
        table = {bytes([i]): i for i in range(256)}
        next_code, width = 256, 9
        current = plain[:1]
        for c in plain[1:]:
            longer = current + bytes([c])
            if longer in table:
                current = longer
                continue
            out.put(table[current], width)
            table[longer] = next_code
            next_code += 1
            if next_code == 1 << width:
                width += 1
            if next_code == 4096:
                table = {bytes([i]): i for i in range(256)}
                next_code, width = 256, 9
            current = bytes([c])
        out.put(table[current], width)
    return LZW_HEADER + out.data()


def lzw_width(k):
    """Width of the k-th code (1-based) of a stream whose codes are all single bytes."""
    k = (k - 1) % 3840 + 1
    return 9 if k <= 256 else 10 if k <= 768 else 11 if k <= 1792 else 12


def lzw_codes(codes_and_widths):
    out = BitWriter()
    for code, width in codes_and_widths:
        out.put(code, width)
    return LZW_HEADER + out.data()


class LzssTreeEncoder:
    """The LZSS coder with one binary search tree per first byte: 4096-byte ring, matches of
    3 to 18 bytes, data from ring position 4078, ring initially zero."""

    N, F, NIL = 4096, 18, 4096

    def __init__(self):
        n, f = self.N, self.F
        self.ring = bytearray(n + f - 1)
        self.dad = [self.NIL] * (n + 1)
        self.lson = [self.NIL] * (n + 1)
        self.rson = [self.NIL] * (n + 257)
        self.match_position = 0
        self.match_length = 0

    def insert(self, r):
        ring, f, nil = self.ring, self.F, self.NIL
        cmp, p = 1, self.N + 1 + ring[r]
        self.rson[r] = self.lson[r] = nil
        self.match_length = 0
        while True:
            if cmp >= 0:
                if self.rson[p] != nil:
                    p = self.rson[p]
                else:
                    self.rson[p], self.dad[r] = r, p
                    return
            else:
                if self.lson[p] != nil:
                    p = self.lson[p]
                else:
                    self.lson[p], self.dad[r] = r, p
                    return
            i = 1
            while i < f:
                cmp = ring[r + i] - ring[p + i]
                if cmp != 0:
                    break
                i += 1
            if i > self.match_length:
                self.match_position, self.match_length = p, i
                if i >= f:
                    break
        self.dad[r], self.lson[r], self.rson[r] = self.dad[p], self.lson[p], self.rson[p]
        self.dad[self.lson[p]] = r
        self.dad[self.rson[p]] = r
        if self.rson[self.dad[p]] == p:
            self.rson[self.dad[p]] = r
        else:
            self.lson[self.dad[p]] = r
        self.dad[p] = nil

    def delete(self, p):
        nil, dad, lson, rson = self.NIL, self.dad, self.lson, self.rson
        if dad[p] == nil:
            return
        if rson[p] == nil:
            q = lson[p]
        elif lson[p] == nil:
            q = rson[p]
        else:
            q = lson[p]
            if rson[q] != nil:
                while rson[q] != nil:
                    q = rson[q]
                rson[dad[q]] = lson[q]
                dad[lson[q]] = dad[q]
                lson[q] = lson[p]
                dad[lson[p]] = q
            rson[q] = rson[p]
            dad[rson[p]] = q
        dad[q] = dad[p]
        if rson[dad[p]] == p:
            rson[dad[p]] = q
        else:
            lson[dad[p]] = q
        dad[p] = nil

    def encode(self, plain):
        n, f = self.N, self.F
        out = bytearray(LZSS_HEADER)
        s, r = 0, n - f
        length = min(f, len(plain))
        if length == 0:
            return bytes(out)
        self.ring[r:r + length] = plain[:length]
        taken = length
        for i in range(1, f + 1):
            self.insert(r - i)
        self.insert(r)
        group, mask = bytearray([0]), 1
        while length > 0:
            if self.match_length > length:
                self.match_length = length
            if self.match_length <= 2:
                self.match_length = 1
                group[0] |= mask
                group.append(self.ring[r])
            else:
                p = self.match_position
                group += bytes([p & 0xFF, ((p >> 4) & 0xF0) | (self.match_length - 3)])
            mask = (mask << 1) & 0xFF
            if mask == 0:
                out += group
                group, mask = bytearray([0]), 1
            last = self.match_length
            i = 0
            while i < last and taken < len(plain):
                c = plain[taken]
                taken += 1
                self.delete(s)
                self.ring[s] = c
                if s < f - 1:
                    self.ring[s + n] = c
                s, r = (s + 1) & (n - 1), (r + 1) & (n - 1)
                self.insert(r)
                i += 1
            while i < last:
                self.delete(s)
                s, r = (s + 1) & (n - 1), (r + 1) & (n - 1)
                length -= 1
                if length:
                    self.insert(r)
                i += 1
        if len(group) > 1:
            out += group
        return bytes(out)


def text_sample(size):
    """Settings-file-like lines from a small linear congruential generator."""
    words = [b"course", b"rival", b"time", b"night", b"wet", b"reverse", b"speed", b"gear",
             b"camera", b"light", b"texture", b"name", b"record", b"player", b"shop"]
    state = 12345
    out = bytearray()
    while len(out) < size:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        key = words[(state >> 8) % len(words)]
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        value = (state >> 4) % (1000 if state & 1 else 20)
        out += key + b"=" + str(value).encode() + (b"\n" if state & 2 else b" ")
    return bytes(out[:size])


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def main():
    text = text_sample(60000)  # long enough for several LZW dictionaries
    write("tests/core/morvane/data/lz_text.bin", text)
    write("tests/core/morvane/data/lz_text.lzw", lzw_encode(text))
    write("tests/core/morvane/data/lz_text.lzss", LzssTreeEncoder().encode(text))

    # Single-byte codes with no repeated neighbour pair, over the first dictionary reset.
    seen, singles, last = set(), [0], 0
    state = 7
    while len(singles) < 3860:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        b = (state >> 16) & 0xFF
        if (last, b) in seen:
            continue
        seen.add((last, b))
        singles.append(b)
        last = b
    over_reset = [(c, lzw_width(k + 1)) for k, c in enumerate(singles)]

    lzw = "fuzz/corpus/LzwDecode/"
    write(lzw + "empty_stream", LZW_HEADER)
    write(lzw + "single_byte", LZW_HEADER + bytes([0x20, 0x80]))
    write(lzw + "not_yet_made_code", LZW_HEADER + bytes([0x20, 0x90, 0xA0, 0x10, 0x20]))
    write(lzw + "text", lzw_encode(text[:3000]))
    write(lzw + "zeros_long_strings", lzw_encode(bytes(200000)))
    write(lzw + "codes_over_the_reset", lzw_codes(over_reset + [(0x78, 9), (0x100, 9)]))
    write(lzw + "code_beyond_dictionary", lzw_codes([(0x41, 9), (0x42, 9), (0x1FF, 9)]))
    write(lzw + "code_beyond_dictionary_after_reset", lzw_codes(over_reset[:3840] + [(0x41, 9), (0x120, 9)]))
    write(lzw + "first_code_not_a_byte", lzw_codes([(0x100, 9)]))
    write(lzw + "truncated_header", bytes([0x59, 0x53]))
    write(lzw + "truncated_code", LZW_HEADER + bytes([0x20, 0x90, 0xA0, 0x10]))
    write(lzw + "wrong_magic", bytes([0x59, 0x54, 0x02, 0x00, 0x20, 0x80]))
    write(lzw + "wrong_format_lzss", bytes([0x59, 0x53, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63]))

    lzss = "fuzz/corpus/LzssDecode/"
    write(lzss + "empty_data", LZSS_HEADER)
    write(lzss + "three_literals", LZSS_HEADER + bytes([0x07, 0x61, 0x62, 0x63]))
    write(lzss + "hundred_zeros", LzssTreeEncoder().encode(bytes(100)))
    write(lzss + "text", LzssTreeEncoder().encode(text[:3000]))
    write(lzss + "backref_before_window_start", LZSS_HEADER + bytes([0x00, 0x00, 0x0F, 0x10, 0x0F]))
    write(lzss + "backref_to_current_position", LZSS_HEADER + bytes([0x03, 0x61, 0x62, 0xF0, 0xF0]))
    write(lzss + "match_across_ring_end",
          LZSS_HEADER + bytes([0xFF]) + b"abcdefgh" + bytes([0xFF]) + b"ijklmnop" + bytes([0x03]) + b"qr" +
          bytes([0xFA, 0xFF]))
    write(lzss + "truncated_flag_alone", LZSS_HEADER + bytes([0x00]))
    write(lzss + "truncated_literal", LZSS_HEADER + bytes([0x03, 0x61]))
    write(lzss + "truncated_half_match", LZSS_HEADER + bytes([0x01, 0x61, 0xEE]))
    write(lzss + "truncated_header", bytes([0x59, 0x53, 0x01]))
    write(lzss + "wrong_magic", bytes([0x53, 0x59, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63]))
    write(lzss + "wrong_format_lzw", LZW_HEADER + bytes([0x20, 0x80]))


if __name__ == "__main__":
    main()
