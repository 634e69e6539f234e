/*
 * Runs render targets on a live GL and GLX context and checks them from three sides: what the
 * engine's state cache says, what GL or GLX reports, and what the pixels hold. A target is
 * described by a Param record, made by initialize() as a frame-buffer object or a pbuffer,
 * selected with _sRender::setRenderTarget, drawn into, then read back as pixels or as texels of a
 * texture. Selecting nullptr means the window again, and the fixture does so before it destroys
 * the textures the targets draw into. Several tests read the Param record after initialize(),
 * because the call writes into it what it really used.
 */
#include <gtest/gtest.h>

// Both macros have to come before the GL headers, which declare the prototypes of extension
// functions only when they are defined.
#define GL_GLEXT_PROTOTYPES 1
#define GLX_GLXEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/sScene.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sTextureGL.h"
#include "engine/system/platform/linux/X11procVisual.h"
#include "tests/engine/gl/GlTestSupport.h"

namespace {

using gltest::getInteger;

// Opaque colours as 0xAARRGGBB, the layout texel() returns, so that a texel can be compared with
// them directly.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kWhite = 0xFFFFFFFFu;

// 0xAARRGGBB of one texel of a texture's level 0 (bottom-left origin, as GL stores it).
uint32_t texel(const _sTextureGL& texture, int x, int y)
{
    // The cast widens the product before the multiplications; the buffer holds the whole level,
    // tightly packed, even though one texel is wanted.
    std::vector<uint8_t> rgba(size_t(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.glTextureName);
    // Rows without padding, as the index below assumes. The setting stays in force after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Puts back the texture name that the engine's cache holds in bk_texture[0], so that the raw
    // bind above does not leave cache and GL disagreeing.
    glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
    const uint8_t* p = &rgba[(size_t(y) * texture.width + x) * 4];
    // GL delivers R, G, B, A bytes: FF 00 00 FF becomes 0xFFFF0000, which is kRed. The casts keep
    // the shift by 24 out of signed int.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Quadrants of the current surface in four colours: seen with a top-left origin, red top-left,
// green top-right, blue bottom-left, white bottom-right.
void drawQuadrants()
{
    // Without a depth test the quads land whatever the depth buffer holds, and without culling
    // their winding does not matter. Culling is switched back on at the end without asking whether
    // it was on before.
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false);
    glDisable(GL_CULL_FACE);
    // Clip coordinates with y pointing up: on a 64 by 64 target this quad covers columns 0 to 31
    // and, counted from the bottom, rows 32 to 63.
    gltest::drawQuad(-1.0f, 0.0f, 0.0f, 1.0f, kRed);
    gltest::drawQuad(0.0f, 0.0f, 1.0f, 1.0f, kGreen);
    gltest::drawQuad(-1.0f, -1.0f, 0.0f, 0.0f, kBlue);
    gltest::drawQuad(0.0f, -1.0f, 1.0f, 0.0f, kWhite);
    glEnable(GL_CULL_FACE);
}

// Looks for the name as a whole word in the space-separated extension list.
bool hasGlExtension(const char* name)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null on an error, for instance without a current context; that counts as
    // "not supported".
    if (!list)
        return false;
    // The added spaces let the first and last names match too, and keep a name from matching the
    // start of a longer one, as GL_EXT_texture would in GL_EXT_texture3D.
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// Pbuffer configurations of 8 bits a colour channel (or any floating-point ones) with 24 depth
// and 8 stencil bits and the given samples, as GLX offers them on the window's screen.
int pbufferConfigCount(bool floating, int samples)
{
    Display* dpy = reinterpret_cast<Display*>(g_pDisplay);
    // Pairs of attribute and wanted value, filled up below and closed by None.
    std::vector<int> attributes = {
        GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT,
        GLX_RENDER_TYPE,   floating ? GLX_RGBA_FLOAT_BIT_ARB : GLX_RGBA_BIT,
        GLX_DOUBLEBUFFER,  False};
    // For floating-point requests neither sizes nor samples are added, so the samples argument has
    // no effect there.
    if (!floating) {
        for (int channel : {GLX_RED_SIZE, GLX_GREEN_SIZE, GLX_BLUE_SIZE, GLX_ALPHA_SIZE}) {
            attributes.push_back(channel);
            attributes.push_back(8);
        }
        attributes.insert(attributes.end(), {GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8});
        // GLX takes both values as minimums: asking for 4 samples also counts configurations with
        // more, and asking for 0 does not rule out multisampled ones.
        attributes.insert(attributes.end(),
                          {GLX_SAMPLE_BUFFERS, samples ? 1 : 0, GLX_SAMPLES, samples});
    }
    // glXChooseFBConfig reads the list up to this terminator.
    attributes.push_back(None);
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes.data(), &count);
    if (configs)
        XFree(configs);
    return configs ? count : 0;
}

// Fills the request record of a square target. Pbuffer tests pass null textures and fbo false.
// Fields not set here, such as ulFSAASample, keep the defaults of Param, and the tests override
// single fields afterwards.
_sSceneFrameBuffer::Param targetParam(uint32_t size, _sTextureGL* colour, _sTextureGL* depth,
                                      bool fbo)
{
    _sSceneFrameBuffer::Param param;
    param.ulWidth = size;
    param.ulHeight = size;
    param.format = _sScene::kTEXFORMAT_ARGB8;
    param.depthBits = 24;
    param.stencilBits = 8;
    param.isUseFBO = fbo;
    param.pColorTexture = colour;
    param.pZBufferTexture = depth;
    return param;
}

// Supplies the textures the tests draw into and copy to: a colour and a depth-stencil attachment
// of 64 by 64 and a smaller copy destination, so that copies of a part of the target can fill it.
class RenderTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The render status is initialized before each test and again after it, so that state set
        // by one test does not reach the next.
        _sRender::initializeRenderStatus();
        _sScene::createRenderTexture(&colour, 64, 64, _sScene::kTEXFORMAT_ARGB8);
        _sScene::createRenderTexture(&depth, 64, 64, _sScene::kTEXFORMAT_DEPTH24_STENCIL8);
        _sScene::createRenderTexture(&copy, 32, 32, _sScene::kTEXFORMAT_ARGB8);
    }
    void TearDown() override
    {
        // The window becomes current first, so that no target is selected while the attachments
        // are destroyed.
        _sRender::setRenderTarget(nullptr, true, true);
        _sScene::destroyRenderTexture(&colour);
        _sScene::destroyRenderTexture(&depth);
        _sScene::destroyRenderTexture(&copy);
        _sRender::initializeRenderStatus();
    }

    _sTextureGL colour;
    _sTextureGL depth;
    _sTextureGL copy;
};

