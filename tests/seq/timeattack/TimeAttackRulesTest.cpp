// The time attack's rules: course codes and the packed choice, the decide lock, the extra start
// time by difficulty, the rank of a run, the record of a run and when a stored one is replaced.
#include <gtest/gtest.h>

#include <limits>

#include "carmodel/spec/cRecordData.h"
#include "player/cPlayerData.h"
#include "player/database/cGameDB.h"
#include "race/record/cTimeRecord.h"
#include "seq/timeattack/TimeAttackRules.h"

namespace ta_rules_test {

using namespace ta_rules;

TEST(TimeAttackRules, CourseCodeAndPackedChoice)
{
    EXPECT_EQ(courseCode(2, 3, 1, 1, 1), 0x11130002u);
    EXPECT_EQ(courseCode(5, -1, 0, 0, 0), 0x000F0005u) << "only the course type's low four bits";
    const struct
    {
        Step step;
        uint32_t packed;
    } cases[] = {
        {STEP_COURSE, 0xFFF00004u},
        {STEP_DIRECTION, 0x1FF00004u},
        {STEP_WEATHER, 0x11F00004u},
        {STEP_TIME, 0x11000004u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(packedChoice(c.step, 4, 1, 1, 0), c.packed);
    }
}

TEST(TimeAttackRules, DecisionsOnlyAfterTheLock)
{
    const int32_t lock = 2000;
    EXPECT_FALSE(decideAllowed(1999, lock));
    EXPECT_FALSE(decideAllowed(2000, lock)) << "the frame of a cursor move sets the lock to now";
    EXPECT_TRUE(decideAllowed(2001, lock));
}

TEST(TimeAttackRules, ExtraStartTimeByDifficulty)
{
    sCourseTimeSetting setting;
    setting.diffAdjust[0] = -7;
    setting.diffAdjust[1] = -2;
    setting.diffAdjust[2] = 4;
    setting.diffAdjust[3] = 9;
    const int32_t expect[5] = {-7000, -2000, 0, 4000, 9000};
    for (int32_t d = 0; d < 5; ++d)
        EXPECT_EQ(extraStartTimeMs(setting, d), expect[d]) << "difficulty " << d;
    EXPECT_EQ(extraStartTimeMs(setting, 7), 0) << "an unknown setting adds nothing";
    // Seconds from the settings file that pass an int in milliseconds stop at its ends.
    setting.diffAdjust[0] = -2147484;
    setting.diffAdjust[3] = 2147484;
    EXPECT_EQ(extraStartTimeMs(setting, 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(extraStartTimeMs(setting, 4), std::numeric_limits<int32_t>::max());
    setting.diffAdjust[3] = 2147483;
    EXPECT_EQ(extraStartTimeMs(setting, 4), 2147483000);
}

TEST(TimeAttackRules, RankAgainstTheThresholds)
{
    const struct
    {
        int32_t ms;
        int32_t rank;
    } cases[] = {
        {0, 2}, {-5, 2}, {1, 0}, {80000, 0}, {80001, 1}, {95000, 1}, {95001, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runRank(c.ms, 80, 95), c.rank) << c.ms << " ms";
    EXPECT_EQ(runRank(2000000000, 2147483, 2147483), 0) << "thresholds times 1000 in 64 bits";
    EXPECT_EQ(thresholdIndex(0x00000001u), 0);
    EXPECT_EQ(thresholdIndex(0x01000001u), 1);
    EXPECT_EQ(thresholdIndex(0x10000001u), 2);
    EXPECT_EQ(thresholdIndex(0x11100001u), 3);
}

TEST(TimeAttackRules, ARunIsRecordedAtTheGoalWithACardAndNeverForAnEqualTime)
{
    EXPECT_TRUE(isRecordedRun(true, 0));
    EXPECT_FALSE(isRecordedRun(true, 1)) << "time up";
    EXPECT_FALSE(isRecordedRun(false, 0)) << "no card";
    const uint32_t sections[5] = {20000, 21000, 22000, 23000, 24000};
    cRecordData run;
    run.init();
    run.flags = 0x84;
    buildRunRecord(run, 0x0102, true, 0x00100003u, sections, 5);
    EXPECT_EQ(run.carId, 0x0102);
    EXPECT_EQ(run.flags, 0xD7) << "night, automatic, 0x50, other bits kept";
    EXPECT_EQ(run.time, 110000u);
    EXPECT_EQ(run.details[0], 20000u);
    EXPECT_EQ(run.details[2], 22000u) << "three splits of five sections";
    cRecordData two;
    two.init();
    buildRunRecord(two, 1, false, 0, sections, 2);
    EXPECT_EQ(two.flags, 0x50);
    EXPECT_EQ(two.details[0], 20000u);
    EXPECT_EQ(two.details[1], 0u) << "one split of two sections";

    cPlayerData player;
    player.init();
    cTimeRecord records(&player);
    const unsigned long course = 0x00000003u;
    EXPECT_TRUE(records.updateRecord(course, &run)) << "an empty slot takes the run";
    EXPECT_FALSE(records.updateRecord(course, &run)) << "an equal time is no new record";
    run.setTime(run.time - 1);
    EXPECT_TRUE(records.updateRecord(course, &run));
}

} // namespace ta_rules_test
