#pragma once
// Integer arithmetic of the font engine. Outline coordinates are 26.6 (n / 64), factors 16.16
// (n / 65536); products that do not fit 32 bits go through tagWide, a 64-bit value of two
// 32-bit words. Only 16 x 16-bit products and 32-bit divisions are used, so the routines run on
// a 32-bit integer unit. Their status results are 0 success, 4 division by zero, 6 overflow.
#include <cstdint>

typedef int32_t Fixed; // 16.16

enum : int32_t {
    kFgMathOk = 0,
    kFgMathDivideByZero = 4,
    kFgMathOverflow = 6,
};

// value = high * 2^32 + low, two's complement over both words.
struct tagWide
{
    int32_t high;
    uint32_t low;
};

// The 33 masks 2^i - 1 for i = 0 to 32 of the long division.
extern const uint32_t ms_32_lo_mask[33];

// Rounded to nearest, halves away from zero; 0 when the rounded magnitude exceeds 0x7FFFFFFF.
Fixed FixMul(Fixed a, Fixed b);
// a * b / c with an exact 64-bit intermediate; remainder optional (truncates when given).
int32_t m_gFixed_mul_div(int32_t a, int32_t b, int32_t c, int32_t* result, int32_t* remainder);

void m_wide_add(const tagWide* a, const tagWide* b, tagWide* sum);
void m_wide_sub(const tagWide* a, const tagWide* b, tagWide* difference);
int32_t m_wide_mul(int32_t a, int32_t b, tagWide* product);
int32_t m_wide_mul_wl(const tagWide* a, int32_t b, tagWide* product);
int32_t m_wide_div_wl(const tagWide* a, int32_t d, tagWide* quotient, int32_t* remainder);
