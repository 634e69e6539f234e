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

} // namespace vlmquad
