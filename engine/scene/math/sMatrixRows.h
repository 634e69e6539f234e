#pragma once

// Four-wide row arithmetic shared by the matrix products. Private to the math sources: it pulls
// in the SSE intrinsics, which the public headers keep out.

#include <xmmintrin.h>

namespace _sSerial::detail {

// The implied fourth row (0, 0, 0, 1) of a 3x4 matrix.
inline __m128 impliedRow()
{
    return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
}

// One result row: (a0*B0 + a1*B1) + (a2*B2 + a3*B3), each element of the left row broadcast
// over a whole right row. The grouping is part of the result's rounding.
inline __m128 mulRow(__m128 a, __m128 b0, __m128 b1, __m128 b2, __m128 b3)
{
    const __m128 a0 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 a2 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 a3 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, b0), _mm_mul_ps(a1, b1)),
                      _mm_add_ps(_mm_mul_ps(a2, b2), _mm_mul_ps(a3, b3)));
}

} // namespace _sSerial::detail
