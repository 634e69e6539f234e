// The IC CARD R/W & PRINTER TEST page against keshdaemon as a second process: every operation to
// its end, the check-card verdicts for matching card files, an injected answer, the sensor lines
// following the unit's first status byte, and a unit that goes away and comes back.
#include "testmenu/TclMenuCardTest.h"
#include "tests/testmenu/CardPageSupport.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace page_card_test {

using namespace page_test;
using card_page_test::cardFile;
using card_page_test::CardUnit;
using Page = TCL_MENU_CARD_TEST_TRV;

// One page is opened per test on a running unit. Tests pick an operation with choose(), and
// until() or finished() then runs the frames that drive it, while the daemon's command log shows
// what reached the unit.
class PageCardTest : public ::testing::Test
{
protected:
    CardUnit unit;
    std::unique_ptr<Page> page;
    Runner run;

    void SetUp() override
    {
        ASSERT_TRUE(unit.daemon->started) << "keshdaemon did not start";
        ASSERT_TRUE(unit.start()) << "the card interface did not come up";
        // Built only after the unit has come up: a page made without one has no operation items,
        // as the last test shows, and choose() would have nothing to move to.
        page = std::make_unique<Page>();
        run.open(*page);
    }

    // Frames (about a millisecond apart) until `done` holds; false after `ms`.
    bool until(const std::function<bool()>& done, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The page advances only through frames, so waiting without them would never change
            // what `done` looks at.
            run.frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Decides the operation item `n` (0 RESET UNIT ... 6 ERASE PRINT).
    void choose(int n)
    {
        ASSERT_TRUE(moveTo(run, *page, page->g_nItemIndexMenuTop + n));
        // Whether the operation started is left to the caller, because one test decides an item on
        // purpose while another operation is running.
        run.decide();
    }
    // WORK_NONE is also the state before anything was chosen, so this means "ended" only after
    // choose() has started an operation.
    bool finished(int ms = 10000)
    {
        return until([] { return Page::GetCurrentWork() == Page::WORK_NONE; }, ms);
    }
    std::string status() { return captionOf(*page, page->g_nItemIndexStatus); }
    std::string result() { return captionOf(*page, page->g_nItemIndexCheckRW); }
    bool exitEnabled() { return page->GetItem(page->g_nItemIndexExit)->GetDisabled() == 0; }
};

TEST_F(PageCardTest, EveryOperationRunsToItsEnd)
{
    EXPECT_EQ(captionOf(*page, page->g_nItemIndexMenuTop), "  RESET UNIT");
    EXPECT_EQ(page->GetCursor(), page->g_nItemIndexExit) << "the page opens on EXIT";
    struct Case
    {
        const char* name;
        int operation;
        const char* card; // put into the unit first, or null
        const char* lastStatus;
    };
    const Case cases[] = {
        {"reset", 0, nullptr, "UNIT STATUS : DONE"},
        {"check card", 1, "check.crd", "UNIT STATUS : EJECTED. REMOVE THE CARD"},
        {"check printer", 2, "printer.crd", "UNIT STATUS : EJECTED. REMOVE THE CARD"},
        // A line holds 63 characters: the stocker's eject text is cut.
        {"check stocker", 3, nullptr,
         "UNIT STATUS : EJECTED. REMOVE THE CARD AND PLACE BACK INTO STOC"},
        {"clean roller", 4, nullptr, "UNIT STATUS : CLEANING UNIT ROLLER"},
        {"clean stocker", 5, nullptr, "UNIT STATUS : CLEANING STOCKER ROLLER"},
        {"erase print", 6, "erase.crd", "UNIT STATUS : EJECTED. REMOVE THE CARD"},
    };
    // All seven operations run on the same page and daemon, one after the other, so each also
    // shows that the one before left the page ready. The command log grows over the whole loop and
    // is checked once after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card is in place before the operation is chosen, so a case that needs one does not
        // sit waiting for it.
        if (c.card)
            unit.insert(c.card, cardFile(0x1234, 0xFFFF, 9, 77));
        choose(c.operation);
        ASSERT_NE(Page::GetCurrentWork(), Page::WORK_NONE) << "the operation started";
        EXPECT_FALSE(exitEnabled()) << "EXIT is disabled while it runs";
        ASSERT_TRUE(finished()) << "the operation did not end";
        EXPECT_EQ(Page::GetTask().nResult, 1);
        EXPECT_TRUE(exitEnabled());
        // The last status stays on the line after the work has ended, which is why it can still be
        // read here.
        EXPECT_EQ(status(), c.lastStatus);
        EXPECT_EQ(result().find("ERROR"), std::string::npos) << result();
    }
    // The test pattern went to the printer: the daemon wrote its picture.
    bool printed = false;
    for (const auto& entry : std::filesystem::directory_iterator(unit.folder.path()))
        printed |= entry.path().filename().string().rfind("print-", 0) == 0;
    EXPECT_TRUE(printed);
    const std::vector<std::string> commands = unit.daemon->commands();
    // Matches the start of a logged line: "0x80" accepts any argument, while "0x84 arg 0x00001fff"
    // demands that one.
    auto sent = [&](const char* code) {
        for (const std::string& line : commands)
            if (line.rfind(std::string("cmd ") + code, 0) == 0)
                return true;
        return false;
    };
    // Only presence is checked, not the order or how often a command was sent.
    for (const char* code : {"0x10 arg 0x00000001", "0x8a", "0x80", "0x82", "0x84 arg 0x00001fff",
                             "0x15", "0x19", "0x8b", "0x1d", "0x16 arg 0x00000003"})
        EXPECT_TRUE(sent(code)) << code;
}

