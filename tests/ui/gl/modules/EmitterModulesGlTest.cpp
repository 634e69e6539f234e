// The particle emitters and the colour modules drawn for real under Xvfb: layouts of
// tools/layoutgen played frame by frame through the layout system with the game's module table
// registered; pixels read back where the seeded particles stand in their keyed colours, and a
// leaf's colour folded by a material module. After detaching no GL object stays and no draw
// helper is left.
#include <gtest/gtest.h>

#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace emittergltest {
namespace {

using layoutgen::EmitterParams;

class EmittersGl : public layoutgltest::ModuleView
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
};

// One still particle at (x, y), two units wide, keyed to the colour (r, g, b) at once.
EmitterParams stillParticle(float x, float y, float r, float g, float b)
{
    EmitterParams p = layoutgen::plainEmitter(1000);
    p.shape = 2; // a box of size 0: the centre itself
    p.centre[0] = x;
    p.centre[1] = y;
    p.scaleKeys = {layoutgen::scaleKey(0, 0, 0, 0, 1, {2, 2, 2, 2, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(0, 0, 0, 0, 1, {r, r, g, g, b, b})};
    p.interval = 1000;
    p.facing = 7;
    return p;
}

TEST_F(EmittersGl, AFullFormParticleStandsWhereItWasBornInItsKeyColour)
{
    start(layoutgen::moduleVld(layoutgen::paramMom(2001, layoutgen::customParticleBlock(
                                                            stillParticle(3, 2, 1, 0, 0))),
                               8));
    playTo(4);
    // The texture's first column (red) under a red vertex colour; its second (green) goes black.
    const uint32_t left = at(2.25f, 2.0f);
    EXPECT_GT(channel(left, 16), 200) << std::hex << left;
    EXPECT_LT(channel(left, 8), 40) << std::hex << left;
    EXPECT_LT(channel(at(2.75f, 2.0f), 8), 40) << "green texels under red";
    EXPECT_EQ(at(0.0f, 0.0f), kBlack) << "nothing at the origin";
    EXPECT_EQ(at(4.5f, 2.0f), kBlack) << "the quad is two units wide";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
}

TEST_F(EmittersGl, ATwinParticleShowsTheGreenColumnUnderAGreenKey)
{
    start(layoutgen::moduleVld(layoutgen::paramMom(2041, layoutgen::particleSystemBlock(
                                                            stillParticle(-3, -2, 0, 1, 0))),
                               8));
    playTo(4);
    const uint32_t second = at(-3.25f, -2.0f);
    EXPECT_GT(channel(second, 8), 200) << std::hex << second;
    EXPECT_LT(channel(second, 16), 40) << std::hex << second;
    EXPECT_LT(channel(at(-3.75f, -2.0f), 16), 40) << "red texels under green";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(EmittersGl, AnEmitterThatStoppedLeavesTheViewEmptyAfterItsParticlesDie)
{
    EmitterParams p = stillParticle(0, 0, 1, 1, 1);
    p.life = 2;
    p.stopRule = 1;
    p.stopValue = 1;
    start(layoutgen::moduleVld(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)), 8));
    playTo(3);
    EXPECT_NE(at(-0.75f, 0.0f), kBlack) << "born on the third frame";
    playTo(8);
    EXPECT_EQ(at(-0.75f, 0.0f), kBlack) << "dead by age, no second birth";
    expectReleased();
}

TEST_F(EmittersGl, ALeafFadesAlongItsGoalKeys)
{
    // A grey level from 1 down to 0 over 10 units (goal keys, frames of 1), multiplied into the
    // colour of the leaf whose quad the primitive drawer draws after it.
    const layoutgen::ParamBlock key =
        layoutgen::ParamBlock().f(0).s(0).f(10).f(1).s(0).s(0).s(-1);
    layoutgen::MomDesc fade = layoutgen::paramMom(
        2011, layoutgen::ParamBlock().ptr(layoutgen::countedList({key})).s(0).s(0).s(0));
    layoutgen::PrimitiveDrawParams quad;
    quad.width = 4;
    quad.height = 4;
    start(layoutgen::moduleVld(
        {fade, layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(quad))}, 8));
    // The quad's left quarter shows the texture's red column.
    const struct
    {
        int frame;
        int red;
    } rows[] = {{1, 255}, {6, 127}, {11, 0}};
    for (const auto& row : rows) {
        playTo(row.frame);
        const int red = channel(at(-1.75f, 0.0f), 16);
        EXPECT_NEAR(red, row.red, 16) << "frame " << row.frame;
        EXPECT_LT(channel(at(-1.75f, 0.0f), 8), 16) << "frame " << row.frame;
    }
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

} // namespace
} // namespace emittergltest
