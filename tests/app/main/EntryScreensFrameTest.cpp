// The entry pack's screens in the real application frame: the pack made current through the pack
// manager, whose update and draw the sequence manager runs every frame; the car selector's and
// the story course selection's layouts load in the background through resource storages on the
// job workers while frames run; what each screen shows is read back from the window. Every module
// list of a generated leaf carries a screen quad of its own colour at the leaf's place, so the
// colour found at that place tells which list of which layout shows. The set-up is the one of
// the other 2D screens' frame tests: the engine's shader manager started and the window at the
// game's 800x600 before create (RealFrameFixture.h).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/cPlayerData.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloBattleInfo.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseRecord.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"
#include "ui/screens/cVeloMatchingSubPack.h"

namespace {

using realframe::shownFrame;

// The entry pack made current and initialised once the application runs.
class EntryScreensFrameTest : public realframe::RealFrameTest
{
protected:
    void SetUp() override
    {
        RealFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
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
        RealFrameTest::TearDown();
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

    cVeloPackManager* packs = nullptr;
    cVeloEntryPack* entry = nullptr;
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
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 1, 0, 0)) << "hidden until its step";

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
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list = 0; list < 4; ++list)
        EXPECT_FALSE(shows(frame, stem, 0, 1, 0, list)) << "released, list " << list;
}

// The matching wait opened on the pack: its layout loads on the pack's updates in the frame; both
// of its panels show their waiting list, then their matched list, and nothing once it ends.
TEST_F(EntryScreensFrameTest, TheMatchingWaitShowsItsWaitingThenItsMatchedList)
{
    const char* const stem = "Z010_matching_l";
    entry->startMatching();
    cVeloMatchingSubPack* matching = entry->getMatching();
    ASSERT_NE(matching, nullptr);
    ASSERT_EQ(matching->requestLoadMatchingWait(), 1);
    EXPECT_EQ(matching->requestLoadMatchingWait(), 0) << "loaded once";
    ASSERT_TRUE(framesUntil([matching] { return matching->isMatchingWaitAvaiable(); }));
    matching->startMatchingWait();
    ASSERT_NE(matching->matchingFirst, nullptr);
    ASSERT_NE(matching->matchingSecond, nullptr);
    // The two panels' quads share their place: each is read with the other hidden.
    const auto showsOnly = [this, matching, stem](uint32_t shown) {
        SCOPED_TRACE("list " + std::to_string(shown));
        frames(32);
        const std::vector<uint32_t> first = frameWithout({matching->matchingSecond});
        const std::vector<uint32_t> second = frameWithout({matching->matchingFirst});
        for (uint32_t list : {0u, 1u}) {
            EXPECT_EQ(shows(first, stem, 0, 0, 0, list), list == shown) << "first panel, list " << list;
            EXPECT_EQ(shows(second, stem, 1, 0, 0, list), list == shown) << "second panel, list " << list;
        }
    };
    showsOnly(0);
    matching->Matching();
    showsOnly(1);
    matching->endMatchingWait();
    entry->endMatching();
    EXPECT_EQ(entry->getMatching(), nullptr);
    frames(32);
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t trunk : {0u, 1u})
        for (uint32_t list : {0u, 1u})
            EXPECT_FALSE(shows(frame, stem, trunk, 0, 0, list)) << "ended, trunk " << trunk << " list " << list;
}

// The driver profile of the matching: its opening list, then the list of each tab the updates
// ask for, refilled from the two records; nothing once the sub-pack is closed.
TEST_F(EntryScreensFrameTest, TheDriverProfileShowsTheListOfEachTab)
{
    const char* const stem = "Z060_driver_info_m";
    entry->startMatching();
    cVeloMatchingSubPack* matching = entry->getMatching();
    ASSERT_NE(matching, nullptr);
    matching->startDriverProfile(" ", false);
    ASSERT_NE(matching->profile, nullptr);
    const cPlayerData first, second;
    const auto showsOnly = [this, matching, stem](uint32_t shown) {
        SCOPED_TRACE("list " + std::to_string(shown));
        frames(32);
        const std::vector<uint32_t> frame =
            frameWithout({matching->caption, entry->background, entry->secondBackground,
                          entry->decoration, entry->headLine});
        for (uint32_t list = 0; list < 4; ++list)
            EXPECT_EQ(shows(frame, stem, 0, 0, 0, list), list == shown) << "list " << list;
    };
    showsOnly(0);
    for (long tab : {1L, 2L, 3L, 0L}) {
        matching->update(tab, &first, &second, 0xFFFF00FFu);
        showsOnly(uint32_t(tab));
    }
    entry->endMatching();
    frames(32);
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list = 0; list < 4; ++list)
        EXPECT_FALSE(shows(frame, stem, 0, 0, 0, list)) << "closed, list " << list;
}

// The time-attack record board shows its opening list once started and nothing after its end,
// which hides it on its closing list.
TEST_F(EntryScreensFrameTest, TheRecordBoardShowsItsOpeningListUntilItsEnd)
{
    const char* const stem = "T020_course_record_m";
    selecttest::HeldLayout layout(stem);
    cVeloCourseRecord board;
    ASSERT_EQ(board.initialize(layout.inst(), 0, 1.0f), 1);
    select_screen::hide(board); // as the time-attack holder makes it
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), stem, 0, 0, 0, 0)) << "hidden until shown";
    select_screen::show(board);
    board.start();
    frames(32);
    const std::vector<uint32_t> open = frameWithout(
        {entry->background, entry->secondBackground, entry->decoration, entry->headLine});
    for (uint32_t list : {0u, 2u, 4u})
        EXPECT_EQ(shows(open, stem, 0, 0, 0, list), list == 0) << "list " << list;
    board.end();
    EXPECT_EQ(board.currentMomlistId(), 4u);
    frames(32);
    const std::vector<uint32_t> closed = shownFrame();
    for (uint32_t list : {0u, 2u, 4u})
        EXPECT_FALSE(shows(closed, stem, 0, 0, 0, list)) << "ended, list " << list;
    board.destroy();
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
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list : {8u, 9u})
        EXPECT_FALSE(shows(frame, imageStem, 0, 0, 0, list)) << "closed, image list " << list;
    for (uint32_t list : {0u, 3u})
        EXPECT_FALSE(shows(frame, menuStem, 0, 0, 0, list)) << "closed, menu list " << list;
}

} // namespace
