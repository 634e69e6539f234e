// A layout made by our own writer, loaded with its resources and drawn from: the resource chunk
// (a model, a texture-only scene database, an animation database, a text table, two cameras, and
// a scene database that imports from one attached after it) is attached at once, and through
// background jobs on the engine's worker pool polled once a frame with a time limit. A model
// instance under the layout's own camera and a 2D strip with the texture resource in blend mode 4
// are drawn through a scene manager and read back; the release step empties the primitive pool;
// detaching and two deletion checks leave no wrapper and no GL texture or buffer, and the game's
// camera is untouched.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "anim/AnimDatabase.h"
#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/SarithTextTable.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tools/scenegen/SceneGen.h"

// Named rather than anonymous: unity batches put other drawing tests' helpers beside these.
namespace layoutattachgltest {

using _sSerial::_sSceneDatabase;
using _sSerial::_sVector3d;
using gltest::colourNear;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

const uint32_t kGrey = 0xFF404040u;
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kWhite = 0xFFFFFFFFu;
// Red added to the grey background.
const uint32_t kRedOnGrey = 0xFFFF4040u;

// The layout's own scene manager, camera group 1; the game's has group 2.
constexpr uint32_t kLayoutManager = layoutgltest::GameScene::kLayoutManager;
constexpr float kModelX = -2.0f; // the model: a flat white quad 2 wide around (-2, 0)
constexpr float kStripX = 2.0f;  // the strip: 2 wide around (2, 0)

// Slots of the fixture's resource chunk.
enum Slot : uint32_t {
    kSLOT_MODEL,
    kSLOT_TEXTURE,
    kSLOT_MOTION,
    kSLOT_TABLE,
    kSLOT_CAMERA,
    kSLOT_GAME_CAMERA,
    kSLOT_IMPORTER,
    kSLOT_BASE,
    kSLOTS
};

std::vector<layoutgen::ResourceDesc> fixtureResources()
{
    layoutgen::CameraDesc layoutCamera;
    layoutCamera.name = "layoutCamera";
    layoutCamera.cameraId = 1;
    layoutCamera.position[2] = 10.0f;
    layoutCamera.fovY = 45.0f;
    layoutCamera.nearClip = 1.0f;
    layoutCamera.farClip = 100.0f;
    layoutCamera.width = kWindowWidth;
    layoutCamera.height = kWindowHeight;
    layoutgen::CameraDesc gameSide = layoutCamera;
    gameSide.name = "gameSide";
    gameSide.cameraId = 2;
    gameSide.position[2] = 50.0f;
    return {
        {"model",
         layoutgltest::quadModelStream("attachModel", kModelX - 1.0f, -1.0f, kModelX + 1.0f, 1.0f,
                                       kWhite),
         200},
        {"texture", layoutgltest::plainTextureStream("attachTexture", kRed), 201},
        {"motion", layoutgen::motionStream("attachMotion", 60), 202},
        {"table", layoutgen::textTableStream(layoutgen::basicTextTable()), 203},
        {"layoutCamera", layoutgen::cameraStream(layoutCamera), 204},
        {"gameSide", layoutgen::cameraStream(gameSide), 205},
        // Attached before the database it imports from.
        {"importer", layoutgen::importingSceneStream("attachImporter", "attachBase"), 206},
        {"base", layoutgen::exportingSceneStream("attachBase"), 207},
    };
}

using Loaded = layoutgen::AlignedImage;

using gltest::addNames;
using gltest::GlNames;
using gltest::liveCount;

using layoutgltest::slotAs;

class LayoutAttach : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        ASSERT_NO_FATAL_FAILURE(world.start());
        gameView = world.game.camera.mView;
        OvContainer::Init(64);
        OvEnv::createOvEnv(&world.game.scene, true, 2);
        OvEnv::createOvEnv(&world.layout.scene, false, 1);
    }

    void TearDown() override
    {
        OvContainer::DeleteAll();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        if (OvEnv::g_pSceneDatabaseMap)
            OvEnv::g_pSceneDatabaseMap->clear();
        pelo::AnimDatabase::terminate();
        world.end();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // One frame of the layout's scene manager: whatever was queued since the last one is drawn.
    void frame()
    {
        _sScene::execute();
        world.layout.scene.beginPacketList();
    }

    // Attaches the fixture; in background mode polls the jobs once a frame for up to ten
    // seconds, then registers their results.
    void attach(VlkDataInst& data, Loaded& vlr)
    {
        ASSERT_EQ(data.AttachResource(vlr.chunk(), vlr.size, 0), 1u);
        if (!GetParam())
            return;
        EXPECT_EQ(data.GetResourcePtr(kSLOT_MODEL), nullptr) << "waits for its job";
        EXPECT_EQ(data.GetResourcePtr(kSLOT_MOTION), nullptr) << "waits for its job";
        EXPECT_NE(data.GetResourcePtr(kSLOT_TABLE), nullptr) << "made at once";
        EXPECT_EQ(data.GetLoadObj()._sceneNum, 4u);
        EXPECT_EQ(data.GetLoadObj()._animNum, 1u);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int frames = 0;
        while (!data.GetLoadObj().isFinished() && std::chrono::steady_clock::now() < limit) {
            frame();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(data.GetLoadObj().isFinished())
            << "jobs still running after " << frames << " frames";
        data.registResources();
    }

    scenedbtest::SceneTableScope sceneTable;
    ShaderScope shaders;
    layoutgltest::GameScene world;
    decltype(_sCamera::mView) gameView{};
};

TEST_P(LayoutAttach, LoadsDrawsAndReleasesEverything)
{
    Loaded vld(layoutgen::writeVld(layoutgen::basicVld()));
    Loaded vlr(layoutgen::writeVlr(fixtureResources()));
    auto data = std::make_unique<VlkDataInst>(vld.chunk(), vld.size, GetParam());
    ASSERT_NE(data->GetTrunkDataNum(), 0u);
    attach(*data, vlr);

    const uint32_t kinds[kSLOTS] = {VlkDataInst::kKIND_OMDL, VlkDataInst::kKIND_OTXR,
                                    VlkDataInst::kKIND_OMTN, VlkDataInst::kKIND_OSFT,
                                    VlkDataInst::kKIND_OCMR, VlkDataInst::kKIND_OCMR,
                                    VlkDataInst::kKIND_OTXR, VlkDataInst::kKIND_OTXR};
    for (uint32_t i = 0; i < kSLOTS; ++i) {
        ASSERT_NE(data->GetResourcePtr(i), nullptr) << "slot " << i;
        EXPECT_EQ(data->GetResourceKind(i), kinds[i]) << "slot " << i;
    }
    OvModel* model = slotAs<OvModel>(*data, kSLOT_MODEL);
    OvTexture* texture = slotAs<OvTexture>(*data, kSLOT_TEXTURE);
    ASSERT_TRUE(model->GetSceneDatabase()->isInitialized());
    ASSERT_TRUE(texture->GetSceneDatabase()->isInitialized());
    EXPECT_EQ(slotAs<OvMotion>(*data, kSLOT_MOTION)->GetMaxMotionFrame(), 60.0f);
    EXPECT_EQ(slotAs<OvSarithFont>(*data, kSLOT_TABLE)->GetTextTable()->getTextCount(), 3);
    // The importer was registered first and waited; the base's registration completed it.
    _sSceneDatabase* importer = slotAs<OvTexture>(*data, kSLOT_IMPORTER)->GetSceneDatabase();
    _sSceneDatabase* base = slotAs<OvTexture>(*data, kSLOT_BASE)->GetSceneDatabase();
    EXPECT_TRUE(importer->isDependencyComplete());
    EXPECT_EQ(importer->getState(0)->texture[0], base->getTexture(0));
    EXPECT_TRUE(OvEnv::g_pSceneDatabaseMap == nullptr || OvEnv::g_pSceneDatabaseMap->empty());

    // The layout's camera got an engine camera of its own and became the layout manager's; the
    // camera of the game's manager adopted the game's camera.
    OvCamera* layoutCamera = slotAs<OvCamera>(*data, kSLOT_CAMERA);
    ASSERT_NE(layoutCamera->GetEngineCamera(), nullptr);
    EXPECT_TRUE(layoutCamera->OwnsEngineCamera());
    EXPECT_EQ(world.layout.scene.getAttachedCamera(), layoutCamera->GetEngineCamera());
    EXPECT_EQ(world.game.scene.getAttachedCamera(), &world.game.camera);

    // Draw: the model through an instance, the strip with the texture in blend mode 4.
    OvEnv::setCurrent(kLayoutManager);
    ASSERT_EQ(g_pEnv, OvEnv::get(kLayoutManager));
    world.layout.scene.beginPacketList();
    auto* object = new OvObject3D(model, nullptr);
    object->Draw();
    g_pEnv->GetAttribute()->blendMode = 4;
    g_pEnv->SetTexture(texture, 0);
    const _sSerial::_sColor8 white(0xFF, 0xFF, 0xFF, 0xFF);
    const OvTextureVertex strip[4] = {
        {kStripX - 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, white},
        {kStripX + 1.0f, -1.0f, 0.0f, 1.0f, 0.0f, white},
        {kStripX - 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, white},
        {kStripX + 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, white},
    };
    EXPECT_EQ(OvPolygon2DDrawStrip(strip, 4, 0), 1);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 1u);
    // What a trunk's draw does after its modules: queue the environment's release step.
    EXPECT_EQ(g_pEnv->AddCallback(), 1);
    _sScene::execute();
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u) << "the release step emptied the pool";

    const _sCamera& eye = *layoutCamera->GetEngineCamera();
    EXPECT_TRUE(colourNear(gltest::pixelThrough(eye, {kModelX, 0.0f, 0.0f}), kWhite))
        << "the model";
    EXPECT_TRUE(colourNear(gltest::pixelThrough(eye, {kStripX, 0.0f, 0.0f}), kRedOnGrey, 6))
        << "the strip, added to the background";
    EXPECT_TRUE(colourNear(gltest::pixelThrough(eye, {0.0f, 0.0f, 0.0f}), kGrey)) << "between them";
    EXPECT_TRUE(colourNear(gltest::pixelThrough(eye, {kStripX, 1.5f, 0.0f}), kGrey))
        << "above the strip";
    g_pEnv->SetTexture(nullptr, 0);
    *g_pEnv->GetAttribute() = OvAttribute();

    // Release: the instance, then every resource; two deletion checks take them all.
    GlNames names;
    addNames(names, model->GetSceneDatabase());
    addNames(names, texture->GetSceneDatabase());
    ASSERT_FALSE(names.buffers.empty());
    ASSERT_EQ(names.textures.size(), 2u);
    ASSERT_EQ(liveCount(names), int(names.buffers.size() + names.textures.size()));
    object->Destroy();
    EXPECT_EQ(data->DetachResource(0, 1), 1);
    for (uint32_t i = 0; i < kSLOTS; ++i)
        EXPECT_EQ(data->GetResourcePtr(i), nullptr) << "slot " << i;
    OvContainer::DeleteCheck();
    EXPECT_EQ(liveCount(names), int(names.buffers.size() + names.textures.size()))
        << "GL objects went in the frame they were given up";
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u) << "a wrapper is left";
    EXPECT_EQ(liveCount(names), 0) << "GL textures or buffers are left";
    data.reset();

    // The game's camera: still attached to its manager and not moved.
    EXPECT_EQ(world.game.scene.getAttachedCamera(), &world.game.camera);
    EXPECT_EQ(std::memcmp(&world.game.camera.mView, &gameView, sizeof gameView), 0);

    // Nothing of the layout is drawn any more.
    frame();
    _sScene::execute();
    EXPECT_TRUE(colourNear(gltest::pixelThrough(eye, {kModelX, 0.0f, 0.0f}), kGrey));
}

INSTANTIATE_TEST_SUITE_P(AtOnceAndInTheBackground, LayoutAttach, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Background" : "AtOnce";
                         });

} // namespace layoutattachgltest
