/*
 * Checks the user-check scene at two levels: its rules and page functions called directly, then
 * the whole scene ticked frame by frame. The settings are unpacked from three option bytes,
 * stepped within limits that depend on the clear count, and packed back; the page functions turn a
 * player record into texts and pattern numbers. The scene tests share one fixture that publishes a
 * cUi and a cGameSession through global instance pointers and feeds one key mask per 17 ms frame.
 * What the scene writes on exit is compared after the run has been played to its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cGameDB.h"
#include "seq/select/UserCheckPages.h"
#include "seq/select/UserCheckRules.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "seq/select/seqUserCheck.h"

using namespace user_check;

TEST(UserCheckSettings, ReadFromAndWrittenIntoTheThreeOptionBytes)
{
    struct Case
    {
        const char* what;
        uint8_t in[3];
        int32_t clearCount;
        // In item order: difficulty, volume, rival voice, navigation, steering, forced end,
        // restore. Byte 0 holds volume above steering (0x27 is 2 and 7), byte 1 difficulty above
        // voice, byte 2 navigation in bits 0-1 and the forced end in bit 4.
        int32_t values[ITEM_COUNT];
        uint8_t out[3];
    };
    const Case cases[] = {
        // volume 2 / steering 7; difficulty 3 / voice 0; navigation 1, forced end, bit 2 kept.
        {"every field", {0x27, 0x30, 0x15}, 5, {3, 2, 0, 1, 7, 1, 0}, {0x27, 0x30, 0x15}},
        // Difficulty 4 above a clear count of 3, volume 3, steering 11, voice 2, navigation 3:
        // all outside their ranges, read as the defaults.
        {"out of range", {0x3B, 0x42, 0x03}, 3, {0, 1, 1, 1, 4, 0, 0}, {0x14, 0x01, 0x01}},
        {"defaults from zero", {0x00, 0x00, 0x00}, 0, {0, 0, 0, 0, 0, 0, 0}, {0x00, 0x00, 0x00}},
        // Bits 2, 3, 5-7 of byte 2 are kept; bit 4 follows the forced end.
        {"kept bits", {0x10, 0xA1, 0xEC}, 99, {10, 1, 1, 0, 0, 0, 0}, {0x10, 0xA1, 0xEC}},
    };
    for (const Case& k : cases) {
        cGameConfig config;
        std::memcpy(config.bytes, k.in, 3);
        Settings s;
        // Set before read(), because the difficulty's maximum comes from it: with a count of 3 the
        // stored difficulty 4 is out of range and reads as 0.
        s.setClearCount(k.clearCount);
        s.read(config);
        for (int i = 0; i < ITEM_COUNT; ++i)
            EXPECT_EQ(s.items[i].value, k.values[i]) << k.what << " item " << i;
        // Written over the same bytes that were read, so the bits no item owns must survive: 0xEC
        // in byte 2 comes back whole although navigation and forced end are both 0.
        s.write(config);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(config.bytes[b], k.out[b]) << k.what << " byte " << b;
    }
}

TEST(UserCheckSettings, StepsStayWithinEachItemAndWritesAreLimited)
{
    Settings s;
    s.setClearCount(3);
    EXPECT_EQ(s.items[ITEM_DIFFICULTY].maximum, 3);
    for (int i = 0; i < 5; ++i)
        s.raise(ITEM_DIFFICULTY);
    EXPECT_EQ(s.items[ITEM_DIFFICULTY].value, 3);
    // The step functions report whether the value moved: false at the maximum, false at the
    // minimum for the forced end, and false for the restore line, which has no value to step.
    EXPECT_FALSE(s.raise(ITEM_DIFFICULTY));
    EXPECT_FALSE(s.lower(ITEM_FORCED_END));
    EXPECT_FALSE(s.raise(ITEM_RESTORE));
    // The maximum is the clear count held within 0 to 10, so 250 gives 10 and -4 gives 0.
    s.setClearCount(250);
    EXPECT_EQ(s.items[ITEM_DIFFICULTY].maximum, 10);
    s.setClearCount(-4);
    EXPECT_EQ(s.items[ITEM_DIFFICULTY].maximum, 0);
    // Values beyond a field are written limited: volume 3 or more as 2, negative as 0.
    s.items[ITEM_VOLUME].value = 7;
    s.items[ITEM_STEERING].value = 15;
    s.items[ITEM_DIFFICULTY].value = -2;
    s.items[ITEM_RIVAL_VOICE].value = 5;
    cGameConfig config;
    s.write(config);
    // Volume 7 is limited to 2 and steering 15 to 10, giving 2 << 4 | 0xA.
    EXPECT_EQ(config.bytes[0], 0x2A);
    // Difficulty -2 becomes 0 in the high half and voice 5 becomes 1 in the low half.
    EXPECT_EQ(config.bytes[1], 0x01);
    s.restoreDefaults();
    const int32_t defaults[ITEM_COUNT] = {0, 1, 1, 1, 4, 0, 0};
    for (int i = 0; i < ITEM_COUNT; ++i)
        EXPECT_EQ(s.items[i].value, defaults[i]);
}

TEST(UserCheckPages, OrderByLanguageAndTheSettingsCursor)
{
    // Page 5 is left out in Japanese: 4 is followed by 6, and 6 wraps to 0.
    const int32_t japanese[] = {1, 2, 3, 4, 6, 0};
    const int32_t english[] = {1, 2, 3, 4, 5, 6, 0};
    int32_t page = 0;
    // The assignment inside the check carries each result into the next step, so the loop walks
    // the whole cycle rather than testing separate calls.
    for (int32_t expected : japanese)
        EXPECT_EQ(page = nextPage(page, true), expected);
    page = 0;
    for (int32_t expected : english)
        EXPECT_EQ(page = nextPage(page, false), expected);
    EXPECT_EQ(pageMomlist(5), 6);
    EXPECT_EQ(pageMomlist(6), 5);
    EXPECT_EQ(pageMomlist(3), 3);
    // The cursor wraps over seven lines, 0 to 6, in both directions.
    EXPECT_EQ(cursorUp(0), 6);
    EXPECT_EQ(cursorUp(6), 5);
    EXPECT_EQ(cursorDown(6), 0);
    EXPECT_EQ(cursorDown(2), 3);
}

TEST(UserCheckPages, BattleAndBestTimeTexts)
{
    // The rate is a percentage cut to two decimals: 1 * 10000 / 3 is 3333, hence exactly 33.33.
    EXPECT_DOUBLE_EQ(winRate(3, 1), 33.33);
    // No battles at all must give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(winRate(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(winRate(7, 7), 100.0);
    // Counts whose product with 10000 leaves 32 bits.
    EXPECT_DOUBLE_EQ(winRate(4000000, 1000000), 25.0);
    char text[64];
    formatWinRate(text, 3, 1, false);
    // The text shows one decimal, although winRate gives two.
    EXPECT_STREQ(text, "Win rate 33.3 \x81\x93");
    // Only battles and wins are passed; the losses are the difference, 12 - 5 = 7.
    formatBattles(text, 12, 5, false);
    EXPECT_STREQ(text, "   12Battles     5Wins     7Loses");
    char time[16];
    // Times are in milliseconds: 83456 is one minute (60000), 23 seconds and 456. Minutes are
    // padded with a space, seconds and thousandths with zeros.
    EXPECT_STREQ(formatBestTime(time, 83456, false), " 1'23\"456");
    // 6000000 is 100 minutes, which the two minute digits cannot hold, so it shows as the largest
    // time, 5999999.
    EXPECT_STREQ(formatBestTime(time, 6000000, false), "99'59\"999");
    EXPECT_STREQ(formatBestTime(time, 5999999, false), "99'59\"999");
    // A time of 0 means no record and shows dashes; the last argument forces the same dashes
    // whatever the time, as 5000 shows.
    EXPECT_STREQ(formatBestTime(time, 0, false), "--'--\"---");
    EXPECT_STREQ(formatBestTime(time, 5000, true), "--'--\"---");
    EXPECT_STREQ(formatBestTime(time, 605001, false), "10'05\"001");
}

TEST(UserCheckPages, SettingLinesMarkCurrentAndUnreachableValues)
{
    Settings s;
    s.setClearCount(3);
    s.items[ITEM_DIFFICULTY].value = 2;
    char line[512];
    formatSettingLine(line, ITEM_DIFFICULTY, s, true);
    const std::string text = line;
    // The colour code before a value carries its state: FF9900FF the current one, 4D4D4DFF one
    // that can be chosen, B3B3B3FF one above the maximum, here 3.
    EXPECT_NE(text.find("$c[FF9900FF]\x82\x51$c"), std::string::npos) << "current value 2";
    EXPECT_NE(text.find("$c[4D4D4DFF]\x82\x52$c"), std::string::npos) << "3 reachable";
    EXPECT_NE(text.find("$c[B3B3B3FF]\x82\x53$c"), std::string::npos) << "4 above the maximum";
    EXPECT_NE(text.find("$c[B3B3B3FF]10$c"), std::string::npos);
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    EXPECT_EQ(text.rfind("\x81\x40", 0), 0u) << "starts with the full-width spaces";
    formatSettingLine(line, ITEM_RESTORE, s, false);
    EXPECT_STREQ(line, "$c[4D4D4DFF]RESTORE$c");
    formatSettingLine(line, ITEM_VOLUME, s, false);
    EXPECT_EQ(std::string(line).rfind(" \x81\x40", 0), 0u);
    EXPECT_NE(std::string(line).find("$c[FF9900FF]NORMAL$c"), std::string::npos);
}

namespace {

// Runs the scene without a cabinet. The destructor clears the global pointers before the members
// are destroyed, and seq, declared last, is destroyed first, while ui and session still exist.
struct UserCheckRun
{
    cUi ui;
    cGameSession session;
    seqUserCheck seq{nullptr};
    uint32_t clock = 700000;

    explicit UserCheckRun(int32_t clearCount)
    {
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        // Has to be in the record before the first frame: by the end of the constructor the scene
        // has already limited the count and set the difficulty's maximum from it.
        session.getPlayer()->data.storyRounds = clearCount;
        cGameSession::_pInstance = &session;
        // These two frames are spent before a test begins, so the frame counts returned by
        // runOut() do not include them.
        frame();
        frame();
    }
    ~UserCheckRun()
    {
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        // The timers move before the tick, so the scene sees this frame's time; the key mask is
        // set for this one tick and then cleared.
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        ui._ulTrigger = 0;
    }
    // Returns the frames played, including the one on which the scene dies. A scene that never
    // ends stops at the limit, so a caller that depends on the end must check life itself.
    int runOut(int limit = 4000)
    {
        int frames = 0;
        for (; frames < limit && seq.life != cSequence::LIFE_DEAD; ++frames)
            frame();
        return frames;
    }
};

} // namespace

TEST(UserCheck, EndsAfterThirtySecondsAndWritesTheSettings)
{
    UserCheckRun run(120);
    EXPECT_EQ(run.session.getPlayer()->data.storyRounds, 99) << "clear count stored limited";
    EXPECT_EQ(run.seq.settings.items[ITEM_DIFFICULTY].maximum, 10);
    // 30 s in 17 ms frames, 500 ms of leaving, and the exit tick.
    const int frames = run.runOut();
    // 30000 / 17 rounds up to 1765 frames and 500 / 17 to 30.
    EXPECT_EQ(frames, 1765 + 30 + 1);
    int rings = 0;
    for (const std::string& c : run.seq.cues.cues)
        rings += c == "SE:TIME_ALEAT_LIGHT";
    EXPECT_EQ(rings, 10);
}

TEST(UserCheck, RestoreLineKeepsTheViewAndStartElsewhereLeaves)
{
    UserCheckRun run(3);
    cGameConfig* config = run.session.getGameConfig();
    ASSERT_NE(config, nullptr);
    // To the settings page: five VIEW CHANGE presses on a Japanese cabinet (0-4, 6).
    for (int i = 0; i < 5; ++i)
        run.frame(cUi::KEY_VIEW_CHANGE);
    ASSERT_EQ(run.seq.page, 6);
    run.frame(cUi::KEY_RIGHT_SELECT); // difficulty 1
    run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_RIGHT_SELECT); // volume up
    EXPECT_EQ(run.seq.settings.items[ITEM_VOLUME].value, 2);
    run.frame(cUi::KEY_UP);
    run.frame(cUi::KEY_UP); // line 6, restore
    ASSERT_EQ(run.seq.configCursor, 6);
    // START on the restore line resets the values and stays in the scene; on another line it
    // leaves, as the second START below does.
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqUserCheck::STATE_BROWSE);
    EXPECT_EQ(run.seq.settings.items[ITEM_VOLUME].value, 1);
    EXPECT_TRUE(run.seq.cues.contains("SE:CANCEL"));
    run.frame(cUi::KEY_DOWN); // line 0
    // Two steps up from the restored 0 give 2, within the maximum of 3 that the clear count
    // allows. Without the restore the earlier step would have made it 3.
    run.frame(cUi::KEY_RIGHT_SELECT);
    run.frame(cUi::KEY_RIGHT_SELECT);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqUserCheck::STATE_LEAVE);
    run.runOut();
    EXPECT_EQ(config->bytes[1] >> 4, 2) << "difficulty written on exit";
    // The restored volume 1 and steering 4, not the volume 2 chosen earlier.
    EXPECT_EQ(config->bytes[0], 0x14);
}

namespace {

// The penalty rows the data view's exit applies from the server flags.
struct PenaltyRules : cGameDB
{
    PenaltyRules()
    {
        setting = std::make_unique<sGameSetting>();
        setting->droppedDownPointBegin = 40;
        // The index is the penalty level. In the cases below the third number is how many classes
        // are lost at most, and the fourth is added to battle counter 0.
        setting->cheatPenalty[1] = {5000, 1200, 0, 2};
        setting->cheatPenalty[2] = {100000, 0, 3, 0};
        setting->cheatPenalty[3] = {0, 0, 20, 1};
        // Published on construction and withdrawn on destruction, so the rules hold for the
        // lifetime of this object.
        cGameDB::_pInstance = this;
    }
    ~PenaltyRules() override { cGameDB::_pInstance = nullptr; }
    void prepare() override {}
};

} // namespace

TEST(UserCheck, ExitAppliesThePenaltyOfTheServerFlagsLowSevenBits)
{
    struct Case
    {
        const char* what;
        uint8_t serverFlags;
        int32_t classNo;
        int32_t points;
        int32_t wantClass;
        int32_t wantPoints;
        uint32_t wantBattles;
        bool wantMarked; // the session must send the record and withholds the cheat recovery
    } cases[] = {
        {"no penalty", 0x00, 10, 70, 10, 70, 10, false},
        {"bit 7 alone is no level", 0x80, 10, 70, 10, 70, 10, false},
        {"level 1 on the top class", 0x01, 16, 6000, 16, 1200, 12, true},
        {"level 2 with bit 7 set drains 3 classes", 0x82, 10, 70, 7, 40, 10, true},
        {"level 3 drains to class 1", 0x03, 10, 70, 1, 0, 11, true},
        {"level 5 is beyond the table", 0x05, 10, 70, 10, 70, 10, false},
    };
    for (const Case& c : cases) {
        // Declared before the run, so the rules are in place when the scene starts and outlive it.
        // Both are made anew for each case, so no penalty or session flag carries over.
        PenaltyRules rules;
        UserCheckRun run(3);
        cPlayerData& record = run.session.getPlayer()->data;
        // Filled after the scene has started, which works because the penalty is taken from the
        // record at the exit. The level is the flags & 0x7F: 0x82 is level 2, 0x80 is level 0.
        record.serverFlags = c.serverFlags;
        record.driverClass.classNo = c.classNo;
        record.driverClass.points = c.points;
        record.driverClass.state = 1;
        record.battleCounters[0] = 10;
        record.battleCounters[4] = 9;
        run.runOut();
        ASSERT_EQ(run.seq.life, cSequence::LIFE_DEAD) << c.what;
        EXPECT_EQ(record.driverClass.classNo, c.wantClass) << c.what;
        // Level 2 takes class 10 down to 7 and leaves the 40 points of droppedDownPointBegin;
        // level 3 asks for 20 classes, stops at class 1 and leaves 0 points.
        EXPECT_EQ(record.driverClass.points, c.wantPoints) << c.what;
        EXPECT_EQ(record.battleCounters[0], c.wantBattles) << c.what;
        // Counter 4 is cleared only when the penalty adds battles. Level 2 adds none, so the 9
        // stays although the record is marked.
        EXPECT_EQ(record.battleCounters[4], c.wantBattles == 10 ? 9u : 0u) << c.what;
        EXPECT_EQ(run.session.isRecordUpdateNeeded(), c.wantMarked) << c.what;
        EXPECT_EQ(run.session.getFlags() & cGameSession::FLAG_CHEAT_PENALTY,
                  c.wantMarked ? uint32_t(cGameSession::FLAG_CHEAT_PENALTY) : 0u)
            << c.what;
    }
}

// The pages from a record as a card may hand it: texts read within their fields, classes,
// areas and cars outside the tables, and times past the largest shown.
TEST(UserCheckPages, RecordFromTheCardIsBoundedOnThePages)
{
    selecttest::CarDatabase cars;
    cPlayerData record;
    record.init();
    std::memset(record.name, 'N', sizeof record.name); // no terminator
    std::memset(record.shopName, 'S', sizeof record.shopName);
    record.homeArea = 200;
    record.garage.init();
    record.garage.cars[0].init();
    // The high byte is the maker and the low byte the car within it: 0x0102 is car 2 of maker 1,
    // while 0x0150 asks that maker for car 80.
    record.garage.cars[0].carId = 0x0102; // held by the database
    record.garage.cars[0].bodyColor = 7;  // past its colours
    record.garage.cars[1].init();
    record.garage.cars[1].carId = 0x0150; // maker 1 holds six cars
    record.garage.cars[2].init();
    record.garage.cars[2].carId = 0x0F00; // no such maker
    record.garage.carCount = 3;
    record.garage.currentCar = 2;
    struct ClassCase
    {
        int32_t classNo;
        long pattern, top;
    } classes[] = {{0, 0, 0}, {1, 0, 0}, {15, 14, 0}, {16, 15, 1}, {99, 15, 1}};
    // The pattern is the class less one, held within 0 to 15, so 0 and 1 share pattern 0 and 99
    // shows as class 16. The top mark starts at 16.
    for (const ClassCase& c : classes) {
        record.driverClass.classNo = c.classNo;
        const cVeloCardDataView::sProfile p = profilePage(record, &cars, true, 5);
        EXPECT_EQ(p.classPattern, c.pattern) << c.classNo;
        EXPECT_EQ(p.topClass, c.top) << c.classNo;
        EXPECT_EQ(p.name, std::string(sizeof record.name, 'N'));
        EXPECT_EQ(p.store, std::string(sizeof record.shopName, 'S'));
        EXPECT_EQ(p.home, " ") << "a home area past the 47";
        EXPECT_EQ(p.carPattern, 26) << "the current car is unknown";
        EXPECT_EQ(p.playsLeft.substr(0, 4), "  5 ");
    }
    cVeloCardDataView::sGarageSlot slots[cVeloCardDataView::kGARAGE_SLOTS];
    garagePage(record, &cars, true, slots);
    EXPECT_EQ(slots[0].carPattern, cVeloManager::convCarId(0x0102));
    EXPECT_EQ(slots[0].colour, " ") << "a colour the car does not have";
    // 26 is the pattern for a car the database does not hold, whether its number or its maker is
    // unknown.
    EXPECT_EQ(slots[1].carPattern, 26);
    EXPECT_EQ(slots[2].carPattern, 26);
    EXPECT_EQ(slots[2].numbered, 1) << "a car is in the slot all the same";

    record.bestTimes[0].carId = 0x0102;
    record.bestTimes[0].time = 6000000;
    record.bestTimes[2].carId = 0x0F00;
    record.bestTimes[2].time = 59999;
    record.bestTimes[2].flags = 3;
    cVeloCardDataView::sTimeRow rows[2 * cVeloCardDataView::kCOURSES];
    // Two rows for each course, so the 200 courses asked for are cut to 12 and fill the array
    // exactly. Row 1 comes from bestTimes[2], not bestTimes[1].
    EXPECT_EQ(bestTimesPage(record, &cars, 200, false, rows), 24) << "at most twelve courses";
    EXPECT_EQ(rows[0].time, "99'59\"999");
    EXPECT_EQ(rows[0].carPattern, cVeloManager::convCarId(0x0102));
    EXPECT_EQ(rows[1].time, " 0'59\"999");
    EXPECT_EQ(rows[1].carPattern, 26);
    EXPECT_EQ(rows[1].flag0, 1);
    EXPECT_EQ(rows[1].flag1, 1);
    EXPECT_EQ(rows[2].time, "--'--\"---");
    EXPECT_EQ(rows[2].flag0, 2) << "an empty record's marks";
    // A negative course count gives no rows.
    EXPECT_EQ(bestTimesPage(record, &cars, -3, true, rows), 0);

    record.storyRounds = 250;
    // Every bit is set, also those past the twelfth course; with 40 courses cut to 12, the last
    // entry is number 11.
    record.rivalBattle.conquered = 0xFFFFFFFFu;
    const cVeloCardDataView::sBattles b = battlesPage(record, 40, false);
    EXPECT_EQ(b.clears, "99");
    EXPECT_EQ(b.courses, 12);
    EXPECT_EQ(b.conquered[11], 11);
}
