// Render attributes applied to the GL state cache: blend rows, alpha test, depth mode and offset,
// culling, texture units, fog, matrix modes, the UV reset and the shader of a vertex format, each
// read back from GL itself after exec.
#include <gtest/gtest.h>

// Fills an _sAttribute, applies it with exec, loadState, loadAlphaBlend or a shader call, and
// compares both GL's own state and the bk_ members of _sRender with what the fields ask for. Those
// bk_ members cache what was last sent, and an unchanged value can be skipped. A test that changes
// GL directly therefore sets the cache to match, or uses the mismatch to detect a call. The
// fixture installs one shader manager for the suite and resets the render state around each test.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <string>

#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/system/sSystem.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace attributegl {
namespace {

using gltest::getFloat;
using gltest::getInteger;
using gltest::isEnabled;

// The shader manager is started once for the suite and shared through static members, while gtest
// builds a new fixture, and so a new attribute, for each test. Anything a test leaves in GL, in
// _sRender or in _sSceneState outlives it and has to be undone in TearDown or in the test itself.
class AttributeGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Remembered before the suite's manager goes in, so that TearDownTestSuite can put back
        // whatever was installed.
        s_oldManager = _sSceneState::pShaderManager;
        s_shaders = new gltest::ShippedShaders();
        s_manager = s_shaders->manager;
        s_started = s_shaders->started;
        _sSceneState::pShaderManager = s_manager;
    }

    static void TearDownTestSuite()
    {
        // The global pointer returns to the old manager before the object that supplied the
        // suite's one is deleted.
        _sSceneState::pShaderManager = s_oldManager;
        delete s_shaders;
        s_shaders = nullptr;
        s_manager = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, so a failed
        // start is reported by each test instead of crashing in it.
        ASSERT_TRUE(s_started)
            << "the shader manager did not start from the shipped programs under "
            << RC_SHADER_ROOT;
        // Puts GL and the cache into a known common state. Values left by an earlier test could
        // otherwise make exec skip the very call under test.
        _sRender::initializeRenderStatus();
        attribute.initialize();
    }

    void TearDown() override
    {
        // Read before the cleanup calls below, so that an error of theirs is not blamed on the
        // test.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "exec left a GL error";
        // The matrix test points this at a view on its own stack, which is gone by now.
        _sSceneState::pCurrentSceneView = nullptr;
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        // The programs were switched off above by direct GL calls, so the cached flags are cleared
        // by hand. If they stayed true, the cache would claim programs that GL no longer has
        // enabled.
        _sRender::bk_vertexProgram = false;
        _sRender::bk_fragmentProgram = false;
        _sShaderManager::clearShadowingShader();
        _sShaderManager::setVertexAttr(nullptr);
        _sRender::initializeRenderStatus();
    }

    static inline _sShaderManager* s_manager = nullptr;
    static inline _sShaderManager* s_oldManager = nullptr;
    static inline bool s_started = false;
    static inline gltest::ShippedShaders* s_shaders = nullptr;

    _sAttribute attribute;
};

TEST_F(AttributeGl, InitializeGivesTheDefaults)
{
    // A local object with fields set away from their defaults, since SetUp has already initialized
    // the fixture's attribute. The texture pointer is just a non-null value that initialize has to
    // clear.
    _sAttribute a;
    a.pTexture = reinterpret_cast<_sSerial::_sTexture*>(&a);
    a.ulMatrixMode = 3;
    a.isAlphaBlend = true;
    a.BlendMode = _sAttribute::kBLEND_INVERT;
    a.ulCullMode = 0;
    a.Color = _sSerial::_sColor8::zero;
    a.ulThreshold = 9;
    a.usSortGroup = 4;
    a.scDepthBias = -2;
    a.initialize();
    EXPECT_EQ(a.pTexture, nullptr);
    EXPECT_EQ(a.ulMatrixMode, 0u);
    EXPECT_FALSE(a.isAlphaBlend);
    EXPECT_FALSE(a.isPunchThrough);
    EXPECT_EQ(a.BlendMode, _sAttribute::kBLEND_ALPHA);
    EXPECT_EQ(a.ulCullMode, 2u);
    EXPECT_EQ(a.Color.color, 0xFFFFFFFFu);
    EXPECT_EQ(a.ulVertexFormat, 0u);
    EXPECT_EQ(a.pShader, nullptr);
    EXPECT_EQ(a.ulThreshold, 0u);
    EXPECT_EQ(a.usSortGroup, 0u);
    EXPECT_EQ(a.scDepthBias, 0);
    EXPECT_EQ(a.pState, nullptr);
}

