#pragma once
// An unsigned integer of up to 201 words of 32 bits, stored inline (no heap), for the 512-bit RSA
// step of the server certification. Words are least significant first; `length` counts the
// significant words and is at least 1 (zero is length 1 with word 0 clear). Every operation keeps
// the length normalised.
//
// Capacity: a result that would need more than kMAX_WORDS words keeps its low kMAX_WORDS words
// (arithmetic modulo 2^6432) and the operation returns false; nothing is written past the words.
// Division by zero and a zero modulus are refused the same way (see getDivide, getExpMod).
// Byte conversions are little-endian: byte 0 is the least significant byte.
#include <cstdint>

class VLONG
{
public:
    static constexpr int32_t kMAX_WORDS = 201;

    uint32_t words[kMAX_WORDS];
    int32_t length;

    // Zero: a value read before any set operation is still a defined number.
    VLONG() { setZero(); }

    void setZero();

    // ---- Arithmetic (receiver-free forms take the destination first) ----
    // Multiply by 16 or 256 in place; the length grows when bits leave the top word.
    bool shiftLeft4();
    bool shiftLeft8();
    // a = a + b.
    static bool setAbsAdd(VLONG* a, const VLONG* b);
    // a = a - b; refused (false, a unchanged) when a < b.
    static bool setAbsSub(VLONG* a, const VLONG* b);
    // Index of the highest set bit, -1 for zero.
    int32_t getLeftFlag() const;
    // this = a << n; `a` may be the receiver.
    bool setLeftShift(const VLONG* a, uint32_t n);
    // 1 when a > b, -1 when a < b, 0 when equal.
    static int32_t Cmp(const VLONG* a, const VLONG* b);
    // this = a * b (schoolbook over 64-bit partial products); `a` or `b` may be the receiver.
    bool getProduct(const VLONG* a, const VLONG* b);
    // this = a / b and *r = a % b (long division a word at a time). When a < b the quotient is 0
    // and *r = a. Division by zero is refused: false, quotient 0 and *r = a. `r` must not be the
    // receiver; either may alias `a` or `b`.
    bool getDivide(const VLONG* a, const VLONG* b, VLONG* r);
    // this = base ^ exponent mod modulus, right to left over the exponent's bits. `yield` runs
    // after the step of every bit index that is a positive multiple of 16 (about 31 times for a
    // 512-bit exponent), so that a job thread leaves the processor to the frame loop; null runs
    // none. A zero modulus is refused: false and the receiver 0. Modulus 1 gives 0.
    bool getExpMod(const VLONG* base, const VLONG* exponent, const VLONG* modulus,
                   void (*yield)() = &VLONG::sleepYield);
    // The default yield: sleeps 1 millisecond.
    static void sleepYield();

    // ---- Bytes and texts ----
    // Value from `n` little-endian bytes; false (low words kept) when they hold more than
    // kMAX_WORDS words of value.
    bool setFromByteData(const unsigned char* bytes, uint32_t n);
    // The `n` low bytes, little-endian; bytes beyond the value are 0.
    void setIntoByteDataN(unsigned char* bytes, uint32_t n) const;
    // The bytes up to the highest non-zero one (at least one byte); returns the count, at most
    // kMAX_WORDS * 4.
    uint32_t setIntoByteData(unsigned char* bytes) const;
    // Value from a zero-terminated decimal or hexadecimal text: each character multiplies by the
    // base and adds its digit; a character that is no digit adds 0. False when the value
    // overflowed (low words kept).
    bool setFromCharDEC(const unsigned char* text);
    bool setFromCharHEX(const unsigned char* text);
    // Zero-terminated decimal text, most significant digit first (at most kMAX_DEC_CHARS bytes
    // with the terminator), or lower-case hexadecimal without leading zeros (kMAX_HEX_CHARS).
    static constexpr int32_t kMAX_DEC_CHARS = 1937 + 1; // 2^6432 has 1937 digits
    static constexpr int32_t kMAX_HEX_CHARS = kMAX_WORDS * 8 + 1;
    void setStrDEC(unsigned char* text) const;
    void setStrHEX(unsigned char* text) const;
    // Debug output to standard output, each ending with a line feed: the decimal text; the used
    // words as "%08x" from the top; all words as "%08x" from the top, then ", %d" with the length.
    void printDEC() const;
    void printHEX() const;
    void printHEX_DATA() const;

private:
    // Drops leading zero words down to length 1.
    void normalise();
};