// Follows one frame-buffer object through its life: creation, selection, drawing, two copies and
// termination.
TEST_F(RenderTarget, FrameBufferObjectIsDrawnIntoAndCopiedToATexture)
{
    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param = targetParam(64, &colour, &depth, true);
    ASSERT_TRUE(target.initialize(&param));
    EXPECT_TRUE(param.isUseFBO);
    EXPECT_TRUE(target.isFrameBufferObject());
    EXPECT_EQ(target.getWidth(), 64u);

    ASSERT_TRUE(_sRender::setRenderTarget(&target, true, true));
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &target);
    // The binding is asked from GL here and from the engine's cache on the next line; both have to
    // name the target's object.
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), GLint(target.fbo));
    EXPECT_EQ(_sRender::getBoundFrameBufferObject(), target.fbo);
    _sRender::setViewport(0, 0, 64, 64);
    _sRender::clear(true, true, true, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
    drawQuadrants();
    // The coordinates count from the bottom left: (10, 50) lies in the upper left quadrant and
    // (50, 10) in the lower right one.
    EXPECT_EQ(gltest::readPixel(10, 50), kRed);
    EXPECT_EQ(gltest::readPixel(50, 10), kWhite);

    // The top-right quadrant, rectangles with a top-left origin, into a 32 by 32 texture.
    EXPECT_TRUE(target.copyFrameToTexture(&copy, 0, 0, 32, 0, 32, 32, true));
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &target) << "the copy restores the current target";
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    // Two opposite corners show that the copy filled the whole 32 by 32 texture and took nothing
    // from the neighbouring quadrants.
    EXPECT_EQ(texel(copy, 0, 0), kGreen);
    EXPECT_EQ(texel(copy, 31, 31), kGreen);
    // The colour attachment itself holds the drawing, bottom row blue then white.
    EXPECT_EQ(texel(colour, 5, 5), kBlue);
    EXPECT_EQ(texel(colour, 60, 60), kGreen);

    // The bottom-left quadrant into the texture's top half.
    ASSERT_TRUE(target.copyFrameToTexture(&copy, 0, 0, 0, 32, 32, 16, false));
    // The copy wrote 16 rows at the top, which are texel rows 16 to 31. Row 0 lies below them and
    // still shows the green of the first copy.
    EXPECT_EQ(texel(copy, 0, 31), kBlue);
    EXPECT_EQ(texel(copy, 0, 0), kGreen);
    // This copy was made while the window was current, so the window's frame buffer has to be
    // current afterwards.
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);

    // The name is kept apart so that the check after terminate() does not depend on what the
    // target does to the texture record.
    const GLuint colourName = colour.glTextureName;
    target.terminate();
    EXPECT_EQ(target.fbo, 0u);
    EXPECT_TRUE(glIsTexture(colourName)) << "terminating a target leaves its textures alive";
    EXPECT_EQ(_sRender::getBoundFrameBufferObject(), 0u);
}

