// Modules drawn for real, frame by frame through the layout system. The texture animation,
// material colour and UV families: each family's fixture of tools/layoutgen (one quad leaf per
// member, each in its own cell), seen orthographically at ten pixels a world unit; at frames 1
// and 21 the quarters or the centre of every quad show the texel or colour its record gives for
// t = 0 and t = 20, and the outside of the quad stays black. The camera members: a quad seen in
// perspective while plain leaves move the current camera's position and target, or senders feed
// its roll and field of view, or while it turns to the camera and comes toward it; the quad is read back where a camera of the expected view, made by
// the test, shows it, and is gone from where the first view showed it. After detaching, no GL
// object of the resources stays.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <vector>

#include "engine/scene/scene/sCamera.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tools/layoutgen/LayoutGenFamilyFixtures.h"

namespace familygltest {

using gltest::colourNear;

class FamilyGl : public layoutgltest::ModuleView
{
protected:
    void play(const std::vector<layoutgen::FamilyCell>& cells)
    {
        start(layoutgen::familyFixtureVld(cells));
    }

    // Every cell's quarters at frames 1 and 21, and black beside the quad.
    void expectCells(const std::vector<layoutgen::FamilyCell>& cells)
    {
        for (int k = 0; k < 2; ++k) {
            const int n = k == 0 ? 1 : 21;
            playTo(n);
            for (const auto& c : cells) {
                SCOPED_TRACE(testing::Message()
                             << "frame " << n << ", " << c.name << " (" << c.id << ")");
                const struct
                {
                    const char* where;
                    float dx;
                    uint32_t expected;
                } points[] = {{"left quarter", -0.75f, c.left[k]},
                              {"right quarter", 0.75f, c.right[k]},
                              {"centre", 0.0f, c.centre[k]}};
                for (const auto& p : points) {
                    if (p.expected == 0)
                        continue;
                    const uint32_t pixel = at(c.x + p.dx, c.y);
                    EXPECT_TRUE(colourNear(pixel, p.expected, 24))
                        << p.where << " " << std::hex << pixel;
                }
                EXPECT_TRUE(colourNear(at(c.x + 1.4f, c.y), kBlack)) << "right of the quad";
                EXPECT_TRUE(colourNear(at(c.x, c.y - 1.4f), kBlack)) << "below the quad";
            }
        }
    }
};

TEST_F(FamilyGl, TextureCellsShowTheirSurfacesAndGridCells)
{
    const auto cells = layoutgen::textureFixtureCells();
    ASSERT_EQ(cells.size(), 5u);
    play(cells);
    expectCells(cells);
    expectReleased();
}

TEST_F(FamilyGl, ColourCellsTintTheirQuadsByTheirRecords)
{
    const auto cells = layoutgen::colourFixtureCells();
    ASSERT_EQ(cells.size(), 7u);
    play(cells);
    expectCells(cells);
    expectReleased();
}

TEST_F(FamilyGl, UvCellsShiftTheirTexturesByAColumn)
{
    const auto cells = layoutgen::uvFixtureCells();
    ASSERT_EQ(cells.size(), 3u);
    play(cells);
    expectCells(cells);
    expectReleased();
}

TEST_F(FamilyGl, PlacementCellsSpreadTheirBatchesOfFour)
{
    const auto cells = layoutgen::placeFixtureCells();
    ASSERT_EQ(cells.size(), 4u);
    play(cells);
    for (int n : {1, 21}) {
        playTo(n);
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << n << ", " << c.name << " (" << c.id << ")");
            ASSERT_EQ(c.batch.size(), 4u);
            for (size_t i = 0; i < c.batch.size(); ++i) {
                const float x = c.x + c.batch[i].first, y = c.y + c.batch[i].second;
                EXPECT_FALSE(colourNear(at(x, y), kBlack)) << "leaf " << i;
            }
            EXPECT_TRUE(colourNear(at(c.x, c.y), kBlack)) << "nothing stays at the centre";
        }
    }
    expectReleased();
}

// ---- camera ----

constexpr float kFovY = 0.78539816f; // 45 degrees
constexpr float kAspect = float(gltest::kWindowWidth) / float(gltest::kWindowHeight);

