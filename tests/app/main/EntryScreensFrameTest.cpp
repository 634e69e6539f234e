// The entry pack's screens in the real application frame: the pack made current through the pack
// manager, whose update and draw the sequence manager runs every frame; the car selector's and
// the story course selection's layouts load in the background through resource storages on the
// job workers while frames run; what each screen shows is read back from the window. Every module
// list of a generated leaf carries a screen quad of its own colour at the leaf's place, so the
// colour found at that place tells which list of which layout shows. The set-up is the one of
// the other 2D screens' frame tests: the engine's shader manager started and the window at the
// game's 800x600 before create.
#include <gtest/gtest.h>

#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main/cApplication.h"
#include "cabinet/sArcadeManager.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "media/audio/caManager.h"
#include "player/card/cFileCardIF.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/app/main/TestWindow.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"

namespace {

// The back buffer as drawn, 0x00RRGGBB a pixel, rows bottom-up.
std::vector<uint32_t> entryFrameRead()
{
    const int w = int(_sSystem::ulWindowSizeX);
    const int h = int(_sSystem::ulWindowSizeY);
    std::vector<unsigned char> rgba(size_t(w) * h * 4, 0);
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

// Within the software renderer's rounding of each channel.
bool entryColourNear(uint32_t pixel, uint32_t colour)
{
    for (int shift : {16, 8, 0}) {
        const int d = int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

class EntryScreensFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shaders.started) << "the engine's shader programs did not start";
        ASSERT_EQ(layoutgen::writeGameLayouts(folder.file("data")), 0);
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
        resizeWindow(800, 600);
        app.courseArchive = noArchive.c_str();
        dataFolder = folder.file("data");
        app.dataFolder = dataFolder.c_str();
        app.testMode = true;
        app.frameStepMs = 16;
        ASSERT_TRUE(app.create());
        ASSERT_NE(cVeloManager::get(), nullptr);
        packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
        frames(64);
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        entry = packs->getEntryPack();
        ASSERT_NE(entry, nullptr);
        entry->initialize();
        entry->initialised = 1;
    }

    void TearDown() override
    {
        if (entry) {
            entry->destroy();
            packs->setCurrent(cVeloPackManager::AP_NONE);
        }
        app.destroy();
        if (!hadPool)
            _sSystem::destroyThreadPool();
        cApplication::pInst = &gApp;
        _sSystem::slTerminateStatus = 0;
        arcade::test::setStateFolder(nullptr);
        cFileCardIF::setSleepScale(1.0);
        EXPECT_EQ(chdir(previous.c_str()), 0);
        resizeWindow(savedWidth, savedHeight);
    }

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

    // Frames of the application, 16 ms of its clock each, drawn into the back buffer.
    void frames(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 16) {
            _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
            app.run();
            _sScene::beginGraph();
            _sScene::execute();
            _sScene::endGraph();
        }
    }

    // Frames until the condition holds (the job workers read between them); whether it did.
    template <class Ready>
    bool framesUntil(Ready ready, int maxFrames = 1500)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (ready())
                return true;
            frames(16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return ready();
    }

    // One frame drawn without those effects (null ones skipped), read back. The generated leaves
    // share places, so hiding the others shows each effect's own list.
    std::vector<uint32_t> frameWithout(std::initializer_list<cVeloEffect*> hidden)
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
        return entryFrameRead();
    }

    // Whether the frame shows that list's quad of the stem's leaf over most of the inside of its
    // square (two pixels in from its edges, which take the rounding of the corners).
    static bool shows(const std::vector<uint32_t>& frame, const char* stem, uint32_t trunk,
                      uint32_t branch, uint32_t leaf, uint32_t list)
    {
        const int w = int(_sSystem::ulWindowSizeX);
        const int h = int(_sSystem::ulWindowSizeY);
        const layoutgen::GameMarker m = layoutgen::gameListMarker(stem, trunk, branch, leaf, w, h);
        const uint32_t colour = layoutgen::gameListColour(stem, trunk, branch, leaf, list);
        const int inner = m.half - 2;
        int inside = 0;
        int found = 0;
        for (int y = m.y - inner; y < m.y + inner; ++y) {
            for (int x = m.x - inner; x < m.x + inner; ++x) {
                if (x < 0 || x >= w || y < 0 || y >= h)
                    continue;
                ++inside;
                found += entryColourNear(frame[size_t(h - 1 - y) * size_t(w) + size_t(x)], colour);
            }
        }
        return inside > 0 && found * 2 > inside;
    }

    gltest::ShaderScope shaders;
    appmaintest::TempFolder folder;
    std::string noArchive = folder.file("absent/COURSE.xaf");
    std::string dataFolder;
    std::string previous;
    cApplication app;
    bool hadPool = false;
    cVeloPackManager* packs = nullptr;
    cVeloEntryPack* entry = nullptr;
    const uint32_t savedWidth = _sSystem::ulWindowSizeX;
    const uint32_t savedHeight = _sSystem::ulWindowSizeY;
};

