// The particle test through an initialized renderer under Xvfb: the smoke and tail-lamp atlas
// composed into its 512 x 256 target and read back while it is current (each placement's
// texture in its rectangle, flipped in v, later placements over earlier ones, the tail lamp's
// alpha alone); and the workbench created on the generated particle scenes, run a few frames
// with the particle job started and stopped by E, and left with its camera slot and scene
// manager 12 as they were.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/sInterface.h"
#include "devtools/ParticleTestTextures.h"
#include "devtools/seqParticleTest.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/ParticleSceneGen.h"
#include "tools/scenegen/SceneGen.h"
#include "ui/race/particles/cParticleExecutor.h"

namespace particle_test_gl {

// The smoke scene's five textures: texture 0 two-toned (its lower rows kLOWER, upper rows
// kUPPER) so that the flip shows; the others one colour each.
constexpr uint32_t kLOWER = 0xFF2040E0u;
constexpr uint32_t kUPPER = 0xFFE04020u;
// Entry 0 is a filler: smokeScene first fills texture 0 with it, then overwrites all of its texels
// with the two tones.
constexpr uint32_t kSMOKE[5] = {0, 0xFF20C020u, 0xFFC0C020u, 0xFF8020C0u, 0xFF20C0C0u};
constexpr uint32_t kSIZE = 8;

// Builds the scene file's bytes in memory; SetUp writes them to the temporary folder. The textures
// are named Smoke0 to Smoke4 in order, so a texture's number is also its index in kSMOKE.
scenegen::Bytes smokeScene()
{
    scenegen::SceneSpec spec;
    spec.name = "SmokeSeparated";
    spec.textures = 5;
    spec.textureSize = kSIZE;
    spec.bones = 0;
    for (uint32_t t = 0; t < 5; ++t) {
        spec.textureNames.push_back("Smoke" + std::to_string(t));
        std::vector<uint32_t> texels(kSIZE * kSIZE, kSMOKE[t]);
        // With kSIZE 8, rows 0 to 3 become kLOWER and rows 4 to 7 kUPPER. A placement that lost
        // its flip would swap the two colours in the cases for smoke 0.
        if (t == 0)
            for (uint32_t y = 0; y < kSIZE; ++y)
                for (uint32_t x = 0; x < kSIZE; ++x)
                    texels[y * kSIZE + x] = y < kSIZE / 2 ? kLOWER : kUPPER;
        spec.textureTexels.push_back(std::move(texels));
    }
    return scenegen::writeScene(spec);
}

// The atlas as read back, bottom row first, 0xAARRGGBB.
std::vector<uint32_t> g_atlas;

// Has the signature of seqParticleTest::s_pAtlasHook and reads whatever frame buffer is current,
// so it has to run while the atlas target is still bound. The result stays in g_atlas for at().
void readAtlas(const _sSceneFrameBuffer*, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    g_atlas.assign(size_t(width) * height, 0);
    // GL returns the bytes in the order R, G, B, A; they are repacked to match the constants
    // above. For example 20 40 E0 FF becomes 0xFF2040E0, which is kLOWER.
    for (size_t i = 0; i < g_atlas.size(); ++i)
        g_atlas[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16
                     | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
}

// Reads one texel, y counted from the bottom: at(64, 192) is element 192 * 512 + 64 = 98368. The
// caller keeps x and y inside the atlas and makes sure that readAtlas has filled it.
uint32_t at(uint32_t x, uint32_t y)
{
    return g_atlas[size_t(y) * ParticleTestTextures::kATLAS_WIDTH + x];
}

// The renderer is made once for the suite and shared by the tests; the folder, file manager, job
// thread, timers and cameras are new for each test and are installed through global pointers.
class ParticleTestGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 2.0f, 10.0f}, {0.0f, 1.0f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 100.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        // A failed ASSERT in here skips the test's body, but TearDown still runs, so TearDown has
        // to cope with a set-up that stopped halfway.
        ASSERT_TRUE(s_suite->made);
        const std::string root = folder.folder();
        ASSERT_TRUE(scenegen::writeParticleFiles(root));
        ASSERT_TRUE(scenegen::writeFile(root + "SmokeSeparated.efo", smokeScene()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        // From here on relative file names resolve in the temporary folder, which is why both sets
        // of files are written first and the old directory is kept for TearDown.
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(1);
        cTimer::_pInstance = &timers;
        cCameraInterface::_pInstance = &cameras;
        ASSERT_GE(cameras.attachMainChannel(), 0);
        seqParticleTest::resetSettings();
        g_atlas.clear();
    }
    void TearDown() override
    {
        // The hook is static and would otherwise stay set for the tests that follow.
        seqParticleTest::s_pAtlasHook = nullptr;
        // A check that fails between a key's press and its release would leave the key set, so the
        // whole list is cleared.
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sSystem::g_isUse_Keyboard = false;
        _sInterface::reset();
        // Done while the job thread, the timers and the file manager are still installed; they are
        // taken away just below.
        cParticleExecutor::collectRetired(true);
        // These pointers refer to members of the fixture, which is destroyed after each test, so
        // none may be left behind.
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        // Empty when SetUp stopped before it had read the directory.
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
        seqParticleTest::resetSettings();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // Runs one frame of 16 ms in a fixed order: input, file work, tick, update, draw. Input comes
    // first, so a key set before the call is polled before the tool's passes run.
    void frame(seqParticleTest& tool)
    {
        ++_sSystem::ulCount;
        clockMs += 16;
        _sInterface::execute(clockMs);
        manager->execute();
        tool.onTick(nullptr);
        r().beginUpdate();
        tool.onUpdate(nullptr);
        r().endUpdate();
        r().beginDraw();
        tool.onDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        // Waits until GL has finished the frame before the primary target is set again.
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCameraInterface cameras;
    uint32_t clockMs = 1000;
};

TEST_F(ParticleTestGl, TheAtlasPlacesEachTextureInItsRectangle)
{
    seqParticleTest tool;
    // Has to be set before combineTexture, which calls it while composing.
    seqParticleTest::s_pAtlasHook = readAtlas;
    ASSERT_TRUE(tool.combineTexture());
    // SetUp empties g_atlas, so this also shows that the hook ran, and it guards the reads through
    // at() below.
    ASSERT_EQ(g_atlas.size(), size_t(512) * 256);
    struct Case
    {
        const char* name;
        uint32_t x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {"1: smoke 1, upper left", 64, 192, kSMOKE[1]},
        {"2: smoke 2, upper middle", 192, 192, kSMOKE[2]},
        // Flipped in v: the texture's upper rows at the bottom of the rectangle.
        {"3: smoke 0, lower middle, bottom", 192, 16, kUPPER},
        {"3: smoke 0, lower middle, top", 192, 112, kLOWER},
        {"4: smoke 3, right half above 5", 448, 192, kSMOKE[3]},
        {"4: smoke 3, right of 5", 448, 64, kSMOKE[3]},
        {"5: smoke 4 over 4's lower left", 320, 64, kSMOKE[4]},
        // Texel (0, 0) over the whole square: the lower colour, never the white fill.
        {"6: one texel of smoke 0, top", 64, 120, kLOWER},
        {"6: away from the lamp's alpha", 100, 60, kLOWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(gltest::colourNear(at(c.x, c.y), c.colour, 2));
    }
    // 7 and 8: the tail lamp's alpha in (0, 0)-(32, 16), the colour of 6 kept. Its band is
    // transparent at its edges and opaque across its middle rows.
    const uint32_t edge = at(16, 0), middle = at(16, 8);
    // The alpha is forced to FF so that the colour alone is compared: 0x102040E0, say, would still
    // pass as kLOWER.
    EXPECT_TRUE(gltest::colourNear(edge | 0xFF000000u, kLOWER, 2)) << std::hex << edge;
    EXPECT_TRUE(gltest::colourNear(middle | 0xFF000000u, kLOWER, 2)) << std::hex << middle;
    EXPECT_LT(edge >> 24, 0x40u) << std::hex << edge;
    EXPECT_GT(middle >> 24, 0xC0u) << std::hex << middle;
    EXPECT_EQ(at(40, 8) >> 24, 0xFFu) << "beyond the lamp's rectangles the alpha is 6's";
    EXPECT_EQ(_sRender::getBoundFrameBufferObject(), 0u) << "the primary frame buffer again";
}

TEST_F(ParticleTestGl, TheWorkbenchRunsItsJobAndLeavesAsItFoundIt)
{
    _sSceneManager* frameManager = _sSceneManager::get(seqParticleTest::kFRAME_MANAGER);
    ASSERT_NE(frameManager, nullptr);
    // Values unlike those the tool sets (0xE6000000 and clearing on), so that the last checks can
    // tell a restored state from one left by the tool.
    frameManager->setBackgroundColor(_sSerial::_sColor8(0xFF102030u));
    frameManager->setEnableClearColor(false);
    cCameraChannel* channel = cameras.getMainChannel();
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    // Counts the occupied slots among the first 16 of the main channel.
    const auto used = [channel] {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += channel->getCamera(i) != nullptr ? 1 : 0;
        return n;
    };
    const int before = used();
    {
        // The inner scope destroys the tool before the checks on what it leaves behind.
        seqParticleTest tool;
        tool.onCreate(nullptr);
        ASSERT_NE(tool.executor, nullptr);
        EXPECT_GE(tool.viewerCameraSlot, 0);
        EXPECT_NE(channel->getCamera(tool.viewerCameraSlot), nullptr);
        EXPECT_EQ(used(), before + 1);
        EXPECT_TRUE(frameManager->isEnableClearColor());
        EXPECT_EQ(frameManager->getBackgroundColor().color, 0xE6000000u);
        // Each key is set for a single frame and cleared before the next, so that one press counts
        // once.
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_F] = 1;
        frame(tool);
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_F] = 0;
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_E] = 1;
        frame(tool);
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_E] = 0;
        EXPECT_TRUE(tool.executor->isStarted());
        // Frames without a key, to run the job for a while between its start and its stop.
        for (int i = 0; i < 5; ++i)
            frame(tool);
        // The same key again: E toggles, so the second press stops the job.
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_E] = 1;
        frame(tool);
        _sSystem::g_ucX11KeyTrgList[seqParticleTest::kKEY_E] = 0;
        EXPECT_FALSE(tool.executor->isStarted());
        // One more frame with the job stopped, before the tool is left.
        frame(tool);
        tool.onExit(nullptr);
        EXPECT_EQ(tool.viewerCameraSlot, -1);
    }
    EXPECT_EQ(used(), before) << "the viewer camera is removed";
    EXPECT_FALSE(frameManager->isEnableClearColor());
    EXPECT_EQ(frameManager->getBackgroundColor().color, 0xFF102030u);
}

} // namespace particle_test_gl
