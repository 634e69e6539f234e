// The four-wide quad writer against the scalar matrix it stands in for: every corner bit for bit
// _sMatrix34::transformPoint of the same point, signed zeros, infinities and NaNs included, the
// colour's bits beside it, the six triangle-list vertices in their order, and no write past a
// primitive too small for them.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "ui/modules/VlmQuadWriter.h"

namespace {

// Comparing through the bit pattern is stricter than float equality in one way and looser in
// another: -0.0f and 0.0f differ here although == calls them equal, while two NaNs with the same
// bits match although == calls them unequal.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Taking the array by reference keeps its length in the type, so sizeof rows is the full twelve
// floats and not a pointer's size. The values land in m in storage order, with no transposing.
_sSerial::_sMatrix34 matrixOf(const float (&rows)[12])
{
    _sSerial::_sMatrix34 m;
    std::memcpy(m.m, rows, sizeof rows);
    return m;
}

TEST(QuadWriter, CornersAreTheScalarTransformBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case aims at arithmetic where a different order of operations could show: ordinary
    // rounding, sums made only of signed zeros, infinity times zero giving NaN, and magnitudes far
    // enough apart that small terms vanish.
    const struct
    {
        const char* name;
        float rows[12];
        float x0, x1, y0, y1, z;
    } cases[] = {
        {"turned, scaled and moved",
         {0.8f, -0.31f, 0.2f, 3.3f, 0.4f, 1.25f, -0.7f, -1.7f, 0.1f, 0.6f, 2.0f, 2.9f},
         -0.35f,
         0.35f,
         1.1f,
         0.0f,
         0.0f},
        {"negative zeros everywhere",
         {-0.0f, 1.0f, -0.0f, -0.0f, 1.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 1.0f, -0.0f},
         -0.0f,
         0.0f,
         -0.0f,
         0.0f,
         -0.0f},
        {"an infinite column times a zero",
         {inf, 1.0f, -inf, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
         0.0f,
         2.0f,
         1.0f,
         -1.0f,
         0.0f},
        {"a NaN and huge values",
         {1e30f, nan, 0.5f, 1e38f, 3.0f, 1e-30f, 7.0f, -1e38f, 0.0f, 0.25f, -1e30f, 1.0f},
         1e10f,
         -3.0f,
         1e-10f,
         5.0f,
         2.0f},
    };
    const uint32_t colour = 0x80FF4020u;
    for (const auto& c : cases) {
        const _sSerial::_sMatrix34 m = matrixOf(c.rows);
        __m128 got[4];
        vlmquad::corners(vlmquad::columns(m), c.x0, c.x1, c.y0, c.y1, c.z, colour, got);
        // The order must match what corners puts in got: x0 with y0, x0 with y1, x1 with y0, then
        // x1 with y1. Y varies fastest.
        const _sSerial::_sVector3d want[4] = {
            m.transformPoint({c.x0, c.y0, c.z}), m.transformPoint({c.x0, c.y1, c.z}),
            m.transformPoint({c.x1, c.y0, c.z}), m.transformPoint({c.x1, c.y1, c.z})};
        for (int k = 0; k < 4; ++k) {
            float lanes[4];
            _mm_storeu_ps(lanes, got[k]);
            EXPECT_EQ(bitsOf(lanes[0]), bitsOf(want[k].x)) << c.name << ", corner " << k;
            EXPECT_EQ(bitsOf(lanes[1]), bitsOf(want[k].y)) << c.name << ", corner " << k;
            EXPECT_EQ(bitsOf(lanes[2]), bitsOf(want[k].z)) << c.name << ", corner " << k;
            // The fourth lane carries an integer colour in a float register, so it is only
            // meaningful as bits.
            EXPECT_EQ(bitsOf(lanes[3]), colour) << c.name << ", corner " << k;
        }
    }
}

TEST(QuadWriter, AQuadFillsSixVerticesInItsOrderAndNothingPastTheRoom)
{
    const _sSerial::_sMatrix34 m =
        matrixOf({0.8f, -0.31f, 0.2f, 3.3f, 0.4f, 1.25f, -0.7f, -1.7f, 0.1f, 0.6f, 2.0f, 2.9f});
    const _sSerial::_sColor8 colour(10, 20, 30, 40);
    // Every field starts at 9, a marker value that shows whether a vertex was touched. Writing
    // starts at index 1, so six vertices fill 1 to 6 and leave 0 and 7 as guards on both sides.
    std::vector<vlmquad::VertexPCT> vertices(8, vlmquad::VertexPCT{9, 9, 9, 9, 9, 9});
    _sPrimitive prim;
    prim.pVertexList = vertices.data();
    prim.ulVertexNumber = 8;
    prim.ulPrimitiveType = cMomPrimitive::kTYPE_TRIANGLE_LIST;
    vlmquad::writeQuad(&prim, 1, vlmquad::columns(m), 2.0f, 4.0f, {0.5f, 1.0f, 0.0f}, colour, 0.1f,
                       0.9f, 0.2f, 0.8f);
    // TL, BL, TR, BL, TR, BR of the 2 by 4 quad about (0.5, 1).
    const float px[6] = {-0.5f, -0.5f, 1.5f, -0.5f, 1.5f, 1.5f};
    const float py[6] = {3.0f, -1.0f, 3.0f, -1.0f, 3.0f, -1.0f};
    const float us[6] = {0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.9f};
    const float vs[6] = {0.2f, 0.8f, 0.2f, 0.8f, 0.2f, 0.8f};
    for (int i = 0; i < 6; ++i) {
        // The writer is given the centre and size, yet must agree with transforming the finished
        // corner, so the offsets are applied before the matrix and not after it.
        const _sSerial::_sVector3d want = m.transformPoint({px[i], py[i], 0.0f});
        const vlmquad::VertexPCT& v = vertices[size_t(i) + 1];
        EXPECT_EQ(v.x, want.x) << i;
        EXPECT_EQ(v.y, want.y) << i;
        EXPECT_EQ(v.z, want.z) << i;
        EXPECT_EQ(v.colour, colour.color) << i;
        EXPECT_EQ(v.u, us[i]) << i;
        EXPECT_EQ(v.v, vs[i]) << i;
    }
    EXPECT_EQ(vertices[0].x, 9.0f) << "before the first";
    EXPECT_EQ(vertices[7].x, 9.0f) << "after the sixth";
    // Five vertices of room from 3 on, three from 5, a negative start, no vertex list: nothing
    // is written.
    const std::vector<vlmquad::VertexPCT> before = vertices;
    // With eight vertices the last start that fits is 2, since 2 + 6 = 8. A start of 3 would need
    // nine, which makes it the tightest refusal.
    for (long first : {3L, 5L, -1L})
        vlmquad::writeQuad(&prim, first, vlmquad::columns(m), 1.0f, 1.0f, {0, 0, 0}, colour, 0, 1,
                           0, 1);
    // Start 0 would fit in the eight vertices still declared, so the null list alone has to stop
    // this write.
    prim.pVertexList = nullptr;
    vlmquad::writeQuad(&prim, 0, vlmquad::columns(m), 1.0f, 1.0f, {0, 0, 0}, colour, 0, 1, 0, 1);
    // The snapshot was taken after the good quad, so this compares all eight vertices byte for
    // byte, including the six already filled.
    EXPECT_EQ(std::memcmp(before.data(), vertices.data(), 8 * sizeof(vlmquad::VertexPCT)), 0);
    prim.pVertexList = nullptr;
}

} // namespace
