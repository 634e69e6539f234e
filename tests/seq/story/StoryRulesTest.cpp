// The story's tables and arithmetic: talk scenes and cues, the aura rivals, the points of a race
// and their count-up, the area sounds, the conquest test, the continue codes and the search for
// the next rival.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <set>
#include <string>

#include "player/cRivalBattleStatus.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "seq/story/StoryRules.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace story_rules_test {

using namespace story_rules;

TEST(StoryRulesTest, SceneIdsFollowTheMeetingCountSituationAndTimeUp)
{
    // The ids form blocks of six: the block is the meeting count held to 0..2, and within it come
    // before, declined, won, lost, rematch and give up. A lost race on a count of 2 is 2 x 6 + 3 =
    // 15. Time-up moves the last four situations to the block at 18, so a won flag gives 18 + 2 =
    // 20 and none gives 21, both with the same scene.
    const struct
    {
        const char* name;
        int32_t situation, versus;
        bool won, timeUp;
        int32_t id;
        const char* scene;
    } cases[] = {
        {"first meeting before", TALK_BEFORE, 0, false, false, 0, "1st_before"},
        {"first declined", TALK_DECLINED, 0, false, false, 1, "1st_beforeno"},
        {"first won", TALK_AFTER_RACE, 0, true, false, 2, "1st_afterWIN"},
        {"first lost", TALK_AFTER_RACE, 0, false, false, 3, "1st_afterLOSE"},
        {"first rematch", TALK_REMATCH, 0, false, false, 4, "1st_afterLOSEyes"},
        {"first give up", TALK_GIVE_UP, 0, false, false, 5, "1st_afterLOSEno"},
        {"fought before", TALK_BEFORE, 1, false, false, 6, "2nd_before"},
        {"fought, won", TALK_AFTER_RACE, 1, true, false, 8, "2nd_afterWIN"},
        {"won before, lost rematch", TALK_AFTER_RACE, 2, false, false, 15, "3rd_afterLOSE"},
        {"won before, give up", TALK_GIVE_UP, 2, false, false, 17, "3rd_afterLOSEno"},
        {"time-up after the race", TALK_AFTER_RACE, 2, false, true, 21, "TIMEUP_afterTIMEUP"},
        {"time-up, won flag set", TALK_AFTER_RACE, 0, true, true, 20, "TIMEUP_afterTIMEUP"},
        {"time-up rematch", TALK_REMATCH, 1, false, true, 22, "TIMEUP_afterTIMEUPyes"},
        {"time-up give up", TALK_GIVE_UP, 0, false, true, 23, "TIMEUP_afterTIMEUPno"},
        {"time-up does not touch the before talk", TALK_BEFORE, 1, false, true, 6, "2nd_before"},
        {"time-up does not touch the declined talk", TALK_DECLINED, 2, false, true, 13, "3rd_beforeno"},
        {"a count past 2 is held", TALK_BEFORE, 9, false, false, 12, "3rd_before"},
        {"a negative count is held", TALK_BEFORE, -3, false, false, 0, "1st_before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = sceneId(c.situation, c.versus, c.won, c.timeUp);
        EXPECT_EQ(id, c.id);
        EXPECT_STREQ(sceneName(id), c.scene);
    }
    // Ids 18 and 19 would be the before and declined talks of the time-up block, which sceneId()
    // never chooses. They and the ids outside 0..23 give an empty string, not null, so the name
    // can be used without a test.
    EXPECT_STREQ(sceneName(18), "");
    EXPECT_STREQ(sceneName(19), "");
    EXPECT_STREQ(sceneName(-1), "");
    EXPECT_STREQ(sceneName(24), "");
}

TEST(StoryRulesTest, TalkCuesComeFromTheRivalRow)
{
    char text[32];
    // The scene picks the kind of cue and the rival's row picks its number. Before talks play IN,
    // won ones WIN, and lost ones LOSE; both time-up scenes after the race, 20 and 21, count as
    // LOSE. The answers to a talk have no cue.
    const struct
    {
        const char* name;
        const char* key;
        int32_t scene;
        const char* cue; // null: none
    } cases[] = {
        {"first rival's IN", "RIVAL_00", 0, "SONG:RIVAL_IN_01"},
        {"final rival's IN", "BORUN_LAST", 12, "SONG:RIVAL_IN_07"},
        {"final rival's WIN", "BORUN_LAST", 8, "SONG:RIVAL_WIN_05"},
        {"final rival's time-up", "BORUN_LAST", 20, "SONG:RIVAL_LOSE_05"},
        {"ONDRA 3's LOSE", "RIVAL_18", 3, "SONG:RIVAL_LOSE_04"},
        {"TERVO 1's WIN", "RIVAL_08", 14, "SONG:RIVAL_WIN_02"},
        {"KARVELO 3's IN", "RIVAL_42", 6, "SONG:RIVAL_IN_07"},
        {"hidden rival's time-up", "KARVELO_EX2", 21, "SONG:RIVAL_LOSE_02"},
        {"BORUN 5's time-up", "RIVAL_28", 21, "SONG:RIVAL_LOSE_02"},
        {"declined talk: none", "RIVAL_00", 1, nullptr},
        {"rematch talk: none", "RIVAL_00", 4, nullptr},
        {"time-up answers: none", "RIVAL_00", 22, nullptr},
        {"empty ids: none", "RIVAL_00", 18, nullptr},
        {"unknown rival: none", "RIVAL_07", 0, nullptr},
        {"no key: none", nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cue = talkCue(c.key, c.scene, text, sizeof(text));
        // Where no cue is expected the pointer itself must be null; an empty string would not do.
        if (!c.cue)
            EXPECT_EQ(cue, nullptr);
        else
            EXPECT_STREQ(cue, c.cue);
    }
}

TEST(StoryRulesTest, EveryTableKeyNamesARecordOfTheFullSet)
{
    // The keys in the tables are plain strings that nothing else ties to the rival database, so
    // they are compared with the generated full set. A misspelt key would otherwise only show as
    // missing music or a missing aura.
    const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    std::set<std::string> sections;
    for (const auto& r : full.rivals)
        sections.insert(r.section);
    // The three special rivals are the battle status's keys, records of the set too.
    const std::set<std::string> special(std::begin(cRivalBattleStatus::kSPECIAL_RIVALS),
                                        std::end(cRivalBattleStatus::kSPECIAL_RIVALS));
    std::set<std::string> keys;
    for (const sBgmRow& row : kBGM_TABLE) {
        EXPECT_TRUE(sections.count(row.key)) << row.key << " is no rival of the full set";
        // insert() reports false for a key already in the set, which is how a second row for one
        // rival is caught.
        EXPECT_TRUE(keys.insert(row.key).second) << row.key << " has two rows";
    }
    // Every key collected here was found in the full set above, so a special rival with a music
    // row is known to be one of its records too.
    for (const std::string& key : special)
        EXPECT_TRUE(keys.count(key)) << key << " has no music row";
    EXPECT_EQ(keys.size(), size_t(kBGM_ROWS));
    // An aura rival must satisfy all three: be a record, have music and be recognised by
    // isAuraRival().
    for (const char* aura : kAURA_RIVAL_KEYS) {
        EXPECT_TRUE(sections.count(aura)) << aura;
        EXPECT_NE(bgmRow(aura), nullptr) << aura << " has no music row";
        EXPECT_TRUE(isAuraRival(aura));
    }
    EXPECT_FALSE(isAuraRival("RIVAL_44"));
    EXPECT_FALSE(isAuraRival("BORUN_LAST"));
    // A missing key is simply no aura rival, so callers may pass null.
    EXPECT_FALSE(isAuraRival(nullptr));
    EXPECT_TRUE(isFinalRival("BORUN_LAST"));
    EXPECT_FALSE(isFinalRival("KARVELO_EX2"));
}

TEST(StoryRulesTest, TheTalkMusicFallsToTheLoweredLevelInAboutThirtyTicks)
{
    // From the cut-scene level 200 to the lowered 80: (200 - 80) / 30 = 4 a tick.
    int32_t m = 200;
    int ticks = 0;
    const int32_t trace[] = {196, 192, 188, 184};
    // The step comes from the starting level in the third argument and not from the current one,
    // so the fall is even: 120 / 4 = 30 ticks. The limit of 100 stops a fade that never arrives.
    while (m > 80 && ticks < 100) {
        m = fadeMusicLevel(m, 80, 200);
        if (ticks < 4) {
            EXPECT_EQ(m, trace[ticks]);
        }
        ++ticks;
    }
    EXPECT_EQ(m, 80);
    EXPECT_EQ(ticks, 30);
    // A full step of 4 would give 79, so the last step is shortened to land on the lowered level.
    EXPECT_EQ(fadeMusicLevel(83, 80, 200), 80) << "never below the lowered level";
    EXPECT_EQ(fadeMusicLevel(60, 80, 200), 60) << "at or below the lowered level nothing moves";
    // Both levels lie above the range here, so the result is bounded by 255 and not by the lowered
    // level of 280.
    EXPECT_EQ(fadeMusicLevel(300, 280, 290), 255) << "kept within 0..255";
}

// Returned by value, so a test can change its copy without touching the rules of another.
sGameSetting rules()
{
    sGameSetting s;
    s.storyBattlePoint = 100;
    s.story2ndWinBonus = 110;
    s.story3rdBonusRate = 1.5f;
    s.storyAdvantageBonusMax = 300.0f;
    return s;
}

TEST(StoryRulesTest, RacePointsPayTheBattleTheWinAndTheAdvantage)
{
    cRivalData rival;
    rival.winBonus = 500;
    rival.advBonusRate = 2.0f;
    const sGameSetting s = rules();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The previous result chooses the win bonus: 0 and 1 pay the record's 500, 2 adds 110, and 3
    // also multiplies by 1.5. The advantage is metres times rate, cut to a whole number and held
    // to 0..300, and does not depend on winning. Values that are not finite pay nothing instead of
    // reaching the maximum.
    const struct
    {
        const char* name;
        bool won;
        float advantage;
        int32_t previous;
        float rate;
        int32_t win, adv, race;
    } cases[] = {
        {"lost: battle points only", false, 0.0f, 0, 2.0f, 0, 0, 100},
        {"lost with an advantage still pays it", false, 10.0f, 0, 2.0f, 0, 20, 120},
        {"first win", true, 0.0f, 0, 2.0f, 500, 0, 600},
        {"win after a loss", true, 0.0f, 1, 2.0f, 500, 0, 600},
        {"second win", true, 0.0f, 2, 2.0f, 610, 0, 710},
        {"third win: (500 + 110) x 1.5", true, 0.0f, 3, 2.0f, 915, 0, 1015},
        {"advantage 40.7 m x 2 truncated", true, 40.7f, 0, 2.0f, 500, 81, 681},
        {"advantage capped at the maximum", true, 1000.0f, 0, 2.0f, 500, 300, 900},
        {"negative advantage pays nothing", true, -50.0f, 0, 2.0f, 500, 0, 600},
        {"NaN advantage pays nothing", true, nan, 0, 2.0f, 500, 0, 600},
        {"NaN rate pays nothing", true, 10.0f, 0, nan, 500, 0, 600},
        {"infinite product pays nothing", true, inf, 0, 2.0f, 500, 0, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by the cases, so the rate is set again for each one. The last row
        // leaves it at 2, which the checks after the loop start from.
        rival.advBonusRate = c.rate;
        const sStoryPoints p = racePoints(s, &rival, c.won, c.advantage, c.previous);
        EXPECT_EQ(p.battle, 100);
        EXPECT_EQ(p.winBonus, c.win);
        EXPECT_EQ(p.advantageBonus, c.adv);
        EXPECT_EQ(p.race, c.race);
    }
    // Without a record the bonus for a repeated win is still paid: (0 + 110) x 1.5 = 165. The 50 m
    // of advantage are multiplied by a rate of 0.
    const sStoryPoints none = racePoints(s, nullptr, true, 50.0f, 3);
    EXPECT_EQ(none.winBonus, int32_t(110 * 1.5f)) << "no record: no WinBonus, rate 0";
    EXPECT_EQ(none.advantageBonus, 0);
    sGameSetting huge = s;
    // 610 x 1e30 is far outside 32 bits, and converting such a float to an integer is undefined in
    // C++, so the limit has to be applied before the conversion.
    huge.story3rdBonusRate = 1e30f;
    EXPECT_EQ(racePoints(huge, &rival, true, 0.0f, 3).winBonus, std::numeric_limits<int32_t>::max())
        << "a huge rate is clamped, not converted out of range";
    huge.story3rdBonusRate = nan;
    // NaN compares false with both limits and would slip through a plain clamp, so it has to be
    // turned into 0 separately.
    EXPECT_EQ(racePoints(huge, &rival, true, 0.0f, 3).winBonus, 0);
    EXPECT_EQ(truncClamp(-1e20), std::numeric_limits<int32_t>::min());
    // The fraction is dropped towards zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(truncClamp(-2.9), -2);
    // The total is held to 0..999999999, nine digits.
    EXPECT_EQ(clampTotal(1000000000LL), 999999999);
    EXPECT_EQ(clampTotal(-5), 0);
}

TEST(StoryRulesTest, TheCountUpMovesFiftyPointsAMillisecondAndRingsEveryEighthTick)
{
    sStoryCountUp c;
    // The first number is the total before the race and the second the points to add, so the count
    // must finish on 5000.
    c.begin(1000, 4000);
    // Ticks of 16 ms: 800 points each; the fifth tick uses the points up.
    const int64_t shown[] = {1800, 2600, 3400, 4200};
    for (int i = 0; i < 4; ++i) {
        const bool ring = c.tick(16, false);
        // The bell counts ticks and not points: it rings on tick 0 and then on every eighth, so
        // only the first of these four rings.
        EXPECT_EQ(ring, i == 0) << "tick " << i;
        EXPECT_EQ(c.shown, shown[i]);
        EXPECT_FALSE(c.done);
    }
    // Five ticks of 800 take exactly 4000, leaving 0. The count ends only once the remainder falls
    // below zero, so a sum that divides evenly needs one tick more.
    EXPECT_FALSE(c.tick(16, false)); // 0 left, not yet below
    EXPECT_FALSE(c.done);
    // The sixth tick goes 800 too far; the shown total is set back to 5000 and the remainder to 0,
    // so the overshoot never stays on the screen.
    c.tick(16, false);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.shown, 5000);
    EXPECT_EQ(c.left, 0);
    int rings = 0;
    sStoryCountUp slow;
    // At 50 points a tick the 17 ticks use only 850 of the million, so the count cannot end before
    // the third bell.
    slow.begin(0, 1000000);
    for (int i = 0; i < 17; ++i)
        rings += slow.tick(1, false) ? 1 : 0;
    EXPECT_EQ(rings, 3) << "ticks 0, 8 and 16";
    sStoryCountUp fast;
    fast.begin(0, 100000);
    fast.tick(16, true);
    // 16 ms x 50 points x 10 = 8000.
    EXPECT_EQ(fast.shown, 8000) << "ten times faster with START held";
}

TEST(StoryRulesTest, AreaSoundsFallAtTheirFrames)
{
    // The first entry of a row is a sound of its own, at 2233 ms in all six areas; the entries
    // after it are the shocks, whose number differs from area to area.
    const struct
    {
        int32_t area;
        std::vector<int32_t> shocksMs;
    } cases[] = {
        {0, {333, 750, 1166}}, {1, {333, 1000}}, {2, {333, 1000}},
        {3, {333, 1000}},      {4, {333, 666, 1000, 1333}}, {5, {333, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        const int32_t* row = areaSoundRow(c.area);
        // Stops this test if the row is missing, since it is read directly below.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(frameMs(row[0]), 2233);
        std::vector<int32_t> shocks;
        // A negative entry ends a row early, and a full row ends at the table's width, so both
        // conditions are needed.
        for (int i = 1; i < kSOUND_ENTRIES && row[i] >= 0; ++i)
            shocks.push_back(frameMs(row[i]));
        EXPECT_EQ(shocks, c.shocksMs);
    }
    // Areas outside 0..5 have no row; the caller gets null and has to test for it.
    EXPECT_EQ(areaSoundRow(6), nullptr);
    EXPECT_EQ(areaSoundRow(-1), nullptr);
}

TEST(StoryRulesTest, ConquestCountsOnlyRecordsThatHoldACourse)
{
    cCourseDB_Dynamic courses;
    courses.records.resize(4);
    // Course 2 is hidden, so its bit in the mask is not asked for.
    courses.records[2].courseType = cCourseData::kCOURSE_TYPE_HIDDEN;
    // Bit n of the mask stands for course n. Here bits 0, 1 and 3 are set, which covers every
    // course that counts; the next mask lacks bit 3, and the one after shows that an extra bit for
    // the hidden course does no harm.
    EXPECT_TRUE(allConquered(&courses, 0b1011));
    EXPECT_FALSE(allConquered(&courses, 0b0011));
    EXPECT_TRUE(allConquered(&courses, 0b1111));
    // With no course table nothing counts as conquered, even with every bit set.
    EXPECT_FALSE(allConquered(nullptr, ~0u));
    // The mask has 32 bits, so courses 32 to 39 have none. They must count as open; shifting a
    // 32-bit value by 32 or more would be undefined.
    courses.records.resize(40);
    EXPECT_FALSE(allConquered(&courses, ~0u)) << "a course past bit 31 is never conquered";
    // Story counts are held to 0..99.
    EXPECT_EQ(clampStoryCount(-4), 0);
    EXPECT_EQ(clampStoryCount(150), 99);
    // The value is held to 0..10, so it fits in four bits: 11 becomes 10 and -1 becomes 0.
    EXPECT_EQ(storyNibble(11), 10u);
    EXPECT_EQ(storyNibble(-1), 0u);
    EXPECT_EQ(storyNibble(7), 7u);
}

TEST(StoryRulesTest, ContinueCodesByQueryMode)
{
    const struct
    {
        // Modes 1 and 2 differ only in the code for a negative answer, 0 or 3, and share -2 and -1
        // for the other two. Modes 3 and 4 give 7 whichever way the query ends.
        int32_t mode, negative, off, closing;
    } cases[] = {{1, 0, -2, -1}, {2, 3, -2, -1}, {3, 7, 7, 7}, {4, 7, 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(continueNegativeCode(c.mode), c.negative);
        EXPECT_EQ(continueOffCode(c.mode), c.off);
        EXPECT_EQ(continueClosingCode(c.mode), c.closing);
    }
    // Only reasons above 0 count as aborted, so a race whose reason was never set is not mistaken
    // for one.
    EXPECT_TRUE(raceAborted(1));
    EXPECT_TRUE(raceAborted(3));
    EXPECT_FALSE(raceAborted(0)) << "the goal";
    EXPECT_FALSE(raceAborted(-1)) << "no reason set";
}

// A rival table with rivals on two course slots and the final rival at index 2.
class NextRivalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* keys[] = {"A0", "A1", "BORUN_LAST", "B0", "B1"};
        const uint32_t slots[] = {0, 0, 1, 1, 1};
        const uint32_t positions[] = {0, 1, 2, 0, 1};
        // The three arrays are read in parallel. An id holds the position on the course from bit
        // 16, the course slot from bit 8 and the table index in the low byte: B1 at index 4
        // becomes 0xFF010104.
        for (uint32_t i = 0; i < 5; ++i) {
            cRivalData r;
            std::snprintf(r.sectionName, sizeof(r.sectionName), "%s", keys[i]);
            r.rivalId = 0xFF000000u | positions[i] << 16 | slots[i] << 8 | i;
            db.records.push_back(r);
        }
        // The count is kept apart from the vector and has to be set to match it.
        db.recordCount = 5;
        db.rivalsPerCourse = {2, 3};
        // The fixture's database replaces the global one for the length of a test and must be
        // taken out again in TearDown, before the member is destroyed.
        saved = cRivalDB::_pInstance;
        cRivalDB::_pInstance = &db;
    }
    void TearDown() override { cRivalDB::_pInstance = saved; }
    cRivalDB_Dynamic db;
    cRivalDB* saved = nullptr;
};

TEST_F(NextRivalTest, TheSearchSkipsTheFinalRivalAndWraps)
{
    // A fresh status: no rival has been fought, so nothing is excluded by an earlier result.
    cRivalBattleStatus status;
    int32_t rounds = 0;
    // The search begins after the rival whose id is given. From index 1 it passes over 2 and takes
    // 3.
    EXPECT_EQ(nextOpenRival(&db, status, db.records[1].rivalId, rounds), 3)
        << "index 2 is the final rival: skipped without a test";
    EXPECT_EQ(nextOpenRival(&db, status, db.records[4].rivalId, rounds), 0) << "wraps past the end";
    EXPECT_EQ(nextOpenRival(&db, status, db.records[0].rivalId, rounds), 1);
    // The low byte 0xFF means index 255, far past the five records.
    EXPECT_EQ(nextOpenRival(&db, status, 0xFF0000FFu, rounds), 0)
        << "an id past the table starts again at 0";
    // With this flag a rival is not open while no story has been completed. All but the final
    // rival get it, so the search comes back empty with -1 and does not go round forever.
    db.records[3].flags = 0x01000000;
    db.records[4].flags = 0x01000000;
    db.records[0].flags = 0x01000000;
    db.records[1].flags = 0x01000000;
    EXPECT_EQ(nextOpenRival(&db, status, db.records[0].rivalId, rounds), -1)
        << "one pass; the final rival is never taken";
    // The flags stay set. Finding index 1 therefore shows that a round count above 0 overrides
    // them.
    rounds = 150;
    EXPECT_EQ(nextOpenRival(&db, status, db.records[0].rivalId, rounds), 1)
        << "after a completed story every rival is open";
    // The count is passed by reference, and the search writes it back held to 99.
    EXPECT_EQ(rounds, 99);
    // Without a table there is no next rival, the same answer as when none is open.
    EXPECT_EQ(nextOpenRival(nullptr, status, 0, rounds), -1);
}

} // namespace story_rules_test
