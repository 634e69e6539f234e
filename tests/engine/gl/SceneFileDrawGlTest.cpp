// A scene file of tools/scenegen drawn the way the game draws it: loaded from memory and uploaded
// by the scene database, turned into a node tree from its skeleton, its models queued each frame
// through the tree into a scene manager and drawn by the next draw phase, then read back.
#include <gtest/gtest.h>

#include "tests/engine/gl/RenderDrawTestSupport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShippedShaders.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other drawing tests' helpers beside these.
namespace scenefiledrawtest {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using gltest::channel;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

const uint32_t kBlack = 0xFF000000u;
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kYellow = 0xFFFFFF00u;
const uint32_t kMagenta = 0xFFFF00FFu;
const uint8_t kHalf = 128;

// The scene: one shape per header, each header on its own bone (node id = bone index).
enum Bone : uint32_t {
    kBONE_SKINNED = 0,    // root, carries the skinned quad
    kBONE_TEXTURED = 1,   // opaque, four-colour texture
    kBONE_PUNCHED = 2,    // alpha-tested, right texel column transparent
    kBONE_NEAR_GLASS = 3, // transparent green, nearest
    kBONE_FAR_GLASS = 4,  // transparent red, behind it
    kBONE_BACKDROP = 5,   // opaque blue, behind both
    kBONE_OUTSIDE = 6,    // opaque white, far to the side of the view
    kBONE_SKIN_LEFT = 7,  // blend matrix 6: moves the left half of the skinned quad
    kBONE_SKIN_RIGHT = 8, // blend matrix 7: moves the right half
    kBONES = 9,
};
// Where the quads lie in world space at the bind pose.
const _sVector3d kTexturedAt{-2.5f, 2.5f, 0.0f};
const _sVector3d kPunchedAt{1.0f, 2.5f, 0.0f};
const _sVector3d kGlassAt{-2.0f, -2.0f, 0.0f};
const float kNearGlassZ = 1.0f, kFarGlassZ = -1.0f, kBackdropZ = -3.0f;
const _sVector3d kOutsideAt{30.0f, 0.0f, 0.0f};
// The skinned quad spans x 1 to 3 (halves split at 2) and y -3 to -1 in the root's space.
const float kSkinX0 = 1.0f, kSkinX1 = 3.0f, kSkinY0 = -3.0f, kSkinY1 = -1.0f;

scenegen::ShapeLook flatQuad(uint32_t color)
{
    scenegen::ShapeLook look;
    look.quad = true;
    look.textured = false;
    look.cullMode = _sSceneState::kCULLMODE_NONE;
    look.color = color;
    return look;
}

scenegen::SceneSpec fileScene()
{
    scenegen::SceneSpec spec;
    spec.name = "drawn";
    spec.shapeHeaders = 7;
    spec.textures = 2;
    spec.textureSize = 2;
    // Rows from the bottom: red, green / blue, white; and a texture whose right column is clear.
    spec.textureTexels = {{kRed, kGreen, kBlue, kWhite},
                          {kYellow, 0x0000FFFFu, kYellow, 0x0000FFFFu}};
    spec.bones = kBONES;

    // Header order: textured, punched, near glass, far glass, backdrop, outside, skinned. The
    // backdrop's id is above the glasses' and the near glass comes first: only the sort gives
    // opaque first, then back to front.
    scenegen::ShapeLook textured = flatQuad(kWhite);
    textured.textured = true;
    scenegen::ShapeLook punched = textured;
    punched.fillType = 1;
    punched.alphaRef = 128;
    scenegen::ShapeLook nearGlass = flatQuad(kGreen);
    nearGlass.fillType = 2;
    nearGlass.opacity = kHalf;
    scenegen::ShapeLook farGlass = nearGlass;
    farGlass.color = kRed;
    scenegen::ShapeLook outside = flatQuad(kWhite);
    outside.x0 = outside.y0 = -3.0f;
    outside.x1 = outside.y1 = 3.0f;
    scenegen::ShapeLook skinned = flatQuad(kMagenta);
    skinned.skinned = true;
    skinned.x0 = kSkinX0;
    skinned.x1 = kSkinX1;
    skinned.y0 = kSkinY0;
    skinned.y1 = kSkinY1;
    skinned.skinIndex[0] = kBONE_SKIN_LEFT - 1;
    skinned.skinIndex[1] = kBONE_SKIN_RIGHT - 1;
    spec.shapeLooks = {textured, punched, nearGlass, farGlass, flatQuad(kBlue), outside, skinned};
    // Lit without lights: every shape shows its state colour (times its texture).
    spec.stateShaderNames = {"s_L_T", "s_L_T", "s_L", "s_L", "s_L", "s_L"};

    auto at = [](int32_t header, const _sVector3d& p) {
        scenegen::BoneLook bone;
        bone.shapeHeader = header;
        bone.x = p.x;
        bone.y = p.y;
        bone.z = p.z;
        return bone;
    };
    spec.boneLooks = {
        at(6, {0.0f, 0.0f, 0.0f}),
        at(0, kTexturedAt),
        at(1, kPunchedAt),
        at(2, {kGlassAt.x, kGlassAt.y, kNearGlassZ}),
        at(3, {kGlassAt.x, kGlassAt.y, kFarGlassZ}),
        at(4, {kGlassAt.x, kGlassAt.y, kBackdropZ}),
        at(5, kOutsideAt),
        // The skinned quad's bones sit at the origin: identity blend matrices at the bind pose.
        at(-1, {0.0f, 0.0f, 0.0f}),
        at(-1, {0.0f, 0.0f, 0.0f}),
    };
    return spec;
}

// src over dst with src alpha a / 255, per colour channel (the blend the transparent pass uses).
uint32_t blendOver(uint32_t src, uint32_t dst, uint8_t a)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float s = float(channel(src, shift)), d = float(channel(dst, shift));
        const float v = s * (a / 255.0f) + d * (1.0f - a / 255.0f);
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

// A texel centre sampled through a pixel whose centre lies up to a pixel away from it: a texel
// spans some 30 pixels here, so a filtered neighbour adds at most about a thirtieth of itself.
::testing::AssertionResult texelNear(uint32_t actual, uint32_t expected)
{
    return colourNear(actual, expected, 16);
}

class SceneFileDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        bytes = scenegen::writeScene(fileScene());
        ASSERT_FALSE(bytes.empty()) << "scenegen wrote no file";
        db =
            _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->isInitialized()) << "the upload refused the file";

        look(&camera, {0.0f, 0.0f, 10.0f}, 100.0f);
        manager = std::make_unique<_sSceneManager>();
        ASSERT_TRUE(manager->initialize(30));
        manager->attachCamera(&camera);
        manager->setViewportClearMode(true, true, _sSerial::_sColor8(0, 0, 0, 255));
        tree.initialize(manager.get(), db);
        ASSERT_EQ(tree.getNodeNumber(_sNode::kTYPE_NODE), unsigned(kBONES));
        ASSERT_EQ(tree.getModelMap().size(), 7u);
    }

    void TearDown() override
    {
        tree.destroy();
        if (manager)
            manager->terminate();
        if (db)
            db->destroy();
        _sScene::executeEnd();
    }

    // A camera on the z axis looking at the origin with a vertical field of 0.8 radians.
    static void look(_sCamera* c, const _sVector3d& eye, float far)
    {
        c->vEye = eye;
        c->vTarget = {0.0f, 0.0f, 0.0f};
        c->setLookAt();
        c->setPerspective(0.8f, 1.0f, 1.0f, far);
    }

    // The window pixel (GL rows from the bottom) that world point p falls on through camera c.
    static uint32_t pixelAt(const _sCamera& c, const _sVector3d& p)
    {
        const _sVector3d v = c.mView.transformPoint(p);
        const auto& m = c.mProjection.m;
        const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
        const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
        const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
        return readPixel(int((x + 1.0f) * 0.5f * kWindowWidth),
                         int((y + 1.0f) * 0.5f * kWindowHeight));
    }
    uint32_t pixelAt(const _sVector3d& p) const { return pixelAt(camera, p); }

    // One frame: the update phase moves the tree and queues its models, the draw phase draws
    // every begun manager.
    void frame(_sTree* t)
    {
        manager->beginPacketList();
        t->update();
        t->addScene(static_cast<_sSceneManager*>(nullptr)); // the tree's own manager
        queued = manager->getPacketNumber();
        _sScene::execute();
    }

    _sModel* modelOf(const _sTree& t, uint32_t id) const
    {
        auto it = t.getModelMap().find(id);
        return it == t.getModelMap().end() ? nullptr : it->second->getModel();
    }

    // The middles of the skinned quad's halves, at height y.
    static _sVector3d leftHalf(float y) { return {(kSkinX0 * 3.0f + kSkinX1) / 4.0f, y, 0.0f}; }
    static _sVector3d rightHalf(float y) { return {(kSkinX0 + kSkinX1 * 3.0f) / 4.0f, y, 0.0f}; }

    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    scenegen::Bytes bytes;
    _sSerial::_sSceneDatabase* db = nullptr;
    _sCamera camera;
    std::unique_ptr<_sSceneManager> manager;
    _sTree tree;
    uint32_t queued = 0;
};

