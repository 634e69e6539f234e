// A layout made by our own writer played through the layout system, frame by frame as the game
// drives it: the trunk's exec in the update phase, its draw and post step between the system's
// preTrunkDraw and postTrunkDraw, then the engine's draw phase. The system starts on the game's
// default scene manager and adds the layout's manager with a font manager; the layout's camera
// leaf selects that manager. A branch makes textured-quad leaves every 10 frames that live 30
// frames and are moved and faded by the moving module; a hierarchical branch holds a model leaf
// with a child model leaf; the quad branch ends at 60 and its chain starts a third branch; the
// trunk ends at 120. Pixels are read back at several frames; at the end detaching and two
// deletion checks leave no wrapper and no GL texture or buffer.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <vector>

#include "anim/AnimDatabase.h"
#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkTrunk.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other drawing tests' helpers beside these.
namespace layoutplaygltest {

using _sSerial::_sSceneDatabase;
using _sSerial::_sVector3d;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

const uint32_t kGrey = 0xFF404040u; // the layout manager's background
const uint32_t kWhite = 0xFFFFFFFFu;

// The game's manager is the default one, camera group 0; the layout's is added with a font
// manager, camera group 1.
constexpr uint32_t kLayoutManager = layoutgltest::GameScene::kLayoutManager;
constexpr uint8_t kLayoutCameraId = 1;

// Slots of the resource chunk.
enum Slot : uint32_t { kSLOT_TEXTURE, kSLOT_MODEL, kSLOT_CAMERA, kSLOTS };

// Branches of the trunk.
enum Branch : uint32_t { kBRANCH_QUADS, kBRANCH_MODELS, kBRANCH_CHAINED };
constexpr uint32_t kHIERARCHICAL = 0x100; // branch record flag
constexpr uint32_t kSTART_AT_ONCE = 0x01;

// The quads: 0.6 wide, made every 10 frames, living 30, moving 0.1 along x per frame and fading
// from alpha 1 to 0.25 over 30 frames; the branch ends at 60, the trunk at 120.
constexpr float kQuadHalf = 0.3f;
constexpr float kInterval = 10.0f;
constexpr float kLife = 30.0f;
constexpr float kSpeed = 0.1f;
constexpr float kFadeTime = 30.0f;
constexpr float kAlphaFrom = 1.0f;
constexpr float kAlphaTo = 0.25f;
constexpr float kQuadBranchEnd = 60.0f;
constexpr float kTrunkLength = 120.0f;
// Fixed places: the model leaf and its child, and the chained branch's quad.
const float kParentMove[3] = {-3.0f, -2.0f, 0.0f};
const float kChildMove[3] = {2.0f, 0.0f, 0.0f};
const float kChainedMove[3] = {-3.0f, 2.0f, 0.0f};

std::vector<layoutgen::ResourceDesc> playResources()
{
    layoutgen::CameraDesc camera;
    camera.name = "playCamera";
    camera.cameraId = kLayoutCameraId;
    camera.position[2] = 10.0f;
    camera.fovY = 45.0f;
    camera.aspect = float(kWindowWidth) / float(kWindowHeight);
    camera.nearClip = 1.0f;
    camera.farClip = 100.0f;
    camera.width = kWindowWidth;
    camera.height = kWindowHeight;
    return {
        {"texture", layoutgltest::plainTextureStream("playTexture", kWhite), 300},
        // A flat white quad 1 wide and 1 high around the model's origin.
        {"model", layoutgltest::quadModelStream("playModel", -0.5f, -0.5f, 0.5f, 0.5f, kWhite),
         301},
        {"camera", layoutgen::cameraStream(camera), 302},
    };
}

layoutgen::LeafDesc leafOf(uint32_t kind, Slot resource, layoutgen::MomDesc mom)
{
    layoutgen::LeafDesc leaf;
    leaf.kind = kind;
    leaf.lists[0] = {int32_t(resource)};
    layoutgen::MomListDesc list;
    list.listId = 1;
    list.moms = {std::move(mom)};
    leaf.momLists = {list};
    return leaf;
}

layoutgen::LeafDesc quadLeaf(layoutgen::MomDesc mom)
{
    layoutgen::LeafDesc leaf = leafOf(_vlkLeafStatus::kKIND_QUAD, kSLOT_TEXTURE, std::move(mom));
    leaf.quad[0] = -kQuadHalf;
    leaf.quad[1] = -kQuadHalf;
    leaf.quad[2] = kQuadHalf;
    leaf.quad[3] = kQuadHalf;
    return leaf;
}

layoutgen::VldDesc playVld()
{
    layoutgen::LeafDesc camera =
        leafOf(_vlkLeafStatus::kKIND_CAMERA, kSLOT_CAMERA, layoutgen::recordingMomDesc(1));
    layoutgen::LeafDesc quads =
        quadLeaf(layoutgen::movingMomDesc(kSpeed, 0.0f, 0.0f, kFadeTime, kAlphaFrom, kAlphaTo));
    quads.lifeMin = kLife;

    layoutgen::BranchDesc quadBranch;
    quadBranch.flags = kSTART_AT_ONCE;
    quadBranch.branchId = 1;
    quadBranch.end = kQuadBranchEnd;
    quadBranch.leaves = {camera, quads};
    quadBranch.chains = {{0x00, 0, int32_t(kBRANCH_CHAINED)}};

    layoutgen::BranchDesc modelBranch;
    modelBranch.flags = kSTART_AT_ONCE | kHIERARCHICAL;
    modelBranch.branchId = 2;
    modelBranch.leaves = {
        leafOf(_vlkLeafStatus::kKIND_MODEL, kSLOT_MODEL,
               layoutgen::recordingMomDesc(2, false, 0.0f, -1.0f, 0, kParentMove)),
        leafOf(_vlkLeafStatus::kKIND_MODEL, kSLOT_MODEL,
               layoutgen::recordingMomDesc(3, false, 0.0f, -1.0f, 0, kChildMove)),
    };

    layoutgen::BranchDesc chained;
    chained.flags = 0x00; // started by the quad branch's chain only
    chained.branchId = 3;
    chained.leaves = {
        quadLeaf(layoutgen::recordingMomDesc(4, false, 0.0f, -1.0f, 0, kChainedMove))};

    layoutgen::TrunkDesc trunk;
    trunk.length = kTrunkLength;
    trunk.branches = {quadBranch, modelBranch, chained};
    layoutgen::VldDesc desc;
    desc.trunks = {trunk};
    return desc;
}

using Loaded = layoutgen::AlignedImage;

using gltest::addNames;
using gltest::GlNames;
using gltest::liveCount;

using layoutgltest::slotAs;

// The living leaves of one level of a branch, of one kind.
int leafCount(const VlkTrunk& trunk, uint32_t branch, uint32_t level, uint32_t kind)
{
    const _vlkBranch* b = trunk.GetBranchAt(branch);
    if (b == nullptr || b->status.leafTable == nullptr)
        return 0;
    int n = 0;
    for (const _vlkLeaf* leaf = b->status.leafTable[level]; leaf != nullptr;
         leaf = leaf->status.next)
        n += !leaf->IsFinished() && !leaf->IsFailed() && leaf->status.kind == kind;
    return n;
}

class LayoutPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        ASSERT_NO_FATAL_FAILURE(world.start());
        _sMatrixStack::initialize();
        _sRandom::initRandMT(5489);
        layoutgen::setCallRecording(false);
        // The game's manager draws first and keeps its picture; the layout's clears to grey.
        world.game.scene.setViewportClearMode(false, false, _sSerial::_sColor8(0, 0, 0, 255));
        fonts.initialize(1, 16);

