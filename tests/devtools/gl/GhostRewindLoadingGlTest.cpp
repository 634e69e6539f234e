// The ghost rewind test's loading screen drawn on the 2D screen's scene manager under Xvfb, on
// the two pictures tools/scenegen writes: picture 0 covers the window, picture 1 sits at its
// own 16 x 16 size in the middle (its left half on the left while not mirrored), the bar's
// frame is white and the bar cyan up to the progress.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/base/cTimer.h"
#include "devtools/seqGhostRewindTest.h"
#include "app/cPrimitive.h"
#include "engine/system/X11proc.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/base/cRace.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tools/scenegen/RewindSceneGen.h"

namespace ghost_rewind_loading_gl {

uint32_t rgb(uint32_t argb)
{
    return argb & 0xFFFFFFu;
}

class GhostRewindLoadingGl : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        // The loading screen draws on manager 4, the 2D screen.
        ASSERT_NO_FATAL_FAILURE(startFrame(4, 0xFF000000u, 1 << 16, 64));
        cPrimitive::initialize();
        root = std::filesystem::temp_directory_path()
               / ("rewind_loading_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(scenegen::writeRewindLoadingPictures((root / "data").string()));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cTimer::_pInstance = &timers;
        savedWidth = g_ScreenWidth;
        savedHeight = g_ScreenHeight;
        g_ScreenWidth = int(gltest::kWindowWidth);
        g_ScreenHeight = int(gltest::kWindowHeight);
    }
    void TearDown() override
    {
        expectNoGlError();
        g_ScreenWidth = savedWidth;
        g_ScreenHeight = savedHeight;
        cTimer::_pInstance = nullptr;
        if (files != nullptr)
            ostrel::FileManager::destroy();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        cPrimitive::terminate();
        endFrame();
    }

    // One frame of the loading screen.
    void draw(seqResetYourLife& tool)
    {
        m_frame.beginUpdate();
        tool.drawLoading();
        gltest::drawPhase();
    }
    // The colour at (x, y) from the window's top left.
    static uint32_t at(int x, int y) { return rgb(gltest::readPixelTopLeft(x, y)); }

    std::filesystem::path root;
    std::string savedCwd;
    ostrel::FileManager* files = nullptr;
    cTimer timers;
    int savedWidth = 0, savedHeight = 0;
};

TEST_F(GhostRewindLoadingGl, PictureZeroFillsTheWindowUnderTheBar)
{
    seqResetYourLife tool;
    seqResetYourLife::loadingId = 0;
    tool.loadLoadingPicture(0);
    ASSERT_NE(tool.loadingTexture, nullptr);
    tool.progress = 0.5f;
    tool.progressStep = 0.003f;
    draw(tool);
    EXPECT_EQ(at(128, 200), rgb(scenegen::kRewindPicture1Colour));
    EXPECT_EQ(at(4, 250), rgb(scenegen::kRewindPicture1Colour));
    // x0 = (256 - 640) / 2 = -192: the bar reaches -192 + 320 = 128.
    EXPECT_EQ(at(60, 40), 0x00FFFFu) << "the bar";
    EXPECT_EQ(at(200, 40), rgb(scenegen::kRewindPicture1Colour)) << "past the bar";
    EXPECT_FLOAT_EQ(tool.progress, 0.503f);
}

TEST_F(GhostRewindLoadingGl, PictureOneSitsInTheMiddleAtItsOwnSize)
{
    seqResetYourLife tool;
    seqResetYourLife::loadingId = 1;
    tool.loadLoadingPicture(1);
    ASSERT_NE(tool.loadingTexture, nullptr);
    tool.progress = 0.0f;
    tool.progressStep = 0.003f;
    draw(tool);
    // 16 x 16 texels from (120, 120); without a race the picture is not mirrored.
    EXPECT_EQ(at(123, 128), rgb(scenegen::kRewindPicture2Left));
    EXPECT_EQ(at(132, 128), rgb(scenegen::kRewindPicture2Right));
    EXPECT_NE(at(110, 128), rgb(scenegen::kRewindPicture2Left)) << "outside the picture";
    EXPECT_NE(at(128, 200), rgb(scenegen::kRewindPicture2Right));

    // Mirrored left to right while bit 9 (512 ms) of the race time is clear.
    cRace race(1);
    tool.race = &race;
    for (int32_t raceTime : {0, 512, 1024 + 100, 1536 + 511}) {
        race.setClock(race.getStartTime(), race.getActorClock() - raceTime);
        ASSERT_EQ(race.getRaceTime(), raceTime);
        draw(tool);
        const bool mirrored = (raceTime & 0x200) == 0;
        EXPECT_EQ(at(123, 128), rgb(mirrored ? scenegen::kRewindPicture2Right : scenegen::kRewindPicture2Left))
            << raceTime;
        EXPECT_EQ(at(132, 128), rgb(mirrored ? scenegen::kRewindPicture2Left : scenegen::kRewindPicture2Right))
            << raceTime;
    }
    tool.race = nullptr;
}

} // namespace ghost_rewind_loading_gl
