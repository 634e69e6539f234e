// The driver profile and the course wait panel on their generated layouts, with two player
// records unpacked from the checked-in card image (tests/player/data/card-4109.bin) and a changed
// copy of it: profile texts, class emblems, statistics with the win rate, badges and the clamped
// story count, the record pages, the refill after start, and the wait panel's steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cJobThread.h"
#include "cabinet/MessagePool.h"
#include "filesystem/ostrel/FileManager.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/cPrefNameDB.h"
#include "player/database/cCarDB.h"
#include "tests/player/AvatarFolder.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "ui/modules/vlmPrimitiveDraw.h"
#include "ui/screens/TimeText.h"
#include "ui/screens/cVeloBattleInfo.h"
#include "ui/screens/cVeloCourseRecord.h"
#include "ui/screens/cVeloMatchingSubPack.h"

namespace {

using coursetest::layerColourId;
using coursetest::layerDisabled;
using coursetest::listColour;
using coursetest::pushed;
using coursetest::ScopedCars;
using coursetest::sjis;
using screentest::GameLayoutScope;
using screentest::Language;
using screentest::packetText;

// The path is built from this source file's own location, so the source tree has to be there when
// the test runs. If __FILE__ holds no slash, npos + 1 is 0 and the prefix is simply empty.
std::vector<uint8_t> cardImage()
{
    const std::string here = __FILE__;
    const std::string path =
        here.substr(0, here.find_last_of('/') + 1) + "../../player/data/card-4109.bin";
    std::ifstream in(path, std::ios::binary);
    // ASSERT cannot be used in a function that returns a value. A file that does not open gives an
    // empty vector, which unpack() then refuses by its size.
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record a card image unpacks into, as the card entry makes it.
bool unpack(const std::vector<uint8_t>& image, cPlayerData& record)
{
    record.init();
    // Declared before the manager, which keeps a pointer to it, so that it is destroyed after the
    // manager. It is set up and attached before manager.initialize().
    cGameConfig config;
    config.init();
    cPlayerDataManager manager(&record);
    manager.gameConfig = &config;
    manager.initialize();
    // The image has to have exactly the manager's size: the copy below takes its length from the
    // vector and would run past the buffer with a longer one.
    if (image.size() != sizeof manager.image)
        return false;
    std::memcpy(manager.image, image.data(), image.size());
    // The second part is applied only if the first succeeded. The caller's record keeps the
    // result; the manager and the configuration end with this function.
    return manager.applyCardData(&record) && manager.applyCardDataEx(&record);
}

// Builds the expected text from the same pool entry that the screen uses, so the tests need not
// repeat its wording. Entries with fewer than three conversions are fine, as printf ignores
// surplus arguments; the conversions must be for long. The result is cut at 255 bytes and turned
// into Shift-JIS, the form in which the modules receive it.
std::string pooled(long entry, long a, long b = 0, long c = 0)
{
    char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, sizeof buffer, getTextFromPool(entry), a, b, c);
#pragma GCC diagnostic pop
    return sjis(buffer);
}

// Each test starts with two fresh records: first is the card as it is, second the changed copy.
// Both are members, so they outlive the panels, which keep pointers to them.
class MatchingScreensTest : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    void SetUp() override
    {
        // The file is read once and unpacked twice, which gives two separate records; a change in
        // one does not show in the other.
        const std::vector<uint8_t> image = cardImage();
        ASSERT_TRUE(unpack(image, first));
        // The opponent: the same card changed where the pages show it.
        ASSERT_TRUE(unpack(image, second));
        std::snprintf(second.name, sizeof second.name, "RIVAL");
        second.homeArea = 12;
        second.driverClass.classNo = cDriverClass::kTOP_CLASS;
        second.teamText[0] = '\0';
        // Counter 0 holds the battles and 1 the wins; losses are worked out as 3 - 2 = 1. Counters
        // 3 and 4 hold the two runs, and the profile shows number 4 first.
        second.battleCounters[0] = 3;
        second.battleCounters[1] = 2;
        second.battleCounters[3] = 7;
        second.battleCounters[4] = 1;
        // Above the 99 that the page can show, so that the limit is tested.
        second.storyRounds = 150;
        // One bit for each course: 0x21 sets bits 0 and 5, so the first and the last of the six
        // badges appear.
        second.rivalBattle.conquered = 0x21;
        // Drops the card's own times, so the entries set below are the only ones the opponent's
        // pages can show.
        for (cRecordData& r : second.bestTimes)
            r.init();
        // A time's index is 4 × course + 2 if reverse + 1 if wet. Here that is 4 + 2 + 1 = 7.
        second.bestTimes[4 * 1 + 2 + 1].carId = 0x0101; // course 1 reverse, wet
        second.bestTimes[4 * 1 + 2 + 1].time = 83456;
        second.bestTimes[4 * 1 + 2 + 1].flags = 2;
        // A car without a time: such an entry must be shown like an empty one.
        second.bestTimes[4 * 2].carId = 0x0100; // course 2 forward, dry: no time
        second.bestTimes[4 * 2].time = 0;
        second.garage.cars[0].carId = 0x0102;
        second.garage.currentCar = 0;
    }

