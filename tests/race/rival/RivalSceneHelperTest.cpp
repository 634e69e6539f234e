// The rival scenes' answers: from the zeroed copies before any update, from the player's record
// and car after one, and the figures of the race just run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"

namespace {

// A rival database filled by hand: prepare() does nothing, so the records are exactly those that
// add() put in.
struct Rivals : cRivalDB
{
    void prepare() override {}
    void add(const char* key, uint32_t slot, uint32_t position)
    {
        cRivalData rival;
        std::snprintf(rival.sectionName, sizeof rival.sectionName, "%s", key);
        // The slot is in bits 8 to 15, the position in bits 16 to 23 and the record's own index in
        // the low byte. C, added third with slot 1 and position 2, becomes 0xFF020102.
        rival.rivalId = 0xFF000000u | position << 16 | slot << 8 | uint32_t(records.size());
        records.push_back(rival);
        // The count is a field of its own next to the vector and has to follow every addition.
        recordCount = int32_t(records.size());
    }
};

// Three rivals: A (slot 0, position 0), B (slot 0, position 1), C (slot 1, position 2).
class RivalSceneHelperTest : public ::testing::Test
{
protected:
    Rivals rivals;
    cCourseDB courses;

    RivalSceneHelperTest()
    {
        rivals.add("A", 0, 0);
        rivals.add("B", 0, 1);
        rivals.add("C", 1, 2);
        // The helper finds its databases through these static pointers, so they must be set before
        // a test asks it about rivals or courses.
        cRivalDB::_pInstance = &rivals;
        // A course's index is also its bit in the conquered mask: NORTH is bit 0, RING 1, HIDDEN 2
        // and SOUTH 3. Type -1 marks the hidden one.
        const int32_t types[] = {0, 3, -1, 0};
        const char* names[] = {"NORTH", "RING", "HIDDEN", "SOUTH"};
        for (int i = 0; i < 4; ++i) {
            cCourseData course;
            course.courseType = types[i];
            std::snprintf(course.sectionName, sizeof course.sectionName, "%s", names[i]);
            courses.records.push_back(std::move(course));
        }
        cCourseDB::_pInstance = &courses;
    }
    ~RivalSceneHelperTest() override
    {
        // The pointers lead to members of this fixture, or to a session local to a test, and would
        // dangle in the next test. Clearing them here also covers a test that left early.
        cRivalDB::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
        cGameSession::_pInstance = nullptr;
    }
};

// A controller that is not a cTolvaCar, for the case where the helper has no car to take counts
// from.
struct PlainProgram : cCarProgram
{
    void init(unsigned long) override {}
};

} // namespace

TEST_F(RivalSceneHelperTest, BeforeAnyUpdateEverythingAnswersFromZeroedCopies)
{
    cRivalSceneHelper helper;
    EXPECT_FALSE(helper.isPlayerFemale());
    EXPECT_EQ(helper.getTuneCount(), 0);
    EXPECT_FALSE(helper.isTuningCourseComplete());
    EXPECT_EQ(helper.getAeroPartCount(), 0);
    EXPECT_FALSE(helper.isPartsEquipped(0)) << "a zeroed parts list holds no part 0";
    EXPECT_FALSE(helper.isPlayerCarTurbo());
    EXPECT_FALSE(helper.isConqueredCourse("NORTH"));
    EXPECT_EQ(helper.getConqueredCourseCount(), 0);
    // All four courses, the hidden one included.
    EXPECT_EQ(helper.getUnconqueredCourseCount(), 4);
    EXPECT_EQ(helper.getWonRivalCount(), 0);
    EXPECT_EQ(helper.getLastStage(), -1);
    EXPECT_EQ(helper.getWallHitCount(), 0);
    EXPECT_TRUE(helper.haveNotBattledStage("A"));
}

