#include "engine/scene/math/sMatrix44.h"

#include "engine/scene/math/sMatrixRows.h"

namespace _sSerial {

// In all three products every row of b is loaded before any result row is stored, and row i of
// a before result row i: any aliasing of this with a or b is safe.

_sMatrix44& _sMatrix44::setMul(const _sMatrix44& a, const _sMatrix44& b)
{
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = _mm_loadu_ps(b.m[3]);
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(m[i], detail::mulRow(_mm_loadu_ps(a.m[i]), b0, b1, b2, b3));
    return *this;
}

_sMatrix44& _sMatrix44::setMul(const _sMatrix44& a, const _sMatrix34& b)
{
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = detail::impliedRow();
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(m[i], detail::mulRow(_mm_loadu_ps(a.m[i]), b0, b1, b2, b3));
    return *this;
}

_sMatrix44& _sMatrix44::setMul(const _sMatrix34& a, const _sMatrix34& b)
{
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = detail::impliedRow();
    const __m128 r0 = detail::mulRow(_mm_loadu_ps(a.m[0]), b0, b1, b2, b3);
    const __m128 r1 = detail::mulRow(_mm_loadu_ps(a.m[1]), b0, b1, b2, b3);
    const __m128 r2 = detail::mulRow(_mm_loadu_ps(a.m[2]), b0, b1, b2, b3);
    // All of a is read before the first store: this may overlap a's storage even though a is
    // the smaller type.
    _mm_storeu_ps(m[0], r0);
    _mm_storeu_ps(m[1], r1);
    _mm_storeu_ps(m[2], r2);
    _mm_storeu_ps(m[3], b3);
    return *this;
}

namespace {

// The LU decomposition of a work copy: rows addressed through the permutation p, the lower
// factors stored below the diagonal, d the determinant.
struct Decomposition
{
    float w[4][4];
    int p[4];
    float d;
};

float absf(float v)
{
    return __builtin_fabsf(v);
}

// Decomposes src with scaled partial pivoting. d is 0 for a row of zeros (elimination does not
// start) and for a zero pivot (elimination stops there).
void decompose(const _sMatrix44& src, Decomposition& lu)
{
    float scale[4];
    for (int i = 0; i < 4; ++i) {
        lu.p[i] = i;
        float s = 0.0f;
        for (int j = 0; j < 4; ++j) {
            lu.w[i][j] = src.m[i][j];
            if (absf(src.m[i][j]) > s)
                s = absf(src.m[i][j]);
        }
        if (s == 0.0f) {
            lu.d = 0.0f;
            return;
        }
        scale[i] = 1.0f / s;
    }
    lu.d = 1.0f;
    for (int k = 0; k < 4; ++k) {
        int r = k;
        float best = absf(lu.w[lu.p[k]][k]) * scale[lu.p[k]];
        for (int i = k + 1; i < 4; ++i) {
            const float v = absf(lu.w[lu.p[i]][k]) * scale[lu.p[i]];
            if (v > best) { // the first one wins a tie
                best = v;
                r = i;
            }
        }
        if (r != k) {
            const int t = lu.p[r];
            lu.p[r] = lu.p[k];
            lu.p[k] = t;
            lu.d = -lu.d;
        }
        const float* pivotRow = lu.w[lu.p[k]];
        const float pivot = pivotRow[k];
        lu.d *= pivot;
        if (pivot == 0.0f) {
            lu.d = 0.0f;
            return;
        }
        for (int i = k + 1; i < 4; ++i) {
            float* row = lu.w[lu.p[i]];
            const float f = row[k] / pivot;
            row[k] = f;
            for (int j = k + 1; j < 4; ++j)
                row[j] -= f * pivotRow[j];
        }
    }
}

// One forward and one back substitution per column of the identity; needs d != 0.
void substitute(const Decomposition& lu, _sMatrix44& out)
{
    for (int c = 0; c < 4; ++c) {
        float y[4];
        for (int i = 0; i < 4; ++i) {
            const float* row = lu.w[lu.p[i]];
            float sum = 0.0f;
            for (int j = 0; j < i; ++j)
                sum += row[j] * y[j];
            y[i] = (lu.p[i] == c ? 1.0f : 0.0f) - sum;
        }
        float x[4];
        for (int i = 3; i >= 0; --i) {
            const float* row = lu.w[lu.p[i]];
            float sum = 0.0f;
            for (int j = i + 1; j < 4; ++j)
                sum += row[j] * x[j];
            x[i] = (y[i] - sum) / row[i];
        }
        for (int i = 0; i < 4; ++i)
            out.m[i][c] = x[i];
    }
}

} // namespace

_sMatrix44 _sMatrix44::getInverse44() const
{
    Decomposition lu;
    decompose(*this, lu);
    _sMatrix44 out = unit;
    if (lu.d != 0.0f)
        substitute(lu, out);
    return out;
}

_sMatrix44& _sMatrix44::setInverse44(const _sMatrix44& src)
{
    Decomposition lu;
    decompose(src, lu);
    // The work copy is taken before anything is written, so src may be this.
    if (absf(lu.d) > _sMath::EPSILON)
        substitute(lu, *this);
    else
        *this = unit;
    return *this;
}

bool _sMatrix44::getInverse44(_sMatrix44& out) const
{
    Decomposition lu;
    decompose(*this, lu);
    if (!(absf(lu.d) > _sMath::EPSILON)) {
        out = unit;
        return false;
    }
    substitute(lu, out);
    return true;
}

} // namespace _sSerial
