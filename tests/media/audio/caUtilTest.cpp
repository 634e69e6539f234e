// The level table and the distance attenuation.
#include "media/audio/caUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(caUtil, TheLevelTableGoesFromSilenceToFull)
{
    struct Row
    {
        int32_t level;
        int32_t volume;
    };
    const Row rows[] = {{0, -960}, {1, -481}, {128, -59}, {254, 0}, {255, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(caUtil::adxvolumetbl[r.level], r.volume) << "level " << r.level;
    EXPECT_EQ(caUtil::volumeOf(300), 0) << "above 255 counts as 255";
    EXPECT_EQ(caUtil::volumeOf(-5), -960);
    for (int i = 2; i < 256; ++i)
        EXPECT_GE(caUtil::adxvolumetbl[i], caUtil::adxvolumetbl[i - 1]) << "level " << i;
}

TEST(caUtil, TheApplicationsCurveHalvesAt51AndCutsOffBelowAThousandth)
{
    caUtil::setGlobalAttenuationCurve(false, 1.0f, 0.02f, 0.001f);
    float gain = -1.0f;
    caUtil::getAttenuationVolume1D(gain, 0.0f, 0.0f, 0.6f, 0.8f);
    EXPECT_EQ(gain, 1.0f) << "inside the inner radius";
    // Distance counts from the radius of 1: (51 - 1) * 0.02 = 1, so the gain is 1 / (1 + 1) = 0.5.
    caUtil::getAttenuationVolume1D(gain, 0.0f, 0.0f, 51.0f, 0.0f);
    EXPECT_NEAR(gain, 0.5f, 1e-6f);
    // (60000 - 1) * 0.02 + 1 is about 1201; its inverse, 0.00083, falls under the 0.001 given as
    // the cut-off and becomes exactly 0.
    caUtil::getAttenuationVolume1D(gain, 0.0f, 0.0f, 0.0f, 60000.0f);
    EXPECT_EQ(gain, 0.0f) << "1 / 1200 is below the cut-off";
    // With true the excess is taken between squares: 3 * 3 - 1 * 1 = 8, where the linear curve
    // would use 3 - 1 = 2.
    caUtil::setGlobalAttenuationCurve(true, 1.0f, 0.02f, 0.001f);
    caUtil::getAttenuationVolume1D(gain, 0.0f, 0.0f, 3.0f, 0.0f);
    EXPECT_NEAR(gain, 1.0f / (0.02f * 8.0f + 1.0f), 1e-6f) << "the squared distance beyond the radius";
    // The curve is global state, so the linear one is put back for whatever runs next.
    caUtil::setGlobalAttenuationCurve(false, 1.0f, 0.02f, 0.001f);
}

} // namespace