        system = NuvoVelotraSystem::initialize(1, &world.game.scene, nullptr, 4096);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(system->addSceneManager(&world.layout.scene, &fonts, false, kLayoutCameraId));
        ASSERT_TRUE(layoutgen::registerTestModules(system->getMomentumServer()));
    }

    void TearDown() override
    {
        trunk.reset();
        if (data && data->GetResourcePtr(0) != nullptr)
            data->DetachResource(0, 1);
        data.reset();
        if (NuvoVelotraSystem::_pInstance == system)
            NuvoVelotraSystem::_pInstance = nullptr;
        delete system;
        system = nullptr;
        fonts.terminate();
        world.end();
        layoutgen::setCallRecording(true);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Loads the layout and its resources (at once) and starts its trunk.
    void start()
    {
        vld = std::make_unique<Loaded>(layoutgen::writeVld(playVld()));
        vlr = std::make_unique<Loaded>(layoutgen::writeVlr(playResources()));
        data = std::make_unique<VlkDataInst>(vld->chunk(), vld->size, false);
        ASSERT_EQ(data->GetTrunkDataNum(), 1u);
        ASSERT_EQ(data->AttachResource(vlr->chunk(), vlr->size, 0), 1u);
        for (uint32_t i = 0; i < kSLOTS; ++i)
            ASSERT_NE(data->GetResourcePtr(i), nullptr) << "slot " << i;
        // The leaf controls' bands: the camera stands 10 away, well inside the near distance
        // (squared), so every batch makes its near count.
        ASSERT_TRUE(data->SetCurrentTrunkData(0));
        for (uint32_t b = 0; b < 3; ++b) {
            ASSERT_TRUE(data->SetCurrentBranchData(b));
            for (uint32_t l = 0; data->SetCurrentLeafData(l); ++l) {
                _vldLeafControl* control = data->_pCurrentLeaf;
                control->nearDistance = 400.0f;
                control->farDistance = 900.0f;
                // One batch: interval 0 on the first level, a negative one below it.
                control->interval = b == kBRANCH_MODELS && l == 1 ? -1.0f : 0.0f;
            }
        }
        ASSERT_TRUE(data->SetCurrentBranchData(kBRANCH_QUADS) && data->SetCurrentLeafData(1));
        data->_pCurrentLeaf->interval = kInterval;

        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr), 1);
    }

    // One frame as the game runs it: the update phase, the trunk drawing bracketed by the layout
    // system, the engine's draw phase.
    void frame()
    {
        trunk->ServerExec(1.0f);
        system->preTrunkDraw();
        trunk->ServerDraw();
        trunk->ServerPostExec();
        system->postTrunkDraw();
        _sScene::execute();
        ++played;
    }

    void playTo(int n)
    {
        while (played < n)
            frame();
    }

    // The window pixel that world point p falls on through the layout's camera.
    uint32_t pixelAt(const _sVector3d& p) const
    {
        return gltest::pixelThrough(*slotAs<OvCamera>(*data, kSLOT_CAMERA)->GetEngineCamera(), p);
    }

    // White at that alpha over the grey background.
    static uint32_t whiteOverGrey(float alpha)
    {
        const uint32_t c = uint32_t(alpha * 255.0f + (1.0f - alpha) * 64.0f + 0.5f);
        return 0xFF000000u | c << 16 | c << 8 | c;
    }

    scenedbtest::SceneTableScope sceneTable;
    ShaderScope shaders;
    layoutgltest::GameScene world;
    _sFontManager fonts;
    NuvoVelotraSystem* system = nullptr;
    std::unique_ptr<Loaded> vld;
    std::unique_ptr<Loaded> vlr;
    std::unique_ptr<VlkDataInst> data;
    std::unique_ptr<VlkTrunk> trunk;
    int played = 0;
};