TEST_F(RivalSceneHelperTest, CarSpecQuestions)
{
    cRivalSceneHelper helper;
    cCarSpec& car = helper.getCurrentCarSpec();
    car.init();
    // Five parts at level 7 give the sum 35. Completion needs every one of them at 7, so lowering
    // a single part to 6 below loses it while the sum only drops to 34.
    for (int level = 0; level < 5; ++level)
        car.setLevel(cCarSpec::LEVEL(level), 7);
    EXPECT_TRUE(helper.isTuningCourseComplete());
    EXPECT_EQ(helper.getTuneCount(), 35);
    car.setLevel(cCarSpec::EXHAUST, 6);
    EXPECT_FALSE(helper.isTuningCourseComplete());
    EXPECT_EQ(helper.getTuneCount(), 34);

    const uint16_t stickersOnly[] = {0x8801, 0x8880, cCarSpec::kLIST_END};
    std::memcpy(car.parts, stickersOnly, sizeof stickersOnly);
    EXPECT_EQ(helper.getAeroPartCount(), 0) << "stickers are no aero parts";
    // Four entries, of which 0x8801 is a sticker, so three count.
    const uint16_t mixed[] = {0x0101, 0x8801, 0x0202, 0xFD10, cCarSpec::kLIST_END};
    // Only the first five slots are overwritten; the end mark keeps whatever lies behind them from
    // being read.
    std::memcpy(car.parts, mixed, sizeof mixed);
    EXPECT_EQ(helper.getAeroPartCount(), 3);
    EXPECT_TRUE(helper.isPartsEquipped(0x0202));
    EXPECT_FALSE(helper.isPartsEquipped(0x0303));
    // Fills every slot and so removes the end mark, leaving the slot count as the only limit.
    for (uint16_t& id : car.parts)
        id = 0x0101;
    EXPECT_EQ(helper.getAeroPartCount(), 32) << "a list without its end stops after 32 slots";
    EXPECT_FALSE(helper.isPartsEquipped(0x0202));

    car.carFlag = 0x10000;
    EXPECT_TRUE(helper.isPlayerCarTurbo());
    EXPECT_FALSE(helper.isPlayerCarSuperCharged());
    car.carFlag = 0x20000;
    EXPECT_TRUE(helper.isPlayerCarSuperCharged());
}

TEST_F(RivalSceneHelperTest, BattleResultsAsATable)
{
    cRivalSceneHelper helper;
    cRivalBattleStatus& status = helper.getPlayerData().rivalBattle;
    // A lost (1), B won again (3), C won (2).
    status.results[0] = 0x1 | 0x3 << 4;
    status.results[1] = 0x2 << 8;
    struct Case
    {
        const char* key;
        bool battled, notBattled, lost, won, notWon;
    };
    const Case cases[] = {
        {"A", true, false, true, false, true},
        {"B", true, false, false, true, false},
        {"C", true, false, false, true, false},
        {"UNKNOWN", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper.haveBattledStage(c.key), c.battled) << c.key;
        EXPECT_EQ(helper.haveNotBattledStage(c.key), c.notBattled) << c.key;
        EXPECT_EQ(helper.haveLostStage(c.key), c.lost) << c.key;
        EXPECT_EQ(helper.haveWonStage(c.key), c.won) << c.key;
        EXPECT_EQ(helper.haveNotWonStage(c.key), c.notWon) << c.key;
    }
    EXPECT_EQ(helper.getWonRivalCount(), 2);
    // Clears A and B together. A result of 0 means not battled, and that also counts as not won.
    status.results[0] = 0;
    EXPECT_TRUE(helper.haveNotBattledStage("A"));
    EXPECT_TRUE(helper.haveNotWonStage("A"));
}

