// The card data view on the generated "S160_view_card_data_m" and "Common_basic_m": every page
// put on its look with the record's texts, the guide's texts by page and cursor, the 30 s limit
// on screen; no setter misses its module in either language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "seq/select/UserCheckPages.h"
#include "seq/select/seqUserCheck.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloOpInst.h"

namespace {

using screentest::packetText;

// Puts itself in place as the course database for its lifetime, then restores the previous one.
// Only the number of courses is set.
struct CourseCount : cCourseDB
{
    explicit CourseCount(int32_t n) : saved(cCourseDB::_pInstance)
    {
        count = n;
        cCourseDB::_pInstance = this;
    }
    ~CourseCount() override { cCourseDB::_pInstance = saved; }
    cCourseDB* saved;
};

// Plays the card view against a record filled in by hand, whose values are picked so that the
// tests can recognise each one on its page. seq is the last object declared before the clock, so
// it is destroyed before the session, the databases and the layout scope.
struct ViewRun
{
    screentest::NoSetterMiss noMiss;
    screentest::GameLayoutScope scope;
    screentest::Language language;
    selecttest::CarDatabase cars;
    CourseCount courses{3};
    cUi ui;
    cGameSession session;
    seqUserCheck seq{nullptr};
    uint32_t clock = uint32_t(cTimer::_nFrameTime);

    explicit ViewRun(bool japanese) : language(japanese)
    {
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cPlayerData& r = session.getPlayer()->data;
        std::strcpy(r.name, "DRIVER");
        r.points = 12345;
        r.storyRounds = 3;
        // Three battles and one win: 1 / 3 gives the 33.3 % expected on page 2.
        r.battleCounters[0] = 3;
        r.battleCounters[1] = 1;
        r.rivalBattle.conquered = 0x5;
        // Two colours are made so that index 1 exists, the one that bodyColor selects below. Its
        // name RED then shows up in the text of garage slot 0.
        cars.car(0x0102).colors.resize(2);
        cars.car(0x0102).colors[1].name = "RED";
        cars.car(0x0102).colors[1].flags = 4;
        r.garage.cars[0].init();
        r.garage.cars[0].carId = 0x0102;
        r.garage.cars[0].bodyColor = 1;
        r.garage.carCount = 1;
        r.garage.currentCar = 0;
        // The index is course * 4 + direction * 2 + road: course 1, reverse, dry gives 6. The time
        // is in milliseconds, so 83456 reads 1'23"456.
        r.bestTimes[1 * 4 + 1 * 2 + 0].carId = 0x0102;
        r.bestTimes[1 * 4 + 1 * 2 + 0].time = 83456;
        r.bestTimes[1 * 4 + 1 * 2 + 0].flags = 2;
        // Published last, once the record is complete.
        cGameSession::_pInstance = &session;
    }
    ~ViewRun()
    {
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    // One 17 ms frame in which the keys hold for a single tick. The layout manager runs after the
    // draw, so the texts a test reads afterwards belong to this frame.
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubDraw(nullptr);
        screentest::GameLayoutScope::frame(0);
        ui._ulTrigger = 0;
    }
    // Null until the sequence has made the view, so tests run frames and assert the pointer before
    // they read from it.
    const cVeloEffect* view() const { return seq.view.view; }
    const cVeloOpInst* guide() const { return seq.view.guide; }
};

} // namespace

