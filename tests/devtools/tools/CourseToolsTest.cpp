// The course table maker and the course show on real courses over a course database of the
// test's own (straight centre paths written to files), with the course model's hook table
// standing in for the drawn course where the table maker needs its completion, and the frame
// clock stepped by the test.
#include "devtools/seqCreateCourseTbl.h"
#include "devtools/seqShowCourse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "course/cCourse.h"
#include "course/cCourseModelHooks.h"
#include "devtools/DevToolRegistry.h"
#include "race/camera/cXsiCamera.h"
#include "tests/course/CourseRecords.h"

namespace {

using course_records::straight;
using course_records::TestCourseDB;

// Six courses: record i has CourseType types[i] and a straight centre path of `points` points.
struct SixCourses
{
    TestCourseDB db;
    explicit SixCourses(int records = 6, int points = 100, std::vector<float> checkpoints = {4.0f, 80.0f})
    {
        const int32_t types[6] = {0, 1, 2, -1, 3, 0};
        for (int i = 0; i < records; ++i) {
            const int32_t at = db.add(("C" + std::to_string(i)).c_str(), straight(points), checkpoints,
                                      types[i] == 3 ? 2 : 0);
            db.at(at).courseType = types[i];
        }
    }
};

// The drawn course's hook table: models that complete after `polls` polls each, recorded.
struct FakeModels
{
    static inline int polls = 2;
    static inline std::vector<unsigned long> created;
    static inline int pollsLeft = 0;
    static inline int deleted = 0;
    static inline unsigned char token[16];

    FakeModels()
    {
        created.clear();
        deleted = 0;
        g_courseModelHooks.pCreate = [](const cCourseData*, cPathUtil*, cPathUtil**, unsigned long code, long,
                                        bool) -> cCourseModel* {
            created.push_back(code);
            pollsLeft = polls;
            return reinterpret_cast<cCourseModel*>(token); // never dereferenced by the course
        };
        g_courseModelHooks.pCreatePolling = [](cCourseModel*) { return --pollsLeft <= 0; };
        g_courseModelHooks.pDelete = [](cCourseModel*) { ++deleted; };
    }
    ~FakeModels() { g_courseModelHooks = cCourseModelHooks(); }
};

void frame(cSequence& seq)
{
    seq.stubTick(nullptr);
    seq.stubUpdate(nullptr);
}

} // namespace

TEST(CourseTableMaker, ListsTheTwentyFourConditionsWithTheirCodesAndLabels)
{
    SixCourses six;
    seqCreateCourseTbl maker;
    frame(maker); // onCreate, then the first course starts
    ASSERT_EQ(maker.work.size(), 24u);
    const int32_t types[6] = {0, 1, 2, -1, 3, 0};
    for (int i = 0; i < 24; ++i) {
        const uint32_t index = uint32_t(i / 4), weather = uint32_t(i % 4) / 2, time = uint32_t(i % 2);
        const uint32_t code = (uint32_t(types[index]) & 0xF) << 16 | weather << 24 | time << 20 | index;
        EXPECT_EQ(maker.work[size_t(i)].courseCode, code) << i;
    }
    EXPECT_EQ(maker.work[0].courseCode, 0x00000000u);
    EXPECT_EQ(maker.work[7].courseCode, 0x01110001u) << "Tervo, wet, night, type 1";
    EXPECT_EQ(maker.work[12].courseCode, 0x000F0003u) << "a type of -1 keeps its low half-byte";
    EXPECT_EQ(maker.work[7].label, "Tervo  kTIME_NIGHT  kWEATHER_WET");
    EXPECT_EQ(maker.work[0].label, "BorunLake  kTIME_DAY  kWEATHER_DRY");
    EXPECT_EQ(maker.work[1].label, "BorunLake  kTIME_NIGHT  kWEATHER_DRY");
    EXPECT_EQ(maker.work[2].label, "BorunLake  kTIME_DAY  kWEATHER_WET");
    EXPECT_EQ(maker.work[23].label, "Karvelo  kTIME_NIGHT  kWEATHER_WET");
    const char* courses[] = {"BorunLake", "Tervo", "Ondra", "Borun", "Wenro", "Karvelo"};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(maker.work[size_t(i)].label.rfind(courses[i / 4], 0), 0u) << i;
}

