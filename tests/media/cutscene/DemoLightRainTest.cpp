/*
 * Checks the light track of a cut scene and the rain drops drawn in it. A light shows the shared
 * scene light until a track loads, then follows the track by frame number and holds its last
 * vector. A drop is placed from random draws relative to the camera, falls step by step, is placed
 * anew once it is far enough below ground, and turns its position and velocity into a streak
 * matrix. The random draws come from the shared C generator, so the tests seed it before they
 * compare placements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoLight.h"
#include "media/cutscene/cDemoRain.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;

// Vector f of the track is (f, 0, 0).
DemoBytes lightTrack(int32_t frames, bool constant)
{
    DemoBytes d;
    // A constant track stores a single vector whatever its frame count says, so its size does not
    // grow with the frames.
    d.i32(frames).u32(constant ? 1 : 0);
    for (int32_t f = 0; f < (constant ? 1 : frames); ++f)
        d.floats({float(f), 0.0f, 0.0f});
    return d;
}

TEST(DemoLightTest, SceneLightUntilATrackLoads)
{
    // These values are static and stay set after the test ends.
    cDemoDatabase::sceneLight[0] = 0.5f;
    cDemoDatabase::sceneLight[1] = -0.5f;
    cDemoDatabase::sceneLight[2] = 0.25f;
    cDemoLight light;
    light.update(3);
    EXPECT_FLOAT_EQ(light.vector[0], 0.5f);
    EXPECT_FLOAT_EQ(light.vector[2], 0.25f);
    const DemoBytes bad = lightTrack(4, false);
    EXPECT_FALSE(light.loadAnimation(bad.b.data(), bad.b.size() - 1));
    EXPECT_EQ(light.flags, cDemoLight::kSCENE_LIGHT) << "a damaged track keeps the scene light";
}

TEST(DemoLightTest, StepsOneVectorPerFrameAndSeeksOtherwise)
{
    const DemoBytes d = lightTrack(20, false);
    cDemoLight light;
    ASSERT_TRUE(light.loadAnimation(d.b.data(), d.b.size()));
    EXPECT_EQ(light.flags, 0u);
    std::vector<float> shown;
    // The list mixes steps of one frame, a repeated frame and jumps back, which must all show the
    // vector of the frame asked for.
    for (int32_t f : {10, 11, 12, 10, 10, 0, 1}) {
        light.update(f);
        shown.push_back(light.vector[0]);
    }
    EXPECT_EQ(shown, (std::vector<float>{10, 11, 12, 10, 10, 0, 1}));
    // Frames 20 and 21 lie past the last frame, 19: the vector and the frame number stay there and
    // the ended flag is set.
    for (int32_t f : {18, 19, 20, 21}) {
        light.update(f);
        EXPECT_FLOAT_EQ(light.vector[0], f < 19 ? float(f) : 19.0f) << f;
    }
    EXPECT_EQ(light.flags & cDemoLight::kENDED, cDemoLight::kENDED);
    EXPECT_EQ(light.frame, 19);
}

TEST(DemoLightTest, ConstantTrackKeepsItsVector)
{
    const DemoBytes d = lightTrack(30, true);
    cDemoLight light;
    ASSERT_TRUE(light.loadAnimation(d.b.data(), d.b.size()));
    // Frames 7 to 28 have no vector of their own in the file, so using them as an index would read
    // past its end.
    for (int32_t f = 0; f < 30; f += 7) {
        light.update(f);
        EXPECT_FLOAT_EQ(light.vector[0], 0.0f) << f;
    }
}

// A camera at (10, 2, 20) looking along -z: right x, up y, back z.
cDemoRainView straightView()
{
    return cDemoRainView{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 2, 20}};
}

float rainDraw()
{
    // Gives whole numbers from -128 to 127, which the placement divides by 128 to get a fraction
    // from -1 to just under 1.
    return float((std::rand() & 0xFF) - 128);
}

TEST(DemoRainTest, PlacedAheadOfTheCameraFromSeededDraws)
{
    std::srand(1234);
    // The draws are separate statements because their order matters: the same seed is set again
    // below, and the drop must use the numbers in this same sequence.
    const float r1 = rainDraw();
    const float r2 = rainDraw();
    const float r3 = rainDraw();
    const float d1 = rainDraw();
    const float d2 = rainDraw();
    std::srand(1234);
    cDemoRain drop;
    drop.initPosition(straightView(), 100.0f);
    // The spread is 6 to each side, 12 in depth around a point 6 ahead, and 3 in height around 6
    // above the ground. Ahead is -z for this camera, hence 20 - 6.
    const float a = r1 * 6 / 128, b = r2 * 12 / 128, c = r3 * 3 / 128;
    EXPECT_FLOAT_EQ(drop.position[0], 10.0f + a);
    EXPECT_FLOAT_EQ(drop.position[1], 100.0f + 6.0f + c);
    EXPECT_FLOAT_EQ(drop.position[2], 20.0f - 6.0f + b);
    EXPECT_FLOAT_EQ(drop.velocity[0], d2 * 0.05f / 128);
    EXPECT_FLOAT_EQ(drop.velocity[1], -4.0f);
    EXPECT_FLOAT_EQ(drop.velocity[2], d1 * 0.05f / 128);
}

TEST(DemoRainTest, FallsWithGravityAndDragAndIsPlacedAnewBelowGround)
{
    cDemoRain drop;
    drop.position[1] = 10.0f;
    drop.velocity[1] = -4.0f;
    drop.step();
    // Gravity is added first, then drag, and the new velocity moves the drop: -4 becomes -4.05,
    // then -4.04595, and the height goes from 10 to 5.95405.
    EXPECT_FLOAT_EQ(drop.velocity[1], -4.05f * 0.999f);
    EXPECT_FLOAT_EQ(drop.position[1], 10.0f - 4.05f * 0.999f);
    std::srand(5);
    // Still above the limit of -5 here; the step inside update carries the drop to about -8, and
    // only then is it placed anew with its starting speed.
    drop.position[1] = -4.0f;
    drop.velocity[0] = drop.velocity[2] = 0.0f;
    drop.velocity[1] = -4.0f;
    drop.update(straightView(), 0.0f);
    EXPECT_GT(drop.position[1], 5.0f) << "below ground - 5 it starts again above the ground";
    EXPECT_FLOAT_EQ(drop.velocity[1], -4.0f);
}

TEST(DemoRainTest, StreakAlongTheMotionOrFlatAcrossTheView)
{
    cDemoRain drop;
    drop.position[0] = 1.0f;
    drop.velocity[1] = -4.0f;
    drop.createMatrix(straightView());
    EXPECT_FLOAT_EQ(drop.matrix.m[1][1], 32.0f) << "8 frames of travel";
    // Only the size of the width is compared, as the side axis may point either way.
    EXPECT_FLOAT_EQ(std::fabs(drop.matrix.m[0][0]), 0.01f);
    EXPECT_FLOAT_EQ(drop.matrix.m[0][3], 1.0f);

    // Moving only sideways, the drop takes the camera's own axes, thin in x and y and full length
    // along the view.
    drop.velocity[0] = 3.0f;
    drop.velocity[1] = 0.0f;
    drop.createMatrix(straightView());
    EXPECT_FLOAT_EQ(drop.matrix.m[0][0], 0.01f);
    EXPECT_FLOAT_EQ(drop.matrix.m[1][1], 0.01f);
    EXPECT_FLOAT_EQ(drop.matrix.m[2][2], 1.0f);
}

} // namespace
