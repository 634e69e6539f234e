// Drops and ripples drawn for real under Xvfb: layouts of tools/layoutgen played frame by frame
// through the layout system with the game's module table registered, pixels read back where
// a drop falls frame after frame, a splash takes its keyed colours, and a ring lies flat under a
// camera looking down on it. After detaching no GL object stays and no draw helper is left.
#include <gtest/gtest.h>

#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenDrops.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace dropgltest {
namespace {

class DropsGl : public layoutgltest::ModuleView
{
protected:
    void SetUp() override
    {
        cVeloGlobalSpace::Initialize();
        layoutgltest::ModuleView::SetUp();
        ASSERT_GT(VlmAttachGameMomentums(system->getMomentumServer()), 0u);
    }
    void TearDown() override
    {
        layoutgltest::ModuleView::TearDown();
        cVeloGlobalSpace::Finalize();
    }
    static int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFFu); }
    static bool red(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 40; }
    static bool green(uint32_t p) { return channel(p, 8) > 200 && channel(p, 16) < 40; }
};

TEST_F(DropsGl, ADropFallsFrameByFrameAndStartsAgainAtTheTop)
{
    // One streak two units wide and four long, box of size 0 at the origin, falling 2 units a
    // time unit: placed at y 2 (one step behind), its range |y| <= 2, so it is drawn from y 0,
    // -2 and -4, then placed again.
    layoutgen::DropParams p;
    p.box[0] = p.box[1] = p.box[2] = 0;
    p.width[0] = p.width[1] = 2;
    p.length[0] = p.length[1] = 4;
    p.speed[0] = p.speed[1] = -2;
    p.count = 1;
    layoutgen::MomDesc mom = layoutgen::paramMom(2031, layoutgen::dropParticleBlock(p));
    mom.controlId = 31;
    start(layoutgen::moduleVld(mom, 8));
    const float tops[] = {0, -2, -4, 0, -2};
    for (int f = 0; f < 5; ++f) {
        playTo(f + 1);
        const auto* drops = static_cast<_vlmDropParticle*>(
            cVeloGlobalSpace::Find(trunk->GetStatus(), 31));
        ASSERT_NE(drops, nullptr);
        ASSERT_NE(drops->liveHead(), nullptr);
        const float y = drops->liveHead()->position[1];
        EXPECT_EQ(y, tops[f]) << "frame " << f + 1;
        // The quad reaches from y to y + 4; its left quarter shows the red column, its second
        // the green one, under a white vertex colour.
        EXPECT_TRUE(red(at(-0.75f, y + 2.0f))) << std::hex << at(-0.75f, y + 2.0f) << " frame "
                                               << f + 1;
        EXPECT_TRUE(green(at(-0.25f, y + 0.5f))) << "frame " << f + 1;
        EXPECT_EQ(at(-0.75f, y + 4.5f), kBlack) << "above the streak, frame " << f + 1;
        EXPECT_EQ(at(-0.75f, y - 0.5f), kBlack) << "below the streak, frame " << f + 1;
        EXPECT_EQ(at(1.5f, y + 2.0f), kBlack) << "beside the streak, frame " << f + 1;
    }
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
}

TEST_F(DropsGl, HalfAlphaDropsBlendOverTheBackground)
{
    layoutgen::DropParams p;
    p.box[0] = p.box[1] = p.box[2] = 0;
    p.width[0] = p.width[1] = 2;
    p.length[0] = p.length[1] = 4;
    p.speed[0] = p.speed[1] = 0;
    p.count = 1;
    p.alpha = 0.5f;
    start(layoutgen::moduleVld(layoutgen::paramMom(2031, layoutgen::dropParticleBlock(p)), 8));
    playTo(2);
    // Red at alpha 127 over black.
    const uint32_t px = at(-0.75f, 2.0f);
    EXPECT_NEAR(channel(px, 16), 127, 8) << std::hex << px;
    EXPECT_LT(channel(px, 8), 16) << std::hex << px;
    expectReleased();
}

TEST_F(DropsGl, ASplashStandsOnItsParticleInItsKeyedColours)
{
    // One splash two units square at (3, -1), green at birth, red four time units later.
    layoutgen::RippleParams p;
    p.centre[0] = 3;
    p.centre[1] = -1;
    p.splashWidth[0] = p.splashWidth[1] = 2;
    p.splashHeight[0] = p.splashHeight[1] = 2;
    p.interval = 1000;
    p.life = 1000;
    p.colourKeys = {layoutgen::rippleColourKey(0, {0, 1, 0, 1}, {0, 0, 0, 0}),
                    layoutgen::rippleColourKey(4, {1, 0, 0, 1}, {0, 0, 0, 0})};
    start(layoutgen::moduleVldListing(
        {layoutgen::paramMom(2030, layoutgen::rippleParticleBlock(p))}, 1));
    playTo(1);
    // Colour clock 1: a quarter of the way; the green column shows green 191.
    uint32_t px = at(2.75f, 0.0f);
    EXPECT_NEAR(channel(px, 8), 191, 8) << std::hex << px;
    EXPECT_LT(channel(px, 16), 16) << "no red in the green column";
    EXPECT_EQ(at(2.75f, -1.5f), kBlack) << "the splash stands on its particle";
    EXPECT_EQ(at(2.75f, 1.5f), kBlack) << "two units high";
    playTo(4);
    // Clock 4: red; the red column shows, the green one is black.
    px = at(2.25f, 0.0f);
    EXPECT_GT(channel(px, 16), 240) << std::hex << px;
    EXPECT_LT(channel(at(2.75f, 0.0f), 8), 16);
    playTo(8);
    EXPECT_GT(channel(at(2.25f, 0.0f), 16), 240) << "held at the track's end";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(DropsGl, ARingLiesFlatUnderACameraLookingDown)
{
    // Seen from above and in front: the ring (4 units, red) lies in the x-z plane at the
    // origin; the splash is clear (alpha 0). A leaf with two resources draws rings.
    view.lookFrom({0, 10, 10}, {0, 0, 0});
    layoutgen::RippleParams p;
    p.ringSize[0] = p.ringSize[1] = 4;
    p.interval = 1000;
    p.life = 1000;
    p.colourKeys = {layoutgen::rippleColourKey(0, {0, 0, 0, 0}, {1, 0, 0, 1})};
    start(layoutgen::moduleVldListing(
        {layoutgen::paramMom(2030, layoutgen::rippleParticleBlock(p))}, 2));
    playTo(2);
    // Columns from x -2 to 2: red, green, blue, white, each one unit wide, under red.
    EXPECT_TRUE(red(view.pixelAt({-1.5f, 0, 1.5f}))) << std::hex << view.pixelAt({-1.5f, 0, 1.5f});
    EXPECT_TRUE(red(view.pixelAt({1.5f, 0, 1.5f}))) << "the white column under red";
    EXPECT_TRUE(red(view.pixelAt({1.5f, 0, -1.5f}))) << "the far half";
    EXPECT_EQ(view.pixelAt({-0.5f, 0, 1.5f}), kBlack) << "green texels under red";
    EXPECT_EQ(view.pixelAt({2.5f, 0, 0}), kBlack) << "outside the ring";
    EXPECT_EQ(view.pixelAt({0, 0, 2.5f}), kBlack) << "in front of the ring";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

} // namespace
} // namespace dropgltest