struct BlendRow
{
    const char* name;
    uint32_t mode;
    GLenum src;
    GLenum dst;
};

// GL computes source x src + destination x dst. Row 2 thus gives the product of both colours. Row
// 3 with a white source gives 1 - destination, so 0.2 becomes 0.8. Row 4 adds destination x (1 -
// source alpha), which keeps the background where the source is black with alpha 0.
const BlendRow kBlendRows[] = {
    {"alpha", 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"additive", 1, GL_SRC_ALPHA, GL_ONE},
    {"multiplicative", 2, GL_ZERO, GL_SRC_COLOR},
    {"inverting", 3, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
    {"inverting over coverage", 4, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
};

TEST_F(AttributeGl, BlendRowsSetEquationAndFactors)
{
    for (const BlendRow& row : kBlendRows) {
        // No row uses subtraction or destination alpha, so a row that failed to send its equation
        // or factors would show up here.
        _sRender::setBlendMode(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_DSTALPHA,
                               _sScene::kBLENDFACTOR_DSTALPHA);
        attribute.isAlphaBlend = true;
        attribute.BlendMode = _sAttribute::BlendModeType(row.mode);
        attribute.exec();
        EXPECT_TRUE(isEnabled(GL_BLEND)) << row.name;
        EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD) << row.name;
        EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GLint(row.src)) << row.name;
        EXPECT_EQ(getInteger(GL_BLEND_DST_RGB), GLint(row.dst)) << row.name;
    }
}

TEST_F(AttributeGl, BlendModeOutsideTheTableLeavesTheBlendState)
{
    // The table ends at mode 4, so 5 is the first value past it. The largest value would be -1 if
    // read as signed, which covers both ends of a range check.
    for (uint32_t mode : {5u, 6u, 0xFFFFFFFFu}) {
        _sRender::setBlendMode(_sScene::kBLENDMODE_SUB, _sScene::kBLENDFACTOR_ONE,
                               _sScene::kBLENDFACTOR_DSTCOLOR);
        attribute.isAlphaBlend = true;
        attribute.BlendMode = _sAttribute::BlendModeType(mode);
        attribute.exec();
        EXPECT_EQ(getInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT) << mode;
        EXPECT_EQ(getInteger(GL_BLEND_SRC_RGB), GL_ONE) << mode;
        EXPECT_EQ(getInteger(GL_BLEND_DST_RGB), GL_DST_COLOR) << mode;
        // The blend switch follows isAlphaBlend alone; an unknown mode leaves just the equation
        // and factors untouched.
        EXPECT_TRUE(isEnabled(GL_BLEND)) << mode;
    }
}

TEST_F(AttributeGl, DepthWritesFollowBlending)
{
    attribute.isAlphaBlend = true;
    attribute.exec();
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    // Blended surfaces are tested against depth but do not write it, so they do not hide what is
    // drawn behind them later.
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_FALSE);

    attribute.isAlphaBlend = false;
    attribute.exec();
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    // The mask was off after the first exec, so the opaque case has to turn it on again
    // explicitly.
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
}

TEST_F(AttributeGl, AlphaTestTakesTheThreshold)
{
    attribute.isPunchThrough = true;
    attribute.ulThreshold = 100;
    attribute.exec();
    EXPECT_TRUE(isEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(getInteger(GL_ALPHA_TEST_FUNC), GL_GREATER);
    // GL holds the reference as 0 to 1, so 100 becomes about 0.392. The tolerance is smaller than
    // one step of 1/255, about 0.0039, so a threshold off by one would fail. With GL_GREATER an
    // alpha equal to the threshold is rejected.
    EXPECT_NEAR(getFloat(GL_ALPHA_TEST_REF), 100.0f / 255.0f, 1e-3f);

    attribute.isPunchThrough = false;
    attribute.exec();
    EXPECT_FALSE(isEnabled(GL_ALPHA_TEST));
}

struct OffsetRow
{
    const char* name;
    uint16_t group;
    int8_t bias;
    bool fill;
    float units; // value x -2
};

// Group 2 with bias 127 gives 127 + 2 x 128 = 383, and times -2 that is -766 units. Group 1 with
// bias -128 gives 0, which must switch the offset off although neither field is zero. Negative
// units move a surface towards the viewer.
const OffsetRow kOffsets[] = {
    {"bias only", 0, 5, true, -10.0f},
    {"negative bias", 0, -3, true, 6.0f},
    {"group 1", 1, 0, true, -256.0f},
    {"group 1 with bias -128 cancels", 1, -128, false, 0.0f},
    {"group 2 with bias 127", 2, 127, true, -766.0f},
    {"nothing", 0, 0, false, 0.0f},
};

TEST_F(AttributeGl, DepthOffsetIsBiasPlusGroupTimes128)
{
    for (const OffsetRow& row : kOffsets) {
        // Start from an offset in force, so that a zero value must switch it off.
        _sAttribute before;
        // This gives -100 units, a value no row expects, so a leftover offset cannot pass as a
        // result.
        before.scDepthBias = 50;
        before.exec();
        ASSERT_TRUE(isEnabled(GL_POLYGON_OFFSET_FILL)) << row.name;

        attribute.usSortGroup = row.group;
        attribute.scDepthBias = row.bias;
        attribute.exec();
        EXPECT_EQ(isEnabled(GL_POLYGON_OFFSET_FILL), row.fill) << row.name;
        EXPECT_EQ(_sRender::bk_isPolygonOffsetFill, row.fill) << row.name;
        // Compared for equality because these small whole numbers are exact in a float. Rows with
        // the offset off also expect 0 here, so disabling the fill switch without sending the zero
        // is not enough.
        EXPECT_EQ(getFloat(GL_POLYGON_OFFSET_UNITS), row.units) << row.name;
        EXPECT_EQ(getFloat(GL_POLYGON_OFFSET_FACTOR), 0.0f) << row.name;
        EXPECT_EQ(_sRender::bk_slDepthBias, int32_t(row.bias) + row.group * 128) << row.name;
        EXPECT_EQ(_sRender::bk_fDepthBiasSlope, 0.0f) << row.name;
    }
}

TEST_F(AttributeGl, SameDepthOffsetTwiceMakesNoSecondCall)
{
    attribute.scDepthBias = 7;
    attribute.exec();
    ASSERT_EQ(getFloat(GL_POLYGON_OFFSET_UNITS), -14.0f);
    // Behind the cache's back: a second polygon-offset call would overwrite this.
    glPolygonOffset(0.0f, 3.0f);
    // A copy at another address, so the skipped call has to come from equal values and not from
    // recognising the same object.
    _sAttribute same = attribute;
    same.exec();
    EXPECT_EQ(getFloat(GL_POLYGON_OFFSET_UNITS), 3.0f);

    // A slope in the cache forces the offset to be sent again, with the slope cleared.
    _sRender::bk_fDepthBiasSlope = 0.5f;
    // The cached bias is still 7, so the slope is the one difference that can trigger the call.
    same.exec();
    EXPECT_EQ(getFloat(GL_POLYGON_OFFSET_UNITS), -14.0f);
    EXPECT_EQ(_sRender::bk_fDepthBiasSlope, 0.0f);
}

struct CullRow
{
    const char* name;
    uint32_t from;
    uint32_t to;
    bool enabled;
    GLenum face; // checked when enabled
};

// Mode 0 culls front faces, 1 culls back faces and 2 culls nothing. Higher values are unknown and
// keep the mode in force: going from 1 to 7 leaves back faces culled and the cache at 1.
const CullRow kCulls[] = {
    {"none to back", 2, 1, true, GL_BACK},
    {"none to front", 2, 0, true, GL_FRONT},
    {"back to none", 1, 2, false, 0},
    {"front to none", 0, 2, false, 0},
    {"back to front", 1, 0, true, GL_FRONT},
    {"front to back", 0, 1, true, GL_BACK},
    {"back to an unknown mode stays", 1, 7, true, GL_BACK},
    {"none to an unknown mode stays", 2, 3, false, 0},
};

TEST_F(AttributeGl, CullTransitions)
{
    for (const CullRow& row : kCulls) {
        _sAttribute first;
        first.ulCullMode = row.from;
        // Brings GL and the cache to the starting mode together, so the second exec is a real
        // transition.
        first.exec();
        attribute.ulCullMode = row.to;
        attribute.exec();
        EXPECT_EQ(isEnabled(GL_CULL_FACE), row.enabled) << row.name;
        if (row.enabled) {
            EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GLint(row.face)) << row.name;
        }
        EXPECT_EQ(_sRender::bk_CullMode, row.to <= 2 ? row.to : row.from) << row.name;
    }
}

TEST_F(AttributeGl, TextureGoesToUnitZeroAndOtherUnitsAreUnbound)
{
    GLuint names[2] = {};
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound again, so that the binding read back further down can only come from exec.
    glBindTexture(GL_TEXTURE_2D, 0);
    enginetest::Owned<_sSerial::_sTexture> texture;
    texture->glTextureName = names[0];
    texture->glTarget = GL_TEXTURE_2D;

    // Unit 3 is used only where multitexturing is available; the cached names of the other units
    // are checked either way.
    const bool multi = ko::g_glh_helper.bMultitexture;
    if (multi)
        _sRender::setTexture(3, GL_TEXTURE_2D, names[1]);
    attribute.pTexture = texture.get();
    attribute.exec();
    EXPECT_EQ(_sRender::bk_texture[0], names[0]);
    for (int unit = 1; unit < _sRender::kTEXTURE_UNITS; ++unit)
        EXPECT_EQ(_sRender::bk_texture[unit], 0u) << "unit " << unit;
    if (multi) {
        // The enable flag of GL_TEXTURE_2D belongs to the active unit, so unit 3 is selected to
        // read it and unit 0 is selected again for what follows.
        glActiveTexture(GL_TEXTURE3);
        EXPECT_FALSE(isEnabled(GL_TEXTURE_2D)) << "unit 3";
        glActiveTexture(GL_TEXTURE0);
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_2D)), names[0]);

    // No texture: unit 0 is switched off too.
    attribute.pTexture = nullptr;
    attribute.exec();
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(_sRender::bk_texture[0], 0u);

    // A texture without a GL object counts as none.
    texture->glTextureName = 0;
    attribute.pTexture = texture.get();
    attribute.exec();
    EXPECT_EQ(_sRender::bk_texture[0], 0u);

    // The active unit was changed by direct GL calls, so it is set once more through the cache.
    // The names are forgotten before deletion because GL may hand them out again, and a stale
    // entry would then match a different texture.
    _sRender::setActiveTexture(0);
    _sRender::forgetTexture(names[0]);
    _sRender::forgetTexture(names[1]);
    glDeleteTextures(2, names);
}

TEST_F(AttributeGl, FogIsSwitchedOff)
{
    glEnable(GL_FOG);
    // Set along with GL's switch. A cache that still said fog was off could let exec skip the
    // disabling call.
    _sRender::bk_isFog = true;
    attribute.exec();
    EXPECT_FALSE(isEnabled(GL_FOG));
    EXPECT_FALSE(_sRender::bk_isFog);
}

TEST_F(AttributeGl, MatrixModesLoadTheirTransforms)
{
    _sShaderConstant* constants = _sRender::pShaderConstant;
    ASSERT_NE(constants, nullptr);

    // Unknown modes keep whatever is loaded.
    _sSerial::_sMatrix44 marker = _sSerial::_sMatrix44::zero;
    marker.m[0][0] = 42.0f;
    constants->mtxProjection = marker;
    attribute.ulMatrixMode = 4;
    attribute.exec();
    EXPECT_EQ(constants->mtxProjection.m[0][0], 42.0f);

    attribute.ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
    attribute.exec();
    // With these terms x runs from -1 at 0 to 1 at the window width: for a width of 640, pixel 320
    // maps to 320 x 2 / 640 - 1 = 0. The negative y scale makes y grow downwards.
    EXPECT_FLOAT_EQ(constants->mtxProjection.m[0][0], 2.0f / float(_sSystem::ulWindowSizeX));
    EXPECT_FLOAT_EQ(constants->mtxProjection.m[1][1], -2.0f / float(_sSystem::ulWindowSizeY));
    EXPECT_FLOAT_EQ(constants->mtxProjection.m[0][3], -1.0f);

    // The camera projection comes from the scene manager being drawn.
    _sSceneView view;
    view.mtxProjection = _sSerial::_sMatrix44::unit;
    view.mtxProjection.m[0][0] = 3.0f;
    view.mtxView = _sSerial::_sMatrix34::unit;
    view.mtxView.m[0][3] = 5.0f;
    view.hasCamera = true;
    _sSceneState::pCurrentSceneView = &view;
    attribute.ulMatrixMode = _sAttribute::kMATRIX_CAMERA;
    attribute.exec();
    EXPECT_FLOAT_EQ(constants->mtxProjection.m[0][0], 3.0f);
    // The order of the product matters: projection times view gives 3 x 5 = 15, the reverse would
    // give 5.
    EXPECT_FLOAT_EQ(constants->mtxProjection.m[0][3], 15.0f) << "projection times view";
}

TEST_F(AttributeGl, UVTransformOfSetZeroIsReset)
{
    _sShaderConstant* constants = _sRender::pShaderConstant;
    ASSERT_NE(constants, nullptr);
    constants->vUVAnimScale[0] = {3.0f, 4.0f, 1.0f, 1.0f};
    constants->vUVAnimOffset[0] = {0.5f, 0.25f, 0.0f, 0.0f};
    constants->vUVAnimScale[1] = {2.0f, 2.0f, 1.0f, 1.0f};
    attribute.loadState();
    EXPECT_EQ(constants->vUVAnimScale[0].x, 1.0f);
    EXPECT_EQ(constants->vUVAnimScale[0].y, 1.0f);
    EXPECT_EQ(constants->vUVAnimOffset[0].x, 0.0f);
    EXPECT_EQ(constants->vUVAnimOffset[0].y, 0.0f);
    EXPECT_EQ(constants->vUVAnimScale[1].x, 2.0f) << "only set 0 is reset";
    // Put back by hand because loadState resets set 0 alone and the constants are shared with
    // later tests.
    constants->vUVAnimScale[1] = {1.0f, 1.0f, 1.0f, 1.0f};
}

TEST_F(AttributeGl, LoadStateTouchesOnlyOffsetCullingAndUV)
{
    attribute.isAlphaBlend = true;
    attribute.isPunchThrough = true;
    attribute.scDepthBias = 2;
    attribute.ulCullMode = 1;
    // Cache and GL both start at no culling, so mode 1 counts as a change and has to reach GL.
    _sRender::bk_CullMode = 2;
    glDisable(GL_CULL_FACE);
    attribute.loadState();
    EXPECT_FALSE(isEnabled(GL_BLEND));
    EXPECT_FALSE(isEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(isEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(getFloat(GL_POLYGON_OFFSET_UNITS), -4.0f);
    EXPECT_TRUE(isEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInteger(GL_CULL_FACE_MODE), GL_BACK);

    // Supplies what loadState left out: blending, the alpha test and the depth mask that goes with
    // blending.
    attribute.loadAlphaBlend();
    EXPECT_TRUE(isEnabled(GL_BLEND));
    EXPECT_TRUE(isEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(getInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
}

struct ShaderRow
{
    const char* name;
    uint32_t format;
    uint32_t description;
    const char* shader;
};

// Each format bit adds one description bit: 0x1 gives 0x2, 0x2 gives 0x100, 0x8 gives 0x400 and
// 0x20 gives 0x10000. The last row, 0x2B, is all four and adds up to 0x10502.
const ShaderRow kShaderRows[] = {
    {"position", 0x1, 0x2, "s"},       {"colour", 0x9, 0x402, "s_C"},
    {"texture", 0x21, 0x10002, "s_T"}, {"colour and texture", 0x29, 0x10402, "s_C_T"},
    {"normal", 0x3, 0x102, "s_L"},     {"normal, colour and texture", 0x2B, 0x10502, "s_L_C_T"},
};

TEST_F(AttributeGl, ShaderOfTheFormatIsStoredAndMadeCurrent)
{
    for (const ShaderRow& row : kShaderRows) {
        EXPECT_EQ(_sAttribute::shaderDescription(row.format), row.description) << row.name;
        _sShader* expected = s_manager->getShaderByName(row.shader);
        ASSERT_NE(expected, nullptr) << row.name;

        attribute.updateShader(row.format);
        EXPECT_EQ(attribute.pShader, expected) << row.name;
        // Forgets the current shader, so that exec has to make the stored one current again;
        // updateShader by itself is checked only for what it stores.
        _sShaderManager::clearShadowingShader();
        attribute.exec();
        EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), expected->getVertexShader())
            << row.name;
        EXPECT_TRUE(isEnabled(GL_VERTEX_PROGRAM_ARB)) << row.name;
        GLint bound = 0;
        // Asks GL which program is bound, so a shader recorded as current but not bound would
        // fail.
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        EXPECT_EQ(GLuint(bound), expected->getVertexShader()->getProgramID()) << row.name;
    }
}

TEST_F(AttributeGl, LoadShaderMakesCurrentWithoutStoring)
{
    _sShader* colour = s_manager->getShaderByName("s_C");
    ASSERT_NE(colour, nullptr);
    attribute.loadShader(0x9);
    EXPECT_EQ(attribute.pShader, nullptr);
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), colour->getVertexShader());

    // No stored shader: exec leaves the current one.
    attribute.exec();
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), colour->getVertexShader());

    // Flags outside normal, colour and first texture set leave the plain description 0x2.
    attribute.updateShader(0x10);
    EXPECT_EQ(attribute.pShader, s_manager->getShaderByName("s"));
}

TEST_F(AttributeGl, WithoutAShaderManagerNoShaderIsStored)
{
    _sSceneState::pShaderManager = nullptr;
    // A non-null marker that is only compared: updateShader has to overwrite it with null instead
    // of leaving the old pointer.
    attribute.pShader = reinterpret_cast<_sShader*>(&attribute);
    attribute.updateShader(0x29);
    EXPECT_EQ(attribute.pShader, nullptr);
    attribute.loadShader(0x29);
    // The manager is installed once for the whole suite, so later tests depend on it being put
    // back here.
    _sSceneState::pShaderManager = s_manager;
}

} // namespace
} // namespace attributegl