TEST_F(SceneFileDraw, TreeOfTheFileDrawsEveryShapeWhereItLies)
{
    const float skinMidY = (kSkinY0 + kSkinY1) * 0.5f;
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        frame(&tree);
        EXPECT_EQ(queued, 7u) << "one packet per model node, culling off";

        // The opaque textured quad shows its four texels (their centres are exact under any
        // filter): red, green along the bottom, blue, white along the top.
        const float tx = kTexturedAt.x, ty = kTexturedAt.y;
        EXPECT_TRUE(texelNear(pixelAt({tx - 0.5f, ty - 0.5f, 0.0f}), kRed));
        EXPECT_TRUE(texelNear(pixelAt({tx + 0.5f, ty - 0.5f, 0.0f}), kGreen));
        EXPECT_TRUE(texelNear(pixelAt({tx - 0.5f, ty + 0.5f, 0.0f}), kBlue));
        EXPECT_TRUE(texelNear(pixelAt({tx + 0.5f, ty + 0.5f, 0.0f}), kWhite));

        // Alpha-tested: the opaque column is drawn, the clear one is discarded (background).
        const float px = kPunchedAt.x, py = kPunchedAt.y;
        EXPECT_TRUE(texelNear(pixelAt({px - 0.5f, py, 0.0f}), kYellow));
        EXPECT_EQ(pixelAt({px + 0.5f, py, 0.0f}), kBlack) << "a discarded texel was drawn";

        // Opaque blue first, then red at half over it, then green at half over that.
        const uint32_t glass = blendOver(kGreen, blendOver(kRed, kBlue, kHalf), kHalf);
        EXPECT_TRUE(colourNear(pixelAt({kGlassAt.x, kGlassAt.y, 0.0f}), glass));

        // Both halves of the skinned quad at their bind place.
        EXPECT_TRUE(colourNear(pixelAt(leftHalf(skinMidY)), kMagenta));
        EXPECT_TRUE(colourNear(pixelAt(rightHalf(skinMidY)), kMagenta));

        // Between the shapes: nothing.
        EXPECT_EQ(pixelAt({0.0f, 0.0f, 0.0f}), kBlack);
        EXPECT_EQ(pixelAt({kSkinX1 + 0.5f, skinMidY, 0.0f}), kBlack);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneFileDraw, SkinnedHalfFollowsItsBoneAndTheOtherStays)
{
    frame(&tree);
    const float below = kSkinY0 + 0.25f; // left behind when a half moves up by 1.5
    const float above = kSkinY1 + 0.75f; // reached by it
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(below)), kMagenta));
    EXPECT_EQ(pixelAt(rightHalf(above)), kBlack);

    _sMatrix34 up = _sMatrix34::unit;
    up.setTranslation({0.0f, 1.5f, 0.0f});
    _sNode* right = tree.getNode(kBONE_SKIN_RIGHT);
    ASSERT_NE(right, nullptr);
    static_cast<_sSceneNode*>(right)->setLocalMatrix(&up);
    frame(&tree);

    EXPECT_EQ(pixelAt(rightHalf(below)), kBlack) << "the right half did not move";
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(above)), kMagenta));
    EXPECT_TRUE(colourNear(pixelAt(leftHalf(below)), kMagenta)) << "the left half moved";
    EXPECT_EQ(pixelAt(leftHalf(above)), kBlack);

    // Another bone's blend matrix moves nothing of the skinned quad: the textured quad's bone
    // owns blend matrix 0, which no skinned vertex names. Its own quad goes with it.
    _sMatrix34 aside = _sMatrix34::unit;
    aside.setTranslation({kTexturedAt.x, kTexturedAt.y + 10.0f, 0.0f});
    static_cast<_sSceneNode*>(tree.getNode(kBONE_TEXTURED))->setLocalMatrix(&aside);
    frame(&tree);
    EXPECT_EQ(pixelAt({kTexturedAt.x + 0.5f, kTexturedAt.y + 0.5f, 0.0f}), kBlack);
    EXPECT_TRUE(colourNear(pixelAt(leftHalf(below)), kMagenta));
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(above)), kMagenta));
    EXPECT_EQ(pixelAt(rightHalf(below)), kBlack);

    // Moving the whole tree carries the skinned quad along; its halves keep their offsets.
    tree.mRootMatrix.setTranslation({-0.5f, 0.0f, 0.0f});
    frame(&tree);
    EXPECT_TRUE(colourNear(pixelAt({leftHalf(below).x - 0.5f, below, 0.0f}), kMagenta));
    EXPECT_TRUE(colourNear(pixelAt({rightHalf(above).x - 0.5f, above, 0.0f}), kMagenta));
    EXPECT_EQ(pixelAt({rightHalf(below).x - 0.5f, below, 0.0f}), kBlack);
    EXPECT_EQ(pixelAt({kSkinX1 - 0.25f, above, 0.0f}), kBlack) << "the right edge stayed";

    // Back to the bind pose.
    tree.mRootMatrix = _sMatrix34::unit;
    tree.setDefaultData();
    frame(&tree);
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(below)), kMagenta));
    EXPECT_EQ(pixelAt(rightHalf(above)), kBlack);
    EXPECT_TRUE(texelNear(pixelAt({kTexturedAt.x + 0.5f, kTexturedAt.y + 0.5f, 0.0f}), kWhite));
}