// Whether a quad leaf made at frame m is drawn in frame n: 30 frames from m, the last one's post
// step ending it; none from the branch's end at 60.
bool quadLives(int m, int n)
{
    return m <= n && n <= m + int(kLife) - 1 && n < int(kQuadBranchEnd);
}

TEST_F(LayoutPlay, LeavesAreMadeMoveFadeAndGoAndTheTrunkEnds)
{
    start();
    OvCamera* camera = slotAs<OvCamera>(*data, kSLOT_CAMERA);
    ASSERT_NE(camera->GetEngineCamera(), nullptr);
    EXPECT_EQ(world.layout.scene.getAttachedCamera(), camera->GetEngineCamera())
        << "the layout's camera";
    EXPECT_EQ(world.game.scene.getAttachedCamera(), &world.game.camera)
        << "the game's camera stays";

    // Batches of the quad branch: frames 1, 11, 21, ...; a quad made at frame m has counter
    // n - m at frame n: x = 0.1 (n - m), alpha 1 - 0.025 (n - m).
    const int batches[] = {1, 11, 21, 31, 41, 51};
    const int frames[] = {1, 11, 25, 30, 31, 45, 59};
    for (int n : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        playTo(n);
        EXPECT_EQ(system->getSceneManager(0), &world.game.scene);
        EXPECT_EQ(system->getSceneManager(1), &world.layout.scene);
        EXPECT_EQ(system->getFontManager(1), &fonts);
        EXPECT_EQ(OvEnv::get(kLayoutManager)->GetFontManager(), &fonts);
        EXPECT_EQ(g_pEnv, OvEnv::get(kLayoutManager)) << "the camera leaf chose the manager";
        int held = 0;
        for (int m : batches) {
            if (m > n)
                continue;
            SCOPED_TRACE(testing::Message() << "made at frame " << m);
            const float c = float(n - m);
            const float x = kSpeed * c;
            // Still held after this frame's post step, which ends the life at clock 30.
            held += quadLives(m, n) && float(n - m + 1) < kLife;
            if (quadLives(m, n)) {
                const float alpha = kAlphaFrom + (kAlphaTo - kAlphaFrom) * c / kFadeTime;
                EXPECT_TRUE(colourNear(pixelAt({x, 0.0f, 0.0f}), whiteOverGrey(alpha), 6));
                EXPECT_TRUE(colourNear(pixelAt({x + 0.2f, 0.2f, 0.0f}), whiteOverGrey(alpha), 6));
                EXPECT_TRUE(colourNear(pixelAt({x + 0.5f, 0.0f, 0.0f}), kGrey)) << "beside it";
            } else if (x < 3.5f) { // further right is outside the view
                EXPECT_TRUE(colourNear(pixelAt({x, 0.0f, 0.0f}), kGrey)) << "gone after its life";
            }
        }
        EXPECT_EQ(leafCount(*trunk, kBRANCH_QUADS, 1, _vlkLeafStatus::kKIND_QUAD), held);
        EXPECT_EQ(leafCount(*trunk, kBRANCH_QUADS, 0, _vlkLeafStatus::kKIND_CAMERA), 1);
        // The model leaf and its child, placed relative to it.
        EXPECT_TRUE(colourNear(pixelAt({-3.0f, -2.0f, 0.0f}), kWhite)) << "the model leaf";
        EXPECT_TRUE(colourNear(pixelAt({-1.0f, -2.0f, 0.0f}), kWhite)) << "its child";
        EXPECT_TRUE(colourNear(pixelAt({-2.0f, -2.0f, 0.0f}), kGrey)) << "between them";
        EXPECT_EQ(leafCount(*trunk, kBRANCH_MODELS, 0, _vlkLeafStatus::kKIND_MODEL), 1);
        const _vlkLeaf* parent = trunk->GetBranchAt(kBRANCH_MODELS)->status.leafTable[0];
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(parent->status.child, nullptr) << "the child hangs under its parent";
        EXPECT_EQ(parent->status.child->status.next, nullptr) << "one batch of one";
        // The chained branch waits for the quad branch's end.
        EXPECT_EQ(trunk->GetBranchAt(kBRANCH_CHAINED), nullptr);
        EXPECT_TRUE(colourNear(pixelAt({-3.0f, 2.0f, 0.0f}), kGrey));
        EXPECT_EQ(trunk->IsEnd(), 0);
    }

    // The quad branch ends at 60 with its leaves; its chain starts the third branch.
    playTo(61);
    EXPECT_EQ(trunk->GetBranchAt(kBRANCH_QUADS), nullptr);
    ASSERT_NE(trunk->GetBranchAt(kBRANCH_CHAINED), nullptr);
    EXPECT_EQ(leafCount(*trunk, kBRANCH_CHAINED, 0, _vlkLeafStatus::kKIND_QUAD), 1);
    EXPECT_TRUE(colourNear(pixelAt({-3.0f, 2.0f, 0.0f}), kWhite)) << "the chained branch's quad";
    for (int m : batches) {
        if (kSpeed * float(61 - m) < 3.5f) {
            EXPECT_TRUE(colourNear(pixelAt({kSpeed * float(61 - m), 0.0f, 0.0f}), kGrey)) << m;
        }
    }
    EXPECT_TRUE(colourNear(pixelAt({-3.0f, -2.0f, 0.0f}), kWhite)) << "the model leaf plays on";

    // Length 120: the trunk ends after its 120th frame and draws nothing more.
    playTo(119);
    EXPECT_EQ(trunk->IsEnd(), 0);
    EXPECT_TRUE(colourNear(pixelAt({-3.0f, 2.0f, 0.0f}), kWhite));
    playTo(120);
    EXPECT_EQ(trunk->IsEnd(), 1);
    playTo(121);
    EXPECT_EQ(trunk->IsEnd(), 1);
    for (const _sVector3d& p : {_sVector3d{-3.0f, -2.0f, 0.0f}, _sVector3d{-1.0f, -2.0f, 0.0f},
                                _sVector3d{-3.0f, 2.0f, 0.0f}, _sVector3d{0.0f, 0.0f, 0.0f}})
        EXPECT_TRUE(colourNear(pixelAt(p), kGrey));
    EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Release: the trunk, then the resources; two deletion checks take every wrapper and GL
    // object.
    GlNames names;
    addNames(names, slotAs<OvModel>(*data, kSLOT_MODEL)->GetSceneDatabase());
    addNames(names, slotAs<OvTexture>(*data, kSLOT_TEXTURE)->GetSceneDatabase());
    ASSERT_FALSE(names.buffers.empty());
    ASSERT_EQ(names.textures.size(), 2u);
    ASSERT_EQ(liveCount(names), int(names.buffers.size() + names.textures.size()));
    trunk.reset();
    EXPECT_EQ(data->DetachResource(0, 1), 1);
    for (uint32_t i = 0; i < kSLOTS; ++i)
        EXPECT_EQ(data->GetResourcePtr(i), nullptr) << "slot " << i;
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u) << "a wrapper is left";
    EXPECT_EQ(liveCount(names), 0) << "GL textures or buffers are left";
    data.reset();
    EXPECT_EQ(world.game.scene.getAttachedCamera(), &world.game.camera);
}

} // namespace layoutplaygltest
