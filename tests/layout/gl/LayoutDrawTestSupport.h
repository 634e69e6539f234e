#pragma once
// What the layout's drawing tests share. LayoutFrameTest: the adaptor's immediate primitives over
// one scene frame, the default environment on its manager, seen orthographically at one world unit
// a pixel from z 10 with the origin at the window's centre, and one texture of the test's texels
// set on it; a frame's update phase makes the environment current, its draw queues the
// environment's release step, which the draw phase runs after every packet. The object view:
// layout objects in perspective through the default environment. GameScene: the game's manager
// and the layout's own one over it, as a layout plays in the game. And the drawn resources: scene
// streams of quad models and of a plain texture, and a data instance's resources as what they
// are.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/system/sSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/TexelTexture.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/scenegen/SceneGen.h"

namespace layoutgltest {

// The adaptor's side of a layout drawing test's TearDown: the texture, the environments and the
// containers go, and the immediate primitive's current type and transparency are put back.
inline void endLayoutAdaptor(OvTexture* texture)
{
    if (texture)
        texture->Destroy();
    OvEnv::TerminateOvEnv();
    OvContainer::Terminate();
    OvPrimitive::uCurrentPrimitiveType = 4;
    OvPrimitive::bCurrentTransparent = 1;
}

// The background of the object view and of the layout's own manager.
constexpr uint32_t kLayoutGrey = 0xFF404040u;

class LayoutFrameTest : public gltest::SceneFrameTest
{
protected:
    static constexpr uint32_t kManagerIndex = 7;
    static constexpr uint32_t kBackground = 0xFF000000u;
    static constexpr int kHalf = int(gltest::kWindowWidth) / 2;

    // SetUp: the frame, 16 containers, the environment and a texture of textureSize squared
    // texels (0xAARRGGBB, row by row from v 0).
    void startLayoutFrame(uint32_t textureSize, std::vector<uint32_t> texels)
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kManagerIndex, kBackground, 1 << 18, 2048));
        OvContainer::Init(16);
        m_frame.lookFrom({0, 0, 10}, {0, 0, 0});
        m_frame.pixelOrtho(1.0f, 100.0f);
        OvEnv::createOvEnv(&m_frame.scene, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
        m_database = gltest::texelScene(textureSize, std::move(texels));
        ASSERT_NE(m_database, nullptr);
        m_texture = new OvTexture(m_database, false);
        ASSERT_NE(m_texture->GetSurface(0), nullptr);
        g_pEnv->SetTexture(m_texture, 0);
    }

    void TearDown() override
    {
        expectNoGlError();
        endLayoutAdaptor(m_texture);
        endFrame();
        if (m_database)
            m_database->destroy();
    }

    // A frame's update phase: the manager begins its list and the environment becomes current.
    void beginFrame()
    {
        m_frame.beginUpdate();
        OvEnv::setCurrent(0);
    }

    // The trunk's draw queues the release step; the draw phase runs every packet.
    void drawFrame()
    {
        ASSERT_EQ(g_pEnv->AddCallback(), 1);
        gltest::drawPhase();
    }

    _sSerial::_sSceneDatabase* m_database = nullptr;
    OvTexture* m_texture = nullptr;
};

// The view of the tests that draw layout objects: the default environment on scene manager index,
// seen in perspective from 10 in front of the origin on grey, with 64 containers. For SetUp, under
// ASSERT_NO_FATAL_FAILURE.
inline void startObjectView(gltest::SceneFrame& view, uint32_t index)
{
    ASSERT_TRUE(view.start(index));
    view.clearTo(kLayoutGrey);
    view.lookFrom({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    view.camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
    OvEnv::createOvEnv(&view.scene, true, 0);
    ASSERT_NE(g_pEnv, nullptr);
    OvContainer::Init(64);
}

// For TearDown, once the objects are gone.
inline void endObjectView(gltest::SceneFrame& view)
{
    OvContainer::Terminate();
    OvEnv::TerminateOvEnv();
    view.end();
    _sScene::executeEnd();
}

// The game's scene manager, its camera 20 in front of the origin in perspective, and the layout's
// own manager drawing over it on grey without a camera of its own, with one worker thread for the
// jobs of background loads. start() in SetUp, end() in TearDown after the layout's own clean-up.
struct GameScene
{
    static constexpr uint32_t kGameManager = 30;   // the default environment's
    static constexpr uint32_t kLayoutManager = 31; // the layout's

    void start()
    {
        gltest::startWorkBuffer(1 << 16, 64);
        savedPool = _sSystem::pThreadPool;
        ASSERT_TRUE(pool.initialize(1));
        _sSystem::pThreadPool = &pool;
        game.lookFrom({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f});
        game.camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
        ASSERT_TRUE(game.start(kGameManager));
        ASSERT_TRUE(layout.start(kLayoutManager, false));
        layout.clearTo(kLayoutGrey);
    }

    void end()
    {
        game.end();
        layout.end();
        _sScene::executeEnd();
        gltest::endWorkBuffer();
        pool.waitIdle(5000);
        _sSystem::pThreadPool = savedPool;
    }

    dravik::ThreadPool pool;
    dravik::ThreadPool* savedPool = nullptr;
    gltest::SceneFrame game;
    gltest::SceneFrame layout;
};

// The scene stream of a model of one bone carrying a flat quad of colour (0xAARRGGBB) from (x0, y0)
// to (x1, y1), lit without lights, so that it shows its colour.
inline layoutgen::Bytes quadModelStream(const char* name, float x0, float y0, float x1, float y1,
                                        uint32_t colour)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.bones = 1;
    scenegen::BoneLook root;
    root.shapeHeader = 0;
    spec.boneLooks = {root};
    spec.shapeLooks = {scenegen::flatQuad(x0, y0, x1, y1, false, colour)};
    spec.stateShaderNames = {"s_L"};
    return scenegen::writeScene(spec);
}

// The scene of a model of three bones: on bone 1 a quad 2 wide and 2 high around (texturedX, 0)
// showing the 2 x 2 texture of texels (rows from the bottom), on bone 2 a flat white one around
// (flatX, 0), bone 0 carrying nothing; lit without lights, so that each shows its state colour
// (times its texture).
inline scenegen::SceneSpec twoQuadScene(const char* name, float texturedX, float flatX,
                                        std::vector<uint32_t> texels)
{
    auto quad = [](float x, bool textured) {
        return scenegen::flatQuad(x - 1.0f, -1.0f, x + 1.0f, 1.0f, textured, 0xFFFFFFFFu);
    };
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 2;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.textureTexels = {std::move(texels)};
    spec.bones = 3;
    spec.shapeLooks = {quad(texturedX, true), quad(flatX, false)};
    spec.stateShaderNames = {"s_L_T", "s_L"};
    scenegen::BoneLook root, textured, flat;
    textured.shapeHeader = 0;
    flat.shapeHeader = 1;
    spec.boneLooks = {root, textured, flat};
    return spec;
}

// The scene stream of one 2 x 2 texture of colour and nothing else.
inline layoutgen::Bytes plainTextureStream(const char* name, uint32_t colour)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 0;
    spec.bones = 0;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.textureTexels = {{colour, colour, colour, colour}};
    return scenegen::writeScene(spec);
}

// The resource in slot of a data instance as the wrapper it is.
template <class T>
T* slotAs(const VlkDataInst& data, uint32_t slot)
{
    return static_cast<T*>(static_cast<OvContainer*>(data.GetResourcePtr(slot)));
}

} // namespace layoutgltest