TEST_F(SceneFileDraw, ClonedTreeDrawsWithItsOwnModelsAndBlendMatrices)
{
    _sTree copy;
    tree.clone(&copy);
    ASSERT_EQ(copy.getModelMap().size(), tree.getModelMap().size());
    for (const auto& [id, node] : tree.getModelMap()) {
        _sModel* mine = modelOf(tree, uint32_t(id));
        _sModel* theirs = modelOf(copy, uint32_t(id));
        ASSERT_NE(theirs, nullptr) << "node " << id;
        EXPECT_NE(mine, theirs) << "node " << id << " shares its model";
        EXPECT_EQ(theirs->getShapeHeader(), mine->getShapeHeader()) << "node " << id;
    }
    auto* mineVB = dynamic_cast<_sVertexBlendModel*>(modelOf(tree, kBONE_SKINNED));
    auto* theirsVB = dynamic_cast<_sVertexBlendModel*>(modelOf(copy, kBONE_SKINNED));
    ASSERT_NE(mineVB, nullptr);
    ASSERT_NE(theirsVB, nullptr);
    EXPECT_EQ(theirsVB->getVertexBlendMtxList(), copy.getVertexBlendBuffer());
    EXPECT_NE(theirsVB->getVertexBlendMtxList(), mineVB->getVertexBlendMtxList());

    // Only the skinned quads draw; the copy stands 4 to the left (over where the glasses were).
    for (_sTree* t : {&tree, &copy})
        for (const auto& [id, node] : t->getModelMap())
            node->setDrawSwitch(id == kBONE_SKINNED ? 1 : 0);
    copy.mRootMatrix.setTranslation({-4.0f, 0.0f, 0.0f});
    _sMatrix34 up = _sMatrix34::unit;
    up.setTranslation({0.0f, 1.5f, 0.0f});
    static_cast<_sSceneNode*>(copy.getNode(kBONE_SKIN_RIGHT))->setLocalMatrix(&up);

    manager->beginPacketList();
    tree.update();
    copy.update();
    tree.addScene(manager.get());
    copy.addScene(manager.get());
    EXPECT_EQ(manager->getPacketNumber(), 2u);
    _sScene::execute();

    const float below = kSkinY0 + 0.25f, above = kSkinY1 + 0.75f;
    const _sVector3d shift{-4.0f, 0.0f, 0.0f};
    auto moved = [&shift](_sVector3d p) { return _sVector3d{p.x + shift.x, p.y, p.z}; };
    // The original at its bind pose.
    EXPECT_TRUE(colourNear(pixelAt(leftHalf(below)), kMagenta));
    EXPECT_TRUE(colourNear(pixelAt(rightHalf(below)), kMagenta));
    EXPECT_EQ(pixelAt(rightHalf(above)), kBlack) << "the copy's bone moved the original";
    // The copy shifted, its right half raised by its own bone.
    EXPECT_TRUE(colourNear(pixelAt(moved(leftHalf(below))), kMagenta));
    EXPECT_EQ(pixelAt(moved(rightHalf(below))), kBlack);
    EXPECT_TRUE(colourNear(pixelAt(moved(rightHalf(above))), kMagenta));
    // Nothing else is drawn.
    EXPECT_EQ(pixelAt({kTexturedAt.x, kTexturedAt.y, 0.0f}), kBlack);
    copy.destroy();
}

