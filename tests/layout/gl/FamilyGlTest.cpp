// Modules drawn for real, frame by frame through the layout system. The texture animation,
// material colour and UV families: each family's fixture of tools/layoutgen (one quad leaf per
// member, each in its own cell), seen orthographically at ten pixels a world unit; at frames 1
// and 21 the quarters or the centre of every quad show the texel or colour its record gives for
// t = 0 and t = 20, and the outside of the quad stays black. The camera members: a quad seen in
// perspective while plain leaves move the current camera's position and target, or senders feed
// its roll and field of view; the quad is read back where a camera of the expected view, made by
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

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"
#include "tools/layoutgen/LayoutGenFamilyFixtures.h"

namespace familygltest {

using gltest::colourNear;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kManager = 42;
constexpr float kPixelsPerUnit = 10.0f;

class FamilyGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }
    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(gltest::SuiteShaders::started()) << "shipped programs under " << RC_SHADER_ROOT;
        shaders.lend();
        gltest::startWorkBuffer(1 << 18, 1024);
        _sMatrixStack::initialize();
        _sRandom::initRandMT(5489);
        ASSERT_TRUE(view.start(kManager));
        view.clearTo(kBlack);
        view.lookFrom({0, 0, 10}, {0, 0, 0});
        const float hx = float(gltest::kWindowWidth) / 2 / kPixelsPerUnit;
        const float hy = float(gltest::kWindowHeight) / 2 / kPixelsPerUnit;
        view.camera.setOrtho(-hy, hy, -hx, hx, 1.0f, 100.0f);
        const fontgen::Bytes sfz = fontgen::writeFont(fontgen::sampleFont(), "sfz");
        ASSERT_TRUE(font.createFromMemory(sfz.data(), sfz.size(), 0));
        fonts.lMatrixMode = 1; // the 2D screen, pixels from the top left
        fonts.initialize(2, 256);
        fonts.setDatabase(0, &font, &view.scene);
        system = NuvoVelotraSystem::initialize(1, &view.scene, &fonts, 4096);
        ASSERT_NE(system, nullptr);
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::moduleResources()));
    }

    void TearDown() override
    {
        trunk.reset();
        if (data && data->GetResourcePtr(0) != nullptr)
            data->DetachResource(0, 1);
        data.reset();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        if (NuvoVelotraSystem::_pInstance == system)
            NuvoVelotraSystem::_pInstance = nullptr;
        delete system;
        system = nullptr;
        fonts.terminate();
        font.destroy();
        view.end();
        _sScene::executeEnd();
        gltest::endWorkBuffer();
        layoutgltest::endLayoutAdaptor(nullptr);
        shaders.giveBack();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void play(const std::vector<layoutgen::FamilyCell>& cells)
    {
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::familyFixtureVld(cells));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
        played = 0;
    }

    // Every cell's quarters at frames 1 and 21, and black beside the quad.
    void expectCells(const std::vector<layoutgen::FamilyCell>& cells)
    {
        for (int k = 0; k < 2; ++k) {
            const int n = k == 0 ? 1 : 21;
            playTo(n);
            for (const auto& c : cells) {
                SCOPED_TRACE(testing::Message() << "frame " << n << ", " << c.name << " (" << c.id
                                                << ")");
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

    // One frame as the game runs it.
    void frame()
    {
        if (beginBeforeExec)
            view.beginUpdate();
        trunk->ServerExec(1.0f);
        system->preTrunkDraw();
        trunk->ServerDraw();
        trunk->ServerPostExec();
        system->postTrunkDraw();
        gltest::drawPhase();
        ++played;
    }
    void playTo(int n)
    {
        while (played < n)
            frame();
    }

    // The window pixel at world (x, y).
    uint32_t at(float x, float y) const { return view.pixelAt({x, y, 0.0f}); }

    // No GL texture or buffer of the resources' databases after detaching and two checks.
    void expectReleased()
    {
        gltest::GlNames names;
        gltest::addNames(names,
                         layoutgltest::slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)
                             ->GetSceneDatabase());
        ASSERT_EQ(names.textures.size(), 2u);
        ASSERT_EQ(gltest::liveCount(names), int(names.textures.size() + names.buffers.size()));
        trunk.reset();
        EXPECT_EQ(data->DetachResource(0, 1), 1);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_EQ(gltest::liveCount(names), 0) << "GL objects are left";
    }

    gltest::SuiteShaders shaders;
    scenedbtest::SceneTableScope sceneTable;
    gltest::SceneFrame view;
    _sFontDatabase font;
    _sFontManager fonts;
    NuvoVelotraSystem* system = nullptr;
    std::unique_ptr<layoutgen::AlignedImage> resources;
    std::unique_ptr<layoutgen::AlignedImage> layout;
    std::unique_ptr<VlkDataInst> data;
    std::unique_ptr<VlkTrunk> trunk;
    int played = 0;
    bool beginBeforeExec = true;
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
            SCOPED_TRACE(testing::Message() << "frame " << n << ", " << c.name << " (" << c.id
                                            << ")");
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
        layout = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::cameraFixtureVld(which, subjectX));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
        played = 0;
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

} // namespace familygltest
