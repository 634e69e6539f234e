/*
 * Checks how a rival's battle results are stored, when a course counts as conquered and which
 * rivals may be challenged. The fixture fills a small rival database and course database by hand
 * and points the two global instances at them, because cRivalBattleStatus finds its data through
 * those pointers. Each test then feeds wins and losses to setResult and reads back the packed
 * result words, the conquered mask, lastConquered or isOpened. The pointers are process-wide
 * state, so they are saved before a test and put back after it.
 */
#include "player/cRivalBattleStatus.h"

#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class FixedRivalDB : public cRivalDB
{
public:
    // Does nothing, so the records are just those that add() puts in.
    void prepare() override {}

    // Packs the place of the rival into its id: position from bit 16, slot from bit 8, record
    // index in the low byte. B1, the seventh record, at slot 2 and position 1, gets 0xFF010206.
    void add(const char* id, uint32_t slot, uint32_t position, int32_t flags = 0)
    {
        cRivalData r;
        std::strncpy(r.sectionName, id, sizeof(r.sectionName) - 1);
        r.rivalId = 0xFF000000u | position << 16 | slot << 8 | uint32_t(records.size());
        r.flags = flags;
        records.push_back(r);
        recordCount = int32_t(records.size());
        // Slot 12 lies past the four counters, so FAR gets a record but is counted for no course.
        if (slot < rivalsPerCourse.size()) {
            ++rivalsPerCourse[slot];
        }
    }
};

// Course slots: 0 KIRIMI (three rivals), 1 KARVELO (the first two special rivals), 2 BORUN (two
// rivals and the third special one), 3 LOCKED (one rival with a flag set), and a rival of slot
// 12, beyond the status words.
class RivalBattleStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRivals_ = cRivalDB::_pInstance;
        savedCourses_ = cCourseDB::_pInstance;
        for (const char* name : {"KIRIMI", "KARVELO", "BORUN", "LOCKED"}) {
            cCourseData c;
            std::strncpy(c.sectionName, name, sizeof(c.sectionName) - 1);
            courses_.records.push_back(c);
        }
        courses_.count = courses_.selectableCount = 4;
        rivals_.courseCount = 4;
        // The counters must exist before the first add(), which skips slots outside the vector.
        // After the calls below they hold 3, 2, 3 and 1.
        rivals_.rivalsPerCourse.assign(4, 0);
        rivals_.add("K0", 0, 0);
        rivals_.add("K1", 0, 1);
        rivals_.add("K2", 0, 2);
        rivals_.add(cRivalBattleStatus::kSPECIAL_RIVALS[0], 1, 0);
        rivals_.add(cRivalBattleStatus::kSPECIAL_RIVALS[1], 1, 1);
        rivals_.add("B0", 2, 0);
        rivals_.add("B1", 2, 1);
        rivals_.add(cRivalBattleStatus::kSPECIAL_RIVALS[2], 2, 2);
        rivals_.add("L0", 3, 0, 0x01000000);
        rivals_.add("FAR", 12, 0);
        cRivalDB::_pInstance = &rivals_;
        cCourseDB::_pInstance = &courses_;
    }
    // The globals point at members of the fixture, which die with it, so they must be restored
    // here. This also undoes a test that set one to null.
    void TearDown() override
    {
        cRivalDB::_pInstance = savedRivals_;
        cCourseDB::_pInstance = savedCourses_;
    }

    // Gives each of these rivals a first win, result 2, and leaves out the three special rivals
    // and FAR.
    void beatAllOrdinary()
    {
        for (const char* id : {"K0", "K1", "K2", "B0", "B1", "L0"}) {
            status.setResult(id, true);
        }
    }

    FixedRivalDB rivals_;
    cCourseDB courses_;
    cRivalDB* savedRivals_ = nullptr;
    cCourseDB* savedCourses_ = nullptr;
    cRivalBattleStatus status;
};

