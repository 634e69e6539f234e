#pragma once

// Four-wide writing of one particle quad: its four turned corners and its six triangle-list
// vertices. Private to the particle module sources: it pulls in the SSE intrinsics, which the
// public headers keep out.
//
// A matrix is held as its four columns, rows 0 to 2 in lanes 0 to 2 and 0 in lane 3, so that a
// corner is one lane-wise sum ((C0 x + C1 y) + C2 z) + C3: the operations of
// _sMatrix34::transformPoint in its order, each lane rounding as the scalar row does.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/adaptor/ZrMatrix.h"
#include "ui/modules/cMomPrimitive.h"

namespace vlmquad {

struct VertexPCT
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct VertexPC
{
    float x, y, z;
    uint32_t colour;
};

static_assert(sizeof(VertexPCT) == 24 && sizeof(VertexPC) == 16, "the vertex forms' strides");

struct Columns
{
    __m128 c[4];
};

inline Columns columns(const _sSerial::_sMatrix34& m)
{
    Columns out;
    for (int c = 0; c < 4; ++c)
        out.c[c] = _mm_setr_ps(m.m[0][c], m.m[1][c], m.m[2][c], 0.0f);
    return out;
}

// The first 16 bytes of a vertex: the point's lanes 0 to 2 and the colour's bits in lane 3.
inline __m128 withColour(__m128 point, __m128 colour)
{
    const __m128 high = _mm_unpackhi_ps(point, colour); // z, colour, -, -
    return _mm_shuffle_ps(point, high, _MM_SHUFFLE(1, 0, 1, 0));
}

// The corners (x0, y0), (x0, y1), (x1, y0), (x1, y1) at depth z through m, each a vertex's
// first 16 bytes: the point and the colour's bits.
inline void corners(const Columns& m, float x0, float x1, float y0, float y1, float z,
                    uint32_t colour, __m128 out[4])
{
    const __m128 a0 = _mm_mul_ps(m.c[0], _mm_set1_ps(x0));
    const __m128 a1 = _mm_mul_ps(m.c[0], _mm_set1_ps(x1));
    const __m128 b0 = _mm_mul_ps(m.c[1], _mm_set1_ps(y0));
    const __m128 b1 = _mm_mul_ps(m.c[1], _mm_set1_ps(y1));
    const __m128 depth = _mm_mul_ps(m.c[2], _mm_set1_ps(z));
    const __m128 bits = _mm_castsi128_ps(_mm_set1_epi32(int32_t(colour)));
    out[0] = withColour(_mm_add_ps(_mm_add_ps(_mm_add_ps(a0, b0), depth), m.c[3]), bits);
    out[1] = withColour(_mm_add_ps(_mm_add_ps(_mm_add_ps(a0, b1), depth), m.c[3]), bits);
    out[2] = withColour(_mm_add_ps(_mm_add_ps(_mm_add_ps(a1, b0), depth), m.c[3]), bits);
    out[3] = withColour(_mm_add_ps(_mm_add_ps(_mm_add_ps(a1, b1), depth), m.c[3]), bits);
}

// A whole 4 x 4 layout matrix as its columns, rows 0 to 3 in lanes 0 to 3, so that a particle's
// matrix is built in registers. Each operation is the ZrMatrix one lane by lane, in its order and
// grouping, so the results agree bit for bit.
inline Columns fromRows(const ZrMatrix& m)
{
    Columns out{
        {_mm_loadu_ps(m.m[0]), _mm_loadu_ps(m.m[1]), _mm_loadu_ps(m.m[2]), _mm_loadu_ps(m.m[3])}};
    _MM_TRANSPOSE4_PS(out.c[0], out.c[1], out.c[2], out.c[3]);
    return out;
}

inline void toRows(const Columns& m, ZrMatrix& out)
{
    Columns rows = m;
    _MM_TRANSPOSE4_PS(rows.c[0], rows.c[1], rows.c[2], rows.c[3]);
    for (int r = 0; r < 4; ++r)
        _mm_storeu_ps(out.m[r], rows.c[r]);
}

inline Columns identity()
{
    return Columns{{_mm_setr_ps(1, 0, 0, 0), _mm_setr_ps(0, 1, 0, 0), _mm_setr_ps(0, 0, 1, 0),
                    _mm_setr_ps(0, 0, 0, 1)}};
}

// ZrMatrixTranslate: column 3 += (column 0 x + column 1 y) + column 2 z.
inline Columns translated(Columns m, float x, float y, float z)
{
    const __m128 t = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(m.c[0], _mm_set1_ps(x)), _mm_mul_ps(m.c[1], _mm_set1_ps(y))),
        _mm_mul_ps(m.c[2], _mm_set1_ps(z)));
    m.c[3] = _mm_add_ps(m.c[3], t);
    return m;
}

