/*
 * Makes and verifies card access codes and derives IC keys, all from an MD5 digest whose bytes the
 * key string selects and reorders. Encoding hashes the id's eight digits, folds the selected bytes
 * into a check number and uses that number's text to key the deck cipher over the same digits.
 * Decoding takes the check digits from the code, deciphers the id, then encodes it again and
 * compares the whole result. The cipher's state lives in a Deck on the caller's stack, which
 * create_deck must key before hash_deck draws from it, and nothing is kept between calls.
 */
#include "player/card/AccessCode.h"

#include <cstring>

namespace accesscode {

namespace {

// ---- MD5 ----

constexpr uint32_t kMD5_K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kMD5_S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// s must be 1 to 31, because a shift by 32 is undefined. The amounts in kMD5_S run from 4 to 23.
uint32_t rotl(uint32_t v, int s)
{
    return (v << s) | (v >> (32 - s));
}

// Folds one 64-byte block into the running state h. The words are assembled byte by byte as
// little-endian, so the digest does not depend on the host's byte order or on the block's
// alignment.
void md5Block(uint32_t h[4], const uint8_t block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
               uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kMD5_K[i] + m[g], kMD5_S[i]);
        a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

// Both jokers count as 21. That is the last position of the deck, so a card's value can index the
// deck directly.
int cardValue(uint8_t card)
{
    return card >= kJOKER_A ? 21 : card;
}

int find(const Deck& deck, uint8_t card)
{
    for (int i = 0; i < kDECK_SIZE; ++i)
        if (deck.card[i] == card)
            return i;
    return -1;
}

bool isDigits(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A short key fails inside the loop, since its terminator is not a hexadecimal digit, so nothing
// past the terminator is read. The last test refuses longer keys.
bool validKey(const char* key)
{
    if (key == nullptr)
        return false;
    for (int i = 0; i < kKEY_LENGTH; ++i)
        if (hex2int(key[i]) < 0)
            return false;
    return key[kKEY_LENGTH] == '\0';
}

// A longer prefix is accepted, but only its first five characters go into the code.
bool validPrefix(const char* prefix)
{
    if (prefix == nullptr)
        return false;
    for (int i = 0; i < kPREFIX_LENGTH; ++i)
        if (prefix[i] == '\0')
            return false;
    return true;
}

// Shared by both directions, which draw the same keystream and differ only in adding or
// subtracting it. Input and key are checked before the first write, so a refusal leaves out
// untouched. No terminator is written.
bool cipher(const char* keyDigits, const char* in, int length, char* out, bool forward)
{
    if (keyDigits == nullptr || in == nullptr || out == nullptr || length < 0 ||
        !isDigits(in, length))
        return false;
    for (const char* k = keyDigits; *k != '\0'; ++k)
        if (*k < '0' || *k > '9')
            return false;
    Deck deck;
    create_deck(deck, keyDigits);
    for (int i = 0; i < length; ++i) {
        const int k = (hash_deck(deck) - 1) % 10;
        const int d = in[i] - '0';
        // Card 7 gives k = 6: digit 5 becomes (5 + 7) % 10 = 2, and back (2 - 7 + 20) % 10 = 5.
        // The 20 keeps the left side of % from going negative, as d - k - 1 can be as low as -10.
        out[i] = char('0' + (forward ? (d + k + 1) % 10 : (d - k - 1 + 20) % 10));
    }
    return true;
}

} // namespace

void md5(const void* data, uint64_t size, uint8_t digest[16])
{
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    for (; done + 64 <= size; done += 64)
        md5Block(h, bytes + done);
    uint8_t tail[128] = {0};
    const size_t rest = size_t(size - done);
    if (rest > 0)
        std::memcpy(tail, bytes + done, rest);
    tail[rest] = 0x80;
    // The padding needs nine bytes after the rest: the 0x80 mark and the 8-byte bit count. A rest
    // of 55 still fits one block, while 56 needs a second, which is why tail holds 128 bytes.
    const size_t blocks = rest + 9 <= 64 ? 1 : 2;
    const uint64_t bits = size * 8;
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 8 + size_t(i)] = uint8_t(bits >> (8 * i));
    for (size_t b = 0; b < blocks; ++b)
        md5Block(h, tail + 64 * b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(h[i] >> (8 * j));
}

// out needs width + 1 bytes. Digits are filled from the right, so 42 with width 8 gives
// "00000042", and a larger number loses its leading digits.
void ac_itoa(uint64_t v, int width, char* out)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
    out[width] = '\0';
}

int hex2int(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key beginning "3a" puts digest[3] first and digest[10] second. Key digits may repeat, so some
// digest bytes can be used twice and others not at all. The arrays must not overlap, because
// digest is still read while projected is filled.
bool project_hash(const uint8_t digest[16], const char* key, uint8_t projected[16])
{
    if (!validKey(key))
        return false;
    for (int i = 0; i < 16; ++i)
        projected[i] = digest[hex2int(key[i])];
    return true;
}

void init_deck(Deck& deck)
{
    for (int i = 0; i < kDECK_SIZE; ++i)
        deck.card[i] = uint8_t(i + 1);
}

// Moves the joker one place down by swapping it with the next card. From the bottom it goes to
// position 1, under the top card, as if the deck were a ring whose top card stays in place.
void move_card(Deck& deck, uint8_t joker)
{
    const int p = find(deck, joker);
    if (p < 0)
        return;
    if (p == kDECK_SIZE - 1) {
        for (int i = kDECK_SIZE - 1; i > 1; --i)
            deck.card[i] = deck.card[i - 1];
        deck.card[1] = joker;
    } else {
        deck.card[p] = deck.card[p + 1];
        deck.card[p + 1] = joker;
    }
}

// Moves the top n cards to just above the bottom card, which stays put.
void cut_deck(Deck& deck, int n)
{
    if (n <= 0 || n >= kDECK_SIZE - 1)
        return; // nothing moves (all but the bottom card is the same deck)
    Deck out;
    int at = 0;
    for (int i = n; i < kDECK_SIZE - 1; ++i)
        out.card[at++] = deck.card[i];
    for (int i = 0; i < n; ++i)
        out.card[at++] = deck.card[i];
    out.card[kDECK_SIZE - 1] = deck.card[kDECK_SIZE - 1];
    deck = out;
}

// Exchanges the cards above the upper joker with those below the lower one; the jokers and what
// lies between them keep their order. Both jokers must be in the deck, which holds because
// init_deck deals each card once and the other steps only rearrange them.
void swap_outside_joker(Deck& deck)
{
    int a = find(deck, kJOKER_A), b = find(deck, kJOKER_B);
    if (a > b) {
        const int t = a;
        a = b;
        b = t;
    }
    Deck out;
    int at = 0;
    for (int i = b + 1; i < kDECK_SIZE; ++i)
        out.card[at++] = deck.card[i];
    for (int i = a; i <= b; ++i)
        out.card[at++] = deck.card[i];
    for (int i = 0; i < a; ++i)
        out.card[at++] = deck.card[i];
    deck = out;
}

void cut_by_bottom_card_num(Deck& deck)
{
    cut_deck(deck, cardValue(deck.card[kDECK_SIZE - 1]));
}

int get_num_of_top_card_num(const Deck& deck)
{
    return cardValue(deck.card[0]);
}

// From a fresh deck the joker moves give 1, 22, 2 to 20, 21; the outside swap gives 22, 2 to 20,
// 21, 1; the cut by 1 gives 2 to 20, 21, 22, 1. The top card 2 then points at position 2, which
// holds 4. If a joker is pointed at, a whole new round runs on the changed deck.
int hash_deck(Deck& deck)
{
    for (;;) {
        move_card(deck, kJOKER_A);
        move_card(deck, kJOKER_B);
        move_card(deck, kJOKER_B);
        swap_outside_joker(deck);
        cut_by_bottom_card_num(deck);
        const uint8_t card = deck.card[get_num_of_top_card_num(deck)];
        if (card < kJOKER_A)
            return card;
    }
}

// Each digit costs one full round, whose card is dropped, and a cut of 1 to 10 cards. The + 1
// makes the digit 0 cut as well.
void create_deck(Deck& deck, const char* keyDigits)
{
    init_deck(deck);
    for (const char* k = keyDigits; *k != '\0'; ++k) {
        hash_deck(deck);
        cut_deck(deck, (*k - '0') + 1);
    }
}

bool encode(const char* keyDigits, const char* in, int length, char* out)
{
    return cipher(keyDigits, in, length, out, true);
}

bool decode(const char* keyDigits, const char* in, int length, char* out)
{
    return cipher(keyDigits, in, length, out, false);
}

} // namespace accesscode

using namespace accesscode;

int ACKEY_EncodeAccessCode(int number, const char* prefix, const char* key, char* code)
{
    if (code == nullptr || !validKey(key) || !validPrefix(prefix))
        return 1;
    char text[9];
    // Only eight digits are kept, so ids must be below 100000000 to come back unchanged: 123456789
    // is coded as 23456789.
    ac_itoa(uint32_t(number), 8, text);
    uint8_t digest[16], p[16];
    md5(text, 8, digest);
    project_hash(digest, key, p);
    // P as one little-endian 128-bit number, cut into 23-bit pieces from bit 0.
    uint64_t low = 0, high = 0;
    for (int i = 0; i < 8; ++i) {
        low |= uint64_t(p[i]) << (8 * i);
        high |= uint64_t(p[8 + i]) << (8 * i);
    }
    uint32_t check = 0;
    // Six pieces start at bits 0, 23, 46, 69, 92 and 115, the last only 13 bits long. The piece at
    // 46 takes 18 bits from low and 5 from high. Bit 0 has its own case because high << 64 would
    // be undefined.
    for (int bit = 0; bit < 128; bit += 23) {
        uint64_t piece;
        if (bit >= 64)
            piece = high >> (bit - 64);
        else if (bit == 0)
            piece = low;
        else
            piece = (low >> bit) | (high << (64 - bit));
        check ^= uint32_t(piece & 0x7FFFFF);
    }
    char checkText[8];
    // The check is below 2^23 = 8388608, so seven digits always hold it.
    ac_itoa(check, 7, checkText);
    char enciphered[8];
    encode(checkText, text, 8, enciphered);
    std::memcpy(code, prefix, kPREFIX_LENGTH);
    std::memcpy(code + 5, enciphered, 8);
    std::memcpy(code + 13, checkText, 7);
    code[kCODE_LENGTH] = '\0';
    return 0;
}

int ACKEY_DecodeAccessCode(const char* code, const char* prefix, const char* key, int* number)
{
    if (code == nullptr || number == nullptr || !validKey(key) || !validPrefix(prefix))
        return 2;
    // Stops at an early terminator, so a short code is refused before later characters are read.
    for (int i = 0; i < kCODE_LENGTH; ++i)
        if (code[i] == '\0')
            return 2;
    if (code[kCODE_LENGTH] != '\0' || !isDigits(code + 5, 15))
        return 2;
    char checkText[8];
    std::memcpy(checkText, code + 13, 7);
    checkText[7] = '\0';
    char plain[9];
    decode(checkText, code + 5, 8, plain);
    plain[8] = '\0';
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value * 10 + uint32_t(plain[i] - '0');
    char again[kCODE_LENGTH + 1];
    // Encoding the deciphered id again tests the prefix, the id digits and the check digits in one
    // comparison. *number is written only after it matches.
    if (ACKEY_EncodeAccessCode(int(value), prefix, key, again) != 0 ||
        std::memcmp(again, code, kCODE_LENGTH) != 0)
        return 2;
    *number = int(value);
    return 0;
}

// Hashes the id XOR the constant as four big-endian bytes, applies the key's byte selection, and
// XORs the 16 selected bytes together as four big-endian words. *value is left alone when the key
// is refused.
int ACKEY_CreateIcKey(int number, uint32_t constant, const char* key, int* value)
{
    if (value == nullptr || !validKey(key))
        return 1;
    const uint32_t v = uint32_t(number) ^ constant;
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    uint8_t digest[16], p[16];
    md5(bytes, 4, digest);
    project_hash(digest, key, p);
    uint32_t out = 0;
    for (int w = 0; w < 4; ++w)
        out ^= uint32_t(p[4 * w]) << 24 | uint32_t(p[4 * w + 1]) << 16 | uint32_t(p[4 * w + 2]) << 8 |
               uint32_t(p[4 * w + 3]);
    *value = int(out);
    return 0;
}
