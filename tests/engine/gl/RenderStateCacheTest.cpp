/*
 * Checks that the render-state cache in _sRender and the real GL state agree. After a setter runs,
 * a test compares up to three things: what GL itself reports, the cached bk_ values, and the
 * counter from getGLCallCount, which shows whether the cache let a call through. Simple setters
 * are rows of one table run by a single parameterised test; setters that interact, and fog,
 * textures, viewports and clears, have tests of their own. The cached state is static and outlives
 * each test, so the fixture resets it before and after every one. A current GL context must exist
 * before the tests run.
 */
#include <gtest/gtest.h>

// Must come before the GL headers, because glext.h declares its function prototypes only if this
// macro is already defined when it is read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <string>

#include "engine/render/sScene.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"

namespace {

using gltest::getFloat;
using gltest::getInteger;
using gltest::isEnabled;

// The cache is shared by all tests, so the reset runs on both sides: before, so that a test starts
// from known defaults, and after, so that it leaves none of its changes behind.
class RenderStateCache : public ::testing::Test
{
protected:
    void SetUp() override { _sRender::initializeRenderStatus(); }
    void TearDown() override
    {
        // The fog test points this at a view on its own stack, which is gone by the time this
        // runs. It is cleared first so that the reset below cannot meet a dangling pointer.
        _sScene::pCurrentSceneView = nullptr;
        _sRender::initializeRenderStatus();
    }
};

// One cached setter: set makes a change from the initial state, holds tells from GL itself
// whether the change is in force.
struct SetterCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and made of
    // characters that gtest accepts in a name.
    const char* name;
    // Runs twice in a row and must ask for the same values both times, since the second run is
    // expected to be skipped by the cache.
    std::function<void()> set;
    // Must be false straight after a reset and true after set; a row whose change equals a default
    // is rejected by the ASSERT in the test.
    std::function<bool()> holds;
};

// The tolerance is about half of one 8-bit step (1/255 is about 0.0039), so neighbouring byte
// values stay apart. Around 0.502 it accepts 128/255 = 0.50196 but refuses 127/255 = 0.49804 and
// 129/255 = 0.50588.
bool near(float a, float b)
{
    return a > b - 0.002f && a < b + 0.002f;
}