// A camera of the expected view, independent of the one the modules move.
_sCamera expectedCamera(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target,
                        const _sSerial::_sVector3d& up, float fovY)
{
    _sCamera c;
    c.vEye = eye;
    c.vTarget = target;
    c.vUp = up;
    c.setLookAt();
    c.setPerspective(fovY, kAspect, 1.0f, 100.0f);
    return c;
}

class CameraGl : public FamilyGl
{
protected:
    void SetUp() override
    {
        FamilyGl::SetUp();
        view.camera.setPerspective(kFovY, kAspect, 1.0f, 100.0f);
        view.lookFrom({0, 0, 10}, {0, 0, 0});
        original = expectedCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, kFovY);
        // As in the game, the manager's packet list begins at the system's pre-draw step, after
        // the modules have moved the camera: the frame is drawn with the view it set.
        beginBeforeExec = false;
    }
    void playCamera(layoutgen::CameraFixture which, float subjectX)
    {
        start(layoutgen::cameraFixtureVld(which, subjectX));
    }
    // The quad at (x, 0, 0) seen through c: its red left and white right quarter.
    void expectQuad(const _sCamera& c, float x)
    {
        const uint32_t left = gltest::pixelThrough(c, {x - 0.75f, 0, 0});
        const uint32_t right = gltest::pixelThrough(c, {x + 0.75f, 0, 0});
        EXPECT_TRUE(colourNear(left, layoutgen::kColumnTexels[0], 24)) << std::hex << left;
        EXPECT_TRUE(colourNear(right, layoutgen::kColumnTexels[3], 24)) << std::hex << right;
    }

    _sCamera original;
};

TEST_F(CameraGl, TheViewFollowsTheElementsPositionAndTarget)
{
    playCamera(layoutgen::CameraFixture::kEYE_AND_TARGET, 0.0f);
    playTo(1);
    expectQuad(original, 0.0f);
    playTo(21);
    expectQuad(expectedCamera({2, 0, 10}, {2, 0, 0}, {0, 1, 0}, kFovY), 0.0f);
    EXPECT_TRUE(colourNear(gltest::pixelThrough(original, {0.75f, 0, 0}), kBlack))
        << "the quad has left its place on screen";
    expectReleased();
}

TEST_F(CameraGl, TheViewRollsByTheDegreesSentToIt)
{
    playCamera(layoutgen::CameraFixture::kROLL, 3.0f);
    playTo(1);
    expectQuad(original, 3.0f);
    playTo(21);
    // 90 degrees about the view direction (right-hand): world x is now up on screen.
    expectQuad(expectedCamera({0, 0, 10}, {0, 0, 0}, {1, 0, 0}, kFovY), 3.0f);
    EXPECT_TRUE(colourNear(gltest::pixelThrough(original, {3.0f, 0, 0}), kBlack));
    expectReleased();
}

TEST_F(CameraGl, TheFieldOfViewTakesTheDegreesSentToIt)
{
    playCamera(layoutgen::CameraFixture::kFIELD_OF_VIEW, 1.5f);
    playTo(1);
    // 0 degrees received: not a field of view, the projection stays.
    expectQuad(original, 1.5f);
    EXPECT_FALSE(colourNear(gltest::pixelThrough(original, {0.6f, 0, 0}), kBlack));
    playTo(21);
    expectQuad(expectedCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.52359878f), 1.5f);
    EXPECT_TRUE(colourNear(gltest::pixelThrough(original, {0.6f, 0, 0}), kBlack))
        << "zoomed in, the quad lies farther out";
    expectReleased();
}

TEST_F(CameraGl, AnElementTurnedToTheCameraComesHalfWayTowardIt)
{
    playCamera(layoutgen::CameraFixture::kTURN, 0.0f);
    for (int n : {1, 21}) {
        playTo(n);
        SCOPED_TRACE(testing::Message() << "frame " << n);
        // At z 5 the 2 x 2 quad covers what a 4 x 4 one at z 0 would.
        EXPECT_FALSE(colourNear(gltest::pixelThrough(original, {1.7f, 0, 0}), kBlack))
            << "inside the nearer quad";
        EXPECT_FALSE(colourNear(gltest::pixelThrough(original, {0, -1.7f, 0}), kBlack));
        EXPECT_TRUE(colourNear(gltest::pixelThrough(original, {2.3f, 0, 0}), kBlack))
            << "beyond its edge";
    }
    expectReleased();
}

} // namespace familygltest
