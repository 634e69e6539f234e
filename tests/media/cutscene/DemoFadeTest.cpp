#include <gtest/gtest.h>

#include <vector>

#include "media/cutscene/cDemoFade.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using demogen::FadeRecord;

// No balloons; the given shakes and fades.
std::vector<uint8_t> balloonFile(const std::vector<std::pair<int32_t, int32_t>>& shakes,
                                 const std::vector<FadeRecord>& fades)
{
    return demogen::balloonFileOf(shakes, fades).b;
}

TEST(DemoFadeTest, FadeOutReachesOpaqueOnItsLastStepAndStays)
{
    cDemoFadeState fade;
    EXPECT_EQ(fade.getFadeRate(), 255) << "no fade running";
    fade.startOut(20);
    std::vector<int> alphas;
    for (int i = 0; i < 22; ++i) {
        fade.step();
        alphas.push_back(fade.opacity());
    }
    EXPECT_EQ(alphas[0], 255 / 20);
    EXPECT_EQ(alphas[9], 10 * 255 / 20);
    EXPECT_EQ(alphas[19], 255);
    EXPECT_EQ(alphas[21], 255);
    EXPECT_EQ(fade.length, 0);

    fade.startIn(4);
    std::vector<int> in;
    for (int i = 0; i < 4; ++i) {
        fade.step();
        in.push_back(fade.opacity());
    }
    EXPECT_EQ(in, (std::vector<int>{191, 127, 63, 0}));
}

TEST(DemoFadeTest, FadesStartOnTheirStartFrameOnce)
{
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(balloonFile({}, {{10, 29, cDemoFade::kOUT}, {50, 53, cDemoFade::kIN}})));
    bln.play(9);
    EXPECT_EQ(bln.fade.length, 0);
    bln.play(10);
    EXPECT_EQ(bln.fade.length, 20);
    EXPECT_EQ(bln.fade.counter, 19);
    bln.play(10);
    EXPECT_EQ(bln.fade.counter, 18) << "the same frame again starts nothing";
    bln.play(49);
    bln.play(51); // its start frame skipped: the fade in never starts
    EXPECT_NE(bln.fade.length, -4);
}

TEST(DemoFadeTest, ScreenShakesOfTheFile)
{
    cDemoBalloonFile bln;
    ASSERT_TRUE(bln.create(balloonFile({{100, 110}}, {})));
    ASSERT_EQ(bln.vibrations.size(), 1u);
    bln.play(100);
    bln.play(101);
    EXPECT_FLOAT_EQ(bln.vibrations[0].amplitude, 30.4f);
}

TEST(DemoFadeTest, DamagedFilesHoldNothing)
{
    std::vector<uint8_t> bad = balloonFile({{1, 2}}, {{1, 2, 1}});
    bad.resize(bad.size() - 1);
    cDemoBalloonFile bln;
    EXPECT_FALSE(bln.create(bad));
    EXPECT_TRUE(bln.fades.empty());
    EXPECT_TRUE(bln.vibrations.empty());
    std::vector<uint8_t> offsets = balloonFile({}, {});
    offsets[8] = 200; // 200 balloon offsets in a 12-byte file
    EXPECT_FALSE(bln.create(offsets));
}

} // namespace
