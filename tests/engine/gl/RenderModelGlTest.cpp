// A model's shapes drawn through _sRenderModel: the per-model and per-shape values it writes into
// the automatic shader constants, the order of a shape's steps and callbacks, and a lit, fogged
// model of an uploaded scene drawn with the shipped programs, read back pixel by pixel.
#include <gtest/gtest.h>

#include "tests/engine/gl/RenderDrawTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/opengl/sRenderModel.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sModel.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"

namespace rendermodelgltest {
namespace {

using namespace _sSerial;
using renderdrawtest::loadScene;

// The test name of a table row: its name column.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row)
{
    // gtest accepts only letters, digits and underscores in these names and needs each one to be
    // unique within its suite, so a new row's name has to keep to both.
    return row.param.name;
}

// The _sRenderModel setters are static and write through the global _sRender::pShaderConstant. The
// fixture points that global at its own constants object, so a test calls one setter and then
// reads the field directly, without running a shader program.
class RenderModelGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _sRender::initializeRenderStatus();
        // Read before the next line replaces it. TearDown puts it back, because the constants
        // object dies with the fixture while the global pointer lives on.
        oldConstant = _sRender::pShaderConstant;
        _sRender::pShaderConstant = &constants;
        db = loadScene(scenegen::SceneSpec{});
        // A failed assertion here leaves SetUp early and gtest skips the test body but still runs
        // TearDown, which is why TearDown checks db for null.
        ASSERT_NE(db, nullptr);
        state = db->getState(0);
        model.initialize(db, 0);
        ASSERT_TRUE(model.isAvailable());
    }
    void TearDown() override
    {
        if (db)
            db->destroy();
        _sRender::pShaderConstant = oldConstant;
        _sRender::initializeRenderStatus();
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // database is already gone by then, since TearDown runs before any member is destroyed.
    scenedbtest::SceneTableScope scope;
    _sShaderConstant constants;
    _sShaderConstant* oldConstant = nullptr;
    _sSceneDatabase* db = nullptr;
    _sState* state = nullptr;
    _sStandardModel model;
};

// Compares with a tolerance because the expected values come from divisions by 255, products and
// normalised vectors. The text in what tells several calls in one test apart when a check fails.
void expectVector(const _sVector4d& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
    EXPECT_NEAR(v.w, w, 1e-5f) << what;
}

// ---- material --------------------------------------------------------------------------------

enum Source { kFROM_STATE, kFROM_HANDLER, kHANDLER_WITHOUT_SHAPE };

// One row drives one material colour through pointers to members: the setter under test, the
// state's colour, the model's handler setter and the constant that receives the result. A single
// test body can thus serve all five colours.
struct MaterialRow
{
    const char* name;
    void (*setter)(const _sState*, const _sModel*, long);
    _sColor8 _sState::*stateColor;
    void (_sModel::*setHandler)(const _sColor8&, int32_t);
    _sVector4d _sShaderConstant::*field;
    Source source;
    bool filter;
    _sVector4d expected;
};

class MaterialColour : public RenderModelGl, public ::testing::WithParamInterface<MaterialRow>
{};

// 0xAARRGGBB = 0x80FF4020 wherever a colour is given; the filter colour's RGB is 0x80.
TEST_P(MaterialColour, ComesFromStateOrHandlerTimesTheFilter)
{
    const MaterialRow& row = GetParam();
    const _sColor8 colour(0x80FF4020u);
    // In the handler rows the state holds opaque black, so a setter that wrongly read the state
    // would give zero red, green and blue and fail the comparison.
    state->*row.stateColor = row.source == kFROM_STATE ? colour : _sColor8(0xFF000000u);
    if (row.source != kFROM_STATE)
        (model.*row.setHandler)(colour, 0);
    // The filter multiplies each of red, green and blue by 128/255: a green of 0x40 becomes 64/255
    // * 128/255, about 0.126. Its alpha byte is 0xFF, and the rows expect w to be the same as
    // without a filter.
    if (row.filter) {
        model.enableFilterColor(true);
        model.setFilterColor(_sColor8(0xFF808080u));
    }
    // Shape -1 stands for drawing without a shape. The handler colour for index 0 stays set, but
    // the setter must pass it over and fall back to the state.
    const long shape = row.source == kHANDLER_WITHOUT_SHAPE ? -1 : 0;
    // State and handler now hold the same colour, so x, y and z cannot show which was used. Only w
    // does: it is 0 for a state colour and 128/255 for a handler colour.
    if (row.source == kHANDLER_WITHOUT_SHAPE)
        state->*row.stateColor = colour;
    row.setter(state, &model, shape);
    const _sVector4d& v = constants.*row.field;
    expectVector(v, row.expected.x, row.expected.y, row.expected.z, row.expected.w, row.name);
}

// The bytes 0x80, 0x40 and 0x20 scaled to the 0..1 range, about 0.502, 0.251 and 0.125. The
// opacity and pixel tests below use k80 as well.
const float k80 = 128.0f / 255.0f;
const float k40 = 64.0f / 255.0f;
const float k20 = 32.0f / 255.0f;

// Diffuse goes through four combinations of source and filter, and the other colours take one
// each. The fourth expected component is 0 where the colour comes from the state and the handler's
// alpha over 255 where it comes from a handler.
INSTANTIATE_TEST_SUITE_P(RenderModelGl, MaterialColour,
                         ::testing::Values(MaterialRow{"diffuse_from_state",
                                                       &_sRenderModel::setMaterialDiffuse,
                                                       &_sState::diffuse,
                                                       &_sModel::setDiffuseColorByHandler,
                                                       &_sShaderConstant::vDiffuse,
                                                       kFROM_STATE,
                                                       false,
                                                       {1.0f, k40, k20, 0.0f}},
                                           MaterialRow{"diffuse_from_handler",
                                                       &_sRenderModel::setMaterialDiffuse,
                                                       &_sState::diffuse,
                                                       &_sModel::setDiffuseColorByHandler,
                                                       &_sShaderConstant::vDiffuse,
                                                       kFROM_HANDLER,
                                                       false,
                                                       {1.0f, k40, k20, k80}},
                                           MaterialRow{"diffuse_handler_without_shape",
                                                       &_sRenderModel::setMaterialDiffuse,
                                                       &_sState::diffuse,
                                                       &_sModel::setDiffuseColorByHandler,
                                                       &_sShaderConstant::vDiffuse,
                                                       kHANDLER_WITHOUT_SHAPE,
                                                       false,
                                                       {1.0f, k40, k20, 0.0f}},
                                           MaterialRow{"diffuse_filtered",
                                                       &_sRenderModel::setMaterialDiffuse,
                                                       &_sState::diffuse,
                                                       &_sModel::setDiffuseColorByHandler,
                                                       &_sShaderConstant::vDiffuse,
                                                       kFROM_HANDLER,
                                                       true,
                                                       {k80, k40* k80, k20* k80, k80}},
                                           MaterialRow{"ambient_from_handler",
                                                       &_sRenderModel::setMaterialAmbient,
                                                       &_sState::ambient,
                                                       &_sModel::setAmbientColorByHandler,
                                                       &_sShaderConstant::vAmbient,
                                                       kFROM_HANDLER,
                                                       false,
                                                       {1.0f, k40, k20, k80}},
                                           MaterialRow{"specular_filtered_state",
                                                       &_sRenderModel::setMaterialSpecular,
                                                       &_sState::specular,
                                                       &_sModel::setSpecularColorByHandler,
                                                       &_sShaderConstant::vSpecular,
                                                       kFROM_STATE,
                                                       true,
                                                       {k80, k40* k80, k20* k80, 0.0f}},
                                           MaterialRow{"emission_from_state",
                                                       &_sRenderModel::setMaterialEmission,
                                                       &_sState::emission,
                                                       &_sModel::setEmissionColorByHandler,
                                                       &_sShaderConstant::vEmission,
                                                       kFROM_STATE,
                                                       false,
                                                       {1.0f, k40, k20, 0.0f}},
                                           MaterialRow{"constant_from_handler",
                                                       &_sRenderModel::setMaterialConstant,
                                                       &_sState::constant,
                                                       &_sModel::setConstantColorByHandler,
                                                       &_sShaderConstant::vConstantColor,
                                                       kFROM_HANDLER,
                                                       false,
                                                       {1.0f, k40, k20, k80}}),
                         rowName<MaterialRow>);

// There is no separate setter call for the shininess here: the specular setter has to write
// fShininess along with the colour.
TEST_F(RenderModelGl, SpecularCarriesTheShininess)
{
    state->shininess = 42.5f;
    _sRenderModel::setMaterialSpecular(state, &model, 0);
    EXPECT_FLOAT_EQ(constants.fShininess, 42.5f);
}

// The steps build on each other. The state alone gives 128/255, the model's transparency
// multiplies that, and a handler's alpha then takes the place of the whole product for its shape.
TEST_F(RenderModelGl, OpacityFromStateTransparencyAndHandler)
{
    state->opacity = 128;
    _sRenderModel::setOpacity(state, &model, 0);
    EXPECT_NEAR(constants.fOpacity, k80, 1e-6f);

    model.enableForcedAlpha(true);
    // 0.5 * 255 is 127.5 and is cut to 127, so the expected product is 128/255 * 127/255, about
    // 0.25. Rounding up to 128 would give about 0.252, far outside the tolerance of 1e-6.
    model.setTransparency(0.5f); // alpha byte 127
    _sRenderModel::setOpacity(state, &model, 0);
    EXPECT_NEAR(constants.fOpacity, k80 * (127.0f / 255.0f), 1e-6f);

    // 51/255 is exactly 0.2. Had the handler been multiplied in as well, the result would be about
    // 0.05.
    model.setAlphaByHandler(51, 0);
    _sRenderModel::setOpacity(state, &model, 0);
    EXPECT_NEAR(constants.fOpacity, 0.2f, 1e-6f) << "the handler replaces the product";
    _sRenderModel::setOpacity(state, &model, -1);
    EXPECT_NEAR(constants.fOpacity, k80 * (127.0f / 255.0f), 1e-6f) << "no shape: no handler";
}

// ---- lights, camera, blend matrices, UV animation, fog ----------------------------------------

TEST_F(RenderModelGl, AModelWithoutLightsGetsWhiteAmbientAndNoLights)
{
    // Both fields start with values that differ from the expected ones, so the test shows that
    // setLight overwrites what an earlier model left behind.
    constants.vAmbientLight = {0.1f, 0.2f, 0.3f, 0.4f};
    constants.slLightNumber = 3;
    _sRenderModel::setLight(&model);
    expectVector(constants.vAmbientLight, 1.0f, 1.0f, 1.0f, 1.0f, "ambient");
    EXPECT_EQ(constants.slLightNumber, 0);
}

TEST_F(RenderModelGl, DirectionalLightsGoIntoModelSpace)
{
    _sLight sun;
    sun.initialize(_sLight::kTYPE_DIRECTIONAL, 0);
    ASSERT_NE(sun.ulIndex, 0u);
    // The length of 3 is deliberate in effect: the expected result has length 1, so the direction
    // must be normalised. It is also negated, since the constant points towards the light and not
    // along its rays.
    sun.vDirection = {-3.0f, 0.0f, 0.0f};
    sun.vAmbient = {0.1f, 0.2f, 0.3f, 1.0f};
    sun.vDiffuse = {0.5f, 0.6f, 0.7f, 1.0f};
    sun.vSpecular = {0.8f, 0.9f, 1.0f, 1.0f};
    _sLight other;
    other.initialize(_sLight::kTYPE_SECOND, 0);
    ASSERT_NE(other.ulIndex, 0u);
    _sLight::Info& info = model.getLightInfo();
    info.ucCount = 2;
    info.ucIndex[0] = uint8_t(sun.ulIndex);
    info.ucIndex[1] = uint8_t(other.ulIndex);
    // A marker value for the second slot. It must survive setLight, because the second light is
    // not directional, yet that light still counts in slLightNumber.
    constants.vLightDirection[1] = {9.0f, 9.0f, 9.0f, 9.0f};

    // The world turns x into y: the light along world +x lies along model -y.
    _sMatrix34 world = _sMatrix34::unit;
    // The rows map a model point to x' = -y + 5 and y' = x. Going back, the direction (1, 0, 0)
    // towards the light becomes the first row of the rotation, (0, -1, 0).
    world.m[0][0] = 0.0f;
    world.m[0][1] = -1.0f;
    world.m[1][0] = 1.0f;
    world.m[1][1] = 0.0f;
    // The translation is there to show that it has no effect: a direction is only rotated, so the
    // 5 must not turn up in the result.
    world.m[0][3] = 5.0f;
    // setLight receives only the model, so the world matrix it uses to reach model space is the
    // one set last. setMatrix therefore has to come first.
    _sRenderModel::setMatrix(world, _sMatrix34::unit, _sMatrix44::unit);
    _sRenderModel::setLight(&model);
    expectVector(constants.vAmbientLight, 0.1f, 0.2f, 0.3f, 1.0f, "ambient of the first light");
    expectVector(constants.vLightDirection[0], 0.0f, -1.0f, 0.0f, 1.0f, "direction");
    expectVector(constants.vLightDiffuse[0], 0.5f, 0.6f, 0.7f, 1.0f, "diffuse");
    expectVector(constants.vLightSpecular[0], 0.8f, 0.9f, 1.0f, 1.0f, "specular");
    expectVector(constants.vLightDirection[1], 9.0f, 9.0f, 9.0f, 9.0f, "not directional: kept");
    EXPECT_EQ(constants.slLightNumber, 2);

    // A count past the four a model can hold is taken as four, never read past the index list.
    info.ucCount = 200;
    // With the count taken as four, index entries 2 and 3 are read too, so they need to name a
    // live light.
    info.ucIndex[2] = info.ucIndex[3] = uint8_t(other.ulIndex);
    _sRenderModel::setLight(&model);
    EXPECT_EQ(constants.slLightNumber, 4);
    other.terminate();
    sun.terminate();
}

TEST_F(RenderModelGl, CameraGoesIntoModelSpace)
{
    _sMatrix34 world = _sMatrix34::unit;
    // The model stands one unit along x, so the camera at world (1, 2, 3) is at (0, 2, 3) in model
    // space. As a point it has w = 1, while the direction has w = 0.
    world.m[0][3] = 1.0f;
    _sRenderModel::setMatrix(world, _sMatrix34::unit, _sMatrix44::unit);
    // The direction (0, 0, -2) is negated and brought to length 1, which gives (0, 0, 1).
    _sRenderModel::setCamera({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -2.0f});
    expectVector(constants.vCameraPosition, 0.0f, 2.0f, 3.0f, 1.0f, "position");
    expectVector(constants.vCameraDirection, 0.0f, 0.0f, 1.0f, 0.0f, "negated direction");
    // A zero vector has no length to divide by, so the setter must handle it apart from the normal
    // case.
    _sRenderModel::setCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(std::isfinite(constants.vCameraDirection.x)) << "no direction: no NaN";
}

TEST_F(RenderModelGl, BlendMatricesAreCappedAtThePalette)
{
    std::vector<_sMatrix34> list(100, _sMatrix34::unit);
    // Each matrix carries its own index as its x translation, so a matrix copied to the wrong
    // palette entry shows up as a wrong number.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].m[0][3] = float(i);
    constants.mtxBlend[0].m[0][3] = -1.0f;
    _sVertexBlendModel skinned;
    skinned.setVertexBlendMtx(list.data(), 3);
    _sRenderModel::setVertexBlend(&skinned);
    EXPECT_EQ(constants.slBlendMatrixNumber, 3);
    EXPECT_FLOAT_EQ(constants.mtxBlend[2].m[0][3], 2.0f);
    skinned.setVertexBlendMtx(list.data(), uint32_t(list.size()));
    _sRenderModel::setVertexBlend(&skinned);
    // The palette holds 96 matrices. Of the 100 given, numbers 0 to 95 are copied and the last
    // four are dropped, so entry 95 is the highest one that can be checked.
    EXPECT_EQ(constants.slBlendMatrixNumber, 96);
    EXPECT_FLOAT_EQ(constants.mtxBlend[95].m[0][3], 95.0f);
}

TEST_F(RenderModelGl, UVAnimationAddsTheShapesHandlerOffsets)
{
    ASSERT_EQ(state->texture.getSize(), 1);
    // Moves the state's only texture to UV set 1. The handler's offset follows the texture's set,
    // so it must appear in entry 1 and leave entry 0 alone.
    state->texture[0]->uvSetIndex = 1;
    model.setUVScale({2.0f, 3.0f}, 1);
    model.setUVOffset({0.5f, 0.25f}, 1);
    _sRenderModel::setUVAnim(state, &model, 0);
    expectVector(constants.vUVAnimScale[1], 2.0f, 3.0f, 0.0f, 0.0f, "scale");
    expectVector(constants.vUVAnimOffset[1], 0.5f, 0.25f, 0.0f, 0.0f, "no handler yet");
    expectVector(constants.vUVAnimScale[0], 1.0f, 1.0f, 0.0f, 0.0f, "set 0 defaults");

    const _sShapeHeader* header = model.getShapeHeader();
    ASSERT_GT(header->uvHandlerList.getSize(), 0);
    ASSERT_GT(header->uvHandlerList[0].getSize(), 0);
    // The handler index is looked up by shape first and then by texture; -1 means that the texture
    // has no handler.
    const int32_t handler = header->uvHandlerList[0][0];
    ASSERT_NE(handler, -1) << "the scene's texture has a UV handler";
    model.setUVOffsetByHandler({0.125f, 1.0f}, handler);
    // The offsets add up to 0.5 + 0.125 = 0.625 and 0.25 + 1.0 = 1.25. Each call starts again from
    // the model's own offset, so repeated calls do not accumulate: the call for shape 99 gives 0.5
    // and 0.25 again.
    _sRenderModel::setUVAnim(state, &model, 0);
    expectVector(constants.vUVAnimOffset[1], 0.625f, 1.25f, 0.0f, 0.0f, "with the handler");
    expectVector(constants.vUVAnimOffset[0], 0.0f, 0.0f, 0.0f, 0.0f, "other set untouched");
    // Shape indices the header does not have add nothing.
    _sRenderModel::setUVAnim(state, &model, 99);
    expectVector(constants.vUVAnimOffset[1], 0.5f, 0.25f, 0.0f, 0.0f, "unknown shape");

    // Valid entries are 0 to 15. Entry 15 still has 1 in z and w, where a written scale has 0, so
    // it also shows that the index was not clamped to the last entry.
    _sRenderModel::setUVAnim({4.0f, 4.0f}, {1.0f, 1.0f}, 16); // past the entries: ignored
    expectVector(constants.vUVAnimScale[15], 1.0f, 1.0f, 1.0f, 1.0f, "last entry untouched");
}

TEST_F(RenderModelGl, FogFollowsTheModelsFlag)
{
    _sSceneView view;
    view.fogKind = _sSceneState::kFOG_LINEAR;
    view.fogNear = 1.0f;
    view.fogFar = 3.0f;
    // The view is a local object, so the former pointer is kept and put back before the test ends.
    const _sSceneView* old = _sSceneState::pCurrentSceneView;
    _sSceneState::pCurrentSceneView = &view;
    // For linear fog from 1 to 3 the clear share at depth d is (3 - d) / 2, which is 1.5 - 0.5 *
    // d: hence an offset of 1.5 and a scale of -0.5. The caller works these out and setFog stores
    // them as given.
    _sRenderModel::setFog(&model, 1.5f, -0.5f);
    EXPECT_TRUE(gltest::isEnabled(GL_FOG));
    EXPECT_FLOAT_EQ(constants.fFogOffset, 1.5f);
    EXPECT_FLOAT_EQ(constants.fFogScale, -0.5f);
    model.enableUseFog(false);
    // The sevens would show up in the constants if they were written. Only the GL fog switch may
    // change for a model that takes no fog.
    _sRenderModel::setFog(&model, 7.0f, 7.0f);
    EXPECT_FALSE(gltest::isEnabled(GL_FOG));
    EXPECT_FLOAT_EQ(constants.fFogOffset, 1.5f) << "a model without fog leaves the values";
    _sSceneState::pCurrentSceneView = old;
}

// ---- one shape ---------------------------------------------------------------------------------

std::vector<std::string>* g_steps = nullptr;

// Serves as all four callbacks. The argument is the text to log, so the resulting list gives the
// order of the calls. Without a list to write to it does nothing.
void record(void* what)
{
    if (g_steps)
        g_steps->push_back(static_cast<const char*>(what));
}

TEST_F(RenderModelGl, AShapeRunsItsCallbacksAroundTheDrawAndForgetsWhatItDrew)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    // The callback argument is a plain void pointer, so the cast removes const from the literal.
    // That is allowed as long as the callback only reads the text, as record does.
    model.setCallBack(record, const_cast<char*>("model pre"));
    model.setPostCallBack(record, const_cast<char*>("model post"));
    state->preDrawCallback = record;
    state->preDrawArgument = const_cast<char*>("state pre");
    state->postDrawCallback = record;
    state->postDrawArgument = const_cast<char*>("state post");
    state->maxInfluence = 3;
    const _sDisplayList* list = model.getShapeHeader()->shape[0]->displayList;
    ASSERT_NE(list, nullptr);

