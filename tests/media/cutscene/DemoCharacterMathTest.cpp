#include <gtest/gtest.h>

#include <cmath>

#include "media/cutscene/DemoCharacterMath.h"

namespace {

using _sSerial::_sMatrix34;
using namespace demo_character;

_sMatrix34 translated(float x, float y, float z)
{
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

TEST(DemoCharacterMathTest, JawAngleFromTheLipPoint)
{
    const LipParams plain{0.0f, 1.0f, 0.0f};
    const _sMatrix34 jaw = translated(0, 1, 0);
    const struct
    {
        const char* row;
        float lip[3];
        float angle; // before the -π/2
    } cases[] = {
        {"along the face's x", {1, 1, 0}, 0.0f},
        {"along its y", {0, 2, 0}, kHALF_PI},
        {"below: negated", {0, 0, 0}, -kHALF_PI},
        {"45 degrees up", {1, 2, 0}, float(M_PI / 4)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(jawAngle(c.lip, _sMatrix34::unit, jaw, _sMatrix34::unit, plain),
                    c.angle - kHALF_PI, 1e-6)
            << c.row;
    }
    // Eased: a + (angle - a) b + c - π/2 with a 0.1, b 0.5, c 0.2 at angle π/2.
    const float lip[3] = {0, 2, 0};
    EXPECT_NEAR(jawAngle(lip, _sMatrix34::unit, jaw, _sMatrix34::unit, {0.1f, 0.5f, 0.2f}),
                0.1f + (kHALF_PI - 0.1f) * 0.5f + 0.2f - kHALF_PI, 1e-6);
    // The lip point is placed by the tree: a placement moving it up by 1 turns it to the y axis.
    const float low[3] = {0, 1, 0};
    EXPECT_NEAR(jawAngle(low, translated(0, 1, 0), jaw, _sMatrix34::unit, plain), 0.0f, 1e-6);
}

TEST(DemoCharacterMathTest, JawLocalIsAxisSwapThenTurn)
{
    const float t[3] = {1, 2, 3};
    _sMatrix34 m;
    jawLocal(0.0f, t, m);
    // Rz(-π/2) Ry(-π/2) alone: x goes to z, y to x, z to y (the columns).
    const float expect0[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expect0[r][c], 1e-6) << r << c;
    }
    EXPECT_FLOAT_EQ(m.m[2][3], 3.0f);
    jawLocal(0.5f, t, m);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6) << "x stays the turning axis";
    EXPECT_NEAR(m.m[0][1], std::cos(0.5f), 1e-6);
    EXPECT_NEAR(m.m[1][1], std::sin(0.5f), 1e-6);
}

TEST(DemoCharacterMathTest, ShadowUnderTheRootInParentSpace)
{
    _sMatrix34 shadowWorld = translated(9, 9, 9);
    const _sMatrix34 root = translated(3, 5, 7);
    _sMatrix34 parent = translated(1, 0, 2);
    parent.m[0][0] = 2.0f; // scaled parent
    _sMatrix34 local;
    shadowLocal(shadowWorld, root, parent, 0.5f, local);
    _sMatrix34 back;
    back.setMul(parent, local);
    EXPECT_NEAR(back.m[0][3], 3.0f, 1e-6);
    EXPECT_NEAR(back.m[1][3], 0.51f, 1e-6);
    EXPECT_NEAR(back.m[2][3], 7.0f, 1e-6);
    EXPECT_NEAR(back.m[0][0], 1.0f, 1e-6) << "the world rotation is kept";

    _sMatrix34 flat = translated(1, 0, 0);
    flat.m[1][1] = 0.0f; // singular
    shadowLocal(shadowWorld, root, flat, 0.0f, local);
    EXPECT_NEAR(local.m[0][3], 2.0f, 1e-6) << "a singular parent counts as unrotated";
    EXPECT_NEAR(local.m[1][1], 1.0f, 1e-6);
}

} // namespace
