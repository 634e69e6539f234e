#pragma once
// The game's 2D screens in the real application frame: create builds the layout managers on the
// generated layouts (layoutgen --game, in a folder of its own that becomes the working folder),
// frames run on the stepped clock, and what each screen shows is read back from the window.
// Every module list of a generated leaf carries a screen quad of its own colour at the leaf's
// place, so the colour found at that place tells which list of which layout shows.
//
// The drawing tests' shared window starts at 256x256 without the engine's shader manager; the
// program starts that manager in its system start-up and opens its window at the game's size.
// The fixture does both before create: without the manager every primitive's attribute has no
// program and draws nothing, and with the window's record left at 256x256 the renderer lays its
// window passes out on a corner of the 800x600 screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/main/cApplication.h"
#include "cabinet/sArcadeManager.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/TestHooks.h"
#include "player/card/cFileCardIF.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/app/main/TestWindow.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"

namespace realframe {

// The generated layouts are laid out for the game's screen.
inline constexpr uint32_t kSCREEN_WIDTH = 800;
inline constexpr uint32_t kSCREEN_HEIGHT = 600;

// The frame as drawn into the window's back buffer, 0x00RRGGBB a pixel, rows bottom-up.
inline std::vector<uint32_t> shownFrame()
{
    const int w = int(_sSystem::ulWindowSizeX);
    const int h = int(_sSystem::ulWindowSizeY);
    std::vector<unsigned char> rgba(size_t(w) * h * 4, 0);
    // The renderer may leave a pixel buffer bound for its own read-backs.
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    return pixels;
}

// Within the software renderer's rounding of each channel (RGB).
inline bool colourNear(uint32_t pixel, uint32_t colour)
{
    for (int shift : {16, 8, 0}) {
        const int d = int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

// The folder of the game's outline fonts, written by olfgen --game when the tests are built;
// "" when the tool is not built or its fonts are missing.
inline std::string gameFontFolder()
{
#ifdef RC_GAME_FONTS
    static const bool made =
        std::filesystem::exists(std::string(RC_GAME_FONTS) + "/FONT/Olf_FONT/OlfGothL.olf");
    return made ? std::string(RC_GAME_FONTS) : std::string();
#else
    return std::string();
#endif
}

// The pixels (indexes into shownFrame's bottom-up rows) inside the square of the quad that each
// list of the stem's leaf carries, two pixels in from its edges (which take the rounding of the
// quad's corners).
inline std::vector<size_t> markerPlaces(const char* stem, uint32_t trunk, uint32_t branch,
                                        uint32_t leaf)
{
    const int w = int(_sSystem::ulWindowSizeX);
    const int h = int(_sSystem::ulWindowSizeY);
    const layoutgen::GameMarker m = layoutgen::gameListMarker(stem, trunk, branch, leaf, w, h);
    const int inner = m.half - 2;
    std::vector<size_t> places;
    for (int y = m.y - inner; y < m.y + inner; ++y) {
        for (int x = m.x - inner; x < m.x + inner; ++x) {
            if (x >= 0 && x < w && y >= 0 && y < h)
                places.push_back(size_t(h - 1 - y) * size_t(w) + size_t(x));
        }
    }
    return places;
}

// Whether the game's outline fonts are linked into the data folder: not at all, when olfgen is
// built (texts draw nothing without it), or always (the case is skipped without the tool).
enum class Fonts {
    none,
    whenBuilt,
    required,
};

// The application created on the generated layouts at 800x600, with the engine's shader
// manager started, a job worker, the card and state folders of its own and the stepped clock.
class RealFrameTest : public ::testing::Test
{
protected:
    explicit RealFrameTest(Fonts use = Fonts::none) : fontUse(use) {}

    void SetUp() override
    {
        ASSERT_TRUE(shaders.started) << "the engine's shader programs did not start";
        const std::string fontFolder = fontUse == Fonts::none ? std::string() : gameFontFolder();
        if (fontUse == Fonts::required && fontFolder.empty())
            GTEST_SKIP() << "olfgen is not built";
        entered = true;
        ASSERT_EQ(layoutgen::writeGameLayouts(folder.file("data")), 0);
        if (!fontFolder.empty()) {
            std::error_code failed;
            std::filesystem::create_directory_symlink(fontFolder + "/FONT",
                                                      folder.file("data/FONT"), failed);
            ASSERT_FALSE(failed) << failed.message();
        }
        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
        cApplication::pInst = &app;
        hadPool = _sSystem::pThreadPool != nullptr;
        if (!hadPool) {
            _sSystem::nWorkerThreads = 1;
            ASSERT_TRUE(_sSystem::createThreadPool());
        }
        arcade::test::setStateFolder(folder.path.c_str());
        cFileCardIF::setSleepScale(0.0);
        caManager::forgetManagerForTests();
        beforeCreate();
        resizeWindow(kSCREEN_WIDTH, kSCREEN_HEIGHT);
        app.courseArchive = noArchive.c_str();
        dataFolder = folder.file("data");
        app.dataFolder = dataFolder.c_str();
        app.testMode = true;
        app.frameStepMs = 16;
        ASSERT_TRUE(app.create());
        ASSERT_NE(cVeloManager::get(), nullptr);
        frames(64);
    }

    void TearDown() override
    {
        if (!entered)
            return;
        app.destroy();
        // The stepped frame clock paced the mixer by hand, for the whole process: a later test's
        // sound would never play to its end.
        soundkit::test::setManualPacing(false);
        if (!hadPool)
            _sSystem::destroyThreadPool();
        cApplication::pInst = &gApp;
        _sSystem::slTerminateStatus = 0;
        arcade::test::setStateFolder(nullptr);
        cFileCardIF::setSleepScale(1.0);
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
        resizeWindow(savedWidth, savedHeight);
    }

    // Run in the set-up just before the window is sized and the application created.
    virtual void beforeCreate() {}

    // The window, the system's size and the window's frame-buffer record, which the renderer
    // reads for the size of its passes on the window.
    void resizeWindow(uint32_t width, uint32_t height)
    {
        appmaintest::resizeTestWindow(width, height);
        _sSystem::ulWindowSizeX = width;
        _sSystem::ulWindowSizeY = height;
        if (_sSceneFrameBuffer* window = _sSceneState::_pPrimaryFrameBuffer) {
            window->param.ulWidth = width;
            window->param.ulHeight = height;
        }
    }

    // One frame of 16 ms of the application's clock: the user frame, then afterRun and puts,
    // then the engine's drawing of what was queued into the back buffer (the buffers are not
    // swapped: the read-back reads the back buffer).
    void frame(const std::function<void()>& puts = {})
    {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        app.run();
        if (afterRun)
            afterRun();
        if (puts)
            puts();
        _sScene::beginGraph();
        _sScene::execute();
        _sScene::endGraph();
    }

    // Frames of the application, each a step of 16 ms of its clock.
    void frames(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 16)
            frame();
    }

    // One frame drawn without those effects (null ones skipped), read back; they draw again
    // after it. The generated leaves of every stem share one row of places and one depth, so
    // where two running effects put their quads on the same place, which one lies on top is the
    // sort's choice: hiding the others shows each effect's own list.
    std::vector<uint32_t> frameWithout(std::initializer_list<cVeloEffect*> hidden)
    {
        return frameWithout(std::vector<cVeloEffect*>(hidden));
    }

    std::vector<uint32_t> frameWithout(const std::vector<cVeloEffect*>& hidden)
    {
        std::vector<std::pair<cVeloEffect*, uint8_t>> kept;
        for (cVeloEffect* e : hidden) {
            if (e) {
                kept.emplace_back(e, e->visible);
                e->visible = 0;
            }
        }
        frames(16);
        for (const auto& [e, visible] : kept)
            e->visible = visible;
        return shownFrame();
    }

    // Whether the frame shows the quad of that list of the stem's leaf: its colour over most of
    // the inside of its square. Only 64 colours are made and the leaves of every stem share the
    // same row of places, so a colour found elsewhere in the frame tells nothing.
    static bool shows(const std::vector<uint32_t>& frame, const char* stem, uint32_t trunk,
                      uint32_t branch, uint32_t leaf, uint32_t list)
    {
        const std::vector<size_t> square = markerPlaces(stem, trunk, branch, leaf);
        const uint32_t colour = layoutgen::gameListColour(stem, trunk, branch, leaf, list);
        int found = 0;
        for (size_t i : square)
            found += colourNear(frame[i], colour);
        return !square.empty() && found * 2 > int(square.size());
    }

    const Fonts fontUse;
    gltest::ShaderScope shaders; // the engine's programs, started before create as the system does
    appmaintest::TempFolder folder;
    std::string noArchive = folder.file("absent/COURSE.xaf");
    std::string dataFolder;
    std::string previous;
    cApplication app;
    bool hadPool = true;            // a pool of the caller's, left alone
    bool entered = false;           // past the skip: the tear-down has something to undo
    std::function<void()> afterRun; // run after each user frame, before the engine draws it
    const uint32_t savedWidth = _sSystem::ulWindowSizeX;
    const uint32_t savedHeight = _sSystem::ulWindowSizeY;
};

} // namespace realframe