// ZrMatrixScale: columns 0 to 2 times x, y and z.
inline Columns scaled(Columns m, float x, float y, float z)
{
    m.c[0] = _mm_mul_ps(m.c[0], _mm_set1_ps(x));
    m.c[1] = _mm_mul_ps(m.c[1], _mm_set1_ps(y));
    m.c[2] = _mm_mul_ps(m.c[2], _mm_set1_ps(z));
    return m;
}

// ZrMatrixMul's a x b: element (r, c) is (a[r][0] b[0][c] + a[r][1] b[1][c]) + (a[r][2] b[2][c] +
// a[r][3] b[3][c]).
inline Columns product(const Columns& a, const Columns& b)
{
    Columns out;
    for (int c = 0; c < 4; ++c) {
        const __m128 col = b.c[c];
        const __m128 b0 = _mm_shuffle_ps(col, col, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 b1 = _mm_shuffle_ps(col, col, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 b2 = _mm_shuffle_ps(col, col, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 b3 = _mm_shuffle_ps(col, col, _MM_SHUFFLE(3, 3, 3, 3));
        out.c[c] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.c[0], b0), _mm_mul_ps(a.c[1], b1)),
                              _mm_add_ps(_mm_mul_ps(a.c[2], b2), _mm_mul_ps(a.c[3], b3)));
    }
    return out;
}

inline void store(VertexPCT& v, __m128 corner, float u, float tv)
{
    std::memcpy(&v, &corner, 16);
    v.u = u;
    v.v = tv;
}

// Six vertices from `vertex` on (TL, BL, TR on one triangle, BL, TR, BR on the other) of a quad
// of width by height about offset, turned by m, in the primitive's vertex form: position, colour
// and, in a triangle list, texture coordinates. Nothing when the primitive has no room for them.
inline void writeQuad(_sPrimitive* prim, long vertex, const Columns& m, float width, float height,
                      const _sSerial::_sVector3d& offset, const _sSerial::_sColor8& colour,
                      float uMin, float uMax, float vMin, float vMax)
{
    if (!prim || !prim->pVertexList || vertex < 0)
        return;
    const uint32_t first = uint32_t(vertex);
    if (first > prim->ulVertexNumber || prim->ulVertexNumber - first < 6)
        return;
    const float hw = width / 2.0f, hh = height / 2.0f;
    // TL, BL, TR, BR.
    __m128 corner[4];
    corners(m, offset.x - hw, offset.x + hw, offset.y + hh, offset.y - hh, offset.z, colour.color,
            corner);
    static constexpr int kOrder[6] = {0, 1, 2, 1, 2, 3};
    if (prim->ulPrimitiveType == cMomPrimitive::kTYPE_TRIANGLE_LIST) {
        const float us[4] = {uMin, uMin, uMax, uMax};
        const float vs[4] = {vMin, vMax, vMin, vMax};
        auto* v = static_cast<VertexPCT*>(prim->pVertexList) + first;
        for (int i = 0; i < 6; ++i) {
            const int c = kOrder[i];
            store(v[i], corner[c], us[c], vs[c]);
        }
    } else {
        auto* v = static_cast<VertexPC*>(prim->pVertexList) + first;
        for (int i = 0; i < 6; ++i)
            std::memcpy(&v[i], &corner[kOrder[i]], 16);
    }
}

// The six vertices from `vertex` on of a quad that shows nothing: in a triangle list `empty`,
// else zeros. Nothing when the primitive has no room for them.
inline void writeEmptyQuad(_sPrimitive* prim, long vertex, const VertexPCT& empty)
{
    if (!prim || !prim->pVertexList || vertex < 0)
        return;
    const uint32_t first = uint32_t(vertex);
    if (first > prim->ulVertexNumber || prim->ulVertexNumber - first < 6)
        return;
    if (prim->ulPrimitiveType == cMomPrimitive::kTYPE_TRIANGLE_LIST) {
        auto* v = static_cast<VertexPCT*>(prim->pVertexList) + first;
        for (int i = 0; i < 6; ++i)
            v[i] = empty;
    } else {
        auto* v = static_cast<VertexPC*>(prim->pVertexList) + first;
        for (int i = 0; i < 6; ++i)
            v[i] = VertexPC{0, 0, 0, 0};
    }
}

} // namespace vlmquad