TEST(CourseTableMaker, MakesEveryConditionInTurnAndShowsWhatIsLeft)
{
    SixCourses six;
    FakeModels models;
    FakeModels::polls = 3;
    seqCreateCourseTbl maker;
    frame(maker);
    ASSERT_EQ(FakeModels::created.size(), 1u) << "the first frame starts the first condition";
    sDevScreen screen;
    screen.clear();
    maker.drawTo(screen);
    EXPECT_STREQ(screen.textOf(*screen.at(1, 7)), "ESC: Exit");
    EXPECT_STREQ(screen.textOf(*screen.at(10, 10)), "Creating");
    EXPECT_STREQ(screen.textOf(*screen.at(10, 12)), "BorunLake  kTIME_DAY  kWEATHER_DRY");
    EXPECT_STREQ(screen.textOf(*screen.at(10, 12 + 23)), "Karvelo  kTIME_NIGHT  kWEATHER_WET");
    EXPECT_EQ(screen.count, 2 + 24);
    for (int e = 0; e < screen.count; ++e)
        EXPECT_EQ(screen.entries[e].colour, 7);

    // Each creation takes three polls; the frame that completes one starts the next.
    std::vector<size_t> createdByFrame;
    for (int f = 0; f < 3 * 24 + 5; ++f) {
        frame(maker);
        createdByFrame.push_back(FakeModels::created.size());
    }
    EXPECT_EQ(createdByFrame[0], 1u);
    EXPECT_EQ(createdByFrame[1], 1u);
    EXPECT_EQ(createdByFrame[2], 2u) << "third poll: completed, deleted and the next started";
    EXPECT_EQ(createdByFrame[5], 3u);
    ASSERT_EQ(FakeModels::created.size(), 24u);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(FakeModels::created[i], (unsigned long)(seqCreateCourseTbl::codeOf(
                                               seqCreateCourseTbl::type_tbl[i],
                                               six.db.at(seqCreateCourseTbl::type_tbl[i].course).courseType)));
    EXPECT_EQ(FakeModels::deleted, 24);
    EXPECT_TRUE(maker.work.empty());
    EXPECT_EQ(maker.course, nullptr);
    screen.clear();
    maker.drawTo(screen);
    EXPECT_STREQ(screen.textOf(*screen.at(10, 10)), "Finished");
    EXPECT_EQ(screen.count, 2);
    EXPECT_EQ(maker.life, cSequence::LIFE_RUNNING) << "it stays until Escape";
}

TEST(CourseTableMaker, EscapeDeletesTheCourseBeingMadeAndMakesNoMore)
{
    SixCourses six;
    FakeModels models;
    FakeModels::polls = 100;
    seqCreateCourseTbl maker;
    frame(maker);
    frame(maker);
    ASSERT_NE(maker.course, nullptr);
    maker.tick(cUi::KEY_EXIT);
    maker.stubTick(nullptr); // the exit
    EXPECT_EQ(maker.life, cSequence::LIFE_DEAD);
    EXPECT_EQ(maker.course, nullptr);
    EXPECT_EQ(FakeModels::deleted, 1);
    EXPECT_EQ(FakeModels::created.size(), 1u);
}

TEST(CourseTableMaker, SkipsConditionsWhoseCourseTheDatabaseLacks)
{
    SixCourses four(4);
    seqCreateCourseTbl maker;
    frame(maker);
    ASSERT_EQ(maker.work.size(), 16u);
    EXPECT_EQ(maker.work.back().label, "Borun  kTIME_NIGHT  kWEATHER_WET");
    // Without models the conditions complete at once, one a frame.
    for (int f = 0; f < 20; ++f)
        frame(maker);
    EXPECT_TRUE(maker.work.empty());
    const sDevTool* tool = DevToolRegistry::find(17);
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name, "seqCreateCourseTbl");
}

