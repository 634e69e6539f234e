// Model instances of the layout adaptor drawn for real: a scenegen model loaded and uploaded by
// the scene database, wrapped as a layout model, instanced on the default environment of a scene
// manager, queued by Draw under the current matrix and attribute, drawn by the engine's draw
// phase under a perspective camera and read back. Motions move the model; given-up wrappers
// take their GL textures and buffers with them at the second deletion check.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/SceneNodeProperty.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"
#include "tests/anim/AnimTestSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/RenderDrawTestSupport.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other drawing tests' helpers beside these.
namespace objectgltest {

using _sSerial::_sSceneDatabase;
using _sSerial::_sVector3d;
using gltest::channel;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

const uint32_t kGrey = 0xFF404040u; // the background: blends show against it
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kWhite = 0xFFFFFFFFu;

// The model: a textured quad on bone 1 over x -3 to -1, a flat white quad on bone 2 ("bone2",
// the one the motion moves) over x 1 to 3, both 2 high around y 0; bone 0 carries nothing.
const float kTexturedX = -2.0f;
const float kFlatX = 2.0f;
// The motion: bone2 moves along x from 0 to kShift over kFrames frames.
const float kFrames = 60.0f;
const float kShift = -1.5f;

// Texture rows from the bottom: red, green / blue, white.
scenegen::SceneSpec modelScene()
{
    return layoutgltest::twoQuadScene("layoutModel", kTexturedX, kFlatX,
                                      {kRed, kGreen, kBlue, kWhite});
}

scenegen::SceneSpec textureScene()
{
    scenegen::SceneSpec spec;
    spec.name = "layoutTexture";
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 2;
    spec.textureSize = 2;
    return spec;
}

// The database of the motion: bone2's translation x runs in a straight line to kShift.
pelo::AnimDatabase* motionDatabase()
{
    animtest::DatabaseSpec spec;
    spec.name = "layoutMotion";
    spec.frameNumber = int32_t(kFrames);
    pelo::AnimDatabase* db = animtest::buildDatabase(spec);
    auto* node = animtest::create<pelo::SceneNodeProperty>();
    node->_name.set("bone2");
    node->_translation = {0.0f, 0.0f, 0.0f};
    node->_scale = {1.0f, 1.0f, 1.0f};
    node->_quaternion = _sSerial::_sQuaternion::unit;
    node->_bHasAnim = true;
    const float slope = kShift / kFrames;
    animtest::putCurve(
        node, pelo::SceneNodeProperty::kSLOT_TRANSLATION,
        animtest::hermiteCurve({{0.0f, 0.0f, slope, slope}, {kFrames, kShift, slope, slope}}));
    db->_sceneNodePropertyVector.setArraySize(1);
    db->_sceneNodePropertyVector.setItem(0, node);
    node->unlink();
    const animtest::Bytes bytes = animtest::serialize(db);
    db->unlink();
    return pelo::AnimDatabase::createFromMemory(bytes.data(), bytes.size(), 0);
}

using gltest::GlNames;
using gltest::liveCount;
using gltest::namesOf;

class ObjectDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        // Repeating textures, so that a UV offset of half the texture swaps its columns.
        db = renderdrawtest::loadScene(modelScene(), [](_sSceneDatabase* built) {
            for (int i = 0; i < built->getTextureNumber(); ++i)
                built->getTexture(i)->wrapU = built->getTexture(i)->wrapV = 0;
        });
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->isInitialized()) << "the upload refused the model";

        ASSERT_NO_FATAL_FAILURE(layoutgltest::startObjectView(view, kManagerIndex));
        model = new OvModel(db, true);
    }

    void TearDown() override
    {
        if (model)
            model->Destroy();
        layoutgltest::endObjectView(view);
    }

    // One frame: the update phase draws the instances (queues their models), the draw phase
    // draws the begun manager.
    void frame(std::initializer_list<OvObject3D*> objects)
    {
        view.beginUpdate();
        for (OvObject3D* object : objects)
            object->Draw();
        _sScene::execute();
    }

    OvAttribute& attribute() { return *g_pEnv->GetAttribute(); }

    static constexpr uint32_t kManagerIndex = 29;
    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    _sSceneDatabase* db = nullptr;
    gltest::SceneFrame view;
    OvModel* model = nullptr;
};