// A result climbs from 0 (not fought) to 1 (lost), 2 (beaten once) and 3 (beaten again), and a
// later loss does not lower it. K2 goes straight from 0 to 2. K1 at position 1 and K2 at position
// 2 make the word 0x230.
TEST_F(RivalBattleStatus, ResultsMoveUpAndStay)
{
    EXPECT_EQ(status.getResult("K1"), 0);
    EXPECT_EQ(status.setResult("K1", false), 1); // first loss
    EXPECT_EQ(status.setResult("K1", false), 1); // second loss
    EXPECT_EQ(status.setResult("K1", true), 2);
    EXPECT_EQ(status.setResult("K1", true), 3);
    EXPECT_EQ(status.setResult("K1", false), 3);
    EXPECT_EQ(status.getResult("K1"), 3);
    EXPECT_EQ(status.setResult("K2", true), 2);
    EXPECT_EQ(status.setResult("K2", false), 2);
    // Four bits per position of the slot's word.
    EXPECT_EQ(status.results[0], uint32_t(3 << 4 | 2 << 8));
    EXPECT_EQ(status.conquered, 0u);
}

TEST_F(RivalBattleStatus, UnknownRivalsAndSlotsWithoutStatus)
{
    EXPECT_EQ(status.getResult("NOBODY"), -1);
    EXPECT_EQ(status.setResult("NOBODY", true), -1);
    EXPECT_EQ(status.getResult(nullptr), -1);
    EXPECT_EQ(status.getResult("FAR"), -1);
    EXPECT_EQ(status.setResult("FAR", true), -1);
    // A rejected call must leave the words untouched, as well as return -1.
    for (uint32_t w : status.results) {
        EXPECT_EQ(w, 0u);
    }
    cRivalDB::_pInstance = nullptr;
    EXPECT_EQ(status.getResult("K0"), -1);
    EXPECT_EQ(status.setResult("K0", true), -1);
}

TEST_F(RivalBattleStatus, CourseConqueredWhenEveryRivalIsBeaten)
{
    status.setResult("K0", true);
    EXPECT_EQ(status.lastConquered, -1);
    status.setResult("K2", true);
    EXPECT_EQ(status.conquered, 0u);
    // A loss stores 1, which is not enough: the bit for slot 0 needs a result of at least 2 from
    // K0, K1 and K2.
    status.setResult("K1", false);
    EXPECT_EQ(status.conquered, 0u);
    status.setResult("K1", true);
    EXPECT_EQ(status.conquered, 1u);
    EXPECT_EQ(status.lastConquered, 0);
    status.setResult("K0", true); // a second win: no conquest check
    EXPECT_EQ(status.lastConquered, -1);
}

TEST_F(RivalBattleStatus, SecondWinNeverChangesTheMask)
{
    for (const char* id : {"K0", "K1", "K2"}) {
        status.setResult(id, true);
    }
    // All three results still stand at 2 or more, so a new conquest check would set bit 0 again. A
    // mask that stays 0 shows that no check ran.
    status.conquered = 0;
    status.setResult("K2", true);
    EXPECT_EQ(status.conquered, 0u);
}

// BORUN has three rivals, but B0 and B1 suffice to set bit 2 (mask 4) while the third special
// rival is still unbeaten.
TEST_F(RivalBattleStatus, FinalCourseNeedsAllButItsLastRival)
{
    status.setResult("B0", true);
    EXPECT_EQ(status.conquered, 0u);
    status.setResult("B1", true);
    EXPECT_EQ(status.conquered, 1u << 2);
    EXPECT_EQ(status.lastConquered, 2);
    // Beating the third special rival runs no conquest check.
    status.conquered = 0;
    EXPECT_EQ(status.setResult(cRivalBattleStatus::kSPECIAL_RIVALS[2], true), 2);
    EXPECT_EQ(status.conquered, 0u);
    EXPECT_EQ(status.lastConquered, -1);
}

TEST_F(RivalBattleStatus, FinalCourseKnownByItsShownName)
{
    // Only the shown name still matches, and in different letter case, yet two wins must be
    // enough.
    std::strcpy(courses_.records[2].sectionName, "S2");
    std::strcpy(courses_.records[2].name, "Borun");
    status.setResult("B0", true);
    status.setResult("B1", true);
    EXPECT_EQ(status.conquered, 1u << 2);
}

