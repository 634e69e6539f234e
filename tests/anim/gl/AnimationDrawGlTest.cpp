// Animations drawn: a scene object on a scenegen scene with a skinned quad (its right half moved
// by bone "skin_R", its left by "skin_L") and a flat marker quad, played by an animation
// database with a node curve on skin_R and an animated camera, drawn over several frames and
// read back. The picture follows the curves: the right half rises, the left stays, and the
// marker moves across the window as the camera pans.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "anim/Animation.h"
#include "anim/AnimDatabase.h"
#include "anim/CameraProperty.h"
#include "anim/Environment.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "tests/anim/AnimTestSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/RenderDrawTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"
#include "tools/scenegen/SceneGen.h"

#include <GL/gl.h>

namespace {

using _sSerial::_sVector3d;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;
using pelo::Animation;

const uint32_t kBlack = 0xFF000000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kMagenta = 0xFFFF00FFu;

enum Bone : uint32_t {
    kBONE_ROOT = 0,   // carries the skinned quad
    kBONE_SKIN_L = 1, // blend matrix 0: the left half
    kBONE_SKIN_R = 2, // blend matrix 1: the right half
    kBONE_MARKER = 3, // carries the marker quad
    kBONES = 4,
};
// The skinned quad spans x -2 to 2 (halves split at 0) and y -3 to -1 in the root's space; the
// marker spans 1 by 1 around kMarkerAt.
const float kSkinX0 = -2.0f, kSkinX1 = 2.0f, kSkinY0 = -3.0f, kSkinY1 = -1.0f;
const _sVector3d kMarkerAt{0.0f, 2.0f, 0.0f};
// The animation: skin_R rises by kRise and the camera pans by kPan in x over kFrames frames.
const float kFrames = 60.0f;
const float kRise = 1.5f;
const float kPan = 2.0f;

scenegen::SceneSpec animatedScene()
{
    scenegen::SceneSpec spec;
    spec.name = "animated";
    spec.shapeHeaders = 2;
    spec.bones = kBONES;
    scenegen::ShapeLook marker;
    marker.quad = true;
    marker.textured = false;
    marker.cullMode = _sSceneState::kCULLMODE_NONE;
    marker.color = kGreen;
    marker.x0 = kMarkerAt.x - 0.5f;
    marker.x1 = kMarkerAt.x + 0.5f;
    marker.y0 = kMarkerAt.y - 0.5f;
    marker.y1 = kMarkerAt.y + 0.5f;
    scenegen::ShapeLook skinned = marker;
    skinned.color = kMagenta;
    skinned.skinned = true;
    skinned.x0 = kSkinX0;
    skinned.x1 = kSkinX1;
    skinned.y0 = kSkinY0;
    skinned.y1 = kSkinY1;
    skinned.skinIndex[0] = kBONE_SKIN_L - 1;
    skinned.skinIndex[1] = kBONE_SKIN_R - 1;
    spec.shapeLooks = {marker, skinned};
    // Lit without lights: the marker shows its state colour; the skinned state takes the
    // default skinning program.
    spec.stateShaderNames = {"s_L"};
    scenegen::BoneLook root;
    root.shapeHeader = 1;
    scenegen::BoneLook skinBone; // at the root's origin: identity blend matrices at the bind pose
    scenegen::BoneLook markerBone;
    markerBone.shapeHeader = 0;
    spec.boneLooks = {root, skinBone, skinBone, markerBone};
    return spec;
}

// A straight line from v0 at frame 0 to v1 at kFrames: Hermite keys whose tangents are its slope.
pelo::AnimCurveFloat* line(float v0, float v1)
{
    const float slope = (v1 - v0) / kFrames;
    return animtest::hermiteCurve({{0.0f, v0, slope, slope}, {kFrames, v1, slope, slope}});
}

// The database: a node property for skin_R (translation y rises) and a panning camera.
pelo::AnimDatabase* animationDatabase()
{
    animtest::DatabaseSpec spec;
    spec.name = "drawn";
    spec.frameNumber = int32_t(kFrames);
    pelo::AnimDatabase* db = animtest::buildDatabase(spec);
    auto* skin = animtest::create<pelo::SceneNodeProperty>();
    skin->_name.set("skin_R");
    skin->_bHasAnim = true;
    animtest::putCurve(skin, pelo::SceneNodeProperty::kSLOT_TRANSLATION + 1, line(0.0f, kRise));
    db->_sceneNodePropertyVector.setArraySize(1);
    db->_sceneNodePropertyVector.setItem(0, skin);
    skin->unlink();

    auto* camera = animtest::cameraProperty(true, kFrames);
    animtest::putCurve(camera, pelo::CameraProperty::kSLOT_POSITION, line(0.0f, kPan));
    animtest::putCurve(camera, pelo::CameraProperty::kSLOT_TARGET, line(0.0f, kPan));
    db->_cameraPropertyVector.setArraySize(1);
    db->_cameraPropertyVector.setItem(0, camera);
    camera->unlink();
    return db;
}

class AnimationDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        savedMode = pelo::Environment::_updateMode;
        pelo::Environment::_updateMode = 0;
        db = renderdrawtest::loadScene(animatedScene(), [](_sSerial::_sSceneDatabase* built) {
            const char* names[kBONES] = {"root", "skin_L", "skin_R", "marker"};
            for (uint32_t i = 0; i < kBONES; ++i)
                built->skeleton[0]->bone[int(i)]->name.set(names[i]);
        });
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->isInitialized()) << "the upload refused the file";

        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
        manager = std::make_unique<_sSceneManager>();
        ASSERT_TRUE(manager->initialize(30));
        manager->attachCamera(&camera);
        manager->setViewportClearMode(true, true, _sSerial::_sColor8(0, 0, 0, 255));

        object = std::make_unique<pelo::SceneObject>(manager.get(), db, false,
                                                     pelo::SceneObject::kALL_SKELETONS, 4, 1, 1);
        ASSERT_EQ(object->getTreeNumber(), 1u);
        const animtest::Owned<pelo::AnimDatabase> built(animationDatabase());
        const animtest::Bytes stream = animtest::serialize(built.get());
        anim = pelo::AnimDatabase::createFromMemory(stream.data(), stream.size(), 0);
        ASSERT_NE(anim, nullptr);
    }

    void TearDown() override
    {
        object.reset();
        if (anim)
            anim->destroy();
        if (manager)
            manager->terminate();
        if (db)
            db->destroy();
        pelo::Environment::_updateMode = savedMode;
        _sScene::executeEnd();
    }

    // The window pixel that world point p falls on through the camera as it is now.
    uint32_t pixelAt(const _sVector3d& p) const
    {
        int x = 0, y = 0;
        windowOf(p, &x, &y);
        return readPixel(x, y);
    }
    void windowOf(const _sVector3d& p, int* x, int* y) const
    {
        const _sVector3d v = camera.mView.transformPoint(p);
        const auto& m = camera.mProjection.m;
        const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
        const float cx = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
        const float cy = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
        *x = int((cx + 1.0f) * 0.5f * kWindowWidth);
        *y = int((cy + 1.0f) * 0.5f * kWindowHeight);
    }

    // One frame of the game: the update phase plays the scene object (which moves the camera)
    // before the manager's list begins, since beginning takes the camera's state, then queues
    // the trees; the draw phase draws the begun managers.
    void frame()
    {
        object->update();
        manager->beginPacketList();
        object->addScene();
        _sScene::execute();
    }

    static _sVector3d leftHalf(float y) { return {(kSkinX0 * 3.0f + kSkinX1) / 4.0f, y, 0.0f}; }
    static _sVector3d rightHalf(float y) { return {(kSkinX0 + kSkinX1 * 3.0f) / 4.0f, y, 0.0f}; }

    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    _sSerial::_sSceneDatabase* db = nullptr;
    _sCamera camera;
    std::unique_ptr<_sSceneManager> manager;
    std::unique_ptr<pelo::SceneObject> object;
    pelo::AnimDatabase* anim = nullptr;
    uint32_t savedMode = 0;
};

