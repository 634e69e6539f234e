#!/usr/bin/env python3
"""Access-code vectors for tests/player/AccessCodeTest.cpp, computed independently of the C++
code with hashlib's MD5. Prints one C++ table row per case:
    {number, "prefix", "key", "code", icKey with constant 0x5A5A0F0F}
"""
import hashlib

JA, JB = 21, 22


def value(card):
    return 21 if card >= JA else card


def move(deck, joker):
    p = deck.index(joker)
    deck.pop(p)
    if p == 21:
        deck.insert(1, joker)
    else:
        deck.insert(p + 1, joker)


def cut(deck, n):
    if 0 < n < 21:
        deck[:] = deck[n:21] + deck[:n] + deck[21:]


def step(deck):
    while True:
        move(deck, JA)
        move(deck, JB)
        move(deck, JB)
        a, b = sorted((deck.index(JA), deck.index(JB)))
        deck[:] = deck[b + 1:] + deck[a:b + 1] + deck[:a]
        cut(deck, value(deck[-1]))
        card = deck[value(deck[0])]
        if card < JA:
            return card


def keyed(key_digits):
    deck = list(range(1, 23))
    for ch in key_digits:
        step(deck)
        cut(deck, int(ch) + 1)
    return deck


def encipher(key_digits, text):
    deck = keyed(key_digits)
    return ''.join(str((int(d) + (step(deck) - 1) % 10 + 1) % 10) for d in text)


def project(digest, key):
    return bytes(digest[int(c, 16)] for c in key)


def code(number, prefix, key):
    text = '%08d' % (number % 100000000)
    p = project(hashlib.md5(text.encode()).digest(), key)
    big = int.from_bytes(p, 'little')
    check = 0
    for bit in range(0, 128, 23):
        check ^= (big >> bit) & 0x7FFFFF
    k = '%07d' % check
    return prefix[:5] + encipher(k, text) + k


def ic_key(number, constant, key):
    v = (number ^ constant) & 0xFFFFFFFF
    p = project(hashlib.md5(v.to_bytes(4, 'big')).digest(), key)
    out = 0
    for w in range(4):
        out ^= int.from_bytes(p[4 * w:4 * w + 4], 'big')
    return out


CASES = [
    (0, "01010", "0123456789ABCDEF"),
    (1, "01010", "0123456789abcdef"),
    (12345678, "01010", "FEDCBA9876543210"),
    (99999999, "ABCDEFG", "3A5C7E9B1D0F2468"),
    (123456789, "01010", "0F1E2D3C4B5A6978"),
    (0x7FFFFFFF, "99999", "00112233445566FF"),
]

for number, prefix, key in CASES:
    print('    {%d, "%s", "%s", "%s", 0x%08Xu},' % (number, prefix, key, code(number, prefix, key),
                                                  ic_key(number, 0x5A5A0F0F, key)))