// Each row starts from the reset state, so a row has to make every preparatory call it needs
// inside set.
const SetterCase kSetters[] = {
    {"AlphaBlend", [] { _sRender::setEnableAlphaBlend(true); }, [] { return isEnabled(GL_BLEND); }},
    {"BlendMode",
     [] {
         _sRender::setBlendMode(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_SRCALPHA,
                                _sScene::kBLENDFACTOR_INVSRCALPHA);
     },
     [] {
         // Separate blending is off after a reset, so one call has to drive both the colour and
         // the alpha half; that is why all six GL values are checked.
         return getInteger(GL_BLEND_EQUATION_RGB) == GL_FUNC_SUBTRACT
                && getInteger(GL_BLEND_EQUATION_ALPHA) == GL_FUNC_SUBTRACT
                && getInteger(GL_BLEND_SRC_RGB) == GL_SRC_ALPHA
                && getInteger(GL_BLEND_DST_RGB) == GL_ONE_MINUS_SRC_ALPHA
                && getInteger(GL_BLEND_SRC_ALPHA) == GL_SRC_ALPHA
                && getInteger(GL_BLEND_DST_ALPHA) == GL_ONE_MINUS_SRC_ALPHA;
     }},
    {"BlendModeSeparate",
     [] {
         // Needed first: while separate blending is off, setBlendModeSeparate is ignored. Colour
         // and alpha then get different values, so a mix-up of the two halves would show.
         _sRender::setEnableBlendModeSeparate(true);
         _sRender::setBlendModeSeparate(_sScene::kBLENDMODE_ADD, _sScene::kBLENDFACTOR_ONE,
                                        _sScene::kBLENDFACTOR_ONE, _sScene::kBLENDMODE_OPMAX,
                                        _sScene::kBLENDFACTOR_ZERO, _sScene::kBLENDFACTOR_DSTALPHA);
     },
     [] {
         return getInteger(GL_BLEND_EQUATION_RGB) == GL_FUNC_ADD
                && getInteger(GL_BLEND_EQUATION_ALPHA) == GL_MAX
                && getInteger(GL_BLEND_SRC_RGB) == GL_ONE && getInteger(GL_BLEND_DST_RGB) == GL_ONE
                && getInteger(GL_BLEND_SRC_ALPHA) == GL_ZERO
                && getInteger(GL_BLEND_DST_ALPHA) == GL_DST_ALPHA;
     }},
    {"BlendColor", [] { _sRender::setBlendColor(_sSerial::_sColor8(0x80FF4000u)); },
     [] {
         // The packed colour is read as alpha, red, green, blue from the top byte. 0x80FF4000
         // gives red 0xFF = 1.0, green 0x40 = 64/255 = 0.251, blue 0 and alpha 0x80 = 128/255 =
         // 0.502, while GL returns them in the order red, green, blue, alpha.
         GLfloat c[4];
         glGetFloatv(GL_BLEND_COLOR, c);
         return near(c[0], 1.0f) && near(c[1], 0.25f) && near(c[2], 0.0f) && near(c[3], 0.502f);
     }},
    {"PunchThrough", [] { _sRender::setEnablePunchThrough(true, 200); },
     [] {
         // The setter takes the threshold on a 0 to 255 scale and GL holds it as 0 to 1, so 200
         // must arrive as about 0.784. The value differs from the default of 128, so the alpha
         // function has to be sent as well as the enable.
         return isEnabled(GL_ALPHA_TEST) && getInteger(GL_ALPHA_TEST_FUNC) == GL_GREATER
                && near(getFloat(GL_ALPHA_TEST_REF), 200.0f / 255.0f);
     }},
    {"WriteDepth", [] { _sRender::setEnableWriteDepth(false); },
     [] {
         // Starts as the opposite of the wanted answer, so a query that wrote nothing could not
         // pass as success.
         GLboolean mask = GL_TRUE;
         glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
         return mask == GL_FALSE;
     }},
    {"DepthMode",
     [] { _sRender::setDepthMode(_sScene::kDEPTHBUFFER_ZBUFFER, _sScene::kCMP_GREATER, false); },
     [] {
         GLboolean mask = GL_TRUE;
         glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
         // The depth test is already on after a reset; what this row changes is the comparison and
         // the write mask, both through the one call.
         return isEnabled(GL_DEPTH_TEST) && getInteger(GL_DEPTH_FUNC) == GL_GREATER
                && mask == GL_FALSE;
     }},
    {"DepthTestOff",
     [] { _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false); },
     [] { return !isEnabled(GL_DEPTH_TEST) && getInteger(GL_DEPTH_FUNC) == GL_LEQUAL; }},
    {"Stencil", [] { _sRender::setEnableStencil(true); },
     [] { return isEnabled(GL_STENCIL_TEST); }},
    {"StencilFunc", [] { _sRender::setStencilFunc(_sScene::kCMP_EQUAL); },
     [] { return getInteger(GL_STENCIL_FUNC) == GL_EQUAL; }},
    {"StencilRef", [] { _sRender::setStencilRef(5); },
     [] { return getInteger(GL_STENCIL_REF) == 5; }},
    {"StencilMask", [] { _sRender::setStencilMask(0x0F); },
     [] {
         // GL takes stencil function, reference and mask in one call. Changing only the mask must
         // therefore send the other cached values along, and the function has to stay GL_ALWAYS.
         return getInteger(GL_STENCIL_VALUE_MASK) == 0x0F
                && getInteger(GL_STENCIL_FUNC) == GL_ALWAYS;
     }},
    {"StencilWriteMask", [] { _sRender::setStencilWriteMask(0xF0); },
     [] { return getInteger(GL_STENCIL_WRITEMASK) == 0xF0; }},
    {"StencilFail", [] { _sRender::setStencilFail(_sScene::kSTENCILOP_REPLACE); },
     [] {
         // The three stencil operations also travel in one GL call, so the pass operation is
         // checked to show that changing the fail operation did not disturb it.
         return getInteger(GL_STENCIL_FAIL) == GL_REPLACE
                && getInteger(GL_STENCIL_PASS_DEPTH_PASS) == GL_KEEP;
     }},
    {"StencilZFail", [] { _sRender::setStencilZFail(_sScene::kSTENCILOP_INCR); },
     [] { return getInteger(GL_STENCIL_PASS_DEPTH_FAIL) == GL_INCR; }},
    {"StencilPass", [] { _sRender::setStencilPass(_sScene::kSTENCILOP_INVERT); },
     [] { return getInteger(GL_STENCIL_PASS_DEPTH_PASS) == GL_INVERT; }},
    {"ScissorTest", [] { _sRender::setEnableScissorTest(true); },
     [] { return isEnabled(GL_SCISSOR_TEST); }},
    {"MultiSampleOff", [] { _sRender::setEnableMultiSample(false); },
     [] { return !isEnabled(GL_MULTISAMPLE); }},
    {"ActiveTexture", [] { _sRender::setActiveTexture(3); },
     [] { return getInteger(GL_ACTIVE_TEXTURE) == GL_TEXTURE0 + 3; }},
};