// The maker choice, once its layouts have loaded in the frame's background, shows its start
// list, then its selection list as the cursor moves, then its end list, and nothing once the
// car selector is released.
TEST_F(EntryScreensFrameTest, TheMakerChoiceShowsTheListOfEachStep)
{
    const char* const stem = "CAR010_make_menu_m";
    const auto cars = std::make_unique<selecttest::CarDatabase>();
    entry->requestInializeCarSelector();
    frames(16);
    EXPECT_FALSE(entry->isAvailableCarSelector()) << "not in the frame of the request";
    ASSERT_TRUE(framesUntil([this] { return entry->isAvailableCarSelector(); }));
    ASSERT_EQ(packs->getEntryPack(), entry) << "still the current pack";
    entry->setEnableMaker(0);
    entry->setEnableMaker(1);
    frames(32);
    EXPECT_FALSE(shows(entryFrameRead(), stem, 0, 1, 0, 0)) << "hidden until its step";

    // Only that list of the maker choice shows, read with the screens that share its place hidden.
    const auto showsOnly = [this, stem](uint32_t shown) {
        SCOPED_TRACE("list " + std::to_string(shown));
        frames(32);
        const std::vector<uint32_t> frame =
            frameWithout({entry->carSample, entry->background, entry->secondBackground,
                          entry->decoration, entry->headLine});
        for (uint32_t list = 0; list < 4; ++list)
            EXPECT_EQ(shows(frame, stem, 0, 1, 0, list), list == shown) << "list " << list;
    };
    entry->startMaker();
    showsOnly(0);
    entry->incMaker();
    showsOnly(1);
    entry->endMaker();
    showsOnly(3);
    EXPECT_EQ(entry->makerSelect->getMaker(), 1);

    entry->destroyCarSelector();
    frames(32);
    const std::vector<uint32_t> frame = entryFrameRead();
    for (uint32_t list = 0; list < 4; ++list)
        EXPECT_FALSE(shows(frame, stem, 0, 1, 0, list)) << "released, list " << list;
}

// The story course selection opened on the pack: its layouts complete on the pack's updates in
// the frame; the course image shows its story list and the menu its start list, each its end
// list at the decision, and nothing once the sub-pack is closed.
TEST_F(EntryScreensFrameTest, TheStoryCourseSelectionShowsItsImageAndMenuLists)
{
    const char* const imageStem = "TOU000_course_base_m";
    const char* const menuStem = "TOU000_menu_m";
    entry->startCourseSelect();
    cVeloCourseSelectSubPack* course = entry->getCourseSelect();
    ASSERT_NE(course, nullptr);
    ASSERT_EQ(course->requestLoadCourseSelector(), 1);
    ASSERT_TRUE(framesUntil([course] { return course->isCourseSelectorAvaiable(); }));
    course->startCourseSelectVIRA({});
    ASSERT_NE(course->image, nullptr);
    ASSERT_NE(course->menu, nullptr);
    frames(32);
    std::vector<uint32_t> imageOnly = frameWithout({course->menu});
    std::vector<uint32_t> menuOnly = frameWithout({course->image});
    EXPECT_TRUE(shows(imageOnly, imageStem, 0, 0, 0, 8)) << "the story list";
    EXPECT_FALSE(shows(imageOnly, imageStem, 0, 0, 0, 9));
    EXPECT_TRUE(shows(menuOnly, menuStem, 0, 0, 0, 0)) << "the menu's start list";
    EXPECT_FALSE(shows(menuOnly, menuStem, 0, 0, 0, 3));

    course->decideCourseVIRA();
    frames(32);
    imageOnly = frameWithout({course->menu});
    menuOnly = frameWithout({course->image});
    EXPECT_TRUE(shows(imageOnly, imageStem, 0, 0, 0, 9)) << "the image's end list";
    EXPECT_FALSE(shows(imageOnly, imageStem, 0, 0, 0, 8));
    EXPECT_TRUE(shows(menuOnly, menuStem, 0, 0, 0, 3)) << "the menu's end list";
    EXPECT_FALSE(shows(menuOnly, menuStem, 0, 0, 0, 0));

    entry->endCourseSelect();
    EXPECT_EQ(entry->getCourseSelect(), nullptr);
    frames(32);
    const std::vector<uint32_t> frame = entryFrameRead();
    for (uint32_t list : {8u, 9u})
        EXPECT_FALSE(shows(frame, imageStem, 0, 0, 0, list)) << "closed, image list " << list;
    for (uint32_t list : {0u, 3u})
        EXPECT_FALSE(shows(frame, menuStem, 0, 0, 0, list)) << "closed, menu list " << list;
}

} // namespace
