// The particle emitters and the colour modules drawn for real under Xvfb: layouts of
// tools/layoutgen played frame by frame through the layout system with the game's module table
// registered; pixels read back where the seeded particles stand in their keyed colours, and a
// leaf's colour folded by a material module. After detaching no GL object stays and no draw
// helper is left.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenLeafModules.h"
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
    // Whether a pixel within one pixel of world (x, y) is blue.
    bool blueNear(float x, float y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t c =
                    at(x + float(dx) / kPixelsPerUnit, y + float(dy) / kPixelsPerUnit);
                if (channel(c, 0) > 200 && channel(c, 8) < 40 && channel(c, 16) < 40)
                    return true;
            }
        return false;
    }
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
    layoutgen::MaterialGoalParams goal;
    goal.keys = {{0, 0, 10, 1, 0, 0, -1}};
    layoutgen::MomDesc fade = layoutgen::paramMom(2011, layoutgen::materialGoalBlock(goal));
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

// Particles that move: each is born at the box's centre (-6, 2) with the step (2, -0.5) and the
// acceleration -0.25 in y, so after n draw steps it stands at (-6 + 2 n, 2 - 0.5 n - 0.25 n (n +
// 3) / 2); its red falls from the emitter's white to 0 over 4 units of its age (green stays).
// A burst every second frame from the third on.
EmitterParams movingParticles()
{
    EmitterParams p = stillParticle(-6, 2, 0, 1, 1);
    p.velocityMode = 0;
    p.velocity[0] = p.velocity[1] = 2;
    p.velocity[2] = p.velocity[3] = -0.5f;
    p.acceleration[2] = p.acceleration[3] = -0.25f;
    p.colourKeys = {layoutgen::colourKey(4, 4, 0, 0, 1, {0, 0, 1, 1, 1, 1})};
    p.interval = 2;
    return p;
}

struct Place
{
    float x, y;
    int red;
};

Place placeAfter(int n)
{
    const float fn = float(n);
    return {-6 + 2 * fn, 2 - 0.5f * fn - 0.25f * fn * (fn + 3) / 2,
            int(255 * (1 - std::fmin(fn / 4, 1.0f)))};
}

TEST_F(EmittersGl, MovingParticlesStandAtTheirStepsPlacesFrameByFrameInTheirFadingRed)
{
    start(layoutgen::moduleVld(
        layoutgen::paramMom(2001, layoutgen::customParticleBlock(movingParticles())), 8));
    for (int frame = 3; frame <= 7; ++frame) {
        playTo(frame);
        // Born on frames 3, 5 and 7: their ages in draw steps this frame.
        for (int born = 3; born <= frame; born += 2) {
            const Place q = placeAfter(frame - born + 1);
            // The texture's white column, on the quad's right quarter, shows the vertex colour.
            const uint32_t white = at(q.x + 0.75f, q.y);
            EXPECT_NEAR(channel(white, 16), q.red, 8)
                << "frame " << frame << ", born " << born << std::hex << " " << white;
            EXPECT_GT(channel(white, 8), 245) << "frame " << frame << ", born " << born;
            // Its top and right edges, to a pixel.
            EXPECT_GT(channel(at(q.x + 0.75f, q.y + 0.9f), 8), 245) << "frame " << frame;
            EXPECT_EQ(at(q.x + 0.75f, q.y + 1.1f), kBlack) << "frame " << frame;
            EXPECT_GT(channel(at(q.x + 0.9f, q.y), 8), 245) << "frame " << frame;
            EXPECT_EQ(at(q.x + 1.1f, q.y), kBlack) << "frame " << frame;
            const uint32_t green = at(q.x - 0.25f, q.y);
            EXPECT_GT(channel(green, 8), 245) << "the green column: frame " << frame;
            EXPECT_LT(channel(green, 16), 40) << "the green column: frame " << frame;
        }
        // Where the first particle stood a frame before is empty unless a younger one is there.
        if (frame == 4)
            EXPECT_EQ(at(placeAfter(1).x + 0.75f, placeAfter(1).y), kBlack) << "it moved on";
    }
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

// A blue particle four units wide at the origin, with or without the line copy's three
// segments (left edge, the diagonal from top right to bottom left, right edge).
layoutgen::Bytes blueSquare(uint32_t copy)
{
    EmitterParams p = stillParticle(0, 0, 0, 0, 1);
    p.scaleKeys = {layoutgen::scaleKey(0, 0, 0, 0, 1, {4, 4, 4, 4, 1, 1})};
    p.untexturedCopy = copy;
    return layoutgen::moduleVld(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)), 8);
}

struct LineProbe
{
    float x, y;
    bool onLine;
};
// On the quad's left half, whose red and green texels show black under blue: the left edge
// and the diagonal, and places off both.
const LineProbe kLineProbes[] = {{-0.5f, -0.5f, true}, {-1.0f, -1.0f, true},  {-1.5f, -1.5f, true},
                                 {-2.0f, 0.5f, true},  {-2.0f, -1.0f, true},  {-1.0f, 1.0f, false},
                                 {-0.5f, 1.5f, false}, {-1.5f, -0.5f, false}, {-1.0f, 0.0f, false}};

TEST_F(EmittersGl, TheUntexturedCopyDrawsTheQuadsEdgesAndDiagonalInTheVertexColour)
{
    start(blueSquare(1));
    playTo(4);
    for (const LineProbe& probe : kLineProbes)
        EXPECT_EQ(blueNear(probe.x, probe.y), probe.onLine) << probe.x << ", " << probe.y;
    EXPECT_EQ(at(-1.0f, 1.0f), kBlack) << "the textured quad shows black under blue";
    expectReleased();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a draw helper is left";
}

TEST_F(EmittersGl, WithoutTheCopyTheBlueParticleShowsNoLine)
{
    start(blueSquare(0));
    playTo(4);
    for (const LineProbe& probe : kLineProbes)
        EXPECT_FALSE(blueNear(probe.x, probe.y)) << probe.x << ", " << probe.y;
    expectReleased();
}

} // namespace
} // namespace emittergltest