// A texel centre sampled through a pixel up to a pixel away from it: a texel spans some 25
// pixels here, so a filtered neighbour adds little.
::testing::AssertionResult texelNear(uint32_t actual, uint32_t expected)
{
    return colourNear(actual, expected, 16);
}

TEST_F(ObjectDraw, ModelDrawsWhereTheCurrentMatrixPutsIt)
{
    OvObject3D object(model, nullptr);
    frame({&object});
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kWhite));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, -0.5f, 0.0f}), kRed));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX + 0.5f, 0.5f, 0.0f}), kWhite));
    EXPECT_TRUE(colourNear(view.pixelAt({0.0f, 0.0f, 0.0f}), kGrey)) << "between the quads";

    // Moved up by 2.5 with the current matrix: the old places are empty, the new ones drawn.
    ZrMatrix up;
    ZrMatrixInit(&up);
    ZrMatrixTranslateXYZ(&up, 0.0f, 2.5f, 0.0f);
    g_pEnv->SetCurrentMatrix(&up);
    frame({&object});
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kGrey)) << "the model did not move";
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 2.5f, 0.0f}), kWhite));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, 2.0f, 0.0f}), kRed));
    ZrMatrixInit(&up);
    g_pEnv->SetCurrentMatrix(&up);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ObjectDraw, AttributeTintsBlendsAndFadesTheModel)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        uint8_t blendMode;
        OvColorReal colour;
        uint32_t flat; // the white quad over the grey background
    };
    // 0.5 of white is 127 or 128; over grey 0x40: alpha blend gives 128 + 32, additive 128 + 64.
    const Row rows[] = {
        {"filter colour tints", 0x1, 0, {1.0f, 0.0f, 0.0f, 1.0f}, kRed},
        {"second filter bit tints", 0x10000000, 0, {0.0f, 1.0f, 0.0f, 1.0f}, kGreen},
        {"forced alpha fades", 0x8, 0, {1.0f, 1.0f, 1.0f, 0.5f}, 0xFFA0A0A0u},
        {"forced blend 4 adds", 0x4, 4, {1.0f, 1.0f, 1.0f, 0.5f}, 0xFFC0C0C0u},
        {"forced blend 3 fades", 0x4, 3, {1.0f, 1.0f, 1.0f, 0.5f}, 0xFFA0A0A0u},
        {"no forced alpha keeps it opaque", 0x8 | 0x8000000, 0, {1.0f, 1.0f, 1.0f, 0.5f}, kWhite},
        {"no flags, colour ignored", 0x0, 4, {0.0f, 0.0f, 1.0f, 0.25f}, kWhite},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OvObject3D object(model, nullptr);
        attribute().flags = row.flags;
        attribute().blendMode = row.blendMode;
        attribute().color = row.colour;
        frame({&object});
        EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), row.flat, 4));
        attribute() = OvAttribute();
    }
    // Back to defaults the next instance draws plainly.
    OvObject3D plain(model, nullptr);
    frame({&plain});
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kWhite));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ObjectDraw, UvOffsetOfHalfTheTextureSwapsItsColumns)
{
    OvObject3D object(model, nullptr);
    object.SetUvOffset(0, 0.5f, 0.0f);
    frame({&object});
    // Red and green along the bottom, blue and white along the top, columns swapped.
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, -0.5f, 0.0f}), kGreen));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX + 0.5f, -0.5f, 0.0f}), kRed));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, 0.5f, 0.0f}), kWhite));
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX + 0.5f, 0.5f, 0.0f}), kBlue));
    // The other set does not move set 0's coordinates.
    object.SetUvOffset(0, 0.0f, 0.0f);
    object.SetUvOffset(1, 0.5f, 0.5f);
    frame({&object});
    EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, -0.5f, 0.0f}), kRed));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ObjectDraw, MotionMovesItsNodeFrameByFrame)
{
    auto* motion = new OvMotion(motionDatabase());
    ASSERT_NE(motion->GetAnimDatabase(), nullptr);
    EXPECT_EQ(motion->GetMaxMotionFrame(), kFrames);
    OvObject3D object(model, nullptr);
    object.SetMotion(motion);

    struct Row
    {
        float frame;
        float x; // where the flat quad's centre is
    };
    const Row rows[] = {{0.0f, kFlatX}, {30.0f, kFlatX + kShift / 2.0f}, {60.0f, kFlatX + kShift}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        object.SetFrameMotion(row.frame, nullptr);
        frame({&object});
        // Its right edge lies at x + 1: just inside it is drawn, just outside it is not.
        EXPECT_TRUE(colourNear(view.pixelAt({row.x + 0.9f, 0.0f, 0.0f}), kWhite));
        EXPECT_TRUE(colourNear(view.pixelAt({row.x + 1.1f, 0.0f, 0.0f}), kGrey));
        // The textured quad's bone is not animated.
        EXPECT_TRUE(texelNear(view.pixelAt({kTexturedX - 0.5f, -0.5f, 0.0f}), kRed));
    }
    object.SetMotion(nullptr);
    motion->Destroy();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ObjectDraw, InstanceLeftBehindByItsReleasedModelDrawsNothing)
{
    OvObject3D object(model, nullptr);
    frame({&object});
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kWhite));
    const GlNames names = namesOf(db);
    model->Destroy();
    model = nullptr;
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    db = nullptr;
    EXPECT_EQ(liveCount(names), 0);
    // Still asked to draw: nothing of the released shapes is read or shown.
    for (int f = 0; f < 2; ++f) {
        frame({&object});
        EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kGrey));
        EXPECT_TRUE(colourNear(view.pixelAt({kTexturedX, 0.0f, 0.0f}), kGrey));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The layout gives up its instances and its resources in either order within a frame.