TEST_F(RivalBattleStatus, FinalCourseIsTheFinalRivalsOwnCourse)
{
    // Generated courses bear other names: the final rival's record places the final course.
    std::strcpy(courses_.records[2].sectionName, "HOSHIKAWA");
    std::strcpy(courses_.records[2].name, "Hoshikawa");
    // The name BORUN now sits on slot 0, while the third special rival stays in slot 2. Slot 0
    // must therefore need all three wins, and slot 2 only two.
    std::strcpy(courses_.records[0].sectionName, "BORUN");
    status.setResult("K0", true);
    status.setResult("K1", true);
    EXPECT_EQ(status.conquered, 0u) << "a course named BORUN without the final rival is an ordinary one";
    status.setResult("K2", true);
    EXPECT_EQ(status.conquered, 1u);
    status.setResult("B0", true);
    status.setResult("B1", true);
    EXPECT_EQ(status.conquered, 1u | 1u << 2) << "the final rival is left out of its course's count";
    EXPECT_EQ(status.lastConquered, 2);
}

TEST_F(RivalBattleStatus, SpecialRivalsOpenInAChain)
{
    // Zero completed rounds keeps the ordinary opening rules in force; a positive count would open
    // everyone.
    int32_t rounds = 0;
    const char* const* special = cRivalBattleStatus::kSPECIAL_RIVALS;
    EXPECT_TRUE(status.isOpened("K0", rounds));
    EXPECT_FALSE(status.isOpened("L0", rounds)); // a flag in bits 24-30
    EXPECT_FALSE(status.isOpened(special[0], rounds));
    EXPECT_FALSE(status.isOpened(special[1], rounds));
    beatAllOrdinary();
    // The rival of slot 12 has no status and does not hold the chain closed.
    EXPECT_TRUE(status.isOpened(special[0], rounds));
    EXPECT_FALSE(status.isOpened(special[1], rounds));
    status.setResult(special[0], true);
    EXPECT_TRUE(status.isOpened(special[1], rounds));
    EXPECT_FALSE(status.isOpened(special[2], rounds));
    status.setResult(special[1], true);
    EXPECT_TRUE(status.isOpened(special[2], rounds));
    EXPECT_FALSE(status.isOpened("NOBODY", rounds));
}

TEST_F(RivalBattleStatus, MissingPredecessorOpensTheNextSpecial)
{
    // Record 3 is the first special rival, so its lookup by name now fails. The second one opens
    // although nobody has been beaten.
    std::strcpy(rivals_.records[3].sectionName, "RENAMED");
    int32_t rounds = 0;
    EXPECT_TRUE(status.isOpened(cRivalBattleStatus::kSPECIAL_RIVALS[1], rounds));
}

TEST_F(RivalBattleStatus, CompletedStoryOpensEveryRival)
{
    int32_t rounds = 1;
    for (const char* id :
         {"K0", "L0", cRivalBattleStatus::kSPECIAL_RIVALS[0],
          cRivalBattleStatus::kSPECIAL_RIVALS[1], cRivalBattleStatus::kSPECIAL_RIVALS[2]}) {
        EXPECT_TRUE(status.isOpened(id, rounds)) << id;
    }
    // isOpened takes rounds by reference and clamps it to 0..99: 150 comes back as 99, and -4 as
    // 0, which leaves L0 closed.
    rounds = 150;
    EXPECT_TRUE(status.isOpened("L0", rounds));
    EXPECT_EQ(rounds, 99);
    rounds = -4;
    EXPECT_FALSE(status.isOpened("L0", rounds));
    EXPECT_EQ(rounds, 0);
}

// init() wipes the results and the mask but keeps lastConquered, here slot 0; clear() resets that
// to -1 too, the value a new object starts with.
TEST_F(RivalBattleStatus, InitKeepsLastConquered)
{
    for (const char* id : {"K0", "K1", "K2"}) {
        status.setResult(id, true);
    }
    ASSERT_EQ(status.lastConquered, 0);
    status.init();
    EXPECT_EQ(status.conquered, 0u);
    EXPECT_EQ(status.results[0], 0u);
    EXPECT_EQ(status.lastConquered, 0);
    status.clear();
    EXPECT_EQ(status.lastConquered, -1);
    cRivalBattleStatus fresh;
    EXPECT_EQ(fresh.lastConquered, -1);
}

} // namespace