    // The draw counter is global and may already have a value, so the test compares against this
    // starting point.
    const uint64_t draws = _sRender::ulRangeDrawCount;
    _sRenderModel::drawShapeOnes(&model, state, list, 0);
    EXPECT_EQ(_sRender::ulRangeDrawCount, draws + 1);
    EXPECT_EQ(constants.ulMaxInfluence, 3u);
    const std::vector<std::string> order = {"model pre", "state pre", "state post", "model post"};
    EXPECT_EQ(steps, order);
    EXPECT_EQ(_sRender::getCurrentModel(), nullptr);
    EXPECT_EQ(_sRender::getCurrentState(), nullptr);
    EXPECT_EQ(_sRender::getCurrentDisplayList(), nullptr);
    EXPECT_EQ(_sRender::getCurrentStateIndex(), 0);

    // A suppressed state and a user-draw model run only the callbacks.
    steps.clear();
    state->stateFlags |= _sState::STATE_FLAG_CALLBACK_DRAW;
    // Changed from 3 so that the constant can act as a witness: if it still reads 3 after the
    // call, the shader step did not run.
    state->maxInfluence = 4;
    _sRenderModel::drawShapeOnes(&model, state, list, 0);
    EXPECT_EQ(steps, order);
    EXPECT_EQ(_sRender::ulRangeDrawCount, draws + 1);
    EXPECT_EQ(constants.ulMaxInfluence, 3u) << "no shader step";
    // The flag is cleared so that the model's user-draw setting alone has to suppress the next
    // draw.
    state->stateFlags = 0;
    model.enableUserDraw(true);
    _sRenderModel::drawShapeOnes(&model, state, list, 0);
    EXPECT_EQ(_sRender::ulRangeDrawCount, draws + 1);
    // The list is local to this test, so the global pointer must not keep its address.
    g_steps = nullptr;
}