    GameLayoutScope scope;
    // Car names by maker and model, as in the car id: 0x0102 is the second group's third name,
    // PDX13K.
    ScopedCars cars{{{"KR16T", "KR16L", "KR15L"}, {"GZR32", "RV3S", "PDX13K"}}};
    cPlayerData first;
    cPlayerData second;
};

TEST_F(MatchingScreensTest, WinRateInSixtyFourBits)
{
    // The arguments are wins, then battles. The rate is cut to hundredths in whole numbers: 2 ×
    // 10000 / 3 = 6666, so 66.66 and not 66.67. Without battles the result is 0, also when wins
    // are given, so nothing is divided by zero.
    EXPECT_FLOAT_EQ(cVeloBattleInfo::winRate(2, 3), 66.66f);
    EXPECT_FLOAT_EQ(cVeloBattleInfo::winRate(1, 3), 33.33f);
    EXPECT_FLOAT_EQ(cVeloBattleInfo::winRate(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(cVeloBattleInfo::winRate(5, 0), 0.0f);
    // wins x 10000 overflows 32 bits here.
    EXPECT_FLOAT_EQ(cVeloBattleInfo::winRate(4000000u, 8000000u), 50.0f);
    char text[32];
    // Rounding to one decimal is left to the format: 66.66 is shown as 66.7 and 33.33 as 33.3.
    std::snprintf(text, sizeof text, "%3.1f", double(cVeloBattleInfo::winRate(2, 3)));
    EXPECT_STREQ(text, "66.7");
    std::snprintf(text, sizeof text, "%3.1f", double(cVeloBattleInfo::winRate(1, 3)));
    EXPECT_STREQ(text, "33.3");
}

// Goes through one panel's life: start() blanks it, the first update fills it, a new tab only
// switches the list, and another start() forces a refill.
TEST_F(MatchingScreensTest, ProfilePagesOfTwoCardRecords)
{
    // Chosen before the panel is filled, because several texts and the class emblem are set in
    // Japanese only. It holds until the end of the test.
    Language japanese(true);
    cVeloBattleInfo info;
    info.initialize(0);
    ASSERT_TRUE(info.loaded);
    info.start();
    // A blank text is a single space and not an empty string.
    EXPECT_EQ(packetText(&info, 1), " ");
    EXPECT_EQ(packetText(&info, 20, 1), " ");
    EXPECT_FLOAT_EQ(listColour(info, 8, 0, 3), 0.0f);
    EXPECT_EQ(layerDisabled(info, 9), 1);
    EXPECT_TRUE(info.visible);

    // The values are the tab and the two records. The panel starts on tab 0, so the records are
    // filled in without a list switch.
    info.update({0, &first, &second});
    EXPECT_EQ(info.currentMomlistId(), 0u) << "the same tab switches nothing";
    EXPECT_EQ(packetText(&info, 1), std::string(first.name));
    EXPECT_EQ(packetText(&info, 2), "RIVAL");
    EXPECT_EQ(packetText(&info, 7), " ") << "no title";
    EXPECT_EQ(layerColourId(info, 5, 1), 0);
    EXPECT_EQ(layerColourId(info, 5, 0), first.teamText[0] ? 1 : 0);
    // The opponent is in the top class: pattern 15, full colour, the top mark on.
    EXPECT_EQ(pushed(info, 10), 15);
    EXPECT_FLOAT_EQ(listColour(info, 10, 0, 3), 1.0f);
    EXPECT_EQ(layerDisabled(info, 11), 0);
    char prefecture[64];
    ASSERT_TRUE(cPrefNameDB::getName(12, prefecture, sizeof prefecture));
    EXPECT_EQ(packetText(&info, 21, 1), prefecture);
    EXPECT_EQ(packetText(&info, 21, 0), std::string(second.shopName).empty() ? " " : second.shopName);
    EXPECT_EQ(pushed(info, 23), 25) << "maker 1 car 2 is PDX13K";

    // Statistics: 3 battles, 2 wins, 66.7 %, runs of 1 and 7, story count 150 shown as 99 and
    // the opponent's record left alone.
    EXPECT_EQ(packetText(&info, 31, 0), pooled(6, 3, 2, 1));
    EXPECT_EQ(packetText(&info, 31, 1), sjis("勝率 66.7%"));
    EXPECT_EQ(packetText(&info, 31, 2), pooled(8, 1));
    EXPECT_EQ(packetText(&info, 31, 3), pooled(9, 7));
    EXPECT_EQ(packetText(&info, 35), pooled(10, 99));
    EXPECT_EQ(second.storyRounds, 150);
    // Element i shows badge i if bit i is set and the blank pattern 6 if not: 0x21 gives 0, four
    // blanks and 5.
    const long badges[6] = {0, 6, 6, 6, 6, 5};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(pushed(info, 33, i), badges[i]) << i;

    // Record pages: course 1 reverse wet is element 3 of the wet page; its flag bit 1 marks
    // the first record mark.
    EXPECT_EQ(packetText(&info, 51, 3), "1'23\"456");
    EXPECT_EQ(pushed(info, 53, 3), 16) << "maker 1 car 1 is RV3S";
    EXPECT_EQ(pushed(info, 55, 3), 1);
    EXPECT_EQ(pushed(info, 57, 3), 0);
    // A car without a time does not count; nor does any empty slot.
    EXPECT_EQ(packetText(&info, 41, 4), "-'--\"---");
    EXPECT_EQ(pushed(info, 43, 4), 26);
    EXPECT_EQ(pushed(info, 45, 4), 2);
    EXPECT_EQ(pushed(info, 47, 4), 2);
    EXPECT_EQ(packetText(&info, 51, 2), "-'--\"---");
    // The first player's pages follow their own card's records.
    for (long k = 0; k < 6; ++k) {
        for (long reverse = 0; reverse < 2; ++reverse) {
            // Leaving out the 1 for wet selects the dry times, which belong to the page of module
            // 40.
            const cRecordData& r = first.bestTimes[4 * k + 2 * reverse];
            // An entry counts with a car and a positive time. The time is compared as a signed
            // number, so a damaged value with its top bit set is also taken as no time.
            const bool counts = r.carId != cRecordData::kNO_CAR && int32_t(r.time) > 0;
            EXPECT_EQ(packetText(&info, 40, 2 * k + reverse),
                      counts ? makeTimeString(long(r.time)) : std::string("-'--\"---"))
                << k << " " << reverse;
        }
    }

    // The page switch; then start blanks and the next update with the same records refills.
    info.update({3, &first, &second});
    EXPECT_EQ(info.currentMomlistId(), 3u);
    EXPECT_EQ(info.tab, 3);
    info.start();
    EXPECT_EQ(info.currentMomlistId(), 0u);
    EXPECT_EQ(packetText(&info, 2), " ");
    info.update({3, &first, &second});
    EXPECT_EQ(packetText(&info, 2), "RIVAL") << "refilled after start";
    // A text the panel would not write itself. If the next update filled the page again, RIVAL
    // would replace it.
    info.setOlfText(2, "marker", true);
    info.update({3, &first, &second});
    EXPECT_EQ(packetText(&info, 2), "marker") << "unchanged: nothing filled";
    info.end();
    EXPECT_FALSE(info.visible);
    info.destroy();
}

// The card's avatar, set up as the card is read, is what each profile shows.
TEST_F(MatchingScreensTest, TheProfilesShowTheAvatarsTheCardsSetUp)
{
    // The folder has to exist before the card is applied. SetUp() unpacked the card without it, so
    // the first record is unpacked again below.
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    ASSERT_TRUE(unpack(cardImage(), first));
    // The temporary vector lives until the end of this statement, so setupAvatar() must have taken
    // over the seven values by the time it returns.
    second.setupAvatar(1, std::vector<long>{4, 11, 0, 0, 0, 0, 0}.data());
    ASSERT_NE(first.avatarTexture, nullptr);
    ASSERT_NE(second.avatarTexture, nullptr);
    // The record's texture is the very one its avatar holds, and the panel gets the same pointer.
    // The two records must not share one.
    EXPECT_EQ(first.avatarTexture, first.avatar.getTexture());
    EXPECT_NE(first.avatarTexture, second.avatarTexture);
    cVeloBattleInfo info;
    info.initialize(0);
    ASSERT_TRUE(info.loaded);
    info.start();
    info.update({0, &first, &second});
    // The cast gives null for a missing module as well as for another type, so the assertions
    // below cover both before the texture is read.
    const _vlmPrimitiveDraw* own = dynamic_cast<const _vlmPrimitiveDraw*>(info.getMom(3));
    const _vlmPrimitiveDraw* other = dynamic_cast<const _vlmPrimitiveDraw*>(info.getMom(4));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(own->texture, first.avatarTexture);
    EXPECT_EQ(other->texture, second.avatarTexture);
    info.end();
    info.destroy();
}

// Each value set here lies outside what the page can show. The panel must come out blank or at a
// limit and must not index a table with it.
TEST_F(MatchingScreensTest, DamagedValuesShowBlank)
{
    Language japanese(true);
    cVeloBattleInfo info;
    info.initialize(0);
    second.homeArea = 200;
    second.driverClass.classNo = 40;
    second.garage.currentCar = 9;
    second.battleCounters[0] = 1;
    // The loss count would be 1 - 5 = -4; the text shows 0 for it, with the two other numbers as
    // stored.
    second.battleCounters[1] = 5; // more wins than battles
    // The story count has a lower limit too: -4 is shown as 0, as 150 is shown as 99 on the other
    // side.
    second.storyRounds = -4;
    // The lowest six bits, one for each course, are clear and all the others set. Bits beyond the
    // courses must not bring up a badge.
    second.rivalBattle.conquered = 0xFFFFFFC0u; // no course bits
    info.start();
    // A missing first player is allowed: that side gets its empty values while the opponent's is
    // filled as usual.
    info.update({1, nullptr, &second});
    EXPECT_EQ(packetText(&info, 21, 1), " ") << "a home area outside the table";
    EXPECT_FLOAT_EQ(listColour(info, 10, 0, 3), 0.0f) << "a class outside 0 to 16";
    EXPECT_EQ(layerDisabled(info, 11), 1);
    EXPECT_EQ(pushed(info, 23), 26) << "a garage slot outside the garage";
    EXPECT_EQ(packetText(&info, 31, 0), pooled(6, 1, 5, 0));
    EXPECT_EQ(packetText(&info, 35), pooled(10, 0));
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(pushed(info, 33, i), 6) << i;
    // Without a first player: four empty texts, count 0, blank badges and records.
    EXPECT_EQ(packetText(&info, 30, 0), "");
    EXPECT_EQ(packetText(&info, 34), pooled(10, 0));
    EXPECT_EQ(pushed(info, 32, 0), 6);
    EXPECT_EQ(packetText(&info, 40, 0), "-'--\"---");
    // Element 11 is the last on the page, course 5 reverse (2 × 5 + 1), so the blanks reach the
    // end.
    EXPECT_EQ(pushed(info, 44, 11), 2);
    info.destroy();
}

// The opponent's texts come from its card or the network: what the name, title, shop and team
// modules receive is whole Shift-JIS, bounded by the record's fields.
TEST_F(MatchingScreensTest, ThePeersTextsReachTheModulesAsShiftJis)
{
    Language japanese(true);
    const std::string player = sjis("プレイヤー");
    std::string overLong;
    // Adds whole two-byte characters until the field is full, so nothing in it ends the text and
    // only its size can.
    while (overLong.size() < sizeof second.name)
        overLong += sjis("Ｗ");
    // bytes is what the record holds, shown what the module must receive. The cut case keeps 5
    // bytes, two whole characters and half of a third, so 4 bytes remain. The garbage case ends at
    // the control byte 0x01; the 0x81 after it is a lead byte without its second half.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ASCII", "RIVAL", "RIVAL"},
        {"Japanese", player, player},
        {"UTF-8", "プレイヤー", player},
        {"cut inside a character", player.substr(0, 5), player.substr(0, 4)},
        {"over-long, no terminator", overLong, overLong.substr(0, sizeof second.name)},
        {"garbage bytes", "-4;BIPW\x01\x81", "-4;BIPW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first ends a shorter text with zeros, while an over-long one fills the field
        // without a terminator. All three fields are filled to the size of name, so none of them
        // may be smaller than it.
        for (char* field : {second.name, second.teamText, second.teamName}) {
            std::memset(field, 0, sizeof second.name);
            std::memcpy(field, c.bytes.data(), std::min(c.bytes.size(), sizeof second.name));
        }
        std::memset(second.shopName, 0, sizeof second.shopName);
        std::memcpy(second.shopName, c.bytes.data(), std::min(c.bytes.size(), sizeof second.shopName));
        // A new panel for each case: the record's address stays the same, and a panel that already
        // shows it would not fill its texts again.
        cVeloBattleInfo info;
        info.initialize(0);
        info.start();
        info.update({0, &first, &second});
        const std::string blank = c.shown.empty() ? " " : c.shown;
        EXPECT_EQ(packetText(&info, 2), blank) << "name";
        EXPECT_EQ(packetText(&info, 7), blank) << "title";
        EXPECT_EQ(packetText(&info, 21, 0), blank) << "shop";
        EXPECT_EQ(packetText(&info, 21, 2), blank) << "team";
        info.destroy();
    }
}

TEST_F(MatchingScreensTest, EnglishProfileLeavesTheJapaneseOnlyTextsBlank)
{
    Language english(false);
    cVeloBattleInfo info;
    info.initialize(0);
    ASSERT_TRUE(info.loaded);
    info.start();
    // The same records as in the Japanese test. Modules 6, 20 and 21 keep the space that start()
    // gave them, while the statistics and the name are filled as usual.
    info.update({0, &first, &second});
    EXPECT_EQ(packetText(&info, 6), " ");
    EXPECT_EQ(packetText(&info, 20, 0), " ");
    EXPECT_EQ(packetText(&info, 21, 1), " ");
    // No packet means that no value was ever set on the module, which is more than its being
    // blank.
    EXPECT_EQ(screentest::packet(&info, 10), nullptr) << "the class emblem is not touched";
    EXPECT_EQ(packetText(&info, 31, 1), "Win rate 66.7%");
    EXPECT_EQ(packetText(&info, 2), "RIVAL");
    info.destroy();
}

TEST_F(MatchingScreensTest, CourseWaitPanelFollowsTheGrowingChoice)
{
    cVeloWaitCrsSelection wait;
    // The value for nothing chosen: the upper digits are F and the course is 0xFF.
    EXPECT_EQ(wait.code, 0xFFFF00FFu);
    wait.initialize(0);
    ASSERT_TRUE(wait.loaded);
    wait.start();
    EXPECT_TRUE(wait.visible);
    ASSERT_FALSE(wait.swapQueue().empty());
    EXPECT_EQ(wait.swapQueue().back(), (cVeloObject::sMomSwap{0, 0, 0}));

    struct Case
    {
        const char* name;
        // The hex digits from the top are direction, weather, time and type, with the course in
        // the low half; F means not chosen yet. 0x1FF30004 is reverse, no weather, no time, type
        // 3, course 4.
        uint32_t code;
        // The list follows the furthest choice made: 1 for the course, 2 for the direction, 3 for
        // the weather, 4 for the time. Weather alone gives 3, even without a course.
        uint32_t momlist;
        long course, type, weather, time; // text ids, -1000 for none set
    };
    // The type text is entry 2 × type + direction of CourseTypeTbl: type 3 reverse is entry 7,
    // text 7, and type 2 forward is entry 4, text 12. Without a type none is set, even if the
    // direction is known. A course shows the text of its own number, but course 8 shows text 2.
    const Case cases[] = {
        {"weather only", 0xF1FFFFFFu, 3, -1000, -1000, 16, -1000},
        {"course", 0xFFFF0008u, 1, 2, -1000, -1000, -1000},
        {"course and reverse direction", 0x1FF30004u, 2, 4, 7, -1000, -1000},
        {"direction without type", 0x0FFF0004u, 2, 4, -1000, -1000, -1000},
        {"weather dry", 0x00F10005u, 3, 5, 9, 15, -1000},
        {"time at night", 0x01210001u, 4, 1, 9, 16, 19},
        {"time by day", 0x00020000u, 4, 0, 12, 15, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wait.update(c.code);
        EXPECT_EQ(wait.code, c.code);
        EXPECT_EQ(wait.currentMomlistId(), c.momlist);
        // All cases run on one panel, so -1000 also proves that a new code drops the old texts:
        // weather 16 of the first case is gone in the second.
        EXPECT_EQ(pushed(wait, 1), c.course);
        EXPECT_EQ(pushed(wait, 2), c.type);
        EXPECT_EQ(pushed(wait, 3), c.weather);
        EXPECT_EQ(pushed(wait, 4), c.time);
    }
    // A marker that no code of this test would give, so any refill would be noticed.
    wait.setOlfText(1, 44L, true);
    wait.update(0x00020000u);
    EXPECT_EQ(pushed(wait, 1), 44) << "the same code changes nothing";
    wait.update(0xFFFF00FFu);
    EXPECT_EQ(pushed(wait, 1), 44) << "nothing chosen: no switch, no texts";
    // Pairs of forward and reverse text for the types 0 to 3.
    const int32_t types[8] = {9, 10, 9, 11, 12, 13, 8, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cVeloWaitCrsSelection::CourseTypeTbl[i], types[i]);
    wait.end();
    EXPECT_FALSE(wait.visible);
    EXPECT_EQ(wait.swapQueue().back(), (cVeloObject::sMomSwap{0, 0, 5}));
    wait.destroy();
}

} // namespace

namespace {

using screentest::GameLayoutScope;

// Needs the file manager and the workers like the game does. pack is declared last and so
// destroyed first. SetUp() leaves it uninitialized, because only the loading test needs that call.
class MatchingSubPackTest : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    void SetUp() override
    {
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
    }
    void TearDown() override
    {
        // Released while the manager and the job instance are still there. Both tests have
        // released it already, so this second call has to do no harm.
        pack.destroy();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
    }

    GameLayoutScope scope;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cVeloMatchingSubPack pack;
};

// The request, the updates and startMatchingWait() have to come in this order: the panels are made
// from the layouts that the storage has loaded.
TEST_F(MatchingSubPackTest, WaitLayoutsLoadOnceAndSwitchToMatched)
{
    pack.initialize(nullptr); // no course database: no settings loaded
    EXPECT_FALSE(pack.isMatchingWaitAvaiable());
    ASSERT_EQ(pack.requestLoadMatchingWait(), 1);
    EXPECT_EQ(pack.requestLoadMatchingWait(), 0) << "once while the storage exists";
    // Sleeping gives the workers real time, up to at least 4 s in all. The loop ends as soon as
    // the layouts are there; the assertion after it tells this from a timeout.
    for (int i = 0; i < 20000 && !pack.isMatchingWaitAvaiable(); ++i) {
        files->execute();
        pack.update(0);
        GameLayoutScope::frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(pack.isMatchingWaitAvaiable());
    pack.startMatchingWait();
    ASSERT_NE(pack.matchingFirst, nullptr);
    ASSERT_NE(pack.matchingSecond, nullptr);
    EXPECT_TRUE(pack.matchingFirst->loaded && pack.matchingFirst->visible);
    // Both panels come from the same load; the trunk index tells the second from the first.
    EXPECT_EQ(pack.matchingSecond->trunkIndex, 1);
    pack.Matching();
    EXPECT_EQ(pack.matchingFirst->currentMomlistId(), 1u);
    EXPECT_EQ(pack.matchingSecond->currentMomlistId(), 1u);
    // Deletes the panels and the storage. With the storage gone, a new request is accepted again
    // and returns 1 instead of 0.
    pack.endMatchingWait();
    EXPECT_EQ(pack.matchingFirst, nullptr);
    EXPECT_EQ(pack.storage, nullptr);
    EXPECT_EQ(pack.requestLoadMatchingWait(), 1) << "a new search loads again";
    // Releases the pack with the new load just requested and not finished.
    pack.destroy();
}

// The profile, the caption and the wait panel need no storage request: their start calls make them
// directly, even on a pack without initialize().
TEST_F(MatchingSubPackTest, ProfileCaptionAndWaitPanelForwarding)
{
    screentest::Language japanese(true);
    pack.startDriverProfile("FIRST", true);
    ASSERT_NE(pack.profile, nullptr);
    ASSERT_NE(pack.caption, nullptr);
    EXPECT_TRUE(pack.profile->visible);
    EXPECT_TRUE(pack.caption->visible);
    EXPECT_EQ(pack.caption->currentBranchId(), 1u);
    EXPECT_EQ(screentest::packetText(pack.caption, 3, 0), "FIRST");
    EXPECT_EQ(coursetest::pushed(*pack.caption, 1, 1), 4);
    EXPECT_EQ(coursetest::pushed(*pack.caption, 2, 1), 8);
    EXPECT_EQ(coursetest::pushed(*pack.caption, 2, 2), 4);
    cVeloEffect* caption = pack.caption;
    // The second call finds the caption already made and keeps it with its first texts; the new
    // name and flag do not reach it.
    pack.startDriverProfile("SECOND", false);
    EXPECT_EQ(pack.caption, caption) << "one caption panel";
    EXPECT_EQ(screentest::packetText(pack.caption, 3, 0), "FIRST") << "its texts unchanged";
    EXPECT_EQ(coursetest::pushed(*pack.caption, 2, 1), 8);

    pack.startWaitCrsSelection();
    cVeloWaitCrsSelection* wait = pack.waitCourse;
    ASSERT_NE(wait, nullptr);
    pack.startWaitCrsSelection();
    EXPECT_EQ(pack.waitCourse, wait) << "once";
    // The profile keeps a pointer to this local record. pack.destroy() at the end of the test must
    // therefore run before the record goes out of scope; TearDown() would be too late.
    cPlayerData one;
    one.init();
    std::snprintf(one.name, sizeof one.name, "ONE");
    // One update serves both panels: the tab and the records go to the profile, the code to the
    // wait panel. In this code only course 3 is chosen.
    pack.update(2, &one, nullptr, 0xFFFF0003u);
    EXPECT_EQ(wait->code, 0xFFFF0003u);
    EXPECT_EQ(pack.profile->tab, 2);
    EXPECT_EQ(pack.profile->first, &one);
    EXPECT_EQ(screentest::packetText(pack.profile, 1), "ONE");

    // Ending hides the profile and its caption but keeps both objects, as with the wait panel
    // below. Only destroy() deletes them and clears the pointers.
    pack.endDriverProfile();
    EXPECT_FALSE(pack.profile->visible);
    EXPECT_FALSE(pack.caption->visible);
    pack.endWaitCrsSelection();
    EXPECT_FALSE(wait->visible);
    EXPECT_EQ(pack.waitCourse, wait) << "ended, not deleted";
    pack.destroy();
    EXPECT_EQ(pack.profile, nullptr);
    EXPECT_EQ(pack.caption, nullptr);
    EXPECT_EQ(pack.waitCourse, nullptr);
}

} // namespace