TEST_F(PageCardTest, CheckCardNamesWhatKindOfCardItIs)
{
    struct Case
    {
        const char* name;
        card_page_test::Bytes file;
        const char* result;
    };
    // The page judges from the file's contents alone. Lowering the second value from 0xFFFF to
    // 65370 is enough to turn a card with player 99 into a DEADLINE CARD, and player ids 0 and
    // 0xFFFFFFFF both count as having no player.
    const Case cases[] = {
        {"never written", cardFile(11, 0xFFFF, 0, 0, true), "UNIT RESULT : NEW CARD"},
        {"interim", cardFile(12, 0xFFFF, 5, 99, false, 1), "UNIT RESULT : REISSUED CARD"},
        {"no writes left", cardFile(13, 65370, 5, 99), "UNIT RESULT : DEADLINE CARD"},
        {"no player", cardFile(14, 0xFFFF, 5, 0), "UNIT RESULT : OFFLINE CARD"},
        {"player 0xFFFFFFFF", cardFile(15, 0xFFFF, 5, 0xFFFFFFFFu), "UNIT RESULT : OFFLINE CARD"},
        {"a player's card", cardFile(16, 0xFFFF, 5, 1234),
         "UNIT RESULT : NORMAL (CAN BE UNUSABLE DUE TO NETWORK PROBLEM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name serves every round; this works because finished() has seen the
        // previous card ejected before new contents are put in.
        unit.insert("card.crd", c.file);
        choose(1);
        ASSERT_TRUE(finished());
        EXPECT_EQ(result(), c.result);
        EXPECT_EQ(status(), "UNIT STATUS : EJECTED. REMOVE THE CARD") << "the card went out";
    }
}

TEST_F(PageCardTest, AnsweredErrorsNameTheCardError)
{
    // Taking in answers 3 (no card in stock): 426 with its title, then the final eject.
    unit.daemon->send("fail 0x80 3");
    unit.insert("card.crd", cardFile(21, 0xFFFF, 5, 1));
    choose(1);
    // Stops at the first frame whose result is no longer the placeholder, while the final eject
    // may still be under way. The same text is compared again at the end to show that the eject
    // does not overwrite it.
    ASSERT_TRUE(until([&] { return result() != "UNIT RESULT : ---"; }));
    EXPECT_EQ(result(), "UNIT RESULT : [ERROR:426] CARD EMPTY");
    ASSERT_TRUE(finished());
    EXPECT_EQ(result(), "UNIT RESULT : [ERROR:426] CARD EMPTY") << "the line keeps the error";
    EXPECT_EQ(status(), "UNIT STATUS : EJECTED. REMOVE THE CARD");

    // A header that cannot be read: the unit's code through the card error table.
    unit.daemon->send("fail 0x82 0x85");
    unit.insert("card.crd", cardFile(22, 0xFFFF, 5, 1));
    choose(1);
    ASSERT_TRUE(finished());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The exact number is left open; the next line only rules out 000.
    EXPECT_EQ(result().rfind("UNIT RESULT : [ERROR:", 0), 0u) << result();
    EXPECT_EQ(result().find("[ERROR:000]"), std::string::npos);
}

TEST_F(PageCardTest, ClicksDuringAnOperationAreDropped)
{
    // A load that waits for a card: the page stays on it while CLEAN ROLLER is decided.
    choose(1);
    // Makes sure the load is under way in the unit before the second click, so that the click
    // really falls into a running operation.
    ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
    choose(4);
    run.frames(3);
    EXPECT_EQ(Page::GetCurrentWork(), Page::WORK_CHECK_CARD);
    // The waiting load can end only when a card arrives, so one is supplied to finish the first
    // operation.
    unit.insert("late.crd", cardFile(31, 0xFFFF, 5, 5));
    ASSERT_TRUE(finished());
    // A click that had been kept for later instead of dropped would start its operation in these
    // frames.
    run.frames(5);
    EXPECT_EQ(Page::GetCurrentWork(), Page::WORK_NONE) << "the dropped click did not start";
    for (const std::string& line : unit.daemon->commands())
        EXPECT_NE(line.rfind("cmd 0x8b", 0), 0u) << "no roller cleaning was sent";
}

TEST_F(PageCardTest, SensorLinesFollowTheFirstStatusByte)
{
    run.frames(2);
    // No card: the daemon's first status byte is 0.
    for (int i = 0; i < Page::kSENSORS; ++i)
        EXPECT_EQ(captionOf(*page, page->g_nItemIndexSensor[i]).substr(21), "OFF") << i;
    // A card in the unit: 0x11, PT1 and PT6.
    unit.insert("in.crd", cardFile(41, 0xFFFF, 5, 5));
    choose(1);
    // Either reading status will do, since the header phase can pass between two looks at the
    // line.
    ASSERT_TRUE(until([&] {
        return status() == "UNIT STATUS : READING HEADER..."
               || status() == "UNIT STATUS : READING BODY...";
    }));
    // The sensor lines may follow a little after the status text, so the first one is awaited
    // before all eight are compared.
    ASSERT_TRUE(
        until([&] { return captionOf(*page, page->g_nItemIndexSensor[0]).substr(21) == "ON"; }));
    // 0x11 has bits 0 and 4 set, so the lines at index 0 and 4 are ON and the other six are OFF.
    const char* const expected[] = {"ON", "OFF", "OFF", "OFF", "ON", "OFF", "OFF", "OFF"};
    for (int i = 0; i < Page::kSENSORS; ++i)
        EXPECT_EQ(captionOf(*page, page->g_nItemIndexSensor[i]).substr(21), expected[i]) << i;
    EXPECT_EQ(captionOf(*page, page->g_nItemIndexSensor[5]), "SENSOR (DISPENSER) : OFF");
    ASSERT_TRUE(finished());
}

TEST_F(PageCardTest, AUnitThatGoesAwayEnablesExitUntilItIsBackAndTheOperationResumes)
{
    choose(1); // waits for a card
    ASSERT_TRUE(unit.daemon->waitFor("cmd 0x80 arg 0x00000000 waiting", 5000));
    unit.stopDaemon();
    ASSERT_TRUE(until([&] { return status() == "UNIT STATUS : UNIT NOT FOUND"; }));
    EXPECT_TRUE(exitEnabled());
    // Items 0 to 3, RESET UNIT to the stocker check, are locked without a unit, while item 4,
    // CLEAN ROLLER, is not.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->GetItem(page->g_nItemIndexMenuTop + i)->GetDisabled(), 1) << i;
    EXPECT_EQ(page->GetItem(page->g_nItemIndexMenuTop + 4)->GetDisabled(), 0)
        << "cleaning stays selectable";
    // The lost unit does not cancel the work; it stays selected so that it can go on when the unit
    // answers again.
    EXPECT_EQ(Page::GetCurrentWork(), Page::WORK_CHECK_CARD) << "still selected";

    unit.startDaemon();
    ASSERT_TRUE(unit.daemon->started);
    // Any other status shows that the unit was found again. The limit is longer than the usual ten
    // seconds because the new daemon has to start and be connected first.
    ASSERT_TRUE(until([&] { return status() != "UNIT STATUS : UNIT NOT FOUND"; }, 15000));
    EXPECT_EQ(Page::GetCurrentWork(), Page::WORK_CHECK_CARD);
    EXPECT_FALSE(exitEnabled()) << "EXIT is held again while the operation runs on";
    // The card is given to the new daemon; the old one stopped while still waiting, so the load
    // has to be taken up again for this card to be read.
    unit.insert("back.crd", cardFile(51, 0xFFFF, 5, 1234));
    ASSERT_TRUE(finished(15000)) << "the operation did not resume";
    EXPECT_EQ(result(), "UNIT RESULT : NORMAL (CAN BE UNUSABLE DUE TO NETWORK PROBLEM)");
    EXPECT_EQ(page->GetItem(page->g_nItemIndexMenuTop)->GetDisabled(), 0);
}

// A plain TEST without the fixture, so no card unit is created and the page is built with a null
// _pSkesh.
TEST(PageCardTestWithoutUnit, HasNoOperationsAndExitWorks)
{
    ASSERT_EQ(_pSkesh, nullptr);
    Page page;
    EXPECT_EQ(page.g_nItemIndexMenuTop, 0);
    EXPECT_EQ(findItem(page, "RESET UNIT"), -1);
    // This is the text from construction. The first frames replace it with "UNIT NOT FOUND",
    // checked below.
    EXPECT_EQ(captionOf(page, page.g_nItemIndexStatus), "UNIT STATUS : NOT FOUND");
    Runner run;
    run.open(page);
    run.frames(2);
    EXPECT_EQ(captionOf(page, page.g_nItemIndexStatus), "UNIT STATUS : UNIT NOT FOUND");
    // Without a unit there is no status byte to show, so the sensor reads "---" and not OFF.
    EXPECT_EQ(captionOf(page, page.g_nItemIndexSensor[7]), "SENSOR (SHUTTER2)  : ---");
    EXPECT_EQ(page.GetCursor(), page.g_nItemIndexExit);
    // The cursor already stands on EXIT, so one decision closes the page and leaves no menu open.
    run.decide();
    run.frames(2);
    EXPECT_EQ(run.menus(), 0) << "EXIT closed the page";
}

} // namespace page_card_test