// ---- pixels ------------------------------------------------------------------------------------

// A quad over the whole viewport facing the viewer, lit by one directional light head-on, in
// linear fog, drawn with the shipped lit program "s_L".
class RenderModelPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shaders = std::make_unique<gltest::ShippedShaders>();
        manager = shaders->manager;
        ASSERT_TRUE(shaders->started) << "shipped programs under " << RC_SHADER_ROOT;
        // Set before the test body loads a scene, because the upload is what attaches the program
        // named in a state to that state.
        _sScene::pShaderManager = manager;
        _sRender::initializeRenderStatus();
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        // Errors left from start-up are dropped here, so the check in TearDown reports only what
        // the test itself caused.
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        // Checked before the clean-up calls, so that none of them can add an error of its own to
        // the result.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The view it may point to is a local object of the test body and no longer exists at this
        // point.
        _sSceneState::pCurrentSceneView = nullptr;
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        // The two glDisable calls above go straight to GL and bypass the render cache. The cached
        // flags are set by hand to match, otherwise a later enable could be taken as already done.
        _sRender::bk_vertexProgram = false;
        _sRender::bk_fragmentProgram = false;
        _sShaderManager::clearShadowingShader();
        _sShaderManager::setVertexAttr(nullptr);
        _sRender::disableTextureUnits();
        _sRender::initializeRenderStatus();
        // The global pointer is cleared before shaders is released, since the manager was taken
        // from there and must not be reachable afterwards.
        _sScene::pShaderManager = nullptr;
        shaders.reset();
        manager = nullptr;
    }

    static _sSceneDatabase* quadScene()
    {
        scenegen::SceneSpec spec;
        spec.stateShaderNames = {"s_L"};
        // The changes are made on the built objects before they are serialised, so they pass
        // through loading and upload like any scene data and need no second upload.
        return loadScene(spec, [](_sSceneDatabase* built) {
            // The cast is unchecked. It holds only while the generator gives geometry 0 this
            // vertex format with at least four records.
            auto* array = static_cast<_sVertexArrayPnCT*>(built->getGeometry(0)->vertexArray);
            _sVertexPnCT* v = array->getRecords();
            // With all matrices set to unit in drawQuad, these corners are also the clip-space
            // corners, so the quad covers the whole viewport.
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i) {
                v[i].position = {corner[i][0], corner[i][1], 0.0f};
                // 32767 is the largest signed 16-bit value and stands for 1.0 once normalised, so
                // the normal is (0, 0, 1), facing the viewer.
                v[i].normal = {0, 0, 32767, 0};
            }
            _sState* s = built->getState(0);
            s->cullMode = _sSceneState::kCULLMODE_NONE;
            s->fillType = 0;
            s->texture.setArraySize(0); // untextured: the lit program reads no texture
            // White ambient and diffuse pass the light's colours through unchanged, and black
            // specular and emission add nothing. The expected pixel can then be worked out from
            // the light alone.
            s->ambient = _sColor8(0xFFFFFFFFu);
            s->diffuse = _sColor8(0xFFFFFFFFu);
            s->specular = _sColor8(0xFF000000u);
            s->emission = _sColor8(0xFF000000u);
            s->opacity = 255;
        });
    }

    // The quad drawn once, as a scene manager draws a queued model; the pixel at the centre.
    uint32_t drawQuad(_sSceneDatabase* db, _sModel& model, bool fog)
    {
        // Starting from black means that a draw that does nothing reads back as black and not as
        // the picture of the previous call.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The matrices come before the camera and the lights, because both of those are converted
        // to model space with the matrix set here.
        _sRenderModel::setMatrix(_sMatrix34::unit, _sMatrix34::unit, _sMatrix44::unit);
        _sRenderModel::setCamera({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f});
        _sRenderModel::setLight(&model);
        // Fog needs a current scene view, which the caller installs. The other branch switches fog
        // off explicitly, because an earlier draw may have left it on.
        if (fog)
            _sRenderModel::setFog(&model, 0.5f, -0.5f); // near -1, far 1: view depth 0 is half
        else
            _sRender::setEnableFog(false);
        const _sShape* shape = model.getShapeHeader()->shape[0];
        _sRenderModel::drawShapeOnes(&model, shape->state, shape->displayList, 0);
        (void)db;
        return gltest::readPixel(gltest::kWindowWidth / 2, gltest::kWindowHeight / 2);
    }

    static void expectPixel(uint32_t got, float r, float g, float b, const char* what)
    {
        // Three steps out of 255 leave room for rounding in the program and in the frame buffer.
        const float tolerance = 3.0f;
        // The pixel word holds red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to
        // 7.
        EXPECT_NEAR(float((got >> 16) & 0xFF), r * 255.0f, tolerance) << what << " red";
        EXPECT_NEAR(float((got >> 8) & 0xFF), g * 255.0f, tolerance) << what << " green";
        EXPECT_NEAR(float(got & 0xFF), b * 255.0f, tolerance) << what << " blue";
    }

    scenedbtest::SceneTableScope scope;
    std::unique_ptr<gltest::ShippedShaders> shaders;
    _sShaderManager* manager = nullptr;
};