TEST_F(AnimationDraw, SkinnedNodesAndTheCameraFollowTheCurvesFrameByFrame)
{
    _sTree* tree = object->getTree(0);
    ASSERT_EQ(tree->getNodeNumber(_sNode::kTYPE_NODE), unsigned(kBONES));
    ASSERT_EQ(tree->getNodeByName("skin_R"), tree->getNode(kBONE_SKIN_R));
    Animation* a = object->addResource(anim, 0, true, false);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->_animatorNumber, 1u);
    ASSERT_EQ(a->_cameraAnimatorNumber, 1u);
    a->_speed = 20.0f;
    object->_bIncludeEndFrame = true; // frames 0, 20, 40 and 60 itself
    a->start(Animation::kPLAY_MODE_ONCE, 0.0f);

    int markerColumn[4] = {};
    const float skinMidY = (kSkinY0 + kSkinY1) * 0.5f;
    for (int step = 0; step < 4; ++step) {
        const float f = 20.0f * float(step);
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_EQ(a->_currentFrame, f);
        frame();
        const float rise = kRise * f / kFrames;
        const float pan = kPan * f / kFrames;
        EXPECT_NEAR(camera.vEye.x, pan, 1e-5f) << "the camera follows its position curve";
        EXPECT_NEAR(camera.vTarget.x, pan, 1e-5f);

        // The right half's top edge rises with skin_R; the left half stays at its bind place.
        EXPECT_TRUE(colourNear(pixelAt(rightHalf(kSkinY1 + rise - 0.15f)), kMagenta));
        EXPECT_EQ(pixelAt(rightHalf(kSkinY1 + rise + 0.15f)), kBlack);
        EXPECT_TRUE(colourNear(pixelAt(leftHalf(kSkinY1 - 0.15f)), kMagenta));
        EXPECT_EQ(pixelAt(leftHalf(kSkinY1 + 0.15f)), kBlack) << "the left half moved";
        EXPECT_TRUE(colourNear(pixelAt(leftHalf(skinMidY)), kMagenta));

        // The marker does not move in the world; it is where the panned camera shows it.
        EXPECT_TRUE(colourNear(pixelAt(kMarkerAt), kGreen));
        int y = 0;
        windowOf(kMarkerAt, &markerColumn[step], &y);
    }
    EXPECT_EQ(a->_state, Animation::kSTATE_STOP) << "the once animation ended at its last frame";

    // Panning right moves the marker left on the window, step by step; where it was at the
    // start is background at the end.
    for (int step = 1; step < 4; ++step)
        EXPECT_LT(markerColumn[step], markerColumn[step - 1]) << "step " << step;
    int startY = 0, startX = 0;
    camera.vEye.x = camera.vTarget.x = 0.0f;
    camera.setLookAt();
    windowOf(kMarkerAt, &startX, &startY);
    EXPECT_EQ(readPixel(startX, startY), kBlack);

    // Played again from its default pose: the right half is back at its bind place.
    a->start(Animation::kPLAY_MODE_ONCE, 0.0f);
    frame();
    EXPECT_EQ(pixelAt(rightHalf(kSkinY1 + 0.15f)), kBlack);
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(kSkinY1 - 0.15f)), kMagenta));
    EXPECT_TRUE(colourNear(pixelAt(kMarkerAt), kGreen));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
