// The camera-fixed placement of the menu backdrops: the layout's origin at (0, 0, depth) of the
// camera's space, its axes the camera's, and the identity rotation for a singular camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/math/sMatrix34.h"
#include "ui/screens/cVeloBackGround.h"

namespace {

using _sSerial::_sMatrix34;

// A camera's world-to-view matrix: turned by `angle` about y, then moved.
_sMatrix34 view(float angle, float tx, float ty, float tz)
{
    _sMatrix34 m = _sMatrix34::unit;
    const float c = std::cos(angle), s = std::sin(angle);
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    m.m[0][3] = tx;
    m.m[1][3] = ty;
    m.m[2][3] = tz;
    return m;
}

// p mapped by a 3 x 4 matrix.
void apply(const _sMatrix34& m, const float p[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2] + m.m[i][3];
}

struct PlacementCase
{
    const char* name;
    float angle, tx, ty, tz, depth;
};

TEST(BackdropPlacement, PutsTheLayoutOriginAtDepthInFrontOfTheCamera)
{
    const PlacementCase cases[] = {
        {"unit camera", 0.0f, 0.0f, 0.0f, 0.0f, -927.05f},
        {"moved camera", 0.0f, 10.0f, -4.0f, 250.0f, -927.05f},
        {"turned and moved camera", 0.7f, -30.0f, 12.0f, 5.0f, -927.05f},
        {"other depth", 2.5f, 1.0f, 2.0f, 3.0f, -100.0f},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const _sMatrix34 camera = view(c.angle, c.tx, c.ty, c.tz);
        const _sMatrix34 placement = cameraFixedPlacement(camera, c.depth);
        // The layout's origin, seen from the camera, lies at (0, 0, depth).
        const float origin[3] = {placement.m[0][3], placement.m[1][3], placement.m[2][3]};
        float seen[3];
        apply(camera, origin, seen);
        EXPECT_NEAR(seen[0], 0.0f, 1e-3f);
        EXPECT_NEAR(seen[1], 0.0f, 1e-3f);
        EXPECT_NEAR(seen[2], c.depth, 1e-3f);
        // A layout axis, turned into the camera's space, is the camera's own axis.
        for (int axis = 0; axis < 3; ++axis) {
            for (int row = 0; row < 3; ++row) {
                float turned = 0.0f;
                for (int k = 0; k < 3; ++k)
                    turned += camera.m[row][k] * placement.m[k][axis];
                EXPECT_NEAR(turned, row == axis ? 1.0f : 0.0f, 1e-5f) << "axis " << axis;
            }
        }
    }
}

TEST(BackdropPlacement, ASingularCameraGivesNoRotationAndTheDepthMinusItsTranslation)
{
    _sMatrix34 camera = _sMatrix34::zero;
    camera.m[0][3] = 5.0f;
    camera.m[1][3] = -6.0f;
    camera.m[2][3] = 7.0f;
    const _sMatrix34 placement = cameraFixedPlacement(camera, -927.05f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(placement.m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(placement.m[0][3], -5.0f);
    EXPECT_FLOAT_EQ(placement.m[1][3], 6.0f);
    EXPECT_FLOAT_EQ(placement.m[2][3], -927.05f - 7.0f);
}

TEST(BackdropPlacement, TheBackdropsDepthIsFixed)
{
    EXPECT_EQ(cVeloBackGround::kDEPTH, -927.05f);
    EXPECT_EQ(cVeloBackEffect::kDEPTH, -927.05f);
    cRawVeloBack raw;
    EXPECT_EQ(raw.depth, -927.05f);
    raw.setDepth(-10.0f);
    EXPECT_EQ(raw.depth, -10.0f);
}

} // namespace