// One quad is drawn five times, with one condition changed each time, so a wrong colour points to
// the step that was just added: ambient only, light, fog, the model's fog flag and the diffuse
// material.
TEST_F(RenderModelPixels, ALitModelInFogGivesTheExpectedColour)
{
    _sSceneDatabase* db = quadScene();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->isInitialized());
    ASSERT_NE(db->getState(0)->shader, nullptr) << "the upload attached \"s_L\"";
    _sStandardModel model;
    model.initialize(db, 0);

    // No light: white ambient light on a white ambient material.
    expectPixel(drawQuad(db, model, false), 1.0f, 1.0f, 1.0f, "unlit model");

    _sLight sun;
    sun.initialize(_sLight::kTYPE_DIRECTIONAL, 0);
    ASSERT_NE(sun.ulIndex, 0u);
    sun.vDirection = {0.0f, 0.0f, -1.0f}; // shining into the screen, onto the quad's face
    sun.vAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
    sun.vDiffuse = {0.5f, 0.25f, 0.0f, 1.0f};
    sun.vSpecular = {0.0f, 0.0f, 0.0f, 1.0f};
    model.getLightInfo().ucCount = 1;
    model.getLightInfo().ucIndex[0] = uint8_t(sun.ulIndex);
    // The light meets the face head-on, so the diffuse term counts in full and is simply added to
    // the ambient one: 0.7, 0.45 and 0.2.
    const float lit[3] = {0.2f + 0.5f, 0.2f + 0.25f, 0.2f};
    expectPixel(drawQuad(db, model, false), lit[0], lit[1], lit[2], "lit");

    // Linear fog in blue: half of the fog colour at the quad's depth.
    _sSceneView view;
    view.fogKind = _sSceneState::kFOG_LINEAR;
    view.fogNear = -1.0f;
    view.fogFar = 1.0f;
    view.fogColor = _sColor8(0xFF0000FFu);
    _sSceneState::pCurrentSceneView = &view;
    // Half of the lit colour plus half of pure blue gives 0.35, 0.225 and 0.1 + 0.5 = 0.6.
    expectPixel(drawQuad(db, model, true), lit[0] * 0.5f, lit[1] * 0.5f, lit[2] * 0.5f + 0.5f,
                "lit in fog");

    // The model that takes no fog is drawn clear.
    model.enableUseFog(false);
    expectPixel(drawQuad(db, model, true), lit[0], lit[1], lit[2], "model without fog");

    // Half a diffuse material halves the light's share.
    db->getState(0)->diffuse = _sColor8(0xFF808080u);
    model.enableUseFog(true);
    _sSceneState::pCurrentSceneView = nullptr;
    // Only the diffuse share shrinks, while the ambient 0.2 stays whole: red is 0.2 + 0.5 * 0.502,
    // about 0.451, and green is about 0.325.
    expectPixel(drawQuad(db, model, false), 0.2f + 0.5f * k80, 0.2f + 0.25f * k80, 0.2f,
                "half diffuse");
    sun.terminate();
    db->destroy();
}

} // namespace
} // namespace rendermodelgltest