// Through every page once: each shows its look and its texts from the record.
TEST(UserCheckLayout, EveryPageShowsItsLookAndTheRecordsTexts)
{
    // A new run for each language, as both the texts and the number of pages depend on it.
    for (bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        ViewRun run(japanese);
        run.frame();
        run.frame();
        ASSERT_NE(run.view(), nullptr) << "the view is made on the generated layout";
        ASSERT_EQ(run.seq.state, seqUserCheck::STATE_BROWSE);
        EXPECT_EQ(run.seq.view.page, 0);
        EXPECT_EQ(packetText(run.view(), 1), "DRIVER");
        // The points are padded to nine places: four spaces in front of 12345.
        EXPECT_EQ(packetText(run.view(), 20, 3), "    12345pts");
        EXPECT_EQ(packetText(run.view(), 6), " ") << "no title";
        // Page 1, garage: the car in slot 0 with its two-tone colour, slots 1 and 2 empty.
        run.frame(cUi::KEY_VIEW_CHANGE);
        EXPECT_EQ(run.seq.view.page, 1);
        EXPECT_EQ(packetText(run.view(), 66, 0), "\x81\x9cRED");
        EXPECT_EQ(packetText(run.view(), 99, 0), "\x82\x6d\x82\x8f\x81\x44\x82\x50");
        // The caption of the empty slot 2 is wrapped in a colour code, while that of the occupied
        // slot 0 is plain.
        EXPECT_EQ(packetText(run.view(), 99, 2), "$c[808080FF]\x82\x6d\x82\x8f\x81\x44\x82\x52$c");
        EXPECT_EQ(packetText(run.view(), 66, 1), " ");
        // Page 2, battle record: 1 win of 3 battles is 33.3 %.
        run.frame(cUi::KEY_VIEW_CHANGE);
        EXPECT_EQ(run.seq.view.page, 2);
        EXPECT_EQ(packetText(run.view(), 30, 1),
                  japanese ? "\x8f\x9f\x97\xa6 33.3 \x81\x93" : "Win rate 33.3 \x81\x93");
        EXPECT_EQ(packetText(run.view(), 34), japanese ? " 3\x89\xf1" : " 3");
        // Page 3, dry roads: course 1's reverse record, the others dashes.
        run.frame(cUi::KEY_VIEW_CHANGE);
        EXPECT_EQ(run.seq.view.page, 3);
        // The rows are course * 2 + direction, so course 1 in reverse is row 3. Row 0 has no time
        // and shows dashes.
        EXPECT_EQ(packetText(run.view(), 40, 3), " 1'23\"456");
        EXPECT_EQ(packetText(run.view(), 40, 0), "--'--\"---");
        run.frame(cUi::KEY_VIEW_CHANGE);
        EXPECT_EQ(run.seq.view.page, 4);
        // The same row as on the dry page, which proves that the two pages read separate records.
        EXPECT_EQ(packetText(run.view(), 50, 3), "--'--\"---") << "the record is of a dry road";
        run.frame(cUi::KEY_VIEW_CHANGE);
        // The page numbers of the sequence and of the view differ at the end: sequence page 5 is
        // view page 6, and 6 is view page 5. In Japanese the pass page is skipped, so a single
        // press leads from page 4 to 6.
        if (!japanese) {
            EXPECT_EQ(run.seq.page, 5);
            EXPECT_EQ(run.seq.view.page, 6) << "the pass page's look";
            EXPECT_EQ(packetText(run.view(), 90, 11), " ");
            run.frame(cUi::KEY_VIEW_CHANGE);
        }
        EXPECT_EQ(run.seq.page, 6);
        EXPECT_EQ(run.seq.view.page, 5) << "the settings page's look";
        EXPECT_EQ(packetText(run.view(), 87),
                  japanese ? "$c[4D4D4DFF]\x96\xdf\x82\xe9$c" : "$c[4D4D4DFF]RESTORE$c");
        EXPECT_EQ(packetText(run.view(), 71, 0),
                  japanese ? std::string("\x83\x94\x83\x42\x83\x89\x83\x6c\x90\xed\x8b\x4c\x83\x76\x83\x8c"
                                        "\x83\x43\x8e\x9e\x82\xcc\x93\xef\x88\xd5\x93\x78\x82\xf0\x95\xcf"
                                        "\x8d\x58\x82\xb5\x82\xdc\x82\xb7\x81\x42")
                           : "$x[8]Changes the difficulty of Virane Chronicle Mode.");
        // The settings page is the last one, and the next press wraps round to page 0.
        run.frame(cUi::KEY_VIEW_CHANGE);
        EXPECT_EQ(run.seq.page, 0);
        EXPECT_EQ(run.seq.view.page, 0);
    }
}

// The guide: "Skip" and "Next Page" on the browsing pages; on the settings page "Select", then
// "OK" on the restore line and "Skip" elsewhere; the leaving look (3) after START.
TEST(UserCheckLayout, TheGuideFollowsThePageAndTheRestoreLine)
{
    ViewRun run(false);
    run.frame();
    ASSERT_NE(run.guide(), nullptr);
    EXPECT_EQ(run.guide()->currentMomlistId(), 0u);
    EXPECT_EQ(packetText(run.guide(), 2, 1), "Skip");
    EXPECT_EQ(packetText(run.guide(), 2, 2), "Next Page");
    EXPECT_EQ(packetText(run.guide(), 3, 0),
              "$x[9]You can view your profile, garage, racing record and time attack data.");
    // Six presses reach page 6 because the English run includes the pass page; a Japanese run
    // would get there in five.
    for (int i = 0; i < 6; ++i)
        run.frame(cUi::KEY_VIEW_CHANGE);
    ASSERT_EQ(run.seq.page, 6);
    EXPECT_EQ(packetText(run.guide(), 2, 0), "Select");
    EXPECT_EQ(packetText(run.guide(), 2, 1), "Skip");
    run.frame(cUi::KEY_UP);
    ASSERT_EQ(run.seq.configCursor, 6);
    EXPECT_EQ(packetText(run.guide(), 2, 1), "OK");
    EXPECT_EQ(run.seq.guideMomlist, 1);
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(packetText(run.guide(), 2, 1), "Skip");
    run.frame(cUi::KEY_START);
    // Checks both the look the sequence asks for and the one the guide really shows, since the
    // first could change without the second.
    EXPECT_EQ(run.seq.guideMomlist, 3);
    EXPECT_EQ(run.guide()->currentMomlistId(), 3u);
}

// The limit on screen: 30 s with 10 red seconds, falling with the clock, gone once START leaves.
TEST(UserCheckLayout, TheTimeLimitShowsThirtySecondsAndHidesOnLeaving)
{
    ViewRun run(true);
    run.frame();
    ASSERT_NE(run.seq.timeLeft.display, nullptr);
    // The display exists after the first frame, but its contents are checked only after a second
    // one.
    run.frame();
    const cVeloTimeLeft* shown = run.seq.timeLeft.display;
    EXPECT_TRUE(shown->visible);
    EXPECT_EQ(shown->shownSeconds, 30);
    EXPECT_EQ(shown->warningSeconds, 10);
    // 300 frames of 17 ms leave 24.9 s or slightly less, shown as 25 because a second that has
    // begun still counts.
    for (int i = 0; i < 300; ++i) // 5.1 s
        run.frame();
    EXPECT_EQ(shown->shownSeconds, 25);
    run.frame(cUi::KEY_START);
    // Leaving takes one more frame to reach the screen. The display is then hidden but not
    // released, so the pointer taken above can still be read.
    run.frame();
    EXPECT_FALSE(shown->visible);
    EXPECT_FALSE(run.view()->visible) << "the pages close on leaving";
}