// Here the key is the number itself: bits 8 to 15 give the word and bits 16 to 23 the nibble, of
// which the low three bits count, so 11 becomes 3.
TEST_F(RivalSceneHelperTest, LastStageResultReadsItsNibbleAndChecksItsWord)
{
    cRivalSceneHelper helper;
    cRivalBattleStatus& status = helper.getPlayerData().rivalBattle;
    status.results[2] = 0x3 << 12;  // word 2, nibble 3
    status.results[11] = 0x2 << 28; // the last word, nibble 7
    struct Case
    {
        const char* label;
        long key;
        long result;
    };
    const Case cases[] = {
        {"none", -1, 0},
        {"word 2, nibble 3", 0xFF030200, 3},
        {"nibble 11 is nibble 3", 0xFF0B0200, 3},
        {"the last word", 0xFF070B00, 2},
        {"a word past the status", 0xFF030C00, 0},
        {"word 255", 0xFF03FF00, 0},
    };
    for (const Case& c : cases) {
        helper.setLastStage(c.key);
        // Where long has 64 bits the literal 0xFF030200 is positive, while the helper returns it
        // sign-extended from 32 bits. The cast makes the expected value agree.
        EXPECT_EQ(helper.getLastStage(), c.key == -1 ? -1 : long(int32_t(c.key))) << c.label;
        EXPECT_EQ(helper.getLastStageResult(), c.result) << c.label;
    }
}

TEST_F(RivalSceneHelperTest, CoursesByNameAndTheirCounts)
{
    cRivalSceneHelper helper;
    cRivalBattleStatus& status = helper.getPlayerData().rivalBattle;
    status.conquered = 0x1 | 0x4; // NORTH and the hidden course
    EXPECT_TRUE(helper.isConqueredCourse("NORTH"));
    EXPECT_FALSE(helper.isConqueredCourse("RING"));
    EXPECT_FALSE(helper.isConqueredCourse("north")) << "exact names";
    EXPECT_FALSE(helper.isConqueredCourse("NOWHERE")) << "bit 31, clear";
    // The bit used for unknown names belongs to none of the four courses, so setting it leaves the
    // counts below unchanged.
    status.conquered |= 0x80000000u;
    EXPECT_TRUE(helper.isConqueredCourse("NOWHERE")) << "bit 31, set";
    EXPECT_EQ(helper.getConqueredCourseCount(), 1) << "the hidden course does not count";
    // Four courses less the one counted as conquered.
    EXPECT_EQ(helper.getUnconqueredCourseCount(), 3) << "but is counted unconquered";
}

TEST_F(RivalSceneHelperTest, ActionsByExactName)
{
    cRivalSceneHelper helper;
    // Bit 0x100 is set beside the two actions, and the names that are not set must still answer
    // false.
    helper.setRaceFigures(2, 1, 12.5f, cRivalSceneHelper::ACTION_JUMP_WENRO
                                           | cRivalSceneHelper::ACTION_ATTACK_RIVAL | 0x100);
    EXPECT_TRUE(helper.isSucceeded("JUMP_WENRO"));
    EXPECT_FALSE(helper.isSucceeded("jump_wenro")) << "case matters";
    EXPECT_FALSE(helper.isSucceeded("ATTACK_GUTTER"));
    EXPECT_FALSE(helper.isSucceeded("ATTACK_PLAYER"));
    EXPECT_TRUE(helper.isSucceeded("ATTACK_RIVAL"));
    // The beginning of a name is not enough, although ATTACK_RIVAL is set.
    EXPECT_FALSE(helper.isSucceeded("ATTACK"));
    EXPECT_FALSE(helper.isSucceeded(nullptr));
    // The upper limit belongs to the range: the distance is exactly 12.5.
    EXPECT_TRUE(helper.isInDistanceRange(10.0f, 12.5f));
    EXPECT_FALSE(helper.isInDistanceRange(12.6f, 20.0f));
    helper.setRaceFigures(0, 0, std::nanf(""), 0);
    EXPECT_FALSE(helper.isInDistanceRange(-1e30f, 1e30f)) << "not a number is in no range";
}

