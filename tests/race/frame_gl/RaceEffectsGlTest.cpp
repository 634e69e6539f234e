// The start countdown and the time-extended notice drawn for real from their effect files
// (written by tools/scenegen: a 4 x 4 texture whose quarters are red, green, blue and white),
// queued into the 2D screen's scene manager by the race's effect tasks and read back at the
// window's centre.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/cPrimitive.h"
#include "engine/system/sSystem.h"
#include "race/effect/cEffStartCount.h"
#include "race/effect/cEffTimeExtended.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/race/frame_gl/EffectTexture.h"
#include "tools/scenegen/SceneGen.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kSCREEN = 4;
using race_gl::dominant;
using race_gl::quarterTexels;

class RaceEffectsGl : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kSCREEN, kBackground, 1 << 16, 64));
        cPrimitive::initialize();
        _sSystem::ulWindowSizeX = gltest::kWindowWidth;
        _sSystem::ulWindowSizeY = gltest::kWindowHeight;
        // The effect files where the race looks for them, under a folder of our own.
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / ("race_effects_gl_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "data" / "EFFECT");
        scenegen::SceneSpec spec;
        spec.textures = 1;
        spec.textureSize = 4;
        spec.mipLevels = 1;
        spec.textureFormat = scenegen::TEXTURE_RGBA8;
        spec.textureTexels = {quarterTexels()};
        const scenegen::Bytes bytes = scenegen::writeScene(spec);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(scenegen::writeFile((m_folder / "data/EFFECT/RAC020_start_countdown_lm.efo").string(), bytes));
        ASSERT_TRUE(scenegen::writeFile((m_folder / "data/EFFECT/RAC000_notice_time_extended_m.efo").string(), bytes));
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override
    {
        expectNoGlError();
        cEffStartCount::unloadResource();
        cEffTimeExtended::unloadResource();
        cPrimitive::terminate();
        endFrame();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    // Draws the task's frame n (after n ticks) alone and reads a pixel (top-left origin),
    // the window's centre by default.
    uint32_t centreAfter(cPetitTask& task, int n, int y = int(gltest::kWindowHeight / 2))
    {
        for (int i = 0; i < n; ++i)
            task.onTick();
        m_frame.beginUpdate();
        task.onDraw();
        gltest::drawPhase();
        return gltest::readPixelTopLeft(int(gltest::kWindowWidth / 2), y);
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

} // namespace

TEST_F(RaceEffectsGl, EachDigitAndTheGoShowTheirCellOfTheCountdownTexture)
{
    cEffStartCount::loadResource();
    ASSERT_TRUE(cEffStartCount::isLoaded()) << "the generated effect file did not load";
    ASSERT_NE(cEffStartCount::pTex, nullptr);
    struct Row
    {
        long index;
        int channel;
    };
    // Digit 3 at (0, 0), 2 at (0.5, 0), 1 at (0, 0.5), the go at (0.5, 0.5).
    const Row rows[] = {{3, 0}, {2, 1}, {1, 2}, {0, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        cEffStartCount first(row.index);
        EXPECT_TRUE(gltest::colourNear(centreAfter(first, 0), kBackground)) << "alpha 0 at the first frame";
        cEffStartCount digit(row.index);
        const uint32_t c = centreAfter(digit, 7);
        EXPECT_EQ(dominant(c), row.channel) << std::hex << c;
        EXPECT_GT(std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}), 200u) << "alpha 222 and its ring";
    }
    // The go's end unloads the shared texture.
    { cEffStartCount go(0); }
    EXPECT_FALSE(cEffStartCount::isLoaded());
}

TEST_F(RaceEffectsGl, TheNoticeShowsItsUpperPartAndBlinksAfterThirtyFrames)
{
    cEffTimeExtended::loadResource();
    ASSERT_TRUE(cEffTimeExtended::isLoaded());
    cEffTimeExtended notice;
    // The notice stands 256 pixels down, at this window's bottom edge: read 6 pixels above it.
    // Frame 0: the steady notice (u 0..0.875, v 0..0.4375: red in the window's middle column),
    // the glow over it, the flash (v from 0.5: blue and white) added on top.
    const int y = 250;
    const uint32_t steady = centreAfter(notice, 0, y);
    EXPECT_GT((steady >> 16) & 0xFF, 200u) << std::hex << steady;
    cEffTimeExtended later;
    // Frame 32 has bit 2 clear: the steady notice is off; the faded glow and flash remain.
    const uint32_t off = centreAfter(later, 32, y);
    EXPECT_LT((off >> 16) & 0xFF, (steady >> 16) & 0xFF) << std::hex << off;
}
