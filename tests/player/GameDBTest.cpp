// The game settings database: the generated small set, the per-course time table and its lookup
// by course code, the class point tables, the penalty and recovery rules, and their defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/base/cSettingFile.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "tests/player/DatabaseTestSupport.h"

namespace game_db_test {

using gamedbgen::SetSize;

// Three selectable courses A, B and C.
const cCourseDB* courses()
{
    // The static local is built on the first call and lives until the program ends, so the tests
    // share one read-only course database and the raw pointer returned below stays valid in each
    // of them. The settings file is local to the lambda and is gone once the database has been
    // prepared.
    static std::unique_ptr<cCourseDB_Dynamic> db = [] {
        cSettingFile file;
        const std::string text = "[ CourseOrder ]\n0 = A\n1 = B\n2 = C\n";
        file.loadFromMemory(text.data(), text.size());
        auto made = std::make_unique<cCourseDB_Dynamic>();
        made->prepare(file);
        return made;
    }();
    return db.get();
}

// Builds a database from INI text in memory, without touching the disk. The default argument is
// evaluated at each call that omits it, and passing nullptr explicitly prepares the database with
// no courses.
std::unique_ptr<cGameDB_Dynamic> fromText(const std::string& text,
                                          const cCourseDB* courseDb = courses())
{
    cSettingFile file;
    file.loadFromMemory(text.data(), text.size());
    auto db = std::make_unique<cGameDB_Dynamic>();
    db->prepare(file, courseDb);
    return db;
}

uint32_t courseCode(uint32_t course, uint32_t weather, uint32_t direction)
{
    // Shift binds tighter than bitwise or, so no parentheses are needed: courseCode(2, 1, 0) gives
    // 0x01000002. Nothing is masked, so a weather above 15 would spill into the direction bits.
    return course | weather << 24 | direction << 28;
}

TEST(GameDB, SmallSetLoadsAsGenerated)
{
    // The generated files are read through their paths here, whereas most of the other tests parse
    // text from memory.
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    // Both paths are kept in named strings because dataPath is set from c_str(), and that pointer
    // must outlive the prepare() call.
    const std::string coursePath = data.path("COURSE/COURSE_DATA.ini");
    const std::string gamePath = data.path("GAME/GAME_SETTING.ini");
    cCourseDB_Dynamic courseDb;
    courseDb.dataPath = coursePath.c_str();
    courseDb.prepare();
    // The prepare() call without arguments is given no course database, so the shared instance has
    // to be set before it runs.
    cCourseDB::_pInstance = &courseDb;
    cGameDB_Dynamic db;
    db.dataPath = gamePath.c_str();
    db.prepare();
    // Cleared before the first assertion on the result, since a failing ASSERT returns at once and
    // would leave the static pointer aimed at a destroyed local.
    cCourseDB::_pInstance = nullptr;
    ASSERT_NE(db.setting, nullptr);
    const sGameSetting& s = *db.setting;
    EXPECT_EQ(s.storyBattlePoint, 100);
    EXPECT_EQ(s.netStrWinLimitBonus, 210);
    EXPECT_FLOAT_EQ(s.story3rdBonusRate, 1.5f);
    EXPECT_FLOAT_EQ(s.storyAdvantageBonusMax, 3.0f);
    EXPECT_EQ(s.avatarPointStrWin, 5) << "automatic base";
    ASSERT_EQ(s.courseTimes.size(), 2u * 4u) << "two selectable courses";
    // KIRIMI (course 0) has its condition sections; SORAGATA (course 1) none.
    const sCourseTimeSetting* rainBack = db.getCourseTimeSetting(courseCode(0, 1, 1));
    ASSERT_NE(rainBack, nullptr);
    EXPECT_EQ(rainBack->timeTable[0], 60);
    EXPECT_EQ(rainBack->timeTable[1], 23);
    EXPECT_EQ(rainBack->diffAdjust[0], -9);
    EXPECT_FLOAT_EQ(rainBack->slowCarBoost, 1.4f);
    const sCourseTimeSetting* plain = db.getCourseTimeSetting(courseCode(1, 0, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->timeTable[0], 90);
    // Course 2 would start at entry 4 * 2 = 8, one past the last of the eight entries.
    EXPECT_EQ(db.getCourseTimeSetting(courseCode(2, 0, 0)), nullptr) << "the hidden course";
    EXPECT_EQ(s.classWinnerAddition[4][0], 26) << "row 4 is class S";
    EXPECT_EQ(s.classLoserAddition[0][0], -10);
    EXPECT_EQ(s.prideLoserAddition, -15);
    EXPECT_EQ(s.droppedDownPointBegin, 80);
    EXPECT_EQ(s.cheatPenalty[0].pridePenaltyThreshold, 0) << "level 0 has no section";
    EXPECT_EQ(s.cheatPenalty[3].pridePenaltyThreshold, 300);
    EXPECT_EQ(s.cheatPenalty[2].battleCountAddition, 4);
    EXPECT_EQ(s.recoverPerPlayCount, 10);
    EXPECT_EQ(s.wanDisconnectCounterRecover, 1);
}

TEST(GameDB, CourseWithoutConditionSectionsTakesTheDefaults)
{
    auto db = fromText("[ A_Dry_Forward ]\nTimeTable = 1,2,3,4\n");
    ASSERT_NE(db->setting, nullptr);
    // Three courses times two weathers times two directions; courses without a section still get
    // their entries.
    ASSERT_EQ(db->setting->courseTimes.size(), 12u);
    for (uint32_t w = 0; w < 2; ++w) {
        for (uint32_t d = 0; d < 2; ++d) {
            const sCourseTimeSetting* entry = db->getCourseTimeSetting(courseCode(1, w, d));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->timeTable[0], 90);
            EXPECT_EQ(entry->timeTable[3], 90);
            EXPECT_EQ(entry->diffAdjust[0], -5);
            EXPECT_EQ(entry->diffAdjust[1], -3);
            EXPECT_EQ(entry->diffAdjust[2], 3);
            EXPECT_EQ(entry->diffAdjust[3], 5);
            EXPECT_FLOAT_EQ(entry->slowCarBoost, 1.0f);
        }
    }
    // The one section given was really read, so the defaults found for course B do not come from a
    // failed load.
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(0, 0, 0))->timeTable[2], 3);
}