// Joins the fixture to the table parameter, so every row gets its own reset before and after.
class CachedSetter : public RenderStateCache, public ::testing::WithParamInterface<SetterCase>
{};

TEST_P(CachedSetter, ChangesGLAndSkipsTheCallWhenTheValueIsCached)
{
    const SetterCase& c = GetParam();
    // Stops the row here, because a change that is already in force would prove nothing about the
    // setter.
    ASSERT_FALSE(c.holds()) << "the change is already in force after the reset";
    const uint64_t before = _sRender::getGLCallCount();
    c.set();
    const uint64_t afterFirst = _sRender::getGLCallCount();
    // Only an increase is required, since rows need different numbers of GL calls: AlphaBlend
    // changes one enable, PunchThrough an enable and the alpha function.
    EXPECT_GT(afterFirst, before) << "the first change must reach GL";
    EXPECT_TRUE(c.holds()) << "GL does not report the change";
    c.set();
    // The queries in holds ran between the two readings of the counter, so equality also shows
    // that the test's own GL queries are not counted.
    EXPECT_EQ(_sRender::getGLCallCount(), afterFirst) << "the same value again reached GL";
    EXPECT_TRUE(c.holds());
}

INSTANTIATE_TEST_SUITE_P(Setters, CachedSetter, ::testing::ValuesIn(kSetters),
                         [](const ::testing::TestParamInfo<SetterCase>& param) {
                             // Names each instance after its row, so a failure shows the setter
                             // and not just an index.
                             return std::string(param.param.name);
                         });

