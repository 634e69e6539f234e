/*
 * Checks the textures, render textures, occlusion queries and direct-render state of the engine's
 * scene interface against what GL itself reports. The fixture brings the renderer to its initial
 * state before and after each test, because the tests share one GL context and the renderer's bk_
 * record of it. Its two query helpers bind a texture behind the renderer's back and then bind
 * again what that record names, so record and context must agree whenever they are called.
 */
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/sScene.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"

namespace {

using gltest::getInteger;
using gltest::isEnabled;

class SceneTexture : public ::testing::Test
{
protected:
    void SetUp() override { _sRender::initializeRenderStatus(); }
    void TearDown() override
    {
        // One test points this at a view on its own stack, which is gone by the time TearDown
        // runs.
        _sScene::pCurrentSceneView = nullptr;
        // The flag decides which state terminateDirectRender() sets, so one left on would change
        // later tests.
        _sSystem::ulFlags &= ~_sSystem::kFLAG_TRANSPARENT_PASS;
        _sRender::initializeRenderStatus();
    }

    GLint levelParameter(GLuint name, GLenum parameter)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
        // The bind above went straight to GL. Binding the recorded texture again keeps the record
        // true, and lets a test go on using the texture it had bound.
        glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
        return value;
    }
    GLint parameter(GLuint name, GLenum which)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
        return value;
    }
};

