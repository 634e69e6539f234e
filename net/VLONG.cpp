/*
 * Arithmetic on unsigned integers of bounded size, held as 32-bit words with the lowest first, up
 * to modular exponentiation and conversion to and from bytes and text. The methods are thin layers
 * over raw word-array helpers: products and remainders are formed in stack arrays and copied into
 * the object last, which lets operands and result be the same object. getExpMod alternates
 * multiplication or squaring with long division by a divisor prepared once. Many operations return
 * false when the result does not fit, and then usually keep the low words.
 */
#include "net/VLONG.h"

#include "core/dravik/Thread.h"

#include <cstdio>
#include <cstring>

// Invariant of every value: words at and above `length` are 0, so that an operation may read a
// shorter operand's missing words as zeros and a result only clears what its predecessor used.

namespace {

constexpr int32_t kMAX = VLONG::kMAX_WORDS;

// The used length of a value, kept within the words even if a caller wrote a stray length.
inline int32_t usedLength(const VLONG* v)
{
    int32_t n = v->length;
    if (n < 1) {
        return 1;
    }
    return n > kMAX ? kMAX : n;
}

// Significant words of a raw array, at least 1.
inline int32_t significant(const uint32_t* w, int32_t n)
{
    while (n > 1 && w[n - 1] == 0) {
        --n;
    }
    return n;
}

// Copies `n` words into v (n <= kMAX) and clears what the old value used above them.
void assignWords(VLONG* v, const uint32_t* w, int32_t n)
{
    // The old length is read before it is overwritten, since it tells how far stale words reach.
    // memmove is needed because w may be v's own words.
    const int32_t old = usedLength(v);
    n = significant(w, n);
    std::memmove(v->words, w, size_t(n) * sizeof(uint32_t));
    if (old > n) {
        std::memset(v->words + n, 0, size_t(old - n) * sizeof(uint32_t));
    }
    v->length = n;
}

// out[0 .. la + lb) = a * b; out must not overlap a or b.
void multiplyWords(const uint32_t* a, int32_t la, const uint32_t* b, int32_t lb, uint32_t* out)
{
    std::memset(out, 0, size_t(la + lb) * sizeof(uint32_t));
    for (int32_t i = 0; i < la; ++i) {
        const uint64_t ai = a[i];
        if (ai == 0) {
            continue;
        }
        uint64_t carry = 0;
        uint32_t* row = out + i;
        for (int32_t j = 0; j < lb; ++j) {
            // Cannot overflow: (2^32 - 1)^2 plus two further values of at most 2^32 - 1 is exactly
            // 2^64 - 1.
            const uint64_t t = ai * b[j] + row[j] + carry;
            row[j] = uint32_t(t);
            carry = t >> 32;
        }
        // Plain assignment is enough, as earlier rows reached only the word below this one.
        row[lb] = uint32_t(carry);
    }
}

// out[0 .. 2n) = a * a: each cross product once, doubled, then the squares on the diagonal.
void squareWords(const uint32_t* a, int32_t n, uint32_t* out)
{
    std::memset(out, 0, size_t(2 * n) * sizeof(uint32_t));
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t ai = a[i];
        uint64_t carry = 0;
        uint32_t* row = out + i;
        for (int32_t j = i + 1; j < n; ++j) {
            const uint64_t t = ai * a[j] + row[j] + carry;
            row[j] = uint32_t(t);
            carry = t >> 32;
        }
        row[n] = uint32_t(carry);
    }
    // Doubling shifts the whole array left by one bit. Nothing is lost at the top, because twice
    // the cross products never exceeds the square, which fits 2n words.
    uint32_t top = 0;
    for (int32_t k = 0; k < 2 * n; ++k) {
        const uint32_t w = out[k];
        out[k] = (w << 1) | top;
        top = w >> 31;
    }
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t sq = uint64_t(a[i]) * a[i];
        uint64_t t = uint64_t(out[2 * i]) + uint32_t(sq) + carry;
        out[2 * i] = uint32_t(t);
        t = uint64_t(out[2 * i + 1]) + (sq >> 32) + (t >> 32);
        out[2 * i + 1] = uint32_t(t);
        carry = t >> 32;
    }
}

// A divisor prepared for long division: shifted left until its top bit is set, so that the
// quotient digit estimate from the top two dividend words is at most 2 too large.
struct Divisor
{
    uint32_t v[kMAX];
    int32_t n;
    uint32_t shift;

