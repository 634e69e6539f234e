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
#include "tests/engine/gl/ShaderScope.h"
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

constexpr uint32_t kGameManager = 30;   // the game's scene manager: default environment, group 2
constexpr uint32_t kLayoutManager = 31; // the layout's own scene manager, group 1
constexpr float kModelX = -2.0f;        // the model: a flat white quad 2 wide around (-2, 0)
constexpr float kStripX = 2.0f;         // the strip: 2 wide around (2, 0)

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

layoutgen::Bytes modelStream()
{
    scenegen::SceneSpec spec;
    spec.name = "attachModel";
    spec.textures = 1;
    spec.textureSize = 2;
    spec.bones = 1;
    scenegen::BoneLook root;
    root.shapeHeader = 0;
    spec.boneLooks = {root};
    spec.shapeLooks = {
        scenegen::flatQuad(kModelX - 1.0f, -1.0f, kModelX + 1.0f, 1.0f, false, kWhite)};
    spec.stateShaderNames = {"s_L"};
    return scenegen::writeScene(spec);
}

layoutgen::Bytes textureStream()
{
    scenegen::SceneSpec spec;
    spec.name = "attachTexture";
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.textureTexels = {{kRed, kRed, kRed, kRed}};
    return scenegen::writeScene(spec);
}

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
        {"model", modelStream(), 200},
        {"texture", textureStream(), 201},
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

template <class T>
T* slotAs(const VlkDataInst& data, uint32_t slot)
{
    return static_cast<T*>(static_cast<OvContainer*>(data.GetResourcePtr(slot)));
}

class LayoutAttach : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        gltest::clearGlErrors();
        ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
        _sPrimitive::initializeWorkBuffer(1 << 16, 64);
        savedPool = _sSystem::pThreadPool;
        ASSERT_TRUE(pool.initialize(1));
        _sSystem::pThreadPool = &pool;

        gameCamera.vEye = {0.0f, 0.0f, 20.0f};
        gameCamera.vTarget = {0.0f, 0.0f, 0.0f};
        gameCamera.setLookAt();
        gameCamera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
        gameView = gameCamera.mView;
        ASSERT_TRUE(game.initialize(kGameManager));
        game.attachCamera(&gameCamera);
        ASSERT_TRUE(layout.initialize(kLayoutManager));
        layout.setViewport(0, 0, kWindowWidth, kWindowHeight);
        layout.setViewportClearMode(true, true, _sSerial::_sColor8(0x40, 0x40, 0x40, 255));
        OvContainer::Init(64);
        OvEnv::createOvEnv(&game, true, 2);
        OvEnv::createOvEnv(&layout, false, 1);
    }

    void TearDown() override
    {
        OvContainer::DeleteAll();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        if (OvEnv::g_pSceneDatabaseMap)
            OvEnv::g_pSceneDatabaseMap->clear();
        pelo::AnimDatabase::terminate();
        game.terminate();
        layout.terminate();
        _sScene::executeEnd();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        pool.waitIdle(5000);
        _sSystem::pThreadPool = savedPool;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // One frame of the layout's scene manager: whatever was queued since the last one is drawn.
    void frame()
    {
        _sScene::execute();
        layout.beginPacketList();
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

    // The window pixel that world point p falls on through camera c.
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

    scenedbtest::SceneTableScope sceneTable;
    ShaderScope shaders;
    dravik::ThreadPool pool;
    dravik::ThreadPool* savedPool = nullptr;
    _sCamera gameCamera;
    decltype(_sCamera::mView) gameView{};
    _sSceneManager game;
    _sSceneManager layout;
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
    EXPECT_EQ(layout.getAttachedCamera(), layoutCamera->GetEngineCamera());
    EXPECT_EQ(game.getAttachedCamera(), &gameCamera);

    // Draw: the model through an instance, the strip with the texture in blend mode 4.
    OvEnv::setCurrent(kLayoutManager);
    ASSERT_EQ(g_pEnv, OvEnv::get(kLayoutManager));
    layout.beginPacketList();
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
    EXPECT_TRUE(colourNear(pixelAt(eye, {kModelX, 0.0f, 0.0f}), kWhite)) << "the model";
    EXPECT_TRUE(colourNear(pixelAt(eye, {kStripX, 0.0f, 0.0f}), kRedOnGrey, 6))
        << "the strip, added to the background";
    EXPECT_TRUE(colourNear(pixelAt(eye, {0.0f, 0.0f, 0.0f}), kGrey)) << "between them";
    EXPECT_TRUE(colourNear(pixelAt(eye, {kStripX, 1.5f, 0.0f}), kGrey)) << "above the strip";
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
    EXPECT_EQ(game.getAttachedCamera(), &gameCamera);
    EXPECT_EQ(std::memcmp(&gameCamera.mView, &gameView, sizeof gameView), 0);

    // Nothing of the layout is drawn any more.
    frame();
    _sScene::execute();
    EXPECT_TRUE(colourNear(pixelAt(eye, {kModelX, 0.0f, 0.0f}), kGrey));
}

INSTANTIATE_TEST_SUITE_P(AtOnceAndInTheBackground, LayoutAttach, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Background" : "AtOnce";
                         });

} // namespace layoutattachgltest