class GivenUp : public ObjectDraw, public ::testing::WithParamInterface<bool>
{};

TEST_P(GivenUp, WrappersTakeTheirGlObjectsAtTheSecondCheck)
{
    const bool resourcesFirst = GetParam();
    _sSceneDatabase* textures = renderdrawtest::loadScene(textureScene());
    ASSERT_NE(textures, nullptr);
    ASSERT_TRUE(textures->isInitialized());
    auto* texture = new OvTexture(textures, true);
    EXPECT_EQ(texture->GetSurfaceNumber(), 2);
    EXPECT_EQ(texture->GetSurface(2), nullptr);

    const GlNames modelNames = namesOf(db);
    const GlNames textureNames = namesOf(textures);
    ASSERT_FALSE(modelNames.buffers.empty());
    ASSERT_FALSE(modelNames.textures.empty());
    ASSERT_EQ(textureNames.textures.size(), 2u);
    const int live = liveCount(modelNames) + liveCount(textureNames);
    ASSERT_EQ(live, int(modelNames.buffers.size() + modelNames.textures.size()
                        + textureNames.textures.size()));

    const uint32_t modelSlot = db->getID();
    auto* object = new OvObject3D(model, texture);
    frame({object});
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kWhite));

    // Given up in this frame: everything stays until the frame is over.
    if (resourcesFirst) {
        model->Destroy();
        texture->Destroy();
        object->Destroy();
    } else {
        object->Destroy();
        model->Destroy();
        texture->Destroy();
    }
    model = nullptr;
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 3u);
    EXPECT_EQ(liveCount(modelNames) + liveCount(textureNames), live)
        << "GL objects went in the frame they were given up";

    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u) << "a wrapper is left";
    EXPECT_EQ(liveCount(modelNames), 0) << "the model's GL textures or buffers are left";
    EXPECT_EQ(liveCount(textureNames), 0) << "the texture resource's GL textures are left";
    EXPECT_EQ(_sSceneDatabase::get(modelSlot), nullptr) << "the model's table slot is held";
    db = nullptr;

    // The next frame draws nothing of it.
    view.beginUpdate();
    _sScene::execute();
    EXPECT_TRUE(colourNear(view.pixelAt({kFlatX, 0.0f, 0.0f}), kGrey));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(ObjectDraw, GivenUp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? std::string("ResourcesFirst")
                                              : std::string("InstancesFirst");
                         });

} // namespace objectgltest