TEST_F(RenderStateCache, ResetPutsGLInTheDefaultState)
{
    // Moves blending and the depth test off their defaults, so that the reset has something to
    // undo.
    _sRender::setEnableAlphaBlend(true);
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false);
    _sRender::initializeRenderStatus();
    // These are the engine's defaults, not those of a fresh GL context, which starts with depth
    // test and culling off, GL_LESS, counterclockwise front faces and dithering on. The reset must
    // therefore really send them.
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_FALSE(isEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(isEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(getInteger(GL_FRONT_FACE), GL_CW);
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(getInteger(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_FALSE(isEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(isEnabled(GL_MULTISAMPLE));
    EXPECT_FALSE(isEnabled(GL_DITHER));
    // The default threshold of 128 gives 128/255 = 0.50196, just inside the 0.002 tolerance around
    // 0.5.
    EXPECT_NEAR(getFloat(GL_ALPHA_TEST_REF), 0.5f, 0.002f);
    EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(getInteger(GL_BLEND_DST_RGB), GL_ZERO);
    // Agrees with the GL values above: clockwise faces are the front and back faces are culled, so
    // counterclockwise faces are the ones dropped.
    EXPECT_EQ(_sRender::bk_CullMode, uint8_t(_sScene::kCULLMODE_CCW));
    EXPECT_EQ(_sRender::bk_viewportX, -1);
    EXPECT_EQ(_sRender::bk_pFrameBuffer, nullptr);
}

// The cache names are views of one state object: a reset brings every one of them back to its
// default, except the constant blend colour, which a reset keeps (and hands to a new context).
TEST_F(RenderStateCache, ResetReturnsEveryCachedValueButTheBlendColour)
{
    // Saved because no reset restores it. The BlendColor row sets the same 0x80FF4000 and would
    // fail its opening ASSERT if it ran later with that colour still in force.
    _sSerial::_sColor8 blendColour;
    _sRender::getBlendColor(&blendColour);
    // From here the cache is moved away from its defaults, so the expectations after the reset
    // would fail if it did nothing; the stencil reference, for example, goes to 3 and must return
    // to 0.
    _sRender::setEnableAlphaBlend(true);
    _sRender::setEnableBlendModeSeparate(true);
    _sRender::setBlendModeSeparate(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_SRCALPHA,
                                   _sScene::kBLENDFACTOR_INVSRCALPHA, _sScene::kBLENDMODE_OPMAX,
                                   _sScene::kBLENDFACTOR_DSTALPHA, _sScene::kBLENDFACTOR_ONE);
    _sRender::setBlendColor(_sSerial::_sColor8(0x80FF4000u));
    _sRender::setEnablePunchThrough(true, 7);
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, false);
    // Needed besides the call above: with the depth buffer off, setDepthMode ignores its write
    // flag, so only this call clears the cached write state.
    _sRender::setEnableWriteDepth(false);
    _sRender::setColorMask(false, true, false, true);
    _sRender::setViewport(1, 2, 30, 40);
    _sRender::setEnableScissorTest(true);
    _sRender::setEnableStencil(true);
    _sRender::setStencilFunc(_sScene::kCMP_EQUAL);
    _sRender::setStencilRef(3);
    _sRender::setStencilMask(0xF0);
    _sRender::setStencilWriteMask(0x0F);
    _sRender::setStencilFail(_sScene::kSTENCILOP_ZERO);
    _sRender::setStencilZFail(_sScene::kSTENCILOP_REPLACE);
    _sRender::setStencilPass(_sScene::kSTENCILOP_INVERT);
    _sRender::setEnableMultiSample(false);
    // These four are written straight into the cache without touching GL, which is enough here
    // because only the cached values are compared afterwards.
    _sRender::bk_CullMode = _sScene::kCULLMODE_NONE;
    _sRender::bk_vertexProgram = true;
    _sRender::bk_slDepthBias = 9;
    _sRender::bk_texture[3] = 77;
    ASSERT_TRUE(_sRender::bk_isAlphaBlend) << "the setters write through the cache names";
    ASSERT_EQ(_sRender::bk_cache.bk_stencil_ref, 3) << "a cache name is a view of the state object";

    _sRender::initializeRenderStatus();

    // A reference to the live state object, not a copy, so the expectations read what the reset
    // left there.
    const _sRenderCache& now = _sRender::bk_cache;
    EXPECT_FALSE(now.bk_isAlphaBlend);
    EXPECT_FALSE(now.bk_isBlendModeSeparate);
    EXPECT_EQ(now.bk_BlendMode, uint8_t(_sScene::kBLENDMODE_ADD));
    EXPECT_EQ(now.bk_BlendSrc, uint8_t(_sScene::kBLENDFACTOR_ONE));
    EXPECT_EQ(now.bk_BlendDst, uint8_t(_sScene::kBLENDFACTOR_ZERO));
    EXPECT_EQ(now.bk_BlendModeAlpha, uint8_t(_sScene::kBLENDMODE_ADD));
    EXPECT_EQ(now.bk_BlendSrcAlpha, uint8_t(_sScene::kBLENDFACTOR_ONE));
    EXPECT_EQ(now.bk_BlendDstAlpha, uint8_t(_sScene::kBLENDFACTOR_ZERO));
    EXPECT_FALSE(now.bk_isPunchThrough);
    EXPECT_EQ(now.bk_AlphaCompareKind, 4u);
    EXPECT_EQ(now.bk_ulThresholdNumber, 128u);
    EXPECT_TRUE(now.bk_isEnableDepthTest);
    EXPECT_EQ(now.bk_DepthCompareKind, uint32_t(_sScene::kCMP_LESSEQUAL));
    EXPECT_TRUE(now.bk_isWriteDepth);
    EXPECT_EQ(now.bk_slDepthBias, 0);
    EXPECT_EQ(now.bk_CullMode, uint8_t(_sScene::kCULLMODE_CCW));
    EXPECT_TRUE(now.bk_isWriteR && now.bk_isWriteG && now.bk_isWriteB && now.bk_isWriteA);
    // The reset does not fall back to the window's rectangle: the 1, 2, 30, 40 set above becomes
    // position -1, -1 with zero size.
    EXPECT_EQ(now.bk_viewportX, -1);
    EXPECT_EQ(now.bk_viewportY, -1);
    EXPECT_EQ(now.bk_viewportWidth, 0u);
    EXPECT_EQ(now.bk_viewportHeight, 0u);
    EXPECT_FALSE(now.bk_isEnableScissorTest);
    EXPECT_FALSE(now.bk_isEnableStencil);
    EXPECT_EQ(now.bk_stencil_func, uint32_t(_sScene::kCMP_ALWAYS));
    EXPECT_EQ(now.bk_stencil_ref, 0);
    EXPECT_EQ(now.bk_stencil_mask, 0xFFFFFFFFu);
    EXPECT_EQ(now.bk_stencil_write_mask, 0xFFFFFFFFu);
    EXPECT_EQ(now.bk_stencil_op_fail, uint32_t(_sScene::kSTENCILOP_KEEP));
    EXPECT_EQ(now.bk_stencil_op_zfail, uint32_t(_sScene::kSTENCILOP_KEEP));
    EXPECT_EQ(now.bk_stencil_op_pass, uint32_t(_sScene::kSTENCILOP_KEEP));
    EXPECT_TRUE(now.bk_isEnableMultiSample);
    EXPECT_FALSE(now.bk_vertexProgram);
    EXPECT_EQ(now.bk_texture[3], 0u);
    EXPECT_EQ(now.bk_pFrameBuffer, nullptr);
    // Unit 0 is recorded as active only where multitexturing exists; otherwise the cached unit is
    // -1.
    EXPECT_EQ(now.bk_activeTexture, ko::g_glh_helper.bMultitexture ? 0 : -1);
    EXPECT_EQ(_sRender::bk_BlendColor, 0x80FF4000u) << "the blend colour is not reset";
    EXPECT_NEAR(getFloat(GL_ALPHA_TEST_REF), 0.5f, 0.002f);
    // The fixture's reset keeps it too: the next test starts from the colour this one found.
    _sRender::setBlendColor(blendColour);
}

TEST_F(RenderStateCache, PunchThroughAtTheCachedThresholdIssuesNoAlphaFunction)
{
    const uint64_t before = _sRender::getGLCallCount();
    // 128 is the threshold the reset already put in place, so the alpha function is up to date and
    // only the enable is missing.
    _sRender::setEnablePunchThrough(true, 128);
    EXPECT_EQ(_sRender::getGLCallCount(), before + 1); // the enable alone
    EXPECT_TRUE(isEnabled(GL_ALPHA_TEST));
    EXPECT_NEAR(getFloat(GL_ALPHA_TEST_REF), 0.5f, 0.002f);
    // Both start with values that the expectations reject, so the getter has to fill them in.
    unsigned long threshold = 0;
    bool enabled = false;
    _sRender::getEnablePunchThrough(&enabled, &threshold);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(threshold, 128ul);
}

TEST_F(RenderStateCache, DepthOffLeavesFunctionAndMaskAlone)
{
    _sRender::setEnableWriteDepth(false);
    // The comparison and the write flag both differ from the current state on purpose; with the
    // depth buffer off, neither may take effect.
    _sRender::setDepthMode(_sScene::kDEPTHBUFFER_NONE, _sScene::kCMP_ALWAYS, true);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    _sScene::DEPTHBUFFER_KIND kind;
    _sScene::CMP_KIND func;
    // Starts true, so the false expected below can only come from the getter.
    bool write = true;
    _sRender::getDepthMode(&kind, &func, &write);
    EXPECT_EQ(kind, _sScene::kDEPTHBUFFER_NONE);
    // The getter reports the function still in force, not the kCMP_ALWAYS passed with the request
    // to switch depth off.
    EXPECT_EQ(func, _sScene::kCMP_LESSEQUAL);
    EXPECT_FALSE(write);
}

TEST_F(RenderStateCache, SeparateAlphaEquationSurvivesAColourBlendChange)
{
    _sRender::setEnableBlendModeSeparate(true);
    _sRender::setBlendModeSeparate(_sScene::kBLENDMODE_ADD, _sScene::kBLENDFACTOR_ONE,
                                   _sScene::kBLENDFACTOR_ZERO, _sScene::kBLENDMODE_OPMAX,
                                   _sScene::kBLENDFACTOR_ONE, _sScene::kBLENDFACTOR_ONE);
    // With separate blending still on, this may change only the colour half; the alpha half has to
    // keep GL_MAX with factors one and one.
    _sRender::setBlendMode(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_SRCALPHA,
                           _sScene::kBLENDFACTOR_ONE);
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_ALPHA), GL_MAX);
    EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(getInteger(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(getInteger(GL_BLEND_DST_ALPHA), GL_ONE);
    // Back to plain blending: one call sets both halves, and the cache follows.
    _sRender::setEnableBlendModeSeparate(false);
    // The colour half already holds exactly these values while the alpha half still has GL_MAX. A
    // cache check that looked at the colour half alone would skip the call and leave the alpha
    // half stale.
    _sRender::setBlendMode(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_SRCALPHA,
                           _sScene::kBLENDFACTOR_ONE);
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_ALPHA), GL_FUNC_SUBTRACT);
    EXPECT_EQ(getInteger(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
}

TEST_F(RenderStateCache, SeparateBlendingIsIgnoredUnlessRequested)
{
    const uint64_t before = _sRender::getGLCallCount();
    // The flag is off after the reset, so these values, though different from the current ones,
    // must reach neither GL nor the counter.
    _sRender::setBlendModeSeparate(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_ONE,
                                   _sScene::kBLENDFACTOR_ONE, _sScene::kBLENDMODE_SUB,
                                   _sScene::kBLENDFACTOR_ONE, _sScene::kBLENDFACTOR_ONE);
    EXPECT_EQ(_sRender::getGLCallCount(), before);
    EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
}

TEST_F(RenderStateCache, ColourMaskViewportAndScissorAlwaysReachGL)
{
    uint64_t before = _sRender::getGLCallCount();
    // The mask is already fully on and the second viewport repeats the first, yet all four calls
    // are counted: these setters do not compare with the cache before calling GL.
    _sRender::setColorMask(true, true, true, true);
    _sRender::setViewport(1, 2, 30, 40);
    _sRender::setViewport(1, 2, 30, 40);
    _sRender::setScissor(3, 4, 5, 6);
    EXPECT_EQ(_sRender::getGLCallCount(), before + 4);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 40);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The box is stored even though the scissor test itself is off.
    EXPECT_EQ(box[2], 5);
    _sRender::setColorMask(true, false, true, false);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    _sRender::setColorMask(true, true, true, true);
}

TEST_F(RenderStateCache, TopLeftViewportIsTurnedToGLsBottomLeftOrigin)
{
    // A last argument of -1 means the window's height is used for the flip. GL's y is surface
    // height minus top minus viewport height, here window height - 20 - 50.
    _sRender::setViewportTopLeft(10, 20, 100, 50, -1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], int(gltest::kWindowHeight) - 20 - 50);
    // A viewport as high as the window flips to y = 0, because the height cancels out.
    _sRender::setViewportTopLeft(0, 0, gltest::kWindowWidth, gltest::kWindowHeight, -1);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    // With an explicit surface height the window's size plays no part: 64 - 8 - 16 = 40. The
    // result is read back through getViewport this time.
    _sRender::setViewportTopLeft(0, 8, 16, 16, 64); // a 64-pixel-high surface
    unsigned long x, y, w, h;
    _sRender::getViewport(&x, &y, &w, &h);
    EXPECT_EQ(y, 40ul);
}

TEST_F(RenderStateCache, FogComesFromTheSceneManagerBeingDrawn)
{
    _sSceneView view;
    view.fogKind = _sScene::kFOG_LINEAR;
    view.fogNear = 10.0f;
    view.fogFar = 90.0f;
    view.fogDensity = 0.5f;
    view.fogColor = _sSerial::_sColor8(0xFF00FF00u);
    // The fixture leaves no current view, so there are no fog settings to take and the request
    // must leave fog off.
    _sRender::setEnableFog(true);
    EXPECT_FALSE(isEnabled(GL_FOG)) << "no scene manager is drawn";

    // Only the address is stored, so later edits to view are visible to the setter without
    // assigning it again.
    _sScene::pCurrentSceneView = &view;
    _sRender::setEnableFog(true);
    EXPECT_TRUE(isEnabled(GL_FOG));
    EXPECT_EQ(getInteger(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(getFloat(GL_FOG_START), 10.0f);
    EXPECT_EQ(getFloat(GL_FOG_END), 90.0f);
    GLfloat colour[4];
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[0], 0.0f);

    // Fog is already on here. Enabling it again must still reread the view, or a changed fog kind
    // would never reach GL.
    view.fogKind = _sScene::kFOG_EXP2;
    _sRender::setEnableFog(true);
    EXPECT_EQ(getInteger(GL_FOG_MODE), GL_EXP2);
    _sRender::setEnableFog(false);
    EXPECT_FALSE(isEnabled(GL_FOG));
    const uint64_t before = _sRender::getGLCallCount();
    // Switching off is cached, unlike switching on: there are no settings to reread, so a repeat
    // costs no GL call.
    _sRender::setEnableFog(false);
    EXPECT_EQ(_sRender::getGLCallCount(), before);
    // A manager without fog changes nothing.
    view.fogKind = _sScene::kFOG_NONE;
    _sRender::setEnableFog(true);
    EXPECT_FALSE(isEnabled(GL_FOG));
}

TEST_F(RenderStateCache, TexturesAreBoundPerUnitAndForgottenWhenDeleted)
{
    // The rest of the test uses units 1 and 2, which cannot be selected without multitexturing.
    ASSERT_TRUE(ko::g_glh_helper.bMultitexture);
    GLuint names[2];
    glGenTextures(2, names);
    _sRender::setTexture(1, GL_TEXTURE_2D, names[0]);
    // GL answers binding and enable queries for the active unit only, so unit 1 has to be selected
    // before looking.
    _sRender::setActiveTexture(1);
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), GLint(names[0]));
    EXPECT_TRUE(isEnabled(GL_TEXTURE_2D));
    const uint64_t before = _sRender::getGLCallCount();
    _sRender::setTexture(1, GL_TEXTURE_2D, names[0]);
    EXPECT_EQ(_sRender::getGLCallCount(), before);

    _sRender::disableTextureUnits();
    // Selects unit 1 again, so that the query below does not depend on which unit
    // disableTextureUnits left active.
    _sRender::setActiveTexture(1);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(_sRender::bk_texture[1], 0u);

    _sRender::setTexture(2, GL_TEXTURE_2D, names[1]);
    glDeleteTextures(1, &names[1]);
    // GL may hand out a deleted name again. If the cache still held it, binding the new texture
    // under that name would be skipped as already done, so every deletion must be followed by this
    // call.
    _sRender::forgetTexture(names[1]);
    EXPECT_EQ(_sRender::bk_texture[2], 0u);
    _sRender::setActiveTexture(2);
    // Deleting a texture does not switch off its target in GL, so forgetTexture has to disable it
    // on the unit that used it.
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &names[0]);
    _sRender::setActiveTexture(0);
}