    // False for zero.
    bool prepare(const uint32_t* w, int32_t length)
    {
        n = significant(w, length);
        // Zero has to be refused before __builtin_clz, whose result is undefined for 0.
        if (n == 1 && w[0] == 0) {
            return false;
        }
        // A top word of 0x1234 has 19 leading zeros and becomes 0x91A00000.
        shift = uint32_t(__builtin_clz(w[n - 1]));
        // Handled apart because the general path would shift a 32-bit word right by 32, which is
        // undefined.
        if (shift == 0) {
            std::memcpy(v, w, size_t(n) * sizeof(uint32_t));
            return true;
        }
        for (int32_t i = n - 1; i > 0; --i) {
            v[i] = (w[i] << shift) | (w[i - 1] >> (32 - shift));
        }
        v[0] = w[0] << shift;
        return true;
    }
};

// Long division a word at a time: u (lu words, lu <= 2 * kMAX) by d. Writes the remainder into
// r (d.n words) and, when q is not null, the quotient into q (lu - d.n + 1 words, or 1 word 0
// when u has fewer words than d). `work` needs lu + 1 words.
void divideWords(const uint32_t* u, int32_t lu, const Divisor& d, uint32_t* q, uint32_t* r,
                 uint32_t* work)
{
    const int32_t n = d.n;
    lu = significant(u, lu);
    // A dividend with fewer words is smaller than the divisor, so it is itself the remainder,
    // padded with zeros to n words.
    if (lu < n) {
        std::memcpy(r, u, size_t(lu) * sizeof(uint32_t));
        std::memset(r + lu, 0, size_t(n - lu) * sizeof(uint32_t));
        if (q) {
            q[0] = 0;
        }
        return;
    }
    const uint32_t s = d.shift;
    // The dividend shifted by the divisor's shift, one word longer.
    uint32_t* un = work;
    // Dividend and divisor are scaled by the same power of two, which leaves the quotient
    // unchanged and scales the remainder; the end of the function shifts that back.
    if (s == 0) {
        std::memcpy(un, u, size_t(lu) * sizeof(uint32_t));
        un[lu] = 0;
    } else {
        un[lu] = u[lu - 1] >> (32 - s);
        for (int32_t i = lu - 1; i > 0; --i) {
            un[i] = (u[i] << s) | (u[i - 1] >> (32 - s));
        }
        un[0] = u[0] << s;
    }
    const uint32_t* v = d.v;
    // A one-word divisor has no second word for the estimate below, so it is divided directly. For
    // 7 / 3 the shift is 30: the dividend becomes 0x1C0000000, the divisor 0xC0000000, the digit
    // is 2 and the remainder 1 << 30, which shifts back to 1.
    if (n == 1) {
        const uint64_t v0 = v[0];
        uint64_t rem = un[lu];
        for (int32_t j = lu - 1; j >= 0; --j) {
            const uint64_t cur = (rem << 32) | un[j];
            const uint64_t digit = cur / v0;
            rem = cur - digit * v0;
            if (q) {
                q[j] = uint32_t(digit);
            }
        }
        r[0] = uint32_t(rem >> s);
        return;
    }
    const uint64_t vTop = v[n - 1];
    const uint64_t vNext = v[n - 2];
    // One quotient digit per pass, highest first. Before each pass the top n words of the current
    // window are less than the divisor or equal to it only in their leading part, so the true
    // digit fits 32 bits.
    for (int32_t j = lu - n; j >= 0; --j) {
        const uint64_t top = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = top / vTop;
        uint64_t rhat = top - qhat * vTop;
        // The second divisor word corrects the estimate from the top one. The range test comes
        // first, so the product is formed only when qhat fits 32 bits and cannot overflow.
        while (qhat > 0xFFFFFFFFull || qhat * vNext > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vTop;
            // Once rhat needs more than 32 bits the comparison could not succeed any more, and
            // shifting rhat left by 32 would lose bits.
            if (rhat > 0xFFFFFFFFull) {
                break;
            }
        }
        // un[j .. j + n] -= qhat * v
        uint64_t carry = 0;
        int64_t borrow = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * v[i] + carry;
            carry = p >> 32;
            const int64_t t = int64_t(un[i + j]) - int64_t(uint32_t(p)) + borrow;
            un[i + j] = uint32_t(t);
            // The arithmetic shift yields 0 or -1, which is added to the next word's difference.
            borrow = t >> 32;
        }
        const int64_t t = int64_t(un[j + n]) - int64_t(carry) + borrow;
        un[j + n] = uint32_t(t);
        if (t < 0) {
            // The estimate was one too large: add the divisor back once.
            --qhat;
            uint64_t c = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint64_t sum = uint64_t(un[i + j]) + v[i] + c;
                un[i + j] = uint32_t(sum);
                c = sum >> 32;
            }
            // The carry out of this addition cancels the borrow left in the top word, so the wrap
            // to 32 bits is intended.
            un[j + n] = uint32_t(uint64_t(un[j + n]) + c);
        }
        if (q) {
            q[j] = uint32_t(qhat);
        }
    }
    // The remainder is left in the low n words of the shifted dividend, and un[n] is 0 by now, so
    // the top word takes no bits from above.
    if (s == 0) {
        std::memcpy(r, un, size_t(n) * sizeof(uint32_t));
    } else {
        for (int32_t i = 0; i < n - 1; ++i) {
            r[i] = (un[i] >> s) | (un[i + 1] << (32 - s));
        }
        r[n - 1] = un[n - 1] >> s;
    }
}

