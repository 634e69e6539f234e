// Fixed-point and wide arithmetic: rounding, overflow and division-by-zero rules.
#include "fontraster/FixedPoint.h"

#include <gtest/gtest.h>

namespace {

int64_t valueOf(const tagWide& w)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(w.high)) << 32)
                                | w.low);
}

tagWide wide(int64_t v)
{
    return {static_cast<int32_t>(static_cast<uint64_t>(v) >> 32), static_cast<uint32_t>(v)};
}

TEST(FixMul, RoundsHalvesAwayFromZeroAndGivesZeroOnOverflow)
{
    struct Row
    {
        int32_t a, b, want;
    };
    const Row rows[] = {
        {0x10000, 0x10000, 0x10000},
        {0x18000, 0x20000, 0x30000},
        {-0x18000, 0x20000, -0x30000},
        {1, 0x8000, 1},
        {-1, 0x8000, -1},
        {1, 0x7FFF, 0},
        {0x3FFFFFFF, 0x20000, 0x7FFFFFFE},
        {0x40000000, 0x20000, 0},
        {INT32_MIN, 0x10000, 0},
        {255 * (1 << 15), 0x1010101, 0},
        {0, 0x7FFFFFFF, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FixMul(r.a, r.b), r.want) << r.a << " x " << r.b;
}

TEST(MulDiv, RoundsOrTruncatesWithTheRemainderAndReportsStatus)
{
    struct Row
    {
        int32_t a, b, c;
        bool withRemainder;
        int32_t want, wantRemainder, status;
    };
    const Row rows[] = {
        {3, 5, 2, false, 8, 0, kFgMathOk},
        {3, 5, 2, true, 7, 1, kFgMathOk},
        {-7, 3, 4, true, -5, -1, kFgMathOk},
        {7, 3, -4, true, -5, 1, kFgMathOk},
        {-5, 1, 2, false, -3, 0, kFgMathOk},
        {-5, -1, -2, false, -3, 0, kFgMathOk},
        {1, 1, 0, false, 0x7FFFFFFF, 0, kFgMathDivideByZero},
        {0, 5, 0, false, 0, 0, kFgMathOk},
        {0x40000000, 2, 1, false, 0x7FFFFFFF, 0, kFgMathOverflow},
        {INT32_MIN, 1, 1, false, 0x7FFFFFFF, 0, kFgMathOverflow},
        {16843009, 255, 2, false, 0x7FFFFFFF, 0, kFgMathOverflow},
        {64000, 16, 1000, false, 1024, 0, kFgMathOk},
    };
    for (const Row& r : rows) {
        int32_t result = 12345;
        int32_t remainder = 12345;
        const int32_t status =
            m_gFixed_mul_div(r.a, r.b, r.c, &result, r.withRemainder ? &remainder : nullptr);
        EXPECT_EQ(status, r.status) << r.a << " " << r.b << " " << r.c;
        EXPECT_EQ(result, r.want) << r.a << " " << r.b << " " << r.c;
        if (r.withRemainder) {
            EXPECT_EQ(remainder, r.wantRemainder) << r.a << " " << r.b << " " << r.c;
        }
    }
}

TEST(Wide, AddSubAndMulAreExactOverBothWords)
{
    tagWide product;
    EXPECT_EQ(m_wide_mul(-65536, 65536, &product), kFgMathOk);
    EXPECT_EQ(product.high, -1);
    EXPECT_EQ(product.low, 0u);
    EXPECT_EQ(valueOf(product), -(int64_t(1) << 32));

    tagWide a = wide(int64_t(5) << 32), b = wide(int64_t(1) << 32), r;
    m_wide_sub(&a, &b, &r);
    EXPECT_EQ(valueOf(r), int64_t(4) << 32);
    a = wide(int64_t(1) << 32);
    b = wide(-1);
    m_wide_add(&a, &b, &r);
    EXPECT_EQ(r.high, 0);
    EXPECT_EQ(r.low, 0xFFFFFFFFu);
    // The sum may be one of the operands.
    m_wide_add(&a, &a, &a);
    EXPECT_EQ(valueOf(a), int64_t(2) << 32);
}

TEST(Wide, MulWlReportsOverflowBeyondTheSignedRange)
{
    tagWide a = wide(int64_t(1) << 62), p;
    EXPECT_EQ(m_wide_mul_wl(&a, 2, &p), kFgMathOverflow);
    a = wide((int64_t(1) << 62) - 1);
    EXPECT_EQ(m_wide_mul_wl(&a, 2, &p), kFgMathOk);
    EXPECT_EQ(valueOf(p), INT64_MAX - 1);
    a = wide(-123456789012LL);
    EXPECT_EQ(m_wide_mul_wl(&a, -7, &p), kFgMathOk);
    EXPECT_EQ(valueOf(p), 864197523084LL);
    a = wide(0);
    EXPECT_EQ(m_wide_mul_wl(&a, 5, &p), kFgMathOk);
    EXPECT_EQ(valueOf(p), 0);
}

TEST(Wide, DivWlRoundsOrTruncatesAndRefusesZero)
{
    struct Row
    {
        int64_t a;
        int32_t d;
        bool withRemainder;
        int64_t want;
        int32_t wantRemainder;
    };
    const Row rows[] = {
        {-7, 2, false, -4, 0},
        {-7, 2, true, -3, -1},
        {7, -2, true, -3, 1},
        {-(int64_t(1) << 32), 1, false, -(int64_t(1) << 32), 0},
        {(int64_t(1) << 40) + 3, 2, false, (int64_t(1) << 39) + 2, 0},
    };
    for (const Row& r : rows) {
        tagWide a = wide(r.a), q;
        int32_t remainder = 0;
        EXPECT_EQ(m_wide_div_wl(&a, r.d, &q, r.withRemainder ? &remainder : nullptr), kFgMathOk);
        EXPECT_EQ(valueOf(q), r.want) << r.a << " / " << r.d;
        if (r.withRemainder) {
            EXPECT_EQ(remainder, r.wantRemainder) << r.a << " / " << r.d;
        }
    }
    tagWide five = wide(5), untouched = wide(77);
    EXPECT_EQ(m_wide_div_wl(&five, 0, &untouched, nullptr), kFgMathDivideByZero);
    EXPECT_EQ(valueOf(untouched), 77);
    tagWide zero = wide(0);
    int32_t remainder = 9;
    EXPECT_EQ(m_wide_div_wl(&zero, 0, &untouched, &remainder), kFgMathOk);
    EXPECT_EQ(valueOf(untouched), 0);
    EXPECT_EQ(remainder, 0);
}

TEST(FixedPoint, LowMaskTableHoldsTwoToTheIMinusOne)
{
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(ms_32_lo_mask[i], (uint32_t(1) << i) - 1) << i;
    EXPECT_EQ(ms_32_lo_mask[32], 0xFFFFFFFFu);
}

} // namespace