// The camera's path over the first frames of course 0 and course 1 (golden): 3 units above the
// path, one five-point step behind the point it looks at, 3 points a frame on course 0 and 6 on
// the others, from the first checkpoint to the point count less 10.
TEST(CourseShow, FliesEachCourseFromItsStartCheckpointAndWaitsFiveSeconds)
{
    SixCourses six(6, 100, {4.0f, 80.0f});
    cTimer::advanceFrame(1000);
    seqShowCourse show;
    show.stubTick(nullptr); // create, init: course 0
    EXPECT_EQ(show.courseIndex, 0);
    show.stubTick(nullptr); // start the load
    ASSERT_NE(show.course, nullptr);
    show.stubTick(nullptr); // created: the range
    EXPECT_EQ(show.startPoint, 4);
    EXPECT_EQ(show.endPoint, 90);
    struct Step
    {
        float x, y, interestX;
    };
    std::vector<Step> trace;
    int showTicks = 0;
    while (show.next == seqShowCourse::STATE_SHOW && showTicks < 1000) {
        show.stubTick(nullptr);
        trace.push_back({show.camera->position.x, show.camera->position.y, show.camera->interest.x});
        ++showTicks;
    }
    // Points 4, 7, ... 88: 29 frames; point k lies at x = 2k.
    EXPECT_EQ(showTicks, 29);
    ASSERT_GE(trace.size(), 3u);
    const Step golden[3] = {{-2.0f, 3.0f, 8.0f}, {4.0f, 3.0f, 14.0f}, {10.0f, 3.0f, 20.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(trace[size_t(i)].x, golden[i].x) << i;
        EXPECT_FLOAT_EQ(trace[size_t(i)].y, golden[i].y) << i;
        EXPECT_FLOAT_EQ(trace[size_t(i)].interestX, golden[i].interestX) << i;
    }
    EXPECT_EQ(show.camera->position.z, 0.0f);

    show.stubTick(nullptr); // release
    EXPECT_EQ(show.course, nullptr);
    EXPECT_EQ(show.waitStart, cTimer::now());
    cTimer::advanceFrame(1000 + 5000);
    show.stubTick(nullptr);
    EXPECT_EQ(show.reclaimCalls, 0) << "5000 ms is not more than 5000";
    cTimer::advanceFrame(1000 + 5001);
    show.stubTick(nullptr);
    EXPECT_EQ(show.reclaimCalls, 128);
    EXPECT_EQ(show.lastReclaim, -1) << "no memory library: -1, and the loop goes on";
    EXPECT_EQ(show.loopCounter, 1);

    show.stubTick(nullptr); // init: course 1
    EXPECT_EQ(show.courseIndex, 1);
    show.stubTick(nullptr);
    show.stubTick(nullptr);
    showTicks = 0;
    while (show.next == seqShowCourse::STATE_SHOW && showTicks < 1000) {
        show.stubTick(nullptr);
        ++showTicks;
    }
    EXPECT_EQ(showTicks, 15) << "6 points a frame: 4 to 88";
    show.stubTick(nullptr);
    show.stubTick(nullptr);
    show.stubTick(nullptr);
    show.stubTick(nullptr);
    show.stubTick(nullptr);
    show.onExit(nullptr);
}

TEST(CourseShow, ComesBackToCourseZeroAfterFiveAndShowsAShortCourseOnce)
{
    SixCourses six(6, 100, {95.0f, 98.0f}); // the start lies beyond point count - 10
    uint32_t clock = 50000;
    cTimer::advanceFrame(clock);
    seqShowCourse show;
    std::vector<int> shown;
    int showTicks = 0;
    for (int f = 0; f < 200 && shown.size() < 8; ++f) {
        const int32_t before = show.next;
        show.stubTick(nullptr);
        if (before == seqShowCourse::STATE_SHOW)
            ++showTicks;
        if (before == seqShowCourse::STATE_INIT)
            shown.push_back(show.courseIndex);
        clock += 6000;
        cTimer::advanceFrame(clock);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(showTicks, 7) << "one step each";
    show.onExit(nullptr);
}

TEST(CourseShow, EscapeEndsItOnceTheCourseIsReleased)
{
    SixCourses six;
    FakeModels models;
    FakeModels::polls = 4;
    seqShowCourse show;
    show.stubTick(nullptr);
    show.stubTick(nullptr); // loading
    ASSERT_NE(show.course, nullptr);
    show.tick(true);
    EXPECT_NE(show.course, nullptr) << "a loading course is let finish";
    EXPECT_EQ(show.life, cSequence::LIFE_RUNNING);
    for (int i = 0; i < 5 && show.course != nullptr; ++i)
        show.tick(false);
    EXPECT_EQ(show.course, nullptr);
    EXPECT_EQ(FakeModels::deleted, 1);
    show.stubTick(nullptr);
    EXPECT_EQ(show.life, cSequence::LIFE_DEAD) << "the menu gets its row back";
}

// The first checkpoint is a float of the course file: a value outside the path is bounded before
// it becomes a path index.
TEST(CourseShow, FlightRangeBoundsTheStartCheckpoint)
{
    const struct
    {
        const char* name;
        float checkpoint;
        int32_t points;
        int32_t start, end;
    } cases[] = {
        {"inside", 4.7f, 100, 4, 90},
        {"beyond the path", 1e30f, 100, 100, 90},
        {"negative", -5.0f, 100, 0, 90},
        {"not a number", std::nanf(""), 100, 0, 90},
        {"infinite", INFINITY, 100, 0, 90},
        {"no path", 4.0f, 0, 0, 1},
    };
    for (const auto& c : cases) {
        cCourseData record;
        record.checkpoints[0] = c.checkpoint;
        int32_t start = -1, end = -1;
        seqShowCourse::flightRange(&record, c.points, &start, &end);
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
    int32_t start = -1, end = -1;
    seqShowCourse::flightRange(nullptr, 100, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
}