// v = v * multiplier + addend; false when a carry leaves the top word.
bool multiplyAdd(VLONG* v, uint32_t multiplier, uint32_t addend)
{
    // Both factors and the carry stay below 2^32, so each step fits 64 bits. On overflow the low
    // kMAX words remain and the carry is dropped.
    const int32_t n = usedLength(v);
    uint64_t carry = addend;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t t = uint64_t(v->words[i]) * multiplier + carry;
        v->words[i] = uint32_t(t);
        carry = t >> 32;
    }
    v->length = n;
    if (carry == 0) {
        v->length = significant(v->words, n);
        return true;
    }
    if (n == kMAX) {
        v->length = significant(v->words, n);
        return false;
    }
    v->words[n] = uint32_t(carry);
    v->length = n + 1;
    return true;
}

// v = v / divisor; returns the remainder.
uint32_t divideSmall(VLONG* v, uint32_t divisor)
{
    const int32_t n = usedLength(v);
    uint64_t rem = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        // rem is below the divisor, so the quotient of each step fits one word. Dividing 2^32 by
        // 10, the top word 1 gives digit 0 and rem 1, then the low word becomes 429496729 with
        // remainder 6. The divisor must not be 0.
        const uint64_t cur = (rem << 32) | v->words[i];
        v->words[i] = uint32_t(cur / divisor);
        rem = cur % divisor;
    }
    v->length = significant(v->words, n);
    return uint32_t(rem);
}

// A character that is no digit of the base counts as 0 but still takes a place: decimal "1x2"
// reads as 102.
inline int digitValue(unsigned char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value >= 0 && value < base ? value : 0;
}

// Text to value, up to `perChunk` digits folded into one multiply-add (base^perChunk fits 32 bits).
bool fromText(VLONG* v, const unsigned char* text, int base, int perChunk)
{
    v->setZero();
    if (!text) {
        return true;
    }
    bool exact = true;
    while (*text) {
        uint32_t multiplier = 1;
        uint32_t chunk = 0;
        for (int k = 0; k < perChunk && *text; ++k, ++text) {
            // The multiplier grows with the digits actually taken, so a short last chunk scales
            // correctly: "1234567890" is 123456789, then times 10 plus 0.
            multiplier *= uint32_t(base);
            chunk = chunk * uint32_t(base) + uint32_t(digitValue(*text, base));
        }
        // multiplyAdd stands first so that it still runs after an overflow; the value then holds
        // the low words of the whole text.
        exact = multiplyAdd(v, multiplier, chunk) && exact;
    }
    return exact;
}

} // namespace

void VLONG::setZero()
{
    std::memset(words, 0, sizeof(words));
    length = 1;
}

void VLONG::normalise()
{
    length = significant(words, usedLength(this));
}

bool VLONG::shiftLeft4()
{
    return setLeftShift(this, 4);
}

bool VLONG::shiftLeft8()
{
    return setLeftShift(this, 8);
}