// Runs one table of good and bad rectangles through copyFrameToTexture and compares its result
// with the expected one, then looks at texels to see that the accepted copies really happened.
TEST_F(RenderTarget, CopyReportsTrueExactlyWhenItCopied)
{
    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param = targetParam(64, &colour, &depth, true);
    ASSERT_TRUE(target.initialize(&param));
    ASSERT_TRUE(_sRender::setRenderTarget(&target, true, true));
    _sRender::setViewport(0, 0, 64, 64);
    // Only the colour is cleared; the red surface is the source of the copies below.
    _sRender::clear(true, false, false, _sSerial::_sColor8(kRed), 1.0f, 0);
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));

    // Its fields are filled by hand, without createRenderTexture, which is what makes it differ
    // from copy.
    _sTextureGL plain; // a texture that is not a render texture of its own
    GLuint plainName = 0;
    glGenTextures(1, &plainName);
    glBindTexture(GL_TEXTURE_2D, plainName);
    // A null pixel pointer allocates the storage and leaves its contents undefined; a red texel
    // later can therefore be put down to the copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    plain.glTextureName = plainName;
    plain.glTarget = GL_TEXTURE_2D;
    plain.width = 32;
    plain.height = 32;

    struct Case
    {
        // The fields after the name follow the parameter order of copyFrameToTexture; copied is
        // the result it has to return.
        const char* name;
        _sTextureGL* texture;
        unsigned long dstX, dstY, srcX, srcY, width, height;
        bool renderTextureOnly;
        bool copied;
    };
    // The texture is 32 wide and the target 64. PastTheTexture ends at 30 + 8 = 38 and
    // PastTheTarget at 60 + 8 = 68. In the wrapping rows ULONG_MAX - 3 + 8 comes out as 4, which a
    // plain comparison of the sum would accept. Fits ends exactly at 32 and 64, so the far edge
    // itself is allowed.
    const Case cases[] = {
        {"NullTexture", nullptr, 0, 0, 0, 0, 8, 8, false, false},
        {"NotARenderTexture", &plain, 0, 0, 0, 0, 8, 8, true, false},
        {"PlainTextureAllowed", &plain, 0, 0, 0, 0, 8, 8, false, true},
        {"PastTheTexture", &copy, 30, 0, 0, 0, 8, 8, false, false},
        {"PastTheTarget", &copy, 0, 0, 60, 60, 8, 8, false, false},
        {"Empty", &copy, 0, 0, 0, 0, 0, 8, false, false},
        // Offsets whose sum with the size wraps round to a small number lie far outside.
        {"DestinationOffsetWraps", &copy, ULONG_MAX - 3, 0, 0, 0, 8, 8, false, false},
        {"SourceOffsetWraps", &copy, 0, 0, 0, ULONG_MAX - 3, 8, 8, false, false},
        {"SizeWraps", &copy, 8, 0, 0, 0, ULONG_MAX - 3, 8, false, false},
        {"Fits", &copy, 24, 24, 56, 56, 8, 8, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target.copyFrameToTexture(c.texture, c.dstX, c.dstY, c.srcX, c.srcY, c.width,
                                            c.height, c.renderTextureOnly),
                  c.copied)
            << c.name;
    // The plain texture received 8 by 8 texels at its top left, so its top row, 31, is red.
    EXPECT_EQ(texel(plain, 0, 31), kRed);
    // The row "Fits" wrote to the bottom right corner, which is column 31 of texel row 0.
    EXPECT_EQ(texel(copy, 31, 0), kRed);
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    glDeleteTextures(1, &plainName);
}

