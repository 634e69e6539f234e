#include "engine/scene/math/sMatrix34.h"

#include "engine/scene/math/sMatrixRows.h"

namespace _sSerial {

_sMatrix34& _sMatrix34::setMul(const _sMatrix34& a, const _sMatrix34& b)
{
    _mm_prefetch(reinterpret_cast<const char*>(&a), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(&b), _MM_HINT_NTA);
    // Every row of b is loaded before any result row is stored, and row i of a before result
    // row i: any aliasing of this with a or b is safe.
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = detail::impliedRow();
    for (int i = 0; i < 3; ++i)
        _mm_storeu_ps(m[i], detail::mulRow(_mm_loadu_ps(a.m[i]), b0, b1, b2, b3));
    return *this;
}

} // namespace _sSerial

namespace _sSerial {

namespace {

// (a.y, a.z, a.x) etc.: the lane rotations of a cross product.
inline __m128 yzx(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
}

inline __m128 zxy(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
}

// Lanes 0 to 2: a x b, each lane a*b - c*d in the operand order of the cofactor formula.
inline __m128 cross(__m128 a, __m128 b)
{
    return _mm_sub_ps(_mm_mul_ps(yzx(a), zxy(b)), _mm_mul_ps(zxy(a), yzx(b)));
}

// The inverse of src with translation t (a singular linear part taken as the identity),
// translation -R^-1 t; stored as three rows.
void storeAffineInverse(_sMatrix34& out, const _sMatrix34& src, __m128 t)
{
    const float(*m)[4] = src.m;
    // Scalar, left to right: the order of the terms fixes the rounding of the result.
    const float det = m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0]
                      + m[1][0] * m[0][2] * m[2][1] - m[0][0] * m[1][2] * m[2][1]
                      - m[0][1] * m[1][0] * m[2][2] - m[2][0] * m[1][1] * m[0][2];
    __m128 c0, c1, c2;
    // The negated compare also sends a NaN determinant to the identity.
    if (!(__builtin_fabsf(det) > _sMath::EPSILON)) {
        c0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
        c1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
        c2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    } else {
        // The columns of the adjugate are the cross products of the rows.
        const __m128 r0 = _mm_loadu_ps(m[0]);
        const __m128 r1 = _mm_loadu_ps(m[1]);
        const __m128 r2 = _mm_loadu_ps(m[2]);
        const __m128 r = _mm_set1_ps(1.0f / det);
        c0 = _mm_mul_ps(cross(r1, r2), r);
        c1 = _mm_mul_ps(cross(r2, r0), r);
        c2 = _mm_mul_ps(cross(r0, r1), r);
    }
    // Row i of -R^-1 t is -((c0_i*tx + c1_i*ty) + c2_i*tz); negated by its sign bit, exactly.
    const __m128 tx = _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 ty = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 tz = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2));
    __m128 c3 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, tx), _mm_mul_ps(c1, ty)), _mm_mul_ps(c2, tz));
    c3 = _mm_xor_ps(c3, _mm_set1_ps(-0.0f));
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(out.m[0], c0);
    _mm_storeu_ps(out.m[1], c1);
    _mm_storeu_ps(out.m[2], c2);
}

} // namespace

_sMatrix34& _sMatrix34::setInverse(const _sMatrix34& src)
{
    storeAffineInverse(*this, src, _mm_setr_ps(src.m[0][3], src.m[1][3], src.m[2][3], 0.0f));
    return *this;
}

_sMatrix34& _sMatrix34::setInverseRotation(const _sMatrix34& src)
{
    // The negated zero sums would be -0; the rotation-only form stores plain zeros.
    storeAffineInverse(*this, src, _mm_setzero_ps());
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    return *this;
}

} // namespace _sSerial