// Runs two updates with the same car, one as before a race and one as after it, then a third with
// a race whose controller offers no figures.
TEST_F(RivalSceneHelperTest, UpdateCopiesThePlayerAndAfterARaceItsFigures)
{
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    cPlayer* player = session.getPlayer();
    player->data.flags = cRivalSceneHelper::kFEMALE_FLAG;
    player->data.garage.currentCar = 0;
    player->data.garage.cars[0].init();
    player->data.garage.cars[0].carId = 0x0203;
    player->data.garage.cars[0].setLevel(cCarSpec::ENGINE, 4);

    // The races delete their actors through the hook when they go, before it is put back.
    struct HookGuard
    {
        sRaceActorHooks saved = g_raceActorHooks;
        ~HookGuard() { g_raceActorHooks = saved; }
    } guard;
    g_raceActorHooks.pDelete = [](cActor* actor) { delete actor; };
    cRace race(1);
    race.init(nullptr);
    session.setRace(&race);
    auto* car = new cTolvaCar(CAR_DRIVE_PLAYER, nullptr);
    // One flag that is an action and one that is not, to show that only the action bits are taken
    // over.
    car->setDrivingFlags(uint32_t(cRivalSceneHelper::ACTION_ATTACK_GUTTER)
                         | uint32_t(cTolvaCar::DRIVE_NIGHT));
    race.addActor(0, new cActor(nullptr, car));
    race.setPlayerIndex(0);
    race.setDifference(-42.0f);

    cRivalSceneHelper helper;
    // Figures that differ from zero, so that the update below can be seen to clear them.
    helper.setRaceFigures(5, 5, 1.0f, cRivalSceneHelper::ACTION_JUMP_WENRO);
    // The first argument says whether a race has just been run; the second is what getUpdateFlag()
    // returns afterwards.
    helper.update(false, true);
    EXPECT_TRUE(helper.isPlayerFemale());
    EXPECT_EQ(helper.getCurrentCarSpec().carId, 0x0203);
    EXPECT_EQ(helper.getTuneCount(), 4);
    EXPECT_TRUE(helper.getUpdateFlag());
    EXPECT_EQ(helper.getWallHitCount(), 0) << "before a race the figures are 0";
    EXPECT_EQ(helper.getActionBits(), 0u);

    // Set again because the update before cleared the action bits; the next one has to add the
    // car's bit to this one.
    helper.setRaceFigures(0, 0, 0.0f, cRivalSceneHelper::ACTION_JUMP_WENRO);
    helper.update(true, false);
    EXPECT_FALSE(helper.getUpdateFlag());
    EXPECT_EQ(helper.getActionBits(),
              cRivalSceneHelper::ACTION_JUMP_WENRO | cRivalSceneHelper::ACTION_ATTACK_GUTTER)
        << "the car's action bits join the set ones; its other flags do not";
    EXPECT_FLOAT_EQ(helper.getRivalDistance(), -42.0f);
    // Compared with the car's own counter, since no race is simulated that would give a known
    // number.
    EXPECT_EQ(helper.getWallHitCount(), car->getWallContacts());

    // Another controller: no counts, no actions.
    cRace other(2);
    other.init(nullptr);
    other.addActor(0, new cActor(nullptr, new PlainProgram));
    other.setDifference(7.0f);
    session.setRace(&other);
    helper.update(true, false);
    // The bits from the previous update are gone as well: without a cTolvaCar they are cleared,
    // not kept. The distance comes from the race itself and is still filled in.
    EXPECT_EQ(helper.getActionBits(), 0u);
    EXPECT_EQ(helper.getCollidedRivalCount(), 0);
    EXPECT_FLOAT_EQ(helper.getRivalDistance(), 7.0f);

    // Both races are local objects, so the session lets go of the last one before it is destroyed.
    session.setRace(nullptr);
    session.destroy();
    cGameSession::_pInstance = nullptr;
}