// Asks for a frame-buffer object and 4 samples at once and expects a pbuffer with the samples
// kept.
TEST_F(RenderTarget, MultisampledRecordTakesThePbufferPath)
{
    // A frame-buffer object needs a single-sampled target: the record learns that it is not one.
    _sSceneFrameBuffer multisampled;
    _sSceneFrameBuffer::Param param = targetParam(64, &colour, &depth, true);
    param.ulFSAASample = 4;
    // The display has to offer such a configuration; without one the test fails here instead of
    // being skipped.
    ASSERT_GT(pbufferConfigCount(false, 4), 0) << "this display offers no 4-sample pbuffer";
    EXPECT_TRUE(multisampled.initialize(&param));
    // The caller's record is changed by initialize(), so a caller can tell which kind of target it
    // got.
    EXPECT_FALSE(param.isUseFBO);
    EXPECT_EQ(param.ulFSAASample, 4u);
    EXPECT_EQ(multisampled.fbo, 0u);
    ASSERT_NE(multisampled.pPBuffer, nullptr);
    EXPECT_NE(multisampled.pPBuffer->context, g_hGLContext);
    // The target's own record has to agree with the caller's.
    EXPECT_EQ(multisampled.param.ulFSAASample, 4u);
}

TEST_F(RenderTarget, FloatPbufferRequestIs16BitsAChannelWithoutSamples)
{
    // 16-16-16-16 floating point: the samples are dropped, in the caller's record too, before the
    // configurations are asked for.
    _sSceneFrameBuffer floating;
    _sSceneFrameBuffer::Param param = targetParam(64, nullptr, nullptr, false);
    param.format = _sScene::kTEXFORMAT_RGBA16F;
    param.ulFSAASample = 2;
    // Asked before initialize(), this count decides which of the two outcomes below is the right
    // one.
    const int floatConfigs = pbufferConfigCount(true, 0);
    // The capture spans just the one call, so that out holds the message of a refused request and
    // nothing else.
    testing::internal::CaptureStdout();
    const bool made = floating.initialize(&param);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(param.ulFSAASample, 0u);
    EXPECT_FALSE(param.isUseFBO);
    EXPECT_EQ(floating.fbo, 0u);

    if (floatConfigs == 0) {
        // No floating-point pbuffer on this display: the request is reported with the bits it
        // asked for and refused, and no surface is left behind.
        EXPECT_FALSE(made);
        EXPECT_EQ(floating.pPBuffer, nullptr);
        EXPECT_NE(
            out.find(
                "can't Find PBuffer pixelformat\n R=16, G=16, B=16, A=16, Depth=24, Stencil=8"),
            std::string::npos)
            << out;
        // Printed as well as skipped, so the reason shows in the output. GTEST_SKIP returns from
        // the test, but checks that failed above still count.
        std::printf(
            "[ SKIPPED  ] the floating-point pbuffer itself: this display offers no floating-point "
            "pbuffer configuration (GLX_ARB_fbconfig_float without float configurations)\n");
        GTEST_SKIP() << "no floating-point pbuffer configuration on this display";
    }
    ASSERT_TRUE(made) << out;
    ASSERT_NE(floating.pPBuffer, nullptr);
    Display* dpy = reinterpret_cast<Display*>(floating.pPBuffer->display);
    int renderType = 0;
    // The context itself has to render in floating point; a configuration that merely allows it
    // would not prove that.
    glXQueryContext(dpy, floating.pPBuffer->context, GLX_RENDER_TYPE, &renderType);
    EXPECT_EQ(renderType, GLX_RGBA_FLOAT_TYPE_ARB);
    int configId = 0;
    // The configuration is known to the context by its id, so the loop below searches all
    // configurations of the screen for that id to read its attributes.
    glXQueryContext(dpy, floating.pPBuffer->context, GLX_FBCONFIG_ID, &configId);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        glXGetFBConfigAttrib(dpy, configs[i], GLX_FBCONFIG_ID, &id);
        if (id != configId)
            continue;
        int type = 0;
        int samples = 0;
        glXGetFBConfigAttrib(dpy, configs[i], GLX_RENDER_TYPE, &type);
        glXGetFBConfigAttrib(dpy, configs[i], GLX_SAMPLES, &samples);
        // The attribute is a bit mask, since one configuration may support several render types,
        // hence the test of a single bit.
        EXPECT_TRUE(type & GLX_RGBA_FLOAT_BIT_ARB);
        EXPECT_EQ(samples, 0);
    }
    if (configs)
        XFree(configs);
}