TEST_F(RenderStateCache, ClearOfTheWholeTargetLeavesTheScissorAlone)
{
    // glClear ignores the viewport and is limited only by the scissor. When the viewport covers
    // the whole target no scissor is needed.
    _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    _sRender::clear(true, false, false, _sSerial::_sColor8(0xFF0000FFu), 1.0f, 0);
    EXPECT_FALSE(isEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(gltest::readPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(gltest::readPixel(255, 255), 0xFF0000FFu);
}

TEST_F(RenderStateCache, ClearOfAPartialViewportStaysInside)
{
    _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    _sRender::clear(true, false, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
    // Covers pixels 64 to 95 on both axes, so 70 lies inside while 10 and 100 lie outside on
    // either side. The clear needs a temporary scissor to stay within it.
    _sRender::setViewport(64, 64, 32, 32);
    _sRender::clear(true, false, false, _sSerial::_sColor8(0xFFFF0000u), 1.0f, 0);
    EXPECT_EQ(gltest::readPixel(70, 70), 0xFFFF0000u);
    EXPECT_EQ(gltest::readPixel(10, 10), 0xFF000000u);
    EXPECT_EQ(gltest::readPixel(100, 100), 0xFF000000u);
    EXPECT_FALSE(isEnabled(GL_SCISSOR_TEST))
        << "the clear's own scissor must be switched off again";
    // The cache must agree with GL. If it still said on, a later setEnableScissorTest(true) would
    // be skipped and scissoring would stay off.
    EXPECT_FALSE(_sRender::bk_isEnableScissorTest);
}

TEST_F(RenderStateCache, DepthClearWhileDepthWritesAreOff)
{
    _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    // Fills the depth buffer with 1.0 first, so that 0.25 can only come from the second clear.
    _sRender::clear(false, true, false, _sSerial::_sColor8(0u), 1.0f, 0);
    _sRender::setEnableWriteDepth(false);
    // GL's depth clear obeys the depth mask, so the clear has to turn writes on for itself and
    // then off again, in GL and in the cache, as checked below.
    _sRender::clear(false, true, false, _sSerial::_sColor8(0u), 0.25f, 0);
    GLfloat depth = 0.0f;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-4f);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_FALSE(_sRender::bk_isWriteDepth);
}

TEST_F(RenderStateCache, ReadBackDiagnosticChangesNothing)
{
    const uint64_t before = _sRender::getGLCallCount();
    // Capturing has to start before the call and end with the matching Get, which also restores
    // standard output.
    testing::internal::CaptureStdout();
    _sRender::putCurrentRenderState();
    const std::string out = testing::internal::GetCapturedStdout();
    // Depth on with GL_LEQUAL is the state the fixture's reset leaves, so the text must contain
    // it.
    EXPECT_NE(out.find("depth on GL_LEQUAL"), std::string::npos) << out;
    EXPECT_EQ(_sRender::getGLCallCount(), before);
}

} // namespace
