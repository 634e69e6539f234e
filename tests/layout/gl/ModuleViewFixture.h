#pragma once
// Library modules drawn for real: a layout of tools/layoutgen played through the layout system
// frame by frame as the game drives it (the trunk's exec, its draw and post step between the
// system's pre- and post-draw steps, then the engine's draw phase), on one scene manager seen
// orthographically at ten pixels a world unit from (0, 0, 10), cleared to black.
//
//     class MyGl : public layoutgltest::ModuleView {};
//     TEST_F(MyGl, ...) { start(vld); playTo(21); at(x, y) ...; expectReleased(); }
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgltest {

class ModuleView : public ::testing::Test
{
protected:
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kManager = 40;
    static constexpr float kPixelsPerUnit = 10.0f;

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
        ASSERT_TRUE(view.start(sceneIndex));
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
        if (!ownSystem)
            return;
        system = NuvoVelotraSystem::initialize(1, &view.scene, &fonts, 4096);
        ASSERT_NE(system, nullptr);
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

    // Loads the layout over the resources (at once) and starts its trunk.
    void start(const layoutgen::Bytes& vld,
               const std::vector<layoutgen::ResourceDesc>& vlr = layoutgen::moduleResources())
    {
        resources = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVlr(vlr));
        layout = std::make_unique<layoutgen::AlignedImage>(vld);
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
        played = 0;
    }

    // One frame as the game runs it. With beginBeforeExec off the manager's packet list begins
    // at the system's pre-draw step, as the game's layout managers do, after the modules have
    // moved the camera: the frame is then drawn with the view they set.
    virtual void frame()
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

    // No GL texture or buffer of the databases (default: the modules' texture, two surfaces)
    // after detaching and two checks; they held at least fewestTextures textures before.
    void expectReleased(std::vector<const _sSerial::_sSceneDatabase*> databases = {},
                        size_t fewestTextures = 2)
    {
        if (databases.empty())
            databases = {
                slotAs<OvTexture>(*data, layoutgen::kMODULE_SLOT_TEXTURE)->GetSceneDatabase()};
        gltest::GlNames names;
        for (const _sSerial::_sSceneDatabase* db : databases)
            gltest::addNames(names, db);
        ASSERT_GE(names.textures.size(), fewestTextures);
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
    // A fixture whose layout system comes from elsewhere (the game's layout manager) clears
    // ownSystem and starts the view on the scene manager that system draws into.
    uint32_t sceneIndex = kManager;
    bool ownSystem = true;
};

} // namespace layoutgltest