TEST_F(SceneFileDraw, CullingDropsTheNodeOutsideTheTreeManagersView)
{
    // A second manager whose camera stands far back and sees the node beside the view; the tree
    // culls with its own manager's camera, which does not.
    _sCamera wideCamera;
    look(&wideCamera, {0.0f, 0.0f, 100.0f}, 200.0f);
    _sSceneManager wide;
    ASSERT_TRUE(wide.initialize(20));
    wide.attachCamera(&wideCamera);
    wide.setViewportClearMode(true, true, _sSerial::_sColor8(0, 0, 0, 255));
    _sModel* outside = modelOf(tree, kBONE_OUTSIDE);
    ASSERT_NE(outside, nullptr);
    struct Row
    {
        const char* name;
        bool culling;
        uint32_t packets;
        bool outsideDrawn;
    };
    const Row rows[] = {{"culling off", false, 7u, true}, {"culling on", true, 6u, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tree.setEnableCulling(row.culling);
        wide.beginPacketList();
        tree.update();
        tree.addScene(&wide);
        EXPECT_EQ(wide.getPacketNumber(), row.packets);
        EXPECT_EQ((outside->getFlags() & _sModel::kFLAG_QUEUED) != 0, row.outsideDrawn);
        EXPECT_TRUE(modelOf(tree, kBONE_TEXTURED)->getFlags() & _sModel::kFLAG_QUEUED);
        _sScene::execute();
        const uint32_t there = pixelAt(wideCamera, kOutsideAt);
        if (row.outsideDrawn)
            EXPECT_TRUE(colourNear(there, kWhite));
        else
            EXPECT_EQ(there, kBlack) << "a culled node was drawn";
        // The rest of the scene is drawn either way.
        EXPECT_TRUE(
            colourNear(pixelAt(wideCamera, leftHalf((kSkinY0 + kSkinY1) * 0.5f)), kMagenta));
    }
    wide.terminate();
}

} // namespace scenefiledrawtest