TEST(GameDB, CourseCodeSelectsItsEntry)
{
    auto db = fromText("[ C_Rain_Forward ]\nTimeTable = 70,11,12,13\nDiffAdjust = -1,-2,2,1\n"
                       "SlowCarBoost = 1.5\n[ C_Dry_Backward ]\nTimeTable = 71\n");
    const sCourseTimeSetting* entry = db->getCourseTimeSetting(courseCode(2, 1, 0));
    ASSERT_NE(entry, nullptr);
    // Addresses are compared, not contents: the lookup returns a pointer into the vector. For
    // course 2, rain, forward the index is 4 * 2 + 2 * 1 + 0 = 10.
    EXPECT_EQ(entry, &db->setting->courseTimes[10]) << "entry 4c + 2w + d";
    EXPECT_EQ(entry->timeTable[0], 70);
    EXPECT_EQ(entry->timeTable[3], 13);
    EXPECT_FLOAT_EQ(entry->slowCarBoost, 1.5f);
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(2, 0, 1))->timeTable[0], 71);
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(2, 0, 1))->timeTable[1], 90)
        << "a short list keeps its defaults";
    // The time of day and the course type do not choose an entry.
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(2, 1, 0) | 0x00130000u), entry);
    // Course 3 would begin at index 12, just past the twelve entries for A, B and C.
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(3, 0, 0)), nullptr) << "beyond N";
    EXPECT_EQ(db->getCourseTimeSetting(0xFFFF00FFu), nullptr);
    // A condition field other than 0 counts as wet or reverse, never as another course.
    EXPECT_EQ(db->getCourseTimeSetting(courseCode(1, 5, 9)),
              db->getCourseTimeSetting(courseCode(1, 1, 1)));
}

