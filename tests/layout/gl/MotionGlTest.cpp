// The value-motion modules drawn for real: each family's fixture of tools/layoutgen (one quad
// leaf per member, each in its own cell) plays frame by frame through the layout system, seen
// orthographically at ten pixels a world unit. At frame 1 every quad but those of the Normal
// members stands unmoved in its cell; at frame 21 each has moved, turned or stretched by the
// amount its record gives for t = 20, read back at its centre and at an edge. After detaching,
// no GL object of the resources stays.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "tests/engine/gl/PixelCheck.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotion.h"

namespace motiongltest {

using gltest::colourNear;
using layoutgen::MotionFamily;
using layoutgen::MotionKind;

class MotionGl : public layoutgltest::ModuleView
{
protected:
    void play(MotionFamily family) { start(layoutgen::motionFixtureVld(family)); }
};

bool movesAtOnce(MotionKind k)
{
    return k == MotionKind::kNORMAL || k == MotionKind::kRANDOM_NORMAL;
}

TEST_F(MotionGl, TranslateCellsMoveTheirQuadsByTheirRecords)
{
    play(MotionFamily::kTRANSLATE);
    const auto cells = layoutgen::motionFixtureCells(MotionFamily::kTRANSLATE);
    ASSERT_EQ(cells.size(), 12u);
    for (int n : {1, 21}) {
        playTo(n);
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << "frame " << n << ", kind " << int(c.kind));
            const float dx = n == 21 || movesAtOnce(c.kind) ? c.expected : 0.0f;
            EXPECT_FALSE(colourNear(at(c.x + dx, c.y), kBlack)) << "the quad's centre";
            EXPECT_TRUE(colourNear(at(c.x + dx + 1.2f, c.y), kBlack)) << "right of its edge";
            EXPECT_TRUE(colourNear(at(c.x + dx - 1.2f, c.y), kBlack)) << "left of its edge";
        }
    }
    expectReleased();
}

TEST_F(MotionGl, RotateCellsTurnTheirQuadsAQuarterTurn)
{
    play(MotionFamily::kROTATE);
    const auto cells = layoutgen::motionFixtureCells(MotionFamily::kROTATE);
    ASSERT_EQ(cells.size(), 11u);
    const uint32_t white = layoutgen::kColumnTexels[3];
    for (int n : {1, 21}) {
        playTo(n);
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << "frame " << n << ", kind " << int(c.kind));
            EXPECT_FALSE(colourNear(at(c.x, c.y), kBlack)) << "the centre stays";
            if (n == 21 || movesAtOnce(c.kind)) {
                // The white right end now points up; the old right end is outside.
                EXPECT_TRUE(colourNear(at(c.x, c.y + 1.6f), white, 64)) << "the white end above";
                EXPECT_TRUE(colourNear(at(c.x + 1.6f, c.y), kBlack)) << "nothing on the right";
            } else {
                EXPECT_TRUE(colourNear(at(c.x + 1.6f, c.y), white, 64)) << "unturned";
                EXPECT_TRUE(colourNear(at(c.x, c.y + 1.6f), kBlack));
            }
        }
    }
    expectReleased();
}

TEST_F(MotionGl, ScaleCellsStretchTheirQuadsToTwiceTheirWidth)
{
    play(MotionFamily::kSCALE);
    const auto cells = layoutgen::motionFixtureCells(MotionFamily::kSCALE);
    ASSERT_EQ(cells.size(), 11u);
    for (int n : {1, 21}) {
        playTo(n);
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << "frame " << n << ", kind " << int(c.kind));
            const float half = n == 21 || movesAtOnce(c.kind) ? c.expected : 1.0f;
            EXPECT_FALSE(colourNear(at(c.x, c.y), kBlack));
            EXPECT_FALSE(colourNear(at(c.x + half - 0.3f, c.y), kBlack)) << "inside the edge";
            EXPECT_TRUE(colourNear(at(c.x + half + 0.3f, c.y), kBlack)) << "outside the edge";
            EXPECT_TRUE(colourNear(at(c.x, c.y + 1.3f), kBlack)) << "the height stays";
        }
    }
    expectReleased();
}

} // namespace motiongltest
