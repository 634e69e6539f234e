// A model leaf drawn for real: a leaf of the writer's layout whose moving module shifts it and
// fades its colour frame by frame, its model instance queued by the leaf's draw step under the
// leaf's world matrix and the attribute the leaf writes, drawn by the engine's draw phase and
// read back. The leaf's attribute level goes with its draw, so what draws next is untinted.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/RenderDrawTestSupport.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other drawing tests' helpers beside these.
namespace leafgltest {

using _sSerial::_sSceneDatabase;
using _sSerial::_sVector3d;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

const uint32_t kGrey = 0xFF404040u; // the background
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kRed = 0xFFFF0000u;

// A flat white quad 2 wide and 2 high around (0, 0) on bone 2, and a textured one far outside
// the view on bone 1 (the scene writer's model needs a texture).
scenegen::SceneSpec modelScene()
{
    return layoutgltest::twoQuadScene("leafModel", -20.0f, 0.0f, {kWhite, kWhite, kWhite, kWhite});
}

// The moving module's speed along x and its fade: alpha 1 at counter 0 down to 0.5 at 10.
const float kSpeed = 0.1f;
const float kFadeTime = 10.0f;

class LeafDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        db = renderdrawtest::loadScene(modelScene());
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->isInitialized());
        ASSERT_NO_FATAL_FAILURE(layoutgltest::startObjectView(view, kManagerIndex));
        _sMatrixStack::initialize();
        _sRandom::initRandMT(5489);
        model = new OvModel(db, true);
        ASSERT_TRUE(layoutgen::registerTestModules(&server));
    }

    void TearDown() override
    {
        leaf.reset();
        if (model)
            model->Destroy();
        data.reset();
        layoutgltest::endObjectView(view);
    }

    // A kind-0 leaf with a moving module, its model instance over the quad model.
    void makeLeaf(uint32_t controlFlags)
    {
        layoutgen::MomListDesc list;
        list.listId = 1;
        list.moms = {layoutgen::movingMomDesc(kSpeed, 0.0f, 0.0f, kFadeTime, 1.0f, 0.5f)};
        layoutgen::LeafDesc leafDesc;
        leafDesc.kind = 0;
        leafDesc.flags = controlFlags;
        leafDesc.momLists = {list};
        layoutgen::BranchDesc branchDesc;
        branchDesc.leaves = {leafDesc};
        layoutgen::TrunkDesc trunkDesc;
        trunkDesc.branches = {branchDesc};
        layoutgen::VldDesc desc;
        desc.trunks = {trunkDesc};
        const layoutgen::Bytes bytes = layoutgen::writeVld(desc);
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), bytes.size(),
                                             false);
        trunk.dataInst = data.get();
        trunk.momServer = &server;
        trunk.frameStep = 1.0f;
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        ASSERT_TRUE(data->SetCurrentBranchData(0) && data->SetCurrentLeafData(0));
        leaf = std::make_unique<_vlkLeaf>(&trunk, &branch, _vlkLeafSetup{});
        ASSERT_FALSE(leaf->IsFailed());
        // The layout has no resource chunk: its instance gets the test's model instead.
        ASSERT_EQ(leaf->_releaseObjectiveResource(), 1);
        leaf->status.object = new OvObject3D(model, nullptr);
    }

    // One frame: exec and post in the update phase, then the leaf's draw and one plain instance
    // after it, then the engine's draw phase.
    void frame(OvObject3D* after = nullptr)
    {
        view.beginUpdate();
        data->SetCurrentBranchData(0);
        data->SetCurrentLeafData(0);
        leaf->ServerExec(nullptr);
        leaf->ServerPostExec();
        leaf->ServerDraw();
        if (after) {
            ZrMatrix below;
            ZrMatrixInit(&below);
            ZrMatrixTranslateXYZ(&below, 0.0f, -2.5f, 0.0f);
            g_pEnv->SetCurrentMatrix(&below);
            after->Draw();
            ZrMatrixInit(&below);
            g_pEnv->SetCurrentMatrix(&below);
        }
        _sScene::execute();
    }

    static constexpr uint32_t kManagerIndex = 30;
    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    _sSceneDatabase* db = nullptr;
    gltest::SceneFrame view;
    OvModel* model = nullptr;
    VlkMomServer server;
    std::vector<uint32_t> words;
    std::unique_ptr<VlkDataInst> data;
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
    std::unique_ptr<_vlkLeaf> leaf;
};

TEST_F(LeafDraw, TheModelFollowsTheModuleAndFadesInTheLeafColour)
{
    makeLeaf(0);
    trunk.color = {1.0f, 0.0f, 0.0f, 1.0f}; // the leaf takes it every exec
    OvObject3D plain(model, nullptr);
    // Counter c at the exec of frame c + 1: x = 0.1 c; alpha 1 - 0.05 c, held at 0.5 from c = 10;
    // the colour over the grey background: red alpha * 255 + (1 - alpha) * 0x40, green and blue
    // (1 - alpha) * 0x40.
    const int frames[] = {1, 6, 21};
    int played = 0;
    for (int n : frames) {
        SCOPED_TRACE(n);
        while (played < n) {
            frame(&plain);
            ++played;
        }
        const float c = float(n - 1);
        const float x = kSpeed * c;
        const float alpha = c >= kFadeTime ? 0.5f : 1.0f - 0.05f * c;
        const uint32_t red = uint32_t(alpha * 255.0f + (1.0f - alpha) * 64.0f + 0.5f);
        const uint32_t rest = uint32_t((1.0f - alpha) * 64.0f + 0.5f);
        const uint32_t expected = 0xFF000000u | red << 16 | rest << 8 | rest;
        if (n == 1) {
            EXPECT_EQ(expected, kRed);
        }
        if (n == 21) {
            EXPECT_TRUE(colourNear(expected, 0xFFA02020u, 1)) << "half red over grey";
        }
        EXPECT_TRUE(colourNear(view.pixelAt({x, 0.0f, 0.0f}), expected, 6));
        EXPECT_TRUE(colourNear(view.pixelAt({x + 0.8f, 0.5f, 0.0f}), expected, 6));
        EXPECT_TRUE(colourNear(view.pixelAt({x - 1.4f, 0.0f, 0.0f}), kGrey)) << "left of the quad";
        // Drawn after the leaf's draw, the plain instance shows no tint and no fade.
        EXPECT_TRUE(colourNear(view.pixelAt({0.0f, -2.5f, 0.0f}), kWhite));
    }
    EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LeafDraw, ControlFlagsKeepTheModelFromBeingDrawn)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
    };
    const Row rows[] = {{"no own drawing", 0x2}, {"hanging on another leaf", 0x200}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        makeLeaf(r.flags);
        frame();
        EXPECT_TRUE(colourNear(view.pixelAt({0.0f, 0.0f, 0.0f}), kGrey));
        leaf.reset();
    }
    // The same leaf without either flag draws.
    makeLeaf(0);
    frame();
    EXPECT_TRUE(colourNear(view.pixelAt({0.0f, 0.0f, 0.0f}), kWhite))
        << "colour not enabled: untinted";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace leafgltest