TEST(GameDB, DifficultyAdjustmentOfEachSetting)
{
    sCourseTimeSetting entry;
    entry.diffAdjust[0] = -7;
    entry.diffAdjust[1] = -4;
    entry.diffAdjust[2] = 4;
    entry.diffAdjust[3] = 9;
    // Settings 0 and 1 take slots 0 and 1, setting 2 is neutral with no slot, and settings 3 and 4
    // take slots 2 and 3. Setting 5, like -1 below, is out of range and yields 0.
    const int32_t expected[] = {-7, -4, 0, 4, 9, 0};
    for (int32_t setting = 0; setting < 6; ++setting)
        EXPECT_EQ(entry.difficultyAdjustment(setting), expected[setting]) << setting;
    EXPECT_EQ(entry.difficultyAdjustment(-1), 0);
}

TEST(GameDB, ClassTablesPenaltiesAndRecovery)
{
    auto db = fromText("[ DrvClassPointTable ]\nClassA_LoserAddition = 10,8,6,4,2,0,0\n"
                       "ClassS_WinnerAddition = 1,2\nClassD_ComWinAddition = 1,2,3,4,5,6,7,8\n"
                       "WinsToPromote = 0x3\nPride_Loseraddition = -2\n"
                       "[ CheatPenaltyTable2 ]\nClassDrainRange = 3\n"
                       "[ CheatPenaltyTable4 ]\nClassDrainRange = 9\n"
                       "[ CheatPenaltyRecover ]\nPowerOffCounterRecover = 4\n"
                       "WanDisconnectCounterRecover = 5\n");
    const sGameSetting& s = *db->setting;
    const int32_t loser[7] = {10, 8, 6, 4, 2, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.classLoserAddition[3][i], loser[i]) << "row 3 is class A";
    EXPECT_EQ(s.classWinnerAddition[4][0], 1);
    EXPECT_EQ(s.classWinnerAddition[4][1], 2);
    EXPECT_EQ(s.classWinnerAddition[4][2], 0) << "a short list keeps its defaults";
    EXPECT_EQ(s.classComWinAddition[0][6], 7) << "an eighth number is ignored";
    // The value is written as 0x3 in the text, so hexadecimal numbers must be accepted.
    EXPECT_EQ(s.winsToPromote, 3);
    EXPECT_EQ(s.prideLoserAddition, -2);
    EXPECT_EQ(s.cheatPenalty[2].classDrainRange, 3);
    // Searching every level shows that the 9 from table 4 was not stored in another row either.
    for (int level = 0; level < 4; ++level)
        EXPECT_NE(s.cheatPenalty[level].classDrainRange, 9) << "only tables 1 to 3 are read";
    // Reading stops at the first missing recovery key.
    EXPECT_EQ(s.recoverPerPlayCount, -1);
    // The text sets this key to 4 and the next to 5, yet both stay 0 because the per-play key
    // before them is absent.
    EXPECT_EQ(s.powerOffCounterRecover, 0);
    EXPECT_EQ(s.wanDisconnectCounterRecover, 0);
}

TEST(GameDB, MissingFileGivesNoRecord)
{
    cGameDB_Dynamic db;
    db.dataPath = "/nonexistent/GAME_SETTING.ini";
    db.prepare();
    // A file that cannot be opened leaves the record null, and the lookup must cope with that
    // instead of dereferencing it.
    EXPECT_EQ(db.setting, nullptr);
    EXPECT_EQ(db.getCourseTimeSetting(0), nullptr);
    // The explicit nullptr replaces the shared courses, so even course code 0 finds no entry
    // although the record itself exists.
    auto empty = fromText("", nullptr);
    ASSERT_NE(empty->setting, nullptr) << "an empty file is a file: every default";
    EXPECT_TRUE(empty->setting->courseTimes.empty()) << "no course database: no courses";
    EXPECT_EQ(empty->setting->recoverPerPlayCount, -1);
    EXPECT_EQ(empty->getCourseTimeSetting(0), nullptr);
}

} // namespace game_db_test
