// The motion set drawn for real: tools/layoutgen's fixture plays a model leaf (a white 2 x 2 quad
// on bone 0 of a scenegen model) through the layout system, seen orthographically at ten pixels
// a world unit. The set plays the motion "slide" (bone 0 from x 0 to 6 over 60 frames), then
// "lift" (y 0 to 4 over 30) and holds lift's last frame; the quad is read back where the motion
// has put it at chosen frames, and the trunk's message callback receives both motion ends.
// After detaching, no GL object of the resources stays.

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
#include "layout/adaptor/OvModel.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"

namespace motionsetgltest {

using gltest::colourNear;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kManager = 41;
constexpr float kPixelsPerUnit = 10.0f;

class MotionSetGl : public ::testing::Test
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
            layoutgen::writeVlr(layoutgen::motionSetResources()));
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

    void play()
    {
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::motionSetFixtureVld());
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
        trunk->SetMessageCallBack(&record);
        played = 0;
    }

    // One frame as the game runs it.
    void frame()
    {
        currentFrame = played + 1;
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
        gltest::addNames(names,
                         layoutgltest::slotAs<OvModel>(*data, layoutgen::kMOTION_SET_SLOT_MODEL)
                             ->GetSceneDatabase());
        ASSERT_GT(names.buffers.size(), 0u) << "the model's geometry";
        ASSERT_EQ(gltest::liveCount(names), int(names.textures.size() + names.buffers.size()));
        trunk.reset();
        EXPECT_EQ(data->DetachResource(0, 1), 1);
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        EXPECT_EQ(gltest::liveCount(names), 0) << "GL objects are left";
    }

    struct Report
    {
        uint32_t kind;
        intptr_t a;
        int32_t b;
        int frame;
    };
    static inline std::vector<Report> reports;
    static inline int currentFrame = 0;
    static void record(uint32_t kind, float, intptr_t a, int32_t b)
    {
        reports.push_back({kind, a, b, currentFrame});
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


TEST_F(MotionSetGl, TheModelMovesAsItsMotionsPlay)
{
    reports.clear();
    play();
    const float slideX = 6.0f;
    const float liftY = 4.0f;
    // The frame the set applies at trunk frame n, through the flat-tangent ramp of each motion.
    auto ramp = [](float frame, float frames, float to) {
        const float t = frame / frames;
        return to * (3.0f * t * t - 2.0f * t * t * t);
    };
    const struct
    {
        int frame;
        float x, y;
    } checks[] = {
        {1, 0.0f, 0.0f},
        {31, ramp(30, 60, slideX), 0.0f},
        {60, ramp(59, 60, slideX), 0.0f},
        {61, 0.0f, 0.0f},
        {76, 0.0f, ramp(15, 30, liftY)},
        {95, 0.0f, ramp(29, 30, liftY)},
    };
    for (const auto& c : checks) {
        playTo(c.frame);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        const uint32_t white = 0xFFFFFFFFu;
        EXPECT_TRUE(colourNear(at(c.x, c.y), white, 24)) << "the quad's centre";
        EXPECT_TRUE(colourNear(at(c.x + 0.8f, c.y), white, 24)) << "inside its right edge";
        EXPECT_TRUE(colourNear(at(c.x + 1.3f, c.y), kBlack)) << "right of its edge";
        EXPECT_TRUE(colourNear(at(c.x - 1.3f, c.y), kBlack)) << "left of its edge";
        EXPECT_TRUE(colourNear(at(c.x, c.y + 1.3f), kBlack)) << "above its edge";
    }
    ASSERT_EQ(reports.size(), 2u) << "slide's end and lift's end";
    EXPECT_EQ(reports[0].frame, 60);
    EXPECT_EQ(reports[1].frame, 90);
    for (const Report& r : reports) {
        EXPECT_EQ(r.kind, 3u);
        EXPECT_EQ(r.a, 11);
        EXPECT_EQ(r.b, 22);
    }
    expectReleased();
}

} // namespace motionsetgltest
