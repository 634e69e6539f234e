// The time-attack course selection holder: its layouts load through the resource storage on the
// file manager's and the job queue's workers while frames run, then the screens are made on them
// and walk the steps course, route, weather, time, ended with the cursor and the course code,
// followed by the boost screen; the course menu is filled from the course database.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "render/objects/cResourceStorage.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseRecord.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloCourseSelectTA.h"
#include "ui/screens/cVeloRivalSelect.h"

namespace {

using coursetest::pushed;
using screentest::GameLayoutScope;
using screentest::packetText;

// The course database as the holders read it: name, type, first file.
class ScopedCourses : public cCourseDB
{
public:
    // A row's position in the list is its course index, so the order of a test's rows matters.
    // Type -1 marks a course that cannot be selected, an empty file name one without files.
    struct Row
    {
        const char* name;
        int32_t type;
        const char* file;
    };
    // The running database is remembered, then replaced only once the rows are in. Such scopes
    // must end in the reverse order of their beginning, as each destructor puts back what its
    // constructor found.
    explicit ScopedCourses(std::initializer_list<Row> rows) : saved(cCourseDB::_pInstance)
    {
        for (const Row& r : rows) {
            cCourseData c;
            std::snprintf(c.name, sizeof c.name, "%s", r.name);
            c.courseType = r.type;
            std::snprintf(c.treePaths[0], sizeof c.treePaths[0], "%s", r.file);
            records.push_back(c);
        }
        // The number is kept beside the vector and has to match it.
        count = int32_t(records.size());
        cCourseDB::_pInstance = this;
    }
    ~ScopedCourses() override { cCourseDB::_pInstance = saved; }
    cCourseDB* saved;
};

// Rivals known by their course code alone; the other fields keep their defaults. Like
// ScopedCourses, it takes the place of the database instance for its lifetime.
class RivalRecords : public cRivalDB
{
public:
    explicit RivalRecords(std::initializer_list<uint32_t> courses) : saved(cRivalDB::_pInstance)
    {
        for (uint32_t c : courses) {
            cRivalData r;
            r.courseCode = c;
            records.push_back(r);
        }
        cRivalDB::_pInstance = this;
    }
    ~RivalRecords() override { cRivalDB::_pInstance = saved; }
    // Does nothing, so a call through the base leaves the records pushed by the constructor as
    // they are.
    void prepare() override {}
    cRivalDB* saved;
};

TEST(CourseMenuFillingTest, SelectableCoursesWithFilesAndTheirFirstNamesake)
{
    ScopedCourses courses({{"KIRIMI", 3, "a"}, {"SORAGATA", 0, "b"}, {"HIDDEN", -1, "c"},
                           {"NOFILES", 1, ""}, {"KIRIMI", 3, "d"}, {"YUKISAWA", 2, "e"},
                           {"BEYOND", 0, "f"}, {"BEYOND2", 0, "g"}});
    cVeloCourseMenu menu;
    fillCourseMenu(menu, false);
    // Rows 0 and 1 give their own index, row 2 has type -1, row 3 has no file, row 4 repeats the
    // name KIRIMI and gives the index of its first record, 0, and row 5 gives 5. That makes four
    // filled rows.
    const int32_t entries[6] = {0, 1, -1, -1, 0, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu.entry[i], entries[i]) << i;
    EXPECT_EQ(menu.entryCount, 4) << "records past the six rows are not offered";

    // The story filling also needs a rival on the course.
    RivalRecords rivals({0x00000001u, 0x10000005u, 0x00000005u, 0x00000007u});
    // The low part of the codes names the courses 1, 5, 5 and 7. Course 5 counts once though two
    // records carry it, and 7 lies past the six rows. Both KIRIMI rows drop out, as no rival has
    // course 0 or 4.
    fillCourseMenu(menu, true);
    const int32_t story[6] = {-1, 1, -1, -1, -1, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu.entry[i], story[i]) << i;
    EXPECT_EQ(menu.entryCount, 2);

    cCourseDB* saved = cCourseDB::_pInstance;
    cCourseDB::_pInstance = nullptr;
    // The same menu is filled again without a database. Row 1 held 1 after both earlier fillings,
    // so -1 there shows that old entries are cleared and not just the count.
    fillCourseMenu(menu, false);
    EXPECT_EQ(menu.entryCount, 0);
    EXPECT_EQ(menu.entry[1], -1);
    cCourseDB::_pInstance = saved;
}

// The file manager and the job queue must be up before a holder requests its layouts and stay up
// until it is destroyed. The holder is declared after the queue, so it also goes before it as a
// member.
class CourseSelectTATest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
    }
    void TearDown() override
    {
        // The holder goes first, while the file manager and the queue it loads through still
        // exist. The walk test has already destroyed it by then, so destroy must bear a second
        // call.
        select.destroy();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
    }
    // Frames of the game until the holder's layouts are in; false when they never are.
    bool loadInFrames(int maxFrames = 20000)
    {
        // A turn runs the file manager, lets the holder follow up its load, then runs a frame; the
        // sleep gives the workers time. At 200 microseconds or more a turn, the default 20000
        // turns wait at least 4 seconds before giving up.
        for (int i = 0; i < maxFrames; ++i) {
            files->execute();
            select.updateLoadResource();
            GameLayoutScope::frame();
            ++framesRun;
            if (select.isCompletedLoad())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    GameLayoutScope scope;
    // Index 3 has type -1, so the plain menu offers five of the six courses.
    ScopedCourses courses{{{"KIRIMI", 3, "a"}, {"SORAGATA", 0, "b"}, {"TSUKIHARA", 0, "c"},
                           {"HOSHIKAWA", -1, "d"}, {"MINEOKA", 1, "e"}, {"YUKISAWA", 2, "f"}}};
    coursetest::ScopedCars cars{{"KR16T"}};
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cVeloCourseSelectTA select;
    int framesRun = 0;
};

TEST_F(CourseSelectTATest, LoadsInTheBackgroundThenWalksItsSteps)
{
    // The miss counter is static and could carry misses over from earlier tests; the check for 0
    // near the end needs a fresh start.
    cVeloEffect::resetSetterMisses();
    EXPECT_FALSE(select.isCompletedLoad());
    ASSERT_EQ(select.requestLoad(), 1);
    EXPECT_EQ(select.requestLoad(), 0) << "once";
    ASSERT_NE(select.storage, nullptr);
    EXPECT_EQ(select.storage->getResourceNumber(), 14u) << "eight layouts and six route pictures";
    EXPECT_FALSE(select.isCompletedLoad()) << "nothing is read in the call";
    ASSERT_TRUE(loadInFrames());
    EXPECT_GT(framesRun, 1) << "the reads took frames";
    for (const char* stem : {"TOU000_course_base_m", "TOU000_menu_m", "T020_course_record_m",
                             "Z060_you_select_course_m", "Common_basic_m"})
        EXPECT_NE(select.storage->getVlkDataInst(VELO_GAMEPATH(stem)), nullptr) << stem;

    // The screens are made from the loaded layouts, so this comes only after loadInFrames has
    // returned true.
    select.createEffect();
    ASSERT_NE(select.image, nullptr);
    EXPECT_TRUE(select.image->loaded);
    EXPECT_TRUE(select.image->boost.loaded);
    for (cRawVeloEffect* e : {static_cast<cRawVeloEffect*>(select.courseMenu),
                              static_cast<cRawVeloEffect*>(select.routeMenu),
                              static_cast<cRawVeloEffect*>(select.weatherMenu),
                              static_cast<cRawVeloEffect*>(select.timeMenu), select.youSelect,
                              select.captions, static_cast<cRawVeloEffect*>(select.routeDirection),
                              static_cast<cRawVeloEffect*>(select.condition)}) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->loaded);
        EXPECT_FALSE(e->visible) << "hidden until its step";
    }
    EXPECT_TRUE(select.record->visible) << "the record board stays shown";
    EXPECT_EQ(select.weatherMenu->kind, 2);
    EXPECT_EQ(select.timeMenu->kind, 3);

    // Course step: the menu filled, the captions on the course row.
    screentest::Language japanese(true);
    // The language is set before start because the caption texts are compared in Japanese below.
    select.start();
    EXPECT_EQ(select.step, cVeloCourseSelectTA::STEP_COURSE);
    EXPECT_TRUE(select.image->visible && select.courseMenu->visible && select.captions->visible);
    EXPECT_EQ(select.courseMenu->entry[3], -1);
    EXPECT_EQ(select.courseMenu->entryCount, 5);
    EXPECT_EQ(select.captions->currentBranchId(), 1u);
    EXPECT_EQ(select.captions->currentMomlistId(), 0u);
    EXPECT_EQ(packetText(select.captions, 2, 0), coursetest::sjis("選択"));
    EXPECT_EQ(packetText(select.captions, 2, 1), coursetest::sjis("決定"));
    EXPECT_EQ(pushed(*select.captions, 3, 0), 11);
    EXPECT_EQ(pushed(*select.captions, 3, 1), 30);
    EXPECT_EQ(pushed(*select.captions, 1, 1), 4);

    select.cursor = 4;
    // The low byte of the code is the course index, and 0xFF there means none yet. The menu and
    // the route direction already follow the cursor to 4, while the image waits for the code.
    select.update(0xFFFF00FFu);
    EXPECT_EQ(select.courseMenu->cursor, 4);
    EXPECT_EQ(select.routeDirection->course, 4);
    EXPECT_EQ(select.image->course, 0) << "course index 255 leaves the image";
    EXPECT_EQ(select.image->routePattern, -1);
    select.update(0xFFFF0004u);
    EXPECT_EQ(select.image->course, 4);
    EXPECT_EQ(select.image->routePattern, -1) << "no direction yet";

    // The cursor goes back from course row 4 to 0, so the route choice does not begin at a
    // leftover row.
    select.startRoute();
    EXPECT_EQ(select.step, cVeloCourseSelectTA::STEP_ROUTE);
    EXPECT_EQ(select.cursor, 0);
    EXPECT_TRUE(select.routeMenu->visible && select.routeDirection->visible);
    EXPECT_EQ(select.courseMenu->currentMomlistId(), 3u);
    EXPECT_EQ(select.captions->currentMomlistId(), 1u);
    EXPECT_EQ(pushed(*select.captions, 3, 0), 12);
    select.cursor = 1;
    // Below the top digit come weather, time and direction, then the course in the low half; F
    // stands for a choice still open. The code goes from 0x1FF10004 over 0x11F10004 at the weather
    // step to 0x11010004 at the time step.
    select.update(0x1FF10004u); // course 4, reversed
    EXPECT_EQ(select.routeMenu->course, 4);
    EXPECT_EQ(select.routeMenu->routeLabel, 4);
    EXPECT_EQ(select.image->routePattern, 4);
    EXPECT_EQ(select.routeDirection->direction, 1);
    EXPECT_EQ(select.routeDirection->currentMomlistId(), 9u);

    // Starting a step hides the menu of the step before it, so the steps are walked in order.
    select.startWeather();
    EXPECT_FALSE(select.routeMenu->visible);
    EXPECT_FALSE(select.routeDirection->visible);
    EXPECT_TRUE(select.weatherMenu->visible && select.condition->visible);
    select.cursor = 1;
    select.update(0x11F10004u);
    // The menu's result and the image's pattern must agree: both are 8 here for weather 1, and
    // both are 9 at the time step for time 0.
    EXPECT_EQ(select.weatherMenu->result, 8);
    EXPECT_EQ(select.condition->weather, 1);
    EXPECT_EQ(select.image->weatherPattern, 8);

    select.startTime();
    EXPECT_FALSE(select.weatherMenu->visible);
    EXPECT_TRUE(select.timeMenu->visible);
    select.cursor = 0;
    select.update(0x11010004u);
    EXPECT_EQ(select.timeMenu->result, 9);
    EXPECT_EQ(select.condition->time, 0);
    EXPECT_EQ(select.image->timePattern, 9);
    EXPECT_EQ(pushed(*select.captions, 3, 0), 14);

    select.end();
    EXPECT_EQ(select.step, cVeloCourseSelectTA::STEP_ENDED);
    EXPECT_FALSE(select.image->visible || select.timeMenu->visible || select.captions->visible);
    EXPECT_FALSE(select.record->visible);
    EXPECT_FALSE(select.condition->visible);
    EXPECT_EQ(select.image->state, cVeloCourseImage::STATE_ENDED);
    select.update(0x11010004u); // ended: nothing moves
    EXPECT_EQ(select.timeMenu->result, 9);

    // The battles follow with the boost screen.
    cPlayer one;
    std::snprintf(one.data.name, sizeof one.data.name, "ONE");
    // The image screen is shown again after end. The second player is null, which gives an empty
    // name.
    select.startBoost(0x11110004u, &one, nullptr);
    EXPECT_TRUE(select.image->visible);
    EXPECT_EQ(packetText(select.image, 22, 0), "ONE");
    EXPECT_EQ(packetText(select.image, 22, 1), "");
    select.updateBoost(true, false, false);
    EXPECT_EQ(packetText(select.image, 21, 1), "OFF");
    select.startDecidedEffect(true);
    EXPECT_EQ(select.image->boost.currentMomlistId(), 2u);
    select.endBoost();
    EXPECT_FALSE(select.image->visible);

    select.startYouSelectCrs();
    EXPECT_TRUE(select.youSelect->visible);
    select.endYouSelectCrs();
    EXPECT_FALSE(select.youSelect->visible);
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0)
        << "every setter reaches its module; misses:" << screentest::setterMisses();

    select.destroy();
    EXPECT_EQ(select.image, nullptr);
    EXPECT_EQ(select.storage, nullptr);
    // With the screens gone, these calls must do nothing, so a caller may go on forwarding to a
    // destroyed holder.
    select.setRecord(0, nullptr, nullptr, nullptr, nullptr); // every forward without its screen
    select.updateBoost(true, true, true);
    select.update(0);
}

