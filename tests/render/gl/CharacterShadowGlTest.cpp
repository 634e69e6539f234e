// A generated character's head self-shadow through a real renderer frame: its head-part shadow
// models draw their depth into pass 15 (the character shadow map) through the clippers of slot
// 2; with the shadow off the map stays at the far plane.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "render/shadow/cShadowCamera.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

struct CharacterShadowSuite
{
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    bool made = false;
};
CharacterShadowSuite* s_suite = nullptr;

class CharacterShadowGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_suite = new CharacterShadowSuite();
        s_suite->engine.initialize(1);
        _sCamera& c = s_suite->camera;
        c.vEye = {0, 1.2f, 4};
        c.vTarget = {0, 1.2f, 0};
        c.vUp = {0, 1, 0};
        c.setLookAt();
        c.setPerspective(0.8f, 962.0f / 768.0f, 1.0f, 200.0f);
        char cwd[4096];
        const bool saved = getcwd(cwd, sizeof cwd) != nullptr;
        if (chdir(RC_RENDER_DATA) == 0) {
            cRenderer::_pInstance = &s_suite->renderer;
            s_suite->made = s_suite->renderer.initialize(&s_suite->engine, &c);
            if (saved && chdir(cwd) != 0)
                s_suite->made = false;
        }
    }
    static void TearDownTestSuite()
    {
        s_suite->renderer.terminate();
        cRenderer::_pInstance = nullptr;
        s_suite->engine.terminate();
        delete s_suite;
        s_suite = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
    }
    static inline gltest::SuiteShaders* s_lender = nullptr;

    cRenderer& r() { return s_suite->renderer; }

    void frame(cRivalScene& scene)
    {
        r().beginUpdate();
        scene.update();
        r().endUpdate();
        r().beginDraw();
        scene.draw(cRenderer::kSCENE_MANAGER_FRAME);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    // Texels of the character map's depth nearer than the far plane. Pass 15 masks colour off:
    // the head parts' depth is what the toon shader's self-shadow compares with.
    int castTexels()
    {
        _sSerial::_sTexture* depth = r().getDepthTexture(cRenderer::kFB_CHARACTER_SHADOWMAP);
        const int w = depth->width, h = depth->height;
        std::vector<float> texels(size_t(w) * size_t(h));
        _sRender::setTexture(0, GL_TEXTURE_2D, depth->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, texels.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        int n = 0;
        for (float d : texels)
            n += d < 0.999f ? 1 : 0;
        return n;
    }
};

TEST_F(CharacterShadowGl, HeadPartsCastIntoTheCharacterShadowMap)
{
    ASSERT_TRUE(s_suite->made);
    char pattern[] = "/tmp/cast_shadow_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string root = std::string(made) + "/";
    const scenegen::CastFiles cast = scenegen::writeCast(root);
    ASSERT_TRUE(cast.ok);
    cRivalScene scene;
    scene.initialize(cast.settings.c_str());
    cCharacterModel* character = scene.createCharacter("CAST00", true);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->getShadowModels().size(), 2u);

    character->setEnableDrawShadow(false);
    frame(scene);
    frame(scene);
    EXPECT_EQ(castTexels(), 0) << "nothing casts with the shadow off";
    EXPECT_GT(r().getDepthTexture(cRenderer::kFB_CHARACTER_SHADOWMAP)->width, 0);
    character->setEnableDrawShadow(true);
    frame(scene);
    frame(scene);
    EXPECT_EQ(r().getShadowCamera(cRenderer::kSHADOW_CLIPPER_CHARACTER)->getAppendedClipperNumber(),
              0u)
        << "the fit took the head's clippers";
    EXPECT_GT(castTexels(), 100) << "the face and front hair land in the map";
    scene.destroy();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace
