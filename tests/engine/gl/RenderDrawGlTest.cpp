// Material states, textures and display lists of uploaded scenes turned into GL state and range
// draws: what GL holds afterwards is read back from GL, draws are counted by GL's own query.
#include <gtest/gtest.h>

#include "tests/engine/gl/RenderDrawTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexDeclaration.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/gl/sViewport.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"

namespace renderdrawgltest {
namespace {

using namespace _sSerial;
using renderdrawtest::boundTexture2D;
using renderdrawtest::isTextureUnitEnabled;
using renderdrawtest::loadScene;

// An attribute table that reads every vertex input from its own generic attribute (input n from
// attribute n), so that the binding of each description element can be told apart.
_sVertexAttribute identityAttributes()
{
    // The index goes in the third field of an entry, the one that later tests set to -1 or to
    // another slot. With input n on attribute n, a bit in the renderer's mask names its input
    // directly.
    _sVertexAttribute a{};
    for (int i = 0; i < kVERTEX_INPUTS; ++i)
        a.entry[i] = {4, 0, i};
    return a;
}

// The test name of a table row: its name column.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row)
{
    // googletest builds the full test name from this string, so the name column of each table has
    // to be unique within its table and hold only letters, digits and underscores.
    return row.param.name;
}

// Isolates each test from the renderer's static state: the statics that the tests replace are
// saved in SetUp and put back in TearDown, and the shader constants go to a member that the tests
// can read. Databases are not tracked here, so a test that loads one also calls destroy() on it.
class RenderDrawGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _sRender::initializeRenderStatus();
        oldConstant = _sRender::pShaderConstant;
        // Values the renderer writes for the shaders, such as UV scales and world matrices, land
        // in the fixture's own member, so a test checks them without a shader bound.
        _sRender::pShaderConstant = &constants;
        oldFlags = _sSystem::ulFlags;
        oldWrapTable = _sRender::wrap_table;
        // Errors raised by earlier code are dropped here, so that the check in TearDown speaks for
        // this test alone.
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        // Read before any of the clean-up calls, so an error reported here comes from the test
        // body and not from the restoring below.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the state loads and draws left a GL error";
        // The callback's data and the current model are usually locals of the test body, which are
        // gone by now. Both statics are cleared so that no later draw reaches them.
        _sRender::setSetVertexElementCallBack(nullptr, nullptr);
        _sRender::setCurrentModel(nullptr);
        _sRender::unsetVertexAttr();
        _sRender::disableTextureUnits();
        // While a buffer is bound, GL takes vertex and index pointers as byte offsets into it. A
        // binding left behind would change the meaning of client-memory pointers in later draws.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        _sSystem::ulFlags = oldFlags;
        _sRender::wrap_table = oldWrapTable;
        // The member dies with the fixture, so the static pointer has to leave it before the next
        // test starts.
        _sRender::pShaderConstant = oldConstant;
        _sRender::initializeRenderStatus();
    }

    // Primitives GL assembled while draw ran.
    GLuint primitivesGenerated(const std::function<void()>& draw)
    {
        // The count comes from GL and not from the renderer's own counter, so it also shows that
        // the indices and the mode really formed primitives. The callable must not start another
        // query of the same target, as GL allows one active query per target.
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        // Asking for GL_QUERY_RESULT waits until the result is available, so no glFinish is needed
        // before it.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    }

    scenedbtest::SceneTableScope scope;
    // Target of _sRender::pShaderConstant for the length of the test.
    _sShaderConstant constants;
    _sShaderConstant* oldConstant = nullptr;
    uint32_t oldFlags = 0;
    const uint32_t* oldWrapTable = nullptr;
};

// ---- states ------------------------------------------------------------------------------------

TEST_F(RenderDrawGl, AStateWithFewerTexturesDisablesOnlyTheUnitsThatFollowUpToAGap)
{
    if (!ko::g_glh_helper.bMultitexture)
        GTEST_SKIP() << "no multitexturing";
    // Two shapes give the scene a second state to switch to, and the fourth texture is kept for
    // the unit past the gap.
    scenegen::SceneSpec spec;
    spec.textures = 4;
    spec.shapesPerHeader = 2;
    _sSceneDatabase* db = loadScene(spec);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->isInitialized());
    _sState* three = db->getState(0);
    _sState* one = db->getState(1);
    // State 0 now fills units 0 to 2, while state 1 keeps the texture it was loaded with. The
    // switch from three to one leaves units 1 and 2 to be disabled.
    three->texture.setArraySize(3);
    for (int i = 0; i < 3; ++i)
        three->texture[i] = db->getTexture(i);

    _sRender::loadState(three, nullptr);
    for (unsigned unit = 0; unit < 3; ++unit) {
        EXPECT_TRUE(isTextureUnitEnabled(unit)) << "unit " << unit;
        EXPECT_EQ(GLuint(boundTexture2D(unit)), db->getTexture(int(unit))->glTextureName);
    }
    // Unit 3 stays empty; unit 4 holds a texture of its own, past the gap.
    const uint32_t fourth = db->getTexture(3)->glTextureName;
    // Set directly on the unit, outside any state. Units 0, 1, 2 and 4 are now in use and unit 3
    // is the gap.
    _sRender::setTexture(4, GL_TEXTURE_2D, fourth);

    // Unit 0 is bound anew, units 1 and 2 are switched off, and the walk ends at unit 3, which is
    // already empty. Code that fills units by hand past a gap therefore has to clear them by hand
    // too.
    _sRender::loadState(one, nullptr);
    EXPECT_TRUE(isTextureUnitEnabled(0));
    EXPECT_EQ(GLuint(boundTexture2D(0)), one->texture[0]->glTextureName);
    for (unsigned unit = 1; unit < 4; ++unit) {
        EXPECT_FALSE(isTextureUnitEnabled(unit)) << "unit " << unit;
        // The cached name has to drop to 0 together with GL's enable flag, or the renderer would
        // go on taking the unit as occupied.
        EXPECT_EQ(_sRender::bk_texture[unit], 0u) << "unit " << unit;
    }
    EXPECT_TRUE(isTextureUnitEnabled(4)) << "the disabling stops at the first empty unit";
    EXPECT_EQ(_sRender::bk_texture[4], fourth);
    db->destroy();
}

// A fill type with the state's alpha reference, and the GL state both must lead to.
struct FillRow
{
    const char* name;
    uint8_t fillType;
    uint8_t alphaRef;
    bool alphaTest;
    bool blend;
    bool depthWrite;
    float alphaReference; // GL's alpha-test reference afterwards
};

// WithParamInterface adds the table row to the shared fixture, so each row runs as a test of its
// own with a full SetUp and TearDown. The other parameterised classes below are built the same
// way.
class FillType : public RenderDrawGl, public ::testing::WithParamInterface<FillRow>
{};

TEST_P(FillType, SetsAlphaTestBlendingAndDepthWrites)
{
    const FillRow& row = GetParam();
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    state->fillType = row.fillType;
    state->alphaRef = row.alphaRef;
    state->depthTest = 0; // taken over by the fill type for models without forced alpha
    // GL and the renderer's cached compare kind are moved together. If the cache still said
    // less-or-equal, the load could take the call as redundant and leave GL at GL_ALWAYS.
    glDepthFunc(GL_ALWAYS);
    _sRender::bk_DepthCompareKind = _sSceneState::kCMP_ALWAYS;

    _sRender::loadState(state, nullptr);
    EXPECT_EQ(gltest::isEnabled(GL_ALPHA_TEST), row.alphaTest);
    EXPECT_EQ(gltest::isEnabled(GL_BLEND), row.blend);
    EXPECT_EQ(gltest::getInteger(GL_DEPTH_WRITEMASK) != 0, row.depthWrite);
    EXPECT_TRUE(gltest::isEnabled(GL_DEPTH_TEST)) << "the fill type re-enables the depth test";
    EXPECT_EQ(gltest::getInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    // With GL_GREATER a fragment whose alpha equals the reference is cut as well: at 51/255 an
    // alpha of 51 fails and 52 passes.
    EXPECT_EQ(gltest::getInteger(GL_ALPHA_TEST_FUNC), GL_GREATER);
    // The tolerance is below one 8-bit step (1/255 is about 0.0039), so a reference that is off by
    // one would fail.
    EXPECT_NEAR(gltest::getFloat(GL_ALPHA_TEST_REF), row.alphaReference, 1e-3f);

    // The next opaque state writes depth again.
    state->fillType = 0;
    // The same state object is edited in place and loaded again, so the renderer must compare
    // values and not just the state's address. A depth mask left off would also keep glClear from
    // clearing the depth buffer.
    _sRender::loadState(state, nullptr);
    EXPECT_NE(gltest::getInteger(GL_DEPTH_WRITEMASK), 0);
    EXPECT_FALSE(gltest::isEnabled(GL_BLEND));
    db->destroy();
}

// The opaque row passes an alphaRef of 200 and expects a reference of 0, so the state's value is
// ignored there. The transparent row sends 102/255 = 0.4 although its alpha test is off.
INSTANTIATE_TEST_SUITE_P(
    RenderDrawGl, FillType,
    ::testing::Values(FillRow{"opaque", 0, 200, false, false, true, 0.0f},
                      FillRow{"punch_through", 1, 51, true, false, true, 51.0f / 255.0f},
                      FillRow{"transparent", 2, 102, false, true, false, 102.0f / 255.0f}),
    rowName<FillRow>);

TEST_F(RenderDrawGl, DepthTestOfTheStateCountsOnlyForForcedAlphaModels)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    // Asks for no depth test. The plain model must override this wish and the forced one must
    // honour it.
    state->depthTest = 0;
    _sStandardModel plain;
    _sRender::loadState(state, &plain);
    EXPECT_TRUE(gltest::isEnabled(GL_DEPTH_TEST));

    _sStandardModel forced;
    forced.enableForcedAlpha(true);
    // The load before left the depth test on, so finding it off here takes a real switch by this
    // call.
    _sRender::loadState(state, &forced);
    EXPECT_FALSE(gltest::isEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gltest::isEnabled(GL_BLEND)) << "forced alpha switches blending on";
    db->destroy();
}

TEST_F(RenderDrawGl, ForcedBlendModeOfTheModelReplacesTheState)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    state->blendSrc = _sSceneState::kBLENDFACTOR_SRCALPHA;
    state->blendDst = _sSceneState::kBLENDFACTOR_INVSRCALPHA;
    _sStandardModel model;
    // Setting the mode and factors on the model has no effect yet; they count once
    // enableForcedBlendMode(true) is called. The two loads below check both sides of that switch.
    model.setBlendMode(_sSceneState::kBLENDMODE_ADD);
    model.setBlendFactorSrc(_sSceneState::kBLENDFACTOR_ONE);
    model.setBlendFactorDst(_sSceneState::kBLENDFACTOR_ONE);
    _sRender::loadState(state, &model);
    // GL reports the blend factors whether or not blending is enabled, so the fill type of the
    // state does not matter for these checks.
    EXPECT_EQ(gltest::getInteger(GL_BLEND_SRC), GL_SRC_ALPHA) << "not forced: the state's";
    model.enableForcedBlendMode(true);
    _sRender::loadState(state, &model);
    EXPECT_EQ(gltest::getInteger(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(gltest::getInteger(GL_BLEND_DST), GL_ONE);
    db->destroy();
}

// A cull mode of the state and what GL must report for it.
struct CullRow
{
    const char* name;
    uint8_t cullMode;
    bool culling;
    GLenum face; // when culling
};

class CullMode : public RenderDrawGl, public ::testing::WithParamInterface<CullRow>
{};

TEST_P(CullMode, IsTranslatedWithTheFrontFaceFixedClockwise)
{
    const CullRow& row = GetParam();
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    // From "none" first, so that every row also passes through re-enabling.
    state->cullMode = _sSceneState::kCULLMODE_NONE;
    _sRender::loadState(state, nullptr);
    EXPECT_FALSE(gltest::isEnabled(GL_CULL_FACE));
    state->cullMode = row.cullMode;
    _sRender::loadState(state, nullptr);
    EXPECT_EQ(gltest::isEnabled(GL_CULL_FACE), row.culling);
    if (row.culling) {
        EXPECT_EQ(GLenum(gltest::getInteger(GL_CULL_FACE_MODE)), row.face);
    }
    // The winding of front faces is the same for each mode; only the culled side changes. With
    // clockwise as front, culling clockwise triangles means GL_FRONT and culling counter-clockwise
    // ones means GL_BACK.
    EXPECT_EQ(gltest::getInteger(GL_FRONT_FACE), GL_CW);
    // The getter answers with the engine's own mode number, so "none" has to come back as 2 and
    // not as the last side that was culled.
    _sSceneState::CULL_MODE cached{};
    _sRender::getCullMode(&cached);
    EXPECT_EQ(uint8_t(cached), row.cullMode);
    db->destroy();
}

// The face of the "none" row is a filler: the test compares it only when culling is expected.
INSTANTIATE_TEST_SUITE_P(RenderDrawGl, CullMode,
                         ::testing::Values(CullRow{"clockwise", 0, true, GL_FRONT},
                                           CullRow{"counter_clockwise", 1, true, GL_BACK},
                                           CullRow{"none", 2, false, 0}),
                         rowName<CullRow>);

TEST_F(RenderDrawGl, AStateOutsideTheRenderLimitsChangesNothing)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    state->blendSrc = 200; // past the factor table
    // A valid fill type beside the bad factor: blending would be on afterwards if the state were
    // applied field by field up to the bad one. It has to be refused as a whole.
    state->fillType = 2;
    // The counter is compared across both loads, so neither the bad state nor the null one may
    // issue a single GL call.
    const uint64_t calls = _sRender::getGLCallCount();
    _sRender::loadState(state, nullptr);
    _sRender::loadState(nullptr, nullptr);
    EXPECT_EQ(_sRender::getGLCallCount(), calls);
    EXPECT_FALSE(gltest::isEnabled(GL_BLEND));
    db->destroy();
}

// Inputs of the depth offset and its results. The cached units are the bias times the rate, cut to
// an integer, plus a share for the sort group; GL receives them times -2, and the slope with its
// sign turned.
struct BiasRow
{
    const char* name;
    int8_t depthBias;
    float rate;
    float slope;
    uint16_t sortGroup;
    bool offsetFill;
    float glUnits;
    float glFactor;
    // What getDepthBias reports: the engine's units before the factor of -2.
    int32_t cachedUnits;
};

class DepthBias : public RenderDrawGl, public ::testing::WithParamInterface<BiasRow>
{};

TEST_P(DepthBias, SetsPolygonOffsetFromBiasRateSortGroupAndSlope)
{
    const BiasRow& row = GetParam();
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    // A bias in force first, so that the all-zero row must switch it off.
    state->depthBias = 5;
    state->depthBiasRate = 1.0f;
    _sRender::loadState(state, nullptr);
    // An assertion and not an expectation: without an offset in force the all-zero row would pass
    // while showing nothing.
    ASSERT_TRUE(gltest::isEnabled(GL_POLYGON_OFFSET_FILL));

    state->depthBias = row.depthBias;
    state->depthBiasRate = row.rate;
    state->depthBiasSlope = row.slope;
    _sStandardModel model;
    // The sort group comes from the model, so this part of the offset is missing when a state is
    // loaded with a null model.
    model.setSortGroup(row.sortGroup);
    _sRender::loadState(state, &model);
    EXPECT_EQ(gltest::isEnabled(GL_POLYGON_OFFSET_FILL), row.offsetFill);
    // The values are checked even when the offset is disabled, so the all-zero row also demands
    // that the units of the first load, made from a bias of 5, are gone from GL.
    EXPECT_FLOAT_EQ(gltest::getFloat(GL_POLYGON_OFFSET_UNITS), row.glUnits);
    EXPECT_FLOAT_EQ(gltest::getFloat(GL_POLYGON_OFFSET_FACTOR), row.glFactor);
    long units = 0;
    float slope = 0.0f;
    _sRender::getDepthBias(&units, &slope);
    EXPECT_EQ(units, row.cachedUnits);
    EXPECT_FLOAT_EQ(slope, row.slope);
    db->destroy();
}

// In the third row 3 * 1.5 = 4.5 is cut to 4 units and sent as -8. Sort group 1 adds 128 units,
// sent as -256. In the last row 100 * 1e30 does not fit an integer and is held at 2147483647
// before the doubling, which is done in floating point and so does not overflow.
INSTANTIATE_TEST_SUITE_P(
    RenderDrawGl, DepthBias,
    ::testing::Values(BiasRow{"all_zero", 0, 0.0f, 0.0f, 0, false, 0.0f, 0.0f, 0},
                      BiasRow{"sort_group_one", 0, 0.0f, 0.0f, 1, true, -256.0f, 0.0f, 128},
                      BiasRow{"bias_times_rate", 3, 1.5f, 0.0f, 0, true, -8.0f, 0.0f, 4},
                      BiasRow{"slope_alone", 0, 1.0f, 0.5f, 0, true, 0.0f, -0.5f, 0},
                      BiasRow{"rate_past_integers", 100, 1e30f, 0.0f, 0, true,
                              -2.0f * 2147483647.0f, 0.0f, 2147483647}),
    rowName<BiasRow>);

TEST_F(RenderDrawGl, AManagersForcedPunchThroughCutsBlendedShapesOnly)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sState* state = db->getState(0);
    _sSceneManager manager;
    manager.setEnableForcedPunchThrough(true);
    manager.setForcedPunchThroughThresholdNumber(64);
    _sSceneManager* old = _sScene::pCurrentSceneManager;
    // loadState finds the manager through this static, not through a parameter. The fixture does
    // not save it, so the test restores it itself.
    _sScene::pCurrentSceneManager = &manager;

    state->fillType = 0; // opaque: blending off, the alpha test stays off
    _sRender::loadState(state, nullptr);
    EXPECT_FALSE(gltest::isEnabled(GL_ALPHA_TEST));

    // A transparent state normally runs without the alpha test, as the FillType table shows. The
    // forced setting turns it on and puts the manager's threshold, 64/255 or about 0.25, in place
    // of the state's alphaRef.
    state->fillType = 2;
    _sRender::loadState(state, nullptr);
    EXPECT_TRUE(gltest::isEnabled(GL_ALPHA_TEST));
    EXPECT_NEAR(gltest::getFloat(GL_ALPHA_TEST_REF), 64.0f / 255.0f, 1e-3f);
    // The manager is a local, so the static must be put back before the function ends. The checks
    // in between are expectations, which carry on after a failure; a failing ASSERT would return
    // early and leave the pointer behind.
    _sScene::pCurrentSceneManager = old;
    db->destroy();
}

// A mipmap level count and the highest level of detail it leads to: the count minus one, since
// levels are numbered from 0, or 12 when the count is 0.
struct PendingRow
{
    const char* name;
    uint8_t maxMipmapLevel;
    GLint maxLod;
};

class PendingParameters : public RenderDrawGl, public ::testing::WithParamInterface<PendingRow>
{};

TEST_P(PendingParameters, GoOutOnceWithTheMaximumLevelOfDetail)
{
    const PendingRow& row = GetParam();
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sTexture* texture = db->getTexture(0);
    ASSERT_NE(texture->textureImage, nullptr);
    texture->textureImage->setMaxMipmapLevel(row.maxMipmapLevel);
    // Marks the parameters as pending. The next loadTexture sends them and clears the flag, which
    // makes a later change to the image's level count invisible to GL until the flag is set again.
    texture->resetParameter = 1;
    _sRender::loadTexture(0, texture);
    EXPECT_EQ(texture->resetParameter, 0) << "sent once";
    GLfloat lod = 0.0f;
    // GL answers for the texture bound to the active unit, so this read relies on loadTexture(0,
    // ...) leaving unit 0 active and the texture bound.
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, &lod);
    EXPECT_FLOAT_EQ(lod, float(row.maxLod));
    // 5 matches none of the rows' results (12, 0 and 3), so a second send of the parameters would
    // be noticed in each row.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, 5.0f);
    _sRender::loadTexture(0, texture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, &lod);
    EXPECT_FLOAT_EQ(lod, 5.0f) << "not pending any more";
    db->destroy();
}

INSTANTIATE_TEST_SUITE_P(RenderDrawGl, PendingParameters,
                         ::testing::Values(PendingRow{"no_level_count", 0, 12},
                                           PendingRow{"one_level", 1, 0},
                                           PendingRow{"four_levels", 4, 3}),
                         rowName<PendingRow>);

// ---- textures ----------------------------------------------------------------------------------

struct MinFilterRow
{
    const char* name;
    // Index of the minification filter: the rows use 0 for nearest, and 1 and 2 both for linear.
    uint8_t minFilter;
    // 0 picks the nearest mipmap, 1 blends between two, and 3 means no mipmaps. 2 has no GL
    // counterpart, so nothing is sent for it.
    uint8_t mipFilter;
    GLint expected; // GL_NONE: the filter GL held before stays
};

class MinFilter : public RenderDrawGl, public ::testing::WithParamInterface<MinFilterRow>
{};

TEST_P(MinFilter, ComesFromTheMinAndMipFilters)
{
    const MinFilterRow& row = GetParam();
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sTexture* texture = db->getTexture(0);
    ASSERT_NE(texture->glTextureName, 0u);
    texture->minFilter = row.minFilter;
    texture->mipFilter = row.mipFilter;
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
    // A filter that none of the rows expects as a translated result, so "left alone" can be told
    // from "sent".
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
    // Unbound again, so that finding the texture on unit 0 afterwards is the work of loadTexture.
    glBindTexture(GL_TEXTURE_2D, 0);

    _sRender::loadTexture(0, texture);
    EXPECT_EQ(GLuint(boundTexture2D(0)), texture->glTextureName);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, row.expected == GL_NONE ? GL_NEAREST_MIPMAP_LINEAR : row.expected);
    db->destroy();
}

// In the last two rows one index is valid and the other is not. A pair with no entry sends
// nothing, and the seeded filter survives.
INSTANTIATE_TEST_SUITE_P(
    RenderDrawGl, MinFilter,
    ::testing::Values(MinFilterRow{"nearest_nearest", 0, 0, GL_NEAREST_MIPMAP_NEAREST},
                      MinFilterRow{"linear_nearest", 1, 0, GL_LINEAR_MIPMAP_NEAREST},
                      MinFilterRow{"linear_linear", 2, 1, GL_LINEAR_MIPMAP_LINEAR},
                      MinFilterRow{"linear_no_mip", 1, 3, GL_LINEAR},
                      MinFilterRow{"nearest_no_mip", 0, 3, GL_NEAREST},
                      MinFilterRow{"mip_filter_two", 1, 2, GL_NONE},
                      MinFilterRow{"min_filter_past_table", 7, 1, GL_NONE}),
    rowName<MinFilterRow>);

TEST_F(RenderDrawGl, AWrapModeTheTableLacksSendsNoWrapAtAll)
{
    // wrap_table is a pointer that can be switched to another table, so the test chooses the one
    // it relies on. TearDown puts the old one back.
    _sRender::wrap_table = _sRender::wrap_tableNormal;
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sTexture* texture = db->getTexture(0);
    texture->wrapU = 1; // mirrored repeat: not in the normal table
    texture->wrapV = 2;
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
    // Clamp-to-edge is the result of neither mode 0 nor mode 2, so a wrap value sent by mistake
    // would show up on either axis.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    _sRender::loadTexture(0, texture);
    GLint s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(s, GL_CLAMP_TO_EDGE) << "half a pair is never sent";
    EXPECT_EQ(t, GL_CLAMP_TO_EDGE);

    // Both entries present: both are sent.
    texture->wrapU = 0;
    // wrapV has held 2 since the first load and still goes out now, so a pair that was held back
    // must not be remembered as already sent.
    _sRender::loadTexture(0, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(s, GL_REPEAT);
    EXPECT_EQ(t, GL_CLAMP);
    db->destroy();
}

TEST_F(RenderDrawGl, TexturesSharingAnImageSendOnlyChangedParameters)
{
    scenegen::SceneSpec spec;
    spec.textures = 2;
    spec.shapesPerHeader = 2;
    _sSceneDatabase* db = loadScene(spec, [](_sSceneDatabase* built) {
        // The second texture samples the first one's image.
        built->getTexture(1)->replaceTextureImage(built->getTexture(1)->textureImage,
                                                  built->getTexture(0)->textureImage);
    });
    ASSERT_NE(db, nullptr);
    _sTexture* a = db->getTexture(0);
    _sTexture* b = db->getTexture(1);
    // Preconditions of the test: one image means one GL texture object, and GL keeps the filters
    // with that object. Both textures therefore write to the same parameters.
    ASSERT_EQ(a->textureImage, b->textureImage);
    ASSERT_EQ(a->glTextureName, b->glTextureName);
    a->magFilter = 0;
    b->magFilter = 0;
    _sRender::loadTexture(0, a);
    GLint mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_NEAREST);
    // Behind the image's back: the second texture's identical filter is not sent again.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL holds linear while both textures ask for nearest. Linear surviving this load shows that
    // the last sent value is remembered across the two textures. Direct GL calls on a shared image
    // go unnoticed by the renderer in the same way.
    _sRender::loadTexture(0, b);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(mag, GL_LINEAR);
    db->destroy();
}

TEST_F(RenderDrawGl, LoadTextureWritesTheUnitsUVConstantsAndNullUnbinds)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sTexture* texture = db->getTexture(0);
    texture->uvScale = {2.0f, 3.0f};
    texture->uvOffset = {0.25f, -0.5f};
    texture->uvSetIndex = 1;
    _sRender::loadTexture(5, texture);
    EXPECT_FLOAT_EQ(constants.vUVScale[5].x, 2.0f);
    EXPECT_FLOAT_EQ(constants.vUVScale[5].y, 3.0f);
    // The texture has two components, and the third one of the constant is written as 0.
    EXPECT_FLOAT_EQ(constants.vUVScale[5].z, 0.0f);
    EXPECT_FLOAT_EQ(constants.vUVOffset[5].x, 0.25f);
    EXPECT_FLOAT_EQ(constants.vUVOffset[5].y, -0.5f);
    EXPECT_EQ(constants.slUVSetIndex[5], 1);
    // The constants above are checked without this condition: they are written whether or not
    // several texture units exist.
    if (ko::g_glh_helper.bMultitexture) {
        EXPECT_TRUE(isTextureUnitEnabled(5));
        _sRender::loadTexture(5, nullptr);
        EXPECT_FALSE(isTextureUnitEnabled(5));
    }
    // Past the 16 units: ignored, not an overrun of the cache or the constants.
    _sRender::loadTexture(16, texture);
    // Read as a signed 32-bit number this would be -1, which a check against the upper bound alone
    // would let through.
    _sRender::loadTexture(0xFFFFFFFFul, texture);
    db->destroy();
}

// ---- vertex set-up -----------------------------------------------------------------------------

TEST_F(RenderDrawGl, DescriptionBitsBindInterleavedOffsets)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    const _sGeometry* geometry = db->getGeometry(0);
    const uint32_t desc = _sGeometry::kDESC_POSITION | _sGeometry::kDESC_NORMAL_SHORT
                          | _sGeometry::kDESC_COLOR | _sGeometry::kDESC_TEXCOORD0;
    // The offsets in the table below are written out by hand for this layout, so a scene built
    // differently has to stop the test here.
    ASSERT_EQ(geometry->vertexDesc, desc) << "the scene's geometry carries this layout";
    // glVertexAttribPointer records the buffer that is bound at the time of the call, so the
    // binding has to come first. The pointers read back later are then offsets into that buffer.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    const _sVertexAttribute attributes = identityAttributes();
    _sRender::setVertexAttr(&attributes, geometry->vertexDesc, geometry->strideSize, nullptr);

    struct Bound
    {
        int input;
        uintptr_t offset;
        GLint size;
        GLenum type;
        GLint normalized;
    };
    // The offsets add up in order: 12 bytes of position, then three shorts that take 8 bytes with
    // padding, then 4 bytes of colour at 20, and texture coordinates at 24. The shorts and bytes
    // are normalized, so shaders see them as fractions.
    const Bound expected[] = {
        {kVERTEX_INPUT_POSITION, 0, 3, GL_FLOAT, GL_FALSE},
        {kVERTEX_INPUT_NORMAL, 12, 3, GL_SHORT, GL_TRUE},
        {kVERTEX_INPUT_COLOR, 20, 4, GL_UNSIGNED_BYTE, GL_TRUE},
        {kVERTEX_INPUT_TEXCOORD0, 24, 2, GL_FLOAT, GL_FALSE},
    };
    uint32_t mask = 0;
    for (const Bound& b : expected) {
        const GLuint index = GLuint(b.input);
        // One bit for each attribute expected to be on, for the comparison with the renderer's own
        // mask.
        mask |= 1u << index;
        GLint enabled = 0, size = 0, type = 0, normalized = 0, stride = 0;
        void* pointer = nullptr;
        glGetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
        glGetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB, &size);
        glGetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_TYPE_ARB, &type);
        glGetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED_ARB, &normalized);
        glGetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE_ARB, &stride);
        glGetVertexAttribPointervARB(index, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &pointer);
        EXPECT_EQ(enabled, GL_TRUE) << "input " << b.input;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), b.offset) << "input " << b.input;
        EXPECT_EQ(size, b.size) << "input " << b.input;
        EXPECT_EQ(GLenum(type), b.type) << "input " << b.input;
        EXPECT_EQ(normalized, b.normalized) << "input " << b.input;
        EXPECT_EQ(GLuint(stride), geometry->strideSize) << "input " << b.input;
    }
    // Equality also rules out additional arrays. unsetVertexAttr and this mask have to agree,
    // because an enabled array without a bit could stay on into the next draw.
    EXPECT_EQ(_sRender::bk_index_mask, mask) << "only the arrays the description holds";

    _sRender::unsetVertexAttr();
    for (const Bound& b : expected) {
        // Starts at 1, so a query that fails and writes nothing cannot pass for a disabled array.
        GLint enabled = 1;
        glGetVertexAttribivARB(GLuint(b.input), GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "input " << b.input;
    }
    EXPECT_EQ(_sRender::bk_index_mask, 0u);
    db->destroy();
}

TEST_F(RenderDrawGl, WeightsNeedBothBitsAndUnboundSlotsStillAdvanceTheOffset)
{
    _sVertexAttribute attributes = identityAttributes();
    attributes.entry[kVERTEX_INPUT_POSITION].index = -1; // not read by the program
    attributes.entry[kVERTEX_INPUT_COLOR].index = 40;    // past the mask: never bound
    // Position, colour, one bit of each weight pair: only the colour's place moves on.
    const unsigned long desc = 0x0001 | 0x0008 | 0x0200 | 0x0800 | 0x0020;
    // No draw follows, so GL only records the pointers and reads no vertex through them.
    _sRender::setVertexAttr(&attributes, desc, 24, nullptr);
    EXPECT_EQ(_sRender::bk_index_mask, 1u << kVERTEX_INPUT_TEXCOORD0);
    void* pointer = nullptr;
    glGetVertexAttribPointervARB(kVERTEX_INPUT_TEXCOORD0, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB,
                                 &pointer);
    // 12 bytes of position and 4 of colour lie before the texture coordinates. Both still count
    // although neither is bound, while the half weight pairs add no bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 16u);
    _sRender::unsetVertexAttr();
    // With no attribute table nothing is bound. The arrays were switched off just before, so a bit
    // in the mask could only come from this call.
    _sRender::setVertexAttr(nullptr, desc, 24, nullptr);
    EXPECT_EQ(_sRender::bk_index_mask, 0u);
}

TEST_F(RenderDrawGl, AGeometrysDeclarationWinsOverItsDescriptionBits)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sGeometry* geometry = db->getGeometry(0);
    // Position and texture coordinates only, at offsets of the declaration's own, stride 32.
    const KOVERTEXDECL elements[] = {
        {0, 2, 0, 0},  // three floats, position
        {24, 1, 0, 5}, // two floats, texture coordinates 0
        {_sVertexDeclarationBase::kDECL_END, 0, 0, 0},
    };
    const _sVertexDeclarationBase base("PT", elements, 32);
    _sVertexDeclaration declaration(&base);
    // The geometry borrows a pointer to a local object, which is why it is set to null again
    // before the database is destroyed.
    geometry->vertexDeclaration = &declaration;
    _sVertexAttribute attributes = identityAttributes();
    // Sent to slot 9 instead of its own number, so that reading slot 9 shows the attribute table
    // being applied to the declaration as well.
    attributes.entry[kVERTEX_INPUT_TEXCOORD0].index = 9;

    // Through the draw, then directly.
    const GLuint drawn =
        primitivesGenerated([&] { _sRender::loadDisplayList(db->getDisplayList(0), &attributes); });
    EXPECT_EQ(drawn, 2u);
    void* pointer = nullptr;
    GLint size = 0;
    // The draw disables its arrays afterwards, but GL keeps the pointer, size and stride of a
    // disabled array, so they can still be read.
    glGetVertexAttribPointervARB(9, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &pointer);
    glGetVertexAttribivARB(9, GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB, &size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 24u);
    EXPECT_EQ(size, 2);
    GLint stride = 0;
    glGetVertexAttribivARB(9, GL_VERTEX_ATTRIB_ARRAY_STRIDE_ARB, &stride);
    EXPECT_EQ(stride, 32);

    // Only the slots the declaration fills are bound.
    _sRender::setVertexAttr(&declaration, &attributes, nullptr);
    // This mask is what sets the declaration apart from the description bits. The bits would place
    // the texture coordinates at 24 too, but they would also bind a normal and a colour.
    EXPECT_EQ(_sRender::bk_index_mask, (1u << kVERTEX_INPUT_POSITION) | (1u << 9));
    _sRender::unsetVertexAttr();
    // A null declaration binds nothing, as with the null attribute table, and does not fall back
    // on another layout.
    _sRender::setVertexAttr(static_cast<const _sVertexDeclaration*>(nullptr), &attributes, nullptr);
    EXPECT_EQ(_sRender::bk_index_mask, 0u);
    geometry->vertexDeclaration = nullptr;
    db->destroy();
}

// ---- display lists -----------------------------------------------------------------------------

// A display list of three primitive lists of one triangle each.
_sSceneDatabase* loadThreeListScene()
{
    // The result is null when the load fails, so callers check it first, and they also destroy the
    // database.
    scenegen::SceneSpec spec;
    spec.verticesPerShape = 5; // three triangles
    return loadScene(spec, [](_sSceneDatabase* built) {
        _sDisplayList* list = built->getDisplayList(0);
        // The lists are replaced in the callback by three, and the loop then fills in their fields
        // by hand.
        list->createPrimitiveList(3);
        for (int i = 0; i < 3; ++i) {
            _sPrimitiveList* p = list->primitiveList[i];
            p->primitiveType = _sPrimitiveList::kTRIANGLES;
            p->primitiveNumber = 1;
            // The lists share one index buffer and start at indices 0, 3 and 6, one triangle each.
            p->indexStart = uint32_t(i * 3);
            p->indexNumber = 3;
            p->startNumber = 0;
            // The range is inclusive and must cover each index of the draw, as glDrawRangeElements
            // demands. The lists end at vertices 2, 3 and 4, and starting each of them at 0 keeps
            // the range valid.
            p->endNumber = uint32_t(i + 2);
            p->vertexNumber = 3;
        }
    });
}

TEST_F(RenderDrawGl, ThreePrimitiveListsTimesFourInstancesMakeTwelveRangeDraws)
{
    _sSceneDatabase* db = loadThreeListScene();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->isInitialized());
    const _sDisplayList* list = db->getDisplayList(0);
    _sStandardModel model;
    // The maximum comes first, since it bounds the number. The assertion below makes sure that all
    // four instances were accepted, as the expected counts depend on it.
    model.setInstanceMaxNumber(4);
    model.setInstanceNumber(4);
    ASSERT_EQ(model.getInstanceNumber(), 4u);
    _sMatrix34* instances = model.getInstanceWorldMatrixList();
    for (int j = 0; j < 4; ++j)
        instances[j].m[0][3] = float(j + 1); // translation x
    // loadDisplayList takes no model; it finds the instances through this static.
    _sRender::setCurrentModel(&model);
    const _sVertexAttribute attributes = identityAttributes();

    // The counter runs on across tests, so only its difference means anything.
    const uint64_t before = _sRender::ulRangeDrawCount;
    const GLuint primitives =
        primitivesGenerated([&] { _sRender::loadDisplayList(list, &attributes); });
    // Three lists times four instances: each instance costs a range draw of its own for each list,
    // so the instancing happens in the renderer and not in one GL call.
    EXPECT_EQ(_sRender::ulRangeDrawCount - before, 12u);
    EXPECT_EQ(primitives, 12u) << "each draw is one triangle";
    // The translations are 1, 2, 3 and 4, so the last one leaves 4 in the world matrix and -4 in
    // its inverse. The caller must not expect its earlier world matrix back after an instanced
    // draw.
    EXPECT_FLOAT_EQ(constants.mtxWorld.m[0][3], 4.0f) << "the last instance's world stays";
    EXPECT_FLOAT_EQ(constants.mtxInvWorld.m[0][3], -4.0f);
    EXPECT_EQ(_sRender::bk_index_mask, 0u) << "the arrays are disabled after the draw";

    // Without a model (or with instance number 0) the lists are drawn once.
    _sRender::setCurrentModel(nullptr);
    const GLuint once = primitivesGenerated([&] { _sRender::loadDisplayList(list, &attributes); });
    EXPECT_EQ(once, 3u);
    db->destroy();
}

TEST_F(RenderDrawGl, WithPrimitiveRestartEveryRangeDrawEndsAt0xFFFF)
{
    _sSceneDatabase* db = loadThreeListScene();
    ASSERT_NE(db, nullptr);
    const _sVertexAttribute attributes = identityAttributes();
    // lastRangeDraw holds the most recent draw only, here the one for list 2: vertices 0 to 4 and
    // three indices from index 6, which is byte 12.
    _sRender::loadDisplayList(db->getDisplayList(0), &attributes);
    EXPECT_EQ(_sRender::lastRangeDraw.end, 4u) << "without restart: the list's end";
    EXPECT_EQ(_sRender::lastRangeDraw.start, 0u);
    EXPECT_EQ(_sRender::lastRangeDraw.count, 3u);
    EXPECT_EQ(_sRender::lastRangeDraw.byteOffset, 12u) << "index start 6, two bytes an index";
    EXPECT_EQ(_sRender::lastRangeDraw.mode, uint32_t(GL_TRIANGLES));

    // Added with |= so that the other system flags stay as they are. TearDown restores the whole
    // word.
    _sSystem::ulFlags |= _sSystem::kFLAG_PRIMITIVE_RESTART;
    const uint64_t before = _sRender::ulRangeDrawCount;
    _sRender::loadDisplayList(db->getDisplayList(0), &attributes);
    EXPECT_EQ(_sRender::ulRangeDrawCount - before, 3u);
    // 0xFFFF is the largest 16-bit index. The list's own end of 4 is replaced, while the number of
    // draws stays at three.
    EXPECT_EQ(_sRender::lastRangeDraw.end, 0xFFFFu);
    db->destroy();
}

// Written by the callback through its data pointer.
struct OverrideLog
{
    int calls = 0;
    // Taken inside the callback, since the array is off again once the draw has returned.
    GLint arraysDuring = 0;
};

TEST_F(RenderDrawGl, AVertexOverrideSetsUpTheArraysAndTheClientStateIsRestored)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    OverrideLog log;
    // A lambda without captures, so that it converts to a plain function pointer; the log travels
    // through the data argument instead.
    _sRender::setSetVertexElementCallBack(
        [](void* data) {
            auto* l = static_cast<OverrideLog*>(data);
            ++l->calls;
            // The null pointer means offset 0 and so relies on the geometry's vertex buffer being
            // bound by the time the callback runs.
            glVertexAttribPointerARB(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
            // Enabled behind the renderer's back: the mask gets no bit for it, so unsetVertexAttr
            // would not know to disable it. Restoring the client state after the draw is what
            // turns it off.
            glEnableVertexAttribArrayARB(0);
            glGetVertexAttribivARB(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &l->arraysDuring);
        },
        &log);
    const _sVertexAttribute attributes = identityAttributes();
    const GLuint drawn =
        primitivesGenerated([&] { _sRender::loadDisplayList(db->getDisplayList(0), &attributes); });
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.arraysDuring, GL_TRUE);
    EXPECT_EQ(drawn, 2u);
    GLint enabled = 1;
    glGetVertexAttribivARB(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
    EXPECT_EQ(enabled, GL_FALSE) << "the pushed client state came back";
    EXPECT_EQ(_sRender::bk_index_mask, 0u) << "the override's arrays are not the mask's";

    // A null function removes the override, whatever the data pointer holds.
    _sRender::setSetVertexElementCallBack(nullptr, &log);
    _sRender::loadDisplayList(db->getDisplayList(0), &attributes);
    EXPECT_EQ(log.calls, 1) << "removed";
    db->destroy();
}

TEST_F(RenderDrawGl, ADisplayListNotReadyToDrawDrawsNothing)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sDisplayList* list = db->getDisplayList(0);
    const _sVertexAttribute attributes = identityAttributes();
    const uint64_t before = _sRender::ulRangeDrawCount;

    _sPrimitiveList* p = list->primitiveList[0];
    // The damaged fields are saved and put back one at a time, so each refusal has one cause and
    // the list is whole again for the last draw.
    const uint32_t indexNumber = p->indexNumber;
    p->indexNumber = 1000; // past the index buffer
    _sRender::loadDisplayList(list, &attributes);
    p->indexNumber = indexNumber;

    const uint32_t buffer = list->geometry->vertexBufferObjectID;
    // Name 0 means no buffer to GL. A draw with it could take the byte offsets as client-memory
    // addresses, so the list must be refused before any array is set up.
    list->geometry->vertexBufferObjectID = 0;
    _sRender::loadDisplayList(list, &attributes);
    list->geometry->vertexBufferObjectID = buffer;

    _sRender::loadDisplayList(nullptr, &attributes);
    // One comparison covers all three refused calls: indices out of bounds, no vertex buffer, and
    // a null list.
    EXPECT_EQ(_sRender::ulRangeDrawCount, before);
    EXPECT_EQ(_sRender::bk_index_mask, 0u);

    _sRender::loadDisplayList(list, &attributes);
    EXPECT_EQ(_sRender::ulRangeDrawCount, before + 1) << "repaired, it draws";
    db->destroy();
}

TEST_F(RenderDrawGl, WithoutAnAttributeTableTheBoundProgramsTableIsUsed)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sVertexAttribute attributes{};
    // Index -1 marks an input as not read, so the one entry changed below is the only array this
    // table can bind.
    for (auto& e : attributes.entry)
        e = {0, 0, -1};
    attributes.entry[kVERTEX_INPUT_TEXCOORD0].index = 6;
    _sVertexAttribute* old = _sShaderManager::getVertexAttr();
    // A static pointer to a local table that the fixture knows nothing about, so the test puts the
    // old one back at its end.
    _sShaderManager::setVertexAttr(&attributes);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, db->getGeometry(0)->vertexBufferObjectID);
    // Seeds slot 6 with offset 4, so the 24 found later must have been written by the draw.
    glVertexAttribPointerARB(6, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(4));

    const uint64_t before = _sRender::ulRangeDrawCount;
    // The null table selects the one held by the shader manager. The draw takes place although
    // that table binds no position.
    _sRender::loadDisplayList(db->getDisplayList(0), nullptr);
    EXPECT_EQ(_sRender::ulRangeDrawCount, before + 1);
    // A pointer outlives the disabling of its array: the program's table placed set 0 at 24.
    void* pointer = nullptr;
    glGetVertexAttribPointervARB(6, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 24u);
    EXPECT_EQ(_sRender::bk_index_mask, 0u);
    _sShaderManager::setVertexAttr(old);
    db->destroy();
}

// ---- viewport and bookkeeping ------------------------------------------------------------------

struct ViewportRow
{
    const char* name;
    _sViewport viewport;
    GLint glY;
};

class ViewportRecord : public RenderDrawGl, public ::testing::WithParamInterface<ViewportRow>
{};

TEST_P(ViewportRecord, TurnsATopLeftOriginIntoGLs)
{
    const ViewportRow& row = GetParam();
    const uint32_t oldWindowY = _sSystem::ulWindowSizeY;
    // The rows with a target size of -1 measure from the window's height, so it is pinned to the
    // size of the test window.
    _sSystem::ulWindowSizeY = gltest::kWindowHeight;
    _sRender::setViewport(&row.viewport);
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], GLint(row.viewport.x));
    EXPECT_EQ(v[1], row.glY);
    EXPECT_EQ(v[2], GLint(row.viewport.width));
    EXPECT_EQ(v[3], GLint(row.viewport.height));
    _sViewport back;
    // 7 and 9 are markers that no row uses, so that a getter writing these fields would be caught.
    back.targetWidth = 7;
    back.targetHeight = 9;
    _sRender::getViewport(&back);
    EXPECT_EQ(back.x, row.viewport.x);
    // The getter is not the inverse of the setter. A y of 16 comes back as 200 in the window band
    // row, and passing that on to setViewport would flip it a second time.
    EXPECT_EQ(back.y, uint32_t(row.glY)) << "the cached bottom-left origin";
    EXPECT_EQ(back.width, row.viewport.width);
    EXPECT_EQ(back.height, row.viewport.height);
    EXPECT_EQ(back.targetWidth, 7) << "the target size is not filled";
    EXPECT_EQ(back.targetHeight, 9);
    _sSystem::ulWindowSizeY = oldWindowY;
    // Puts GL back to the whole window for whatever draws next. This is a direct call, so it
    // bypasses the renderer's viewport cache.
    glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
}

// The band gives 256 - 16 - 40 = 200. The render target row gives 480 - 10 - 100 = 370, so a
// positive target height takes the place of the window's.
INSTANTIATE_TEST_SUITE_P(
    RenderDrawGl, ViewportRecord,
    ::testing::Values(ViewportRow{"whole_window", {0, 0, 256, 256, -1, -1}, 0},
                      ViewportRow{"window_band", {8, 16, 100, 40, -1, -1}, 256 - 16 - 40},
                      ViewportRow{"render_target", {0, 10, 64, 100, 512, 480}, 480 - 10 - 100}),
    rowName<ViewportRow>);

TEST_F(RenderDrawGl, BookkeepingRecordsWhatIsDrawnAndTheStubsDoNothing)
{
    _sSceneDatabase* db = loadScene(scenegen::SceneSpec{});
    ASSERT_NE(db, nullptr);
    _sStandardModel model;
    // The setters store the pointers as they are, and the getters hand back the same addresses.
    // The renderer owns none of these objects.
    _sRender::setCurrentState(db->getState(0));
    _sRender::setCurrentModel(&model);
    _sRender::setCurrentDisplayList(db->getDisplayList(0));
    _sRender::setCurrentStateIndex(7);
    EXPECT_EQ(_sRender::getCurrentState(), db->getState(0));
    EXPECT_EQ(_sRender::getCurrentModel(), &model);
    EXPECT_EQ(_sRender::getCurrentDisplayList(), db->getDisplayList(0));
    EXPECT_EQ(_sRender::getCurrentStateIndex(), 7);
    const uint64_t calls = _sRender::getGLCallCount();
    // Neither call issues any GL command, so code that needs a model drawn or a buffer bound
    // cannot rely on them.
    _sRender::drawModel(&model);
    _sRender::setVertexBuffer(db->getGeometry(0));
    EXPECT_EQ(_sRender::getGLCallCount(), calls);
    // Besides GL state, this forgets the current state, model and display list, which would
    // otherwise point into a destroyed database and at a dead local.
    _sRender::initializeRenderStatus();
    EXPECT_EQ(_sRender::getCurrentState(), nullptr);
    EXPECT_EQ(_sRender::getCurrentModel(), nullptr);
    EXPECT_EQ(_sRender::getCurrentDisplayList(), nullptr);
    db->destroy();
}

} // namespace
} // namespace renderdrawgltest