// Checks the storage of a floating-point texture first, then that blending into it through a
// frame-buffer object and reading back are not clamped to 1.
TEST_F(RenderTarget, FloatFrameBufferObjectKeepsValuesAboveOne)
{
    if (!hasGlExtension("GL_ARB_texture_float")) {
        std::printf("[ SKIPPED  ] this GL has no GL_ARB_texture_float\n");
        GTEST_SKIP() << "no GL_ARB_texture_float";
    }
    _sTextureGL floatColour;
    _sScene::createRenderTexture(&floatColour, 64, 64, _sScene::kTEXFORMAT_RGBA16F);
    glBindTexture(GL_TEXTURE_2D, floatColour.glTextureName);
    GLint internalFormat = 0;
    GLint redBits = 0;
    GLint redType = 0;
    // Asks what GL really allocated, which may differ from the format requested.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &redBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_TYPE_ARB, &redType);
    glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
    EXPECT_EQ(internalFormat, GL_RGBA16F_ARB);
    EXPECT_EQ(redBits, 16);
    EXPECT_EQ(redType, GL_FLOAT);

    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param = targetParam(64, &floatColour, &depth, true);
    param.format = _sScene::kTEXFORMAT_RGBA16F;
    ASSERT_TRUE(target.initialize(&param));
    EXPECT_TRUE(param.isUseFBO);
    EXPECT_TRUE(target.isFrameBufferObject());
    ASSERT_TRUE(_sRender::setRenderTarget(&target, true, true));
    _sRender::setViewport(0, 0, 64, 64);
    // All four channels start from zero, alpha too, because the sum checked below covers each of
    // them.
    _sRender::clear(true, true, true, _sSerial::_sColor8(0x00000000u), 1.0f, 0);

    // Three additive quads of 0.5: 1.5 survives only in floating-point storage, where neither the
    // blend result nor the read-back is clamped.
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false);
    // Culling and blending are switched with raw GL calls, past the engine's setters. The three
    // calls after the loop put GL back to blending off, GL_ONE with GL_ZERO, and culling on.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = 0; i < 3; ++i)
        gltest::drawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0x80808080u);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_CULL_FACE);
    float rgba[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    // A quad channel of 0x80 is 128 / 255, about 0.502, so three of them add up to about 1.506.
    // Clamped storage would give 1.0, far outside the tolerance of 0.01.
    const float expected = 3.0f * 128.0f / 255.0f;
    for (float channel : rgba)
        EXPECT_NEAR(channel, expected, 0.01f);

    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    std::vector<float> texels(64 * 64 * 4);
    glBindTexture(GL_TEXTURE_2D, floatColour.glTextureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
    // Red channel of texel (10, 10): (10 * 64 + 10) * 4 = 2600.
    EXPECT_NEAR(texels[(10 * 64 + 10) * 4], expected, 0.01f) << "the attachment holds the values";
    // The target lets go of the texture before it is destroyed; floatColour is local to this test,
    // so TearDown does not take care of it.
    target.terminate();
    _sScene::destroyRenderTexture(&floatColour);
}

// A pbuffer has its own GL context, so selecting it changes the current context, the cached state
// and the bindings. The test follows these through selection, a copy from outside and termination
// while current.
TEST_F(RenderTarget, PbufferTargetSwitchesToItsOwnContextAndBack)
{
    _sSceneFrameBuffer pbuffer;
    _sSceneFrameBuffer::Param param = targetParam(64, nullptr, nullptr, false);
    ASSERT_TRUE(pbuffer.initialize(&param));
    ASSERT_NE(pbuffer.pPBuffer, nullptr);
    EXPECT_NE(pbuffer.pPBuffer->context, g_hGLContext);
    EXPECT_EQ(pbuffer.pPBuffer->display, g_pDisplay);
    EXPECT_FALSE(pbuffer.isFrameBufferObject());

    // Switched on in the window's context, so that finding it off after the switch means
    // something.
    _sRender::setEnableAlphaBlend(true);
    ASSERT_TRUE(_sRender::setRenderTarget(&pbuffer, true, true));
    EXPECT_TRUE(pbuffer.isCurrent());
    EXPECT_EQ(glXGetCurrentContext(), pbuffer.pPBuffer->context);
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &pbuffer);
    EXPECT_FALSE(_sRender::bk_isAlphaBlend) << "a new context starts from the reset state";
    EXPECT_FALSE(gltest::isEnabled(GL_BLEND));

    // It has pixels of its own: drawn into, it keeps them while the window draws.
    _sRender::setViewport(0, 0, 64, 64);
    _sRender::clear(true, true, true, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
    drawQuadrants();
    EXPECT_EQ(gltest::readPixel(10, 50), kRed);

    // A copy from the pbuffer while the window is current switches to it and back; the copy
    // binds the texture in the pbuffer's context, which leaves the window's binding and the state
    // cache that describes it as they were.
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    EXPECT_EQ(glXGetCurrentContext(), g_hGLContext);
    // Asked from GL instead of the cache, as the copy could change the real binding without the
    // cache noticing.
    GLint boundBefore = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    EXPECT_TRUE(pbuffer.copyFrameToTexture(&copy, 0, 0, 0, 0, 16, 16, true));
    EXPECT_EQ(glXGetCurrentContext(), g_hGLContext);
    GLint boundAfter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(boundAfter, boundBefore);
    // The pbuffer's top-left 16 x 16, red, in the texture's top-left corner (both rectangles
    // have top-left origins; texel rows count from the bottom).
    EXPECT_EQ(texel(copy, 0, 31), kRed);
    // The far corner of the copied area: column 15, and texel row 16, the lowest of rows 16 to 31.
    EXPECT_EQ(texel(copy, 15, 16), kRed);

    // Terminating the current pbuffer target hands the drawing back to the window first.
    ASSERT_TRUE(_sRender::setRenderTarget(&pbuffer, true, true));
    pbuffer.terminate();
    EXPECT_EQ(pbuffer.pPBuffer, nullptr);
    EXPECT_EQ(glXGetCurrentContext(), g_hGLContext);
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
}

// Builds a pbuffer record around a destroyed window and expects the switch to fail with a message,
// while target, context and binding stay those of the frame-buffer object.
TEST_F(RenderTarget, FailedContextSwitchIsReportedAndChangesNothing)
{
    _sSceneFrameBuffer fboTarget;
    _sSceneFrameBuffer::Param fboParam = targetParam(64, &colour, &depth, true);
    ASSERT_TRUE(fboTarget.initialize(&fboParam));

    // A target whose drawable no longer exists: making its context current fails.
    Display* dpy = reinterpret_cast<Display*>(g_pDisplay);
    // The visual is chosen with the scene's sample count and serves both the window and the
    // context, so that the missing drawable is what makes the switch fail.
    XVisualInfo* visual = fgChooseVisual(_sScene::ulFSAASample);
    ASSERT_NE(visual, nullptr);
    XSetWindowAttributes attributes = {};
    // X wants a colormap of the window's own visual when that visual differs from the parent's.
    attributes.colormap = XCreateColormap(dpy, g_hRootWin, visual->visual, AllocNone);
    const Window gone = XCreateWindow(dpy, g_hRootWin, 0, 0, 16, 16, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &attributes);
    XDestroyWindow(dpy, gone);
    // Requests to X are buffered; the sync makes the server destroy the window before its id is
    // used again.
    XSync(dpy, False);
    _sSceneFrameBuffer broken;
    broken.pPBuffer = new _sSceneFrameBuffer::PBuffer();
    broken.pPBuffer->drawable = gone;
    broken.pPBuffer->display = g_pDisplay;
    broken.pPBuffer->context = glXCreateContext(dpy, visual, g_hGLContext, True);
    XFree(visual);
    ASSERT_NE(broken.pPBuffer->context, nullptr);

    // With a frame-buffer object current, falling back to the window would show up as a wrong
    // target and binding.
    ASSERT_TRUE(_sRender::setRenderTarget(&fboTarget, true, true));
    // The failed switch must raise an X error too, so the count is compared with its value just
    // before.
    const int errorsBefore = gltest::g_xErrors;
    testing::internal::CaptureStdout();
    const bool switched = _sRender::setRenderTarget(&broken, true, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(switched);
    EXPECT_NE(out.find("cannot be made current"), std::string::npos) << out;
    EXPECT_GT(gltest::g_xErrors, errorsBefore);
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &fboTarget);
    EXPECT_EQ(glXGetCurrentContext(), g_hGLContext);
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), GLint(fboTarget.fbo));
    EXPECT_EQ(_sRender::getBoundFrameBufferObject(), fboTarget.fbo);

    // The cache still describes the current context: drawing goes on into the frame-buffer object.
    _sRender::setViewport(0, 0, 64, 64);
    _sRender::clear(true, false, false, _sSerial::_sColor8(kGreen), 1.0f, 0);
    EXPECT_EQ(gltest::readPixel(1, 1), kGreen);
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    // The green clear reached the attachment, so the drawing did not go to the window.
    EXPECT_EQ(texel(colour, 1, 1), kGreen);

    // The record was put together by hand, so it is taken apart by hand; the null pointer keeps
    // broken from holding a deleted record when it goes out of scope.
    glXDestroyContext(dpy, broken.pPBuffer->context);
    delete broken.pPBuffer;
    broken.pPBuffer = nullptr;
}

// Uses the number of GL calls and a deliberately changed blend state to show that a repeated
// selection has no effect.
TEST_F(RenderTarget, SelectingTheSameTargetTwiceDoesNothing)
{
    // Makes the window current for certain, so that the call under test is a repetition.
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    _sRender::setEnableAlphaBlend(true);
    const uint64_t before = _sRender::getGLCallCount();
    EXPECT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    EXPECT_EQ(_sRender::getGLCallCount(), before);
    EXPECT_TRUE(_sRender::bk_isAlphaBlend) << "no reset for the target already current";
}

// Calls createFrameBuffer directly, without initialize(), with colour alone and then with a null
// record, which it has to refuse.
TEST_F(RenderTarget, CheckFrameBufferStatus)
{
    EXPECT_TRUE(checkFrameBufferStatus()); // the window's own frame buffer
    _sSceneFrameBuffer bare;
    _sSceneFrameBuffer::Param param = targetParam(64, &colour, nullptr, true);
    EXPECT_TRUE(bare.createFrameBuffer(&param));
    EXPECT_NE(bare.fbo, 0u);
    EXPECT_FALSE(bare.createFrameBuffer(nullptr));
    bare.terminate();
}

} // namespace
