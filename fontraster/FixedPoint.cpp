#include "fontraster/FixedPoint.h"

// The routines work on magnitudes and apply the sign at the end. On this 64-bit target the
// 64-bit intermediates are native; the results (rounding, overflow and division-by-zero rules)
// are those of the 16 x 16-bit and shift-and-divide forms.

const uint32_t ms_32_lo_mask[33] = {
    0x00000000, 0x00000001, 0x00000003, 0x00000007, 0x0000000F, 0x0000001F, 0x0000003F,
    0x0000007F, 0x000000FF, 0x000001FF, 0x000003FF, 0x000007FF, 0x00000FFF, 0x00001FFF,
    0x00003FFF, 0x00007FFF, 0x0000FFFF, 0x0001FFFF, 0x0003FFFF, 0x0007FFFF, 0x000FFFFF,
    0x001FFFFF, 0x003FFFFF, 0x007FFFFF, 0x00FFFFFF, 0x01FFFFFF, 0x03FFFFFF, 0x07FFFFFF,
    0x0FFFFFFF, 0x1FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF,
};

namespace {

inline uint32_t magnitude(int32_t v)
{
    // -2^31 has the magnitude 2^31 as an unsigned value.
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

inline uint64_t wideBits(const tagWide* w)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(w->high)) << 32) | w->low;
}

inline void setWide(tagWide* w, uint64_t bits)
{
    w->high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    w->low = static_cast<uint32_t>(bits);
}

inline uint64_t negateBits(uint64_t bits)
{
    return ~bits + 1;
}

} // namespace

Fixed FixMul(Fixed a, Fixed b)
{
    if (a == 0 || b == 0)
        return 0;
    const uint64_t product = static_cast<uint64_t>(magnitude(a)) * magnitude(b);
    const uint64_t rounded = (product + 0x8000) >> 16;
    if (rounded > 0x7FFFFFFF)
        return 0;
    const int32_t value = static_cast<int32_t>(rounded);
    return (a < 0) != (b < 0) ? -value : value;
}

int32_t m_gFixed_mul_div(int32_t a, int32_t b, int32_t c, int32_t* result, int32_t* remainder)
{
    if (remainder)
        *remainder = 0;
    if (a == 0 || b == 0) {
        *result = 0;
        return kFgMathOk;
    }
    if (c == 0) {
        *result = 0x7FFFFFFF;
        return kFgMathDivideByZero;
    }
    const uint64_t product = static_cast<uint64_t>(magnitude(a)) * magnitude(b);
    const uint64_t divisor = magnitude(c);
    uint64_t q = product / divisor;
    const uint64_t r = product % divisor;
    const bool productNegative = (a < 0) != (b < 0);
    if (remainder) {
        *remainder = productNegative ? -static_cast<int32_t>(r) : static_cast<int32_t>(r);
    } else if (2 * r >= divisor) {
        ++q;
    }
    if (q > 0x7FFFFFFF) {
        *result = 0x7FFFFFFF;
        return kFgMathOverflow;
    }
    const bool negative = productNegative != (c < 0);
    *result = negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
    return kFgMathOk;
}

void m_wide_add(const tagWide* a, const tagWide* b, tagWide* sum)
{
    setWide(sum, wideBits(a) + wideBits(b));
}

void m_wide_sub(const tagWide* a, const tagWide* b, tagWide* difference)
{
    setWide(difference, wideBits(a) - wideBits(b));
}

int32_t m_wide_mul(int32_t a, int32_t b, tagWide* product)
{
    const uint64_t m = static_cast<uint64_t>(magnitude(a)) * magnitude(b);
    setWide(product, (a < 0) != (b < 0) ? negateBits(m) : m);
    return kFgMathOk;
}

int32_t m_wide_mul_wl(const tagWide* a, int32_t b, tagWide* product)
{
    const uint64_t bits = wideBits(a);
    if (bits == 0 || b == 0) {
        setWide(product, 0);
        return kFgMathOk;
    }
    const bool aNegative = a->high < 0;
    const uint64_t ma = aNegative ? negateBits(bits) : bits;
    const uint64_t mb = magnitude(b);
    // 64 x 32 bits as two 32 x 32-bit products; the high one must stay within 2^31 - 1 once
    // the low one's carry is added.
    const uint64_t lowPart = (ma & 0xFFFFFFFFu) * mb;
    const uint64_t highPart = (ma >> 32) * mb + (lowPart >> 32);
    if (highPart > 0x7FFFFFFF)
        return kFgMathOverflow;
    const uint64_t m = (highPart << 32) | (lowPart & 0xFFFFFFFFu);
    setWide(product, aNegative != (b < 0) ? negateBits(m) : m);
    return kFgMathOk;
}

int32_t m_wide_div_wl(const tagWide* a, int32_t d, tagWide* quotient, int32_t* remainder)
{
    const uint64_t bits = wideBits(a);
    if (bits == 0) {
        setWide(quotient, 0);
        if (remainder)
            *remainder = 0;
        return kFgMathOk;
    }
    if (d == 0)
        return kFgMathDivideByZero;
    const bool aNegative = a->high < 0;
    const uint64_t ma = aNegative ? negateBits(bits) : bits;
    const uint64_t md = magnitude(d);
    uint64_t q = ma / md;
    const uint64_t r = ma % md;
    if (remainder)
        *remainder = aNegative ? -static_cast<int32_t>(r) : static_cast<int32_t>(r);
    else if (2 * r >= md)
        ++q;
    setWide(quotient, aNegative != (d < 0) ? negateBits(q) : q);
    return kFgMathOk;
}