// Adds b into a. Words of a above its length are read when b is longer, which relies on their
// being 0. A carry out of the last word is dropped and reported as false.
bool VLONG::setAbsAdd(VLONG* a, const VLONG* b)
{
    const int32_t la = usedLength(a);
    const int32_t lb = usedLength(b);
    const int32_t n = la > lb ? la : lb;
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t t = uint64_t(a->words[i]) + (i < lb ? b->words[i] : 0u) + carry;
        a->words[i] = uint32_t(t);
        carry = t >> 32;
    }
    if (carry != 0 && n < kMAX) {
        a->words[n] = uint32_t(carry);
        a->length = n + 1;
        return true;
    }
    a->length = significant(a->words, n);
    return carry == 0;
}

bool VLONG::setAbsSub(VLONG* a, const VLONG* b)
{
    // Comparing first leaves a untouched when the result would be negative, and guarantees that no
    // borrow remains after the last word of a.
    if (Cmp(a, b) < 0) {
        return false;
    }
    const int32_t la = usedLength(a);
    const int32_t lb = usedLength(b);
    int64_t borrow = 0;
    for (int32_t i = 0; i < la; ++i) {
        const int64_t t = int64_t(a->words[i]) - int64_t(i < lb ? b->words[i] : 0u) + borrow;
        a->words[i] = uint32_t(t);
        borrow = t >> 32;
    }
    a->length = significant(a->words, la);
    return true;
}

// Index of the highest set bit, or -1 for zero: 256 gives 8, and a value whose second word is 1
// with none above gives 32.
int32_t VLONG::getLeftFlag() const
{
    const int32_t n = significant(words, usedLength(this));
    if (words[n - 1] == 0) {
        return -1;
    }
    return (n - 1) * 32 + 31 - __builtin_clz(words[n - 1]);
}

bool VLONG::setLeftShift(const VLONG* a, uint32_t n)
{
    const int32_t la = significant(a->words, usedLength(a));
    const int32_t old = usedLength(this);
    // Zero is tested before the range check, because shifting it by any amount loses nothing.
    if (la == 1 && a->words[0] == 0) {
        setZero();
        return true;
    }
    if (n >= uint32_t(kMAX) * 32) {
        setZero();
        return false;
    }
    const int32_t wordShift = int32_t(n / 32);
    const uint32_t bitShift = n % 32;
    bool exact = true;
    // Top down, so that a == this is read before it is overwritten.
    int32_t top = la + wordShift; // index of the word that takes the top word's high bits
    // Shifting 0x80000001 by 4 spills 8 into the next word and leaves 0x10 in the lowest. A bit
    // shift of 0 takes the other branch, since a right shift by 32 is undefined; the word is
    // cleared there because the length scan below reads it.
    if (bitShift != 0) {
        const uint32_t spill = a->words[la - 1] >> (32 - bitShift);
        if (top < kMAX) {
            words[top] = spill;
        } else if (spill != 0) {
            exact = false;
        }
    } else if (top < kMAX) {
        words[top] = 0;
    }
    for (int32_t i = la - 1; i >= 0; --i) {
        uint32_t w = a->words[i] << bitShift;
        if (bitShift != 0 && i > 0) {
            w |= a->words[i - 1] >> (32 - bitShift);
        }
        const int32_t at = i + wordShift;
        if (at < kMAX) {
            words[at] = w;
        } else if (w != 0) {
            exact = false;
        }
    }
    const int32_t low = wordShift < kMAX ? wordShift : kMAX;
    // The vacated low words are cleared only now, as in a shift in place they held source words
    // until the loop had read them.
    std::memset(words, 0, size_t(low) * sizeof(uint32_t));
    int32_t n2 = top + 1 < kMAX ? top + 1 : kMAX;
    if (old > n2) {
        std::memset(words + n2, 0, size_t(old - n2) * sizeof(uint32_t));
    }
    length = significant(words, n2);
    return exact;
}

// Missing words count as 0, so operands with leading zero words or different lengths still compare
// by value.
int32_t VLONG::Cmp(const VLONG* a, const VLONG* b)
{
    const int32_t la = usedLength(a);
    const int32_t lb = usedLength(b);
    for (int32_t i = (la > lb ? la : lb) - 1; i >= 0; --i) {
        const uint32_t wa = i < la ? a->words[i] : 0u;
        const uint32_t wb = i < lb ? b->words[i] : 0u;
        if (wa != wb) {
            return wa > wb ? 1 : -1;
        }
    }
    return 0;
}