TEST_F(CourseSelectTATest, StoryCourseSelectionOffersTheCoursesWithRivals)
{
    RivalRecords rivals({0x00000001u, 0x00000004u, 0x10000004u});
    cVeloCourseSelectSubPack story;
    story.initialize(nullptr);
    EXPECT_FALSE(story.isCourseSelectorAvaiable());
    ASSERT_EQ(story.requestLoadCourseSelector(), 1);
    EXPECT_EQ(story.requestLoadCourseSelector(), 0) << "once";
    EXPECT_EQ(story.requestLoadRivalSelector(), 1);
    EXPECT_EQ(story.requestLoadRivalSelector(), 0);
    // Both selectors load side by side, and update(0) stands where loadInFrames calls
    // updateLoadResource. Only the course selector is required right after the loop; the rival one
    // is asserted before startRival.
    for (int i = 0; i < 20000 && !(story.isCourseSelectorAvaiable() && story.isRivalSelectorAvaiable()); ++i) {
        files->execute();
        story.update(0);
        GameLayoutScope::frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(story.isCourseSelectorAvaiable());

    std::map<int32_t, std::vector<const cRivalData*>> byCourse;
    // The map holds pointers into rivals.records, so that vector must not grow or go away while
    // the screens use them.
    byCourse[4] = {&rivals.records[1], &rivals.records[2]};
    story.startCourseSelectVIRA(byCourse);
    ASSERT_NE(story.image, nullptr);
    ASSERT_NE(story.menu, nullptr);
    EXPECT_TRUE(story.image->visible && story.menu->visible);
    EXPECT_EQ(story.image->currentMomlistId(), 8u);
    EXPECT_EQ(story.image->rivalsByCourse.at(4).size(), 2u);
    // Only courses 1 and 4 are selectable and have a rival. The plain filling would offer 0, 2 and
    // 5 as well.
    const int32_t entries[6] = {-1, 1, -1, -1, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(story.menu->entry[i], entries[i]) << i;

    story.setCourseCursor(4);
    EXPECT_EQ(story.getCursor(), 4);
    EXPECT_EQ(story.menu->cursor, 4);
    EXPECT_EQ(story.image->course, 4);
    // The picture number is read after a tick, even one of no time: for course 4 it is 4 * 8 + 0 =
    // 32.
    story.image->tick(0.0f);
    EXPECT_EQ(pushed(*story.image, 30, 0), 4 * 8 + 0) << "the second rival first";
    // The cursor is a menu row, and the image gets the entry of that row: row 2 holds -1, row 1
    // below holds course 1.
    story.setCourseCursor(2);
    EXPECT_EQ(story.image->course, -1) << "a row without a course";
    story.setCursor(1);
    EXPECT_EQ(story.image->course, 1);

    story.decideCourseVIRA();
    EXPECT_EQ(story.image->currentMomlistId(), 9u);
    EXPECT_EQ(story.menu->currentMomlistId(), 3u);

    // The rival choice of the course decided: its pictures requested once, then the screen.
    ASSERT_EQ(story.requestLoadRival(4), 1);
    // A second request is refused even when it names another course, and rivalCourse stays 4.
    EXPECT_EQ(story.requestLoadRival(1), 0) << "once";
    EXPECT_EQ(story.rivalCourse, 4u);
    // This waits for the rival pictures, while the rival selector was requested at the start. Both
    // are asserted before startRival makes the screen.
    for (int i = 0; i < 20000 && !story.isRivalAvaiable(); ++i) {
        files->execute();
        story.update(0);
        GameLayoutScope::frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(story.isRivalAvaiable());
    ASSERT_TRUE(story.isRivalSelectorAvaiable());
    story.startRival(byCourse[4]);
    ASSERT_NE(story.rivalSelect, nullptr);
    EXPECT_TRUE(story.rivalSelect->loaded);
    EXPECT_EQ(story.rivalSelect->rivals.size(), 2u);
    EXPECT_EQ(story.rivalSelect->course, 4);
    story.setRivalCursor(1);
    EXPECT_EQ(story.rivalSelect->cursor, 1);
    story.decideRival();
    // Ending the rival choice gives up the screen and both its storages; the course screens have
    // their own end below.
    story.endRival();
    EXPECT_EQ(story.rivalSelect, nullptr);
    EXPECT_EQ(story.rivalSelectorStorage, nullptr);
    EXPECT_EQ(story.rivalStorage, nullptr);

    story.endCourseSelectVIRA();
    EXPECT_EQ(story.image, nullptr);
    EXPECT_EQ(story.courseStorage, nullptr);
    // TearDown destroys only the fixture's select, so this local holder is destroyed here, with
    // the file manager and the queue still up.
    story.destroy();
}

} // namespace
