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
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotion.h"

namespace motiongltest {

using gltest::colourNear;
using layoutgen::MotionFamily;
using layoutgen::MotionKind;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kManager = 40;
constexpr float kPixelsPerUnit = 10.0f;

class MotionGl : public ::testing::Test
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

    void play(MotionFamily family)
    {
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::motionFixtureVld(family));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
        played = 0;
    }

    // One frame as the game runs it.
    void frame()
    {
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