bool VLONG::getProduct(const VLONG* a, const VLONG* b)
{
    const int32_t la = significant(a->words, usedLength(a));
    const int32_t lb = significant(b->words, usedLength(b));
    uint32_t product[2 * kMAX];
    // Compares addresses, not values: equal numbers in two objects take the general path and give
    // the same product.
    if (a == b) {
        squareWords(a->words, la, product);
    } else {
        multiplyWords(a->words, la, b->words, lb, product);
    }
    int32_t n = significant(product, la + lb);
    const bool exact = n <= kMAX;
    // The product was built in a separate array, so this may be a or b. When too large, its low
    // kMAX words are kept.
    assignWords(this, product, exact ? n : kMAX);
    return exact;
}

bool VLONG::getDivide(const VLONG* a, const VLONG* b, VLONG* r)
{
    const int32_t la = significant(a->words, usedLength(a));
    Divisor d;
    // Division by zero reports false with quotient 0 and the dividend as remainder. The remainder
    // is copied before setZero, because this may be the dividend.
    if (!d.prepare(b->words, usedLength(b))) {
        if (r != a) {
            assignWords(r, a->words, la);
        }
        setZero();
        return false;
    }
    uint32_t quotient[kMAX];
    uint32_t remainder[kMAX];
    uint32_t work[kMAX + 1];
    divideWords(a->words, la, d, quotient, remainder, work);
    // Dividing 7 words by 3 yields up to 5 quotient words; assignWords trims a leading zero.
    const int32_t lq = la >= d.n ? la - d.n + 1 : 1;
    assignWords(this, quotient, lq);
    // Written after the quotient, so r has to be a different object from this or the quotient is
    // lost.
    assignWords(r, remainder, d.n);
    return true;
}

// Scans the exponent from its lowest bit, with square holding base^(2^i) mod modulus. For exponent
// 5 (binary 101) the result takes the base at bit 0 and base^4 at bit 2. The object is written
// only at the end, so it may also be one of the operands.
bool VLONG::getExpMod(const VLONG* base, const VLONG* exponent, const VLONG* modulus,
                      void (*yield)())
{
    Divisor d;
    if (!d.prepare(modulus->words, usedLength(modulus))) {
        setZero();
        return false;
    }
    const int32_t n = d.n;
    // Values below the modulus have at most n words; products at most 2n.
    uint32_t result[kMAX] = {1};
    uint32_t square[kMAX];
    uint32_t product[2 * kMAX];
    uint32_t work[2 * kMAX + 1];
    int32_t lr = 1;
    // Everything is 0 modulo 1, and exponent 0 would otherwise return the initial 1 without a
    // single reduction.
    if (n == 1 && modulus->words[0] == 1) {
        result[0] = 0;
    }
    // Reducing the base first bounds both factors to n words, so that products fit the 2 * kMAX
    // array.
    divideWords(base->words, usedLength(base), d, nullptr, square, work);
    int32_t ls = significant(square, n);

    // An exponent of 0 gives -1 here and the loop does not run, leaving the result at 1.
    const int32_t top = exponent->getLeftFlag();
    for (int32_t i = 0; i <= top; ++i) {
        if ((exponent->words[i / 32] >> (i % 32)) & 1u) {
            multiplyWords(result, lr, square, ls, product);
            divideWords(product, lr + ls, d, nullptr, result, work);
            lr = significant(result, n);
        }
        // The square after the highest bit would go unused, so it is skipped.
        if (i < top) {
            squareWords(square, ls, product);
            divideWords(product, 2 * ls, d, nullptr, square, work);
            ls = significant(square, n);
        }
        // Called after bits 16, 32 and so on, letting a long exponentiation give up the processor;
        // null disables it.
        if (yield && i > 0 && i % 16 == 0) {
            yield();
        }
    }
    assignWords(this, result, lr);
    return true;
}

void VLONG::sleepYield()
{
    dravik::sleep(1000);
}

bool VLONG::setFromByteData(const unsigned char* bytes, uint32_t n)
{
    setZero();
    if (!bytes) {
        return true;
    }
    bool exact = true;
    const uint32_t capacity = uint32_t(kMAX) * 4;
    // Bytes beyond the capacity may be present as long as they are 0; otherwise the low part is
    // still loaded and false returned.
    for (uint32_t k = capacity; k < n; ++k) {
        if (bytes[k] != 0) {
            exact = false;
            break;
        }
    }
    const uint32_t take = n < capacity ? n : capacity;
    for (uint32_t k = 0; k < take; ++k) {
        // The lowest byte comes first: 01 02 becomes 0x0201. The OR depends on the words having
        // been zeroed above.
        words[k / 4] |= uint32_t(bytes[k]) << (8 * (k % 4));
    }
    length = significant(words, int32_t((take + 3) / 4 > 0 ? (take + 3) / 4 : 1));
    return exact;
}