TEST_F(SceneTexture, LockBufferTextureWithItsSampling)
{
    _sTextureGL texture;
    ASSERT_EQ(_sScene::createTexture(&texture, 64, 32, _sScene::kTEXFORMAT_ARGB8), &texture);
    ASSERT_NE(texture.glTextureName, 0u);
    EXPECT_EQ(texture.glTarget, GLenum(GL_TEXTURE_2D));
    ASSERT_NE(texture.lockBuffer, nullptr);
    EXPECT_EQ(texture.width, 64);
    EXPECT_EQ(texture.height, 32);
    EXPECT_EQ(texture.mipFilter, 3);
    EXPECT_TRUE(texture.textureFlags & _sTextureGL::TEXTURE_FLAG_OWN_GL_TEXTURE);
    // The new texture stays bound and recorded, which the direct glTexSubImage2D and glGetTexImage
    // calls further down depend on.
    EXPECT_EQ(_sRender::bk_texture[0], texture.glTextureName);
    EXPECT_EQ(levelParameter(texture.glTextureName, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(levelParameter(texture.glTextureName, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(parameter(texture.glTextureName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(texture.glTextureName, GL_TEXTURE_WRAP_S), GLint(_sRender::wrap_table[2]));
    EXPECT_EQ(parameter(texture.glTextureName, GL_TEXTURE_MAX_LEVEL), 0);

    // The lock buffer is the texture's pixels when uploaded.
    uint32_t* pixels = static_cast<uint32_t*>(texture.lockBuffer);
    for (int i = 0; i < 64 * 32; ++i)
        pixels[i] = 0x11223344u;
    // Sent by the test itself: writing to the lock buffer changes only memory until its pixels are
    // uploaded.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    uint32_t readBack[64 * 32] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, readBack);
    // Texel 100 is column 36 of row 1 (100 - 64). The array starts as zeros, so a read that did
    // nothing cannot pass.
    EXPECT_EQ(readBack[100], 0x11223344u);

    // Kept aside because destroyTexture() sets the member to 0.
    const GLuint name = texture.glTextureName;
    _sScene::destroyTexture(&texture);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture.glTextureName, 0u);
    EXPECT_EQ(texture.lockBuffer, nullptr);
    // GL drops the binding of a deleted texture by itself; the record has to follow, or a later
    // bind of a reused name could be taken for one already made.
    EXPECT_EQ(_sRender::bk_texture[0], 0u);
}

TEST_F(SceneTexture, DepthFormatsMakeNoLockTexture)
{
    _sTextureGL texture;
    _sScene::createTexture(&texture, 16, 16, _sScene::kTEXFORMAT_DEPTH16);
    // No GL texture and no lock buffer come of a depth format, though the target is still filled
    // in.
    EXPECT_EQ(texture.glTextureName, 0u);
    EXPECT_EQ(texture.lockBuffer, nullptr);
    EXPECT_EQ(texture.glTarget, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(_sScene::createTexture(nullptr, 16, 16, 1), nullptr);
}

TEST_F(SceneTexture, RenderTexturesByFormat)
{
    struct Case
    {
        const char* name;
        uint8_t format;
        bool packedDepthStencil;
        GLint internalFormat;
        uint8_t flags;
    };
    // The depth rows carry 0x3C, which is the colour row's 0x24 with 0x18 added. The last two rows
    // ask for the same format and differ only in the extension flag: without it the texture falls
    // back to 24-bit depth and has no stencil.
    const Case cases[] = {
        {"Colour", _sScene::kTEXFORMAT_ARGB8, true, GL_RGBA8, 0x24},
        {"Depth16", _sScene::kTEXFORMAT_DEPTH16, true, GL_DEPTH_COMPONENT16, 0x3C},
        {"Depth24", _sScene::kTEXFORMAT_DEPTH24, true, GL_DEPTH_COMPONENT24, 0x3C},
        {"PackedDepthStencil", _sScene::kTEXFORMAT_DEPTH24_STENCIL8, true, GL_DEPTH24_STENCIL8_EXT,
         0x3C},
        {"PackedWithoutTheExtension", _sScene::kTEXFORMAT_DEPTH24_STENCIL8, false,
         GL_DEPTH_COMPONENT24, 0x3C},
    };
    const bool saved = ko::g_glh_helper.bPackedDepthStencil;
    for (const Case& c : cases) {
        ko::g_glh_helper.bPackedDepthStencil = c.packedDepthStencil;
        _sTextureGL texture;
        // Set to something other than 0 first, so that the check below proves that creating the
        // texture resets it.
        texture.lodBias = 3.0f;
        _sScene::createRenderTexture(&texture, 32, 16, c.format);
        ASSERT_NE(texture.glTextureName, 0u) << c.name;
        EXPECT_EQ(levelParameter(texture.glTextureName, GL_TEXTURE_INTERNAL_FORMAT),
                  c.internalFormat)
            << c.name;
        EXPECT_EQ(levelParameter(texture.glTextureName, GL_TEXTURE_HEIGHT), 16) << c.name;
        EXPECT_EQ(texture.textureFlags, c.flags) << c.name;
        EXPECT_EQ(texture.lodBias, 0.0f) << c.name;
        EXPECT_EQ(texture.textureType, 0) << c.name;
        EXPECT_EQ(parameter(texture.glTextureName, GL_TEXTURE_MAX_LEVEL), 0) << c.name;
        EXPECT_TRUE(texture.isRenderTexture()) << c.name;
        _sScene::destroyRenderTexture(&texture);
        EXPECT_EQ(texture.glTextureName, 0u) << c.name;
        EXPECT_FALSE(texture.textureFlags & _sTextureGL::TEXTURE_FLAG_RENDER_TARGET) << c.name;
    }
    ko::g_glh_helper.bPackedDepthStencil = saved;
}

TEST_F(SceneTexture, OcclusionQueryCountsTheSamplesDrawn)
{
    EXPECT_FALSE(_sScene::createOcclusionQuery(nullptr));
    unsigned id = 0;
    ASSERT_TRUE(_sScene::createOcclusionQuery(&id));
    _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    // With the depth test out of the way and culling off, nothing can reject a sample, so the
    // count depends on the area of the quad alone.
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false);
    glDisable(GL_CULL_FACE);
    _sScene::startOcclusionQuery(id);
    // Half the window in each direction: a quarter of its pixels.
    gltest::drawQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0xFFFFFFFFu);
    _sScene::endOcclusionQuery(id);
    // From -1 to 0 on both axes is 1/2 * 1/2 of the window. The count equals the pixels only with
    // one sample a pixel.
    EXPECT_EQ(_sScene::getOcclusionResult(id), gltest::kWindowWidth * gltest::kWindowHeight / 4);
    _sScene::destroyOcclusionQuery(id);
    EXPECT_FALSE(glIsQueryARB(id));
    glEnable(GL_CULL_FACE);
}

TEST_F(SceneTexture, DirectRenderSwitchesTo2DStateAndBack)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // A texture and blending are switched on beforehand so that the checks for both being off show
    // a real change.
    _sRender::setTexture(0, GL_TEXTURE_2D, name);
    _sRender::setEnableAlphaBlend(true);

    _sScene::initializeDirectRender();
    EXPECT_FALSE(isEnabled(GL_CULL_FACE));
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_FALSE(isEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    // Blending is off, but its factors are already set for ordinary alpha blending, so a caller
    // only has to enable it.
    EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(getInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(_sRender::bk_CullMode, uint8_t(_sScene::kCULLMODE_NONE));

    _sScene::terminateDirectRender();
    EXPECT_TRUE(isEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(isEnabled(GL_ALPHA_TEST));
    // The tolerance of 0.002 is about half of one 8-bit step (1/255 = 0.0039), so 253 or 255 would
    // fail.
    EXPECT_NEAR(gltest::getFloat(GL_ALPHA_TEST_REF), 254.0f / 255.0f, 0.002f);
    // Blending was on before the direct render began and is not brought back: the state is chosen
    // for the current pass, not restored from a saved one.
    EXPECT_FALSE(isEnabled(GL_BLEND));

    // In the transparent pass, and for a manager whose depth buffer is off.
    _sSceneView view;
    view.depthBufferDisabled = true;
    _sScene::pCurrentSceneView = &view;
    _sSystem::ulFlags |= _sSystem::kFLAG_TRANSPARENT_PASS;
    // Called a second time with no initialise before it, since its result follows from the pass
    // flag and the current view. The alpha reference drops from 254 to 4, and blending comes on.
    _sScene::terminateDirectRender();
    EXPECT_TRUE(isEnabled(GL_BLEND));
    EXPECT_NEAR(gltest::getFloat(GL_ALPHA_TEST_REF), 4.0f / 255.0f, 0.002f);
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    glDeleteTextures(1, &name);
}

} // namespace