// Writes exactly n bytes, lowest first, padding with zeros. If n is smaller than the value needs,
// the high bytes are left out without notice.
void VLONG::setIntoByteDataN(unsigned char* bytes, uint32_t n) const
{
    const uint32_t used = uint32_t(usedLength(this)) * 4;
    for (uint32_t k = 0; k < n; ++k) {
        bytes[k] = k < used ? (unsigned char)(words[k / 4] >> (8 * (k % 4))) : 0;
    }
}

uint32_t VLONG::setIntoByteData(unsigned char* bytes) const
{
    const int32_t bit = getLeftFlag();
    // 256 has its top bit at 8 and takes 2 bytes; zero still takes one.
    const uint32_t count = bit < 0 ? 1 : uint32_t(bit / 8 + 1);
    setIntoByteDataN(bytes, count);
    return count;
}

// Nine digits is the most a chunk can hold, as 10^9 fits 32 bits and 10^10 does not.
bool VLONG::setFromCharDEC(const unsigned char* text)
{
    return fromText(this, text, 10, 9);
}

// Seven digits give a multiplier of 16^7 = 2^28; with eight it would be 2^32 and wrap to 0.
bool VLONG::setFromCharHEX(const unsigned char* text)
{
    return fromText(this, text, 16, 7);
}

void VLONG::setStrDEC(unsigned char* text) const
{
    // Nine digits per division by 10^9, written backwards into a scratch text.
    VLONG rest;
    assignWords(&rest, words, usedLength(this));
    unsigned char scratch[kMAX_DEC_CHARS + 9];
    int32_t at = int32_t(sizeof(scratch));
    do {
        uint32_t chunk = divideSmall(&rest, 1000000000u);
        const bool last = rest.length == 1 && rest.words[0] == 0;
        // Inner chunks need all nine digits including zeros; the last stops at its highest nonzero
        // digit but writes at least one. So 10^9 gives nine zeros from the first chunk and a 1
        // from the second, and 0 gives "0".
        for (int k = 0; k < 9 && (!last || chunk != 0 || k == 0); ++k) {
            scratch[--at] = (unsigned char)('0' + chunk % 10);
            chunk /= 10;
        }
        if (last) {
            break;
        }
    } while (true);
    const size_t count = sizeof(scratch) - size_t(at);
    std::memcpy(text, scratch + at, count);
    text[count] = 0;
}

void VLONG::setStrHEX(unsigned char* text) const
{
    static const char kDigits[] = "0123456789abcdef";
    const int32_t n = significant(words, usedLength(this));
    int32_t at = 0;
    bool leading = true;
    for (int32_t i = n - 1; i >= 0; --i) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            const uint32_t digit = (words[i] >> shift) & 15u;
            // Zeros are dropped until the first nonzero digit; for the value 0 nothing is written
            // here and the test after the loop supplies the single "0".
            if (leading && digit == 0) {
                continue;
            }
            leading = false;
            text[at++] = (unsigned char)kDigits[digit];
        }
    }
    if (at == 0) {
        text[at++] = '0';
    }
    text[at] = 0;
}

void VLONG::printDEC() const
{
    unsigned char text[kMAX_DEC_CHARS];
    setStrDEC(text);
    std::printf("%s\n", reinterpret_cast<const char*>(text));
}

// Prints full words, so leading zeros appear, unlike in setStrHEX: 255 comes out as 000000ff.
void VLONG::printHEX() const
{
    for (int32_t i = usedLength(this) - 1; i >= 0; --i) {
        std::printf("%08x", words[i]);
    }
    std::printf("\n");
}

void VLONG::printHEX_DATA() const
{
    // Goes over the entire array rather than the used length, so a stray nonzero word above the
    // length becomes visible.
    for (int32_t i = kMAX - 1; i >= 0; --i) {
        std::printf("%08x", words[i]);
    }
    std::printf(", %d\n", length);
}
