/*
 * Drives cCarPartsChangeManager against the fake car database and checks how its lists follow from
 * one another. start() pads a short id list and initializes the manager, which divides the ids
 * into default and custom parts and builds the displayed list. changeEquipParts() then either
 * tries a part, which shows in testList and dispList, or commits it to customList as its second
 * argument asks. In the ordinary parts used here the high byte acts as the category, so 0x0301 and
 * 0x0302 compete for one place.
 */
#include "carmodel/spec/cCarPartsChangeManager.h"

#include "tests/carmodel/spec/FakeCarDB.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ids = std::vector<uint16_t>;

// Reading ends at the first value from 0xFF00 up or after the given number of slots, so a
// completely full list is still read within bounds. The stock list has 45 slots, which is why its
// callers pass that count.
Ids listOf(const uint16_t* list, int slots = 32)
{
    Ids v;
    for (int i = 0; i < slots && list[i] < 0xFF00; ++i) {
        v.push_back(list[i]);
    }
    return v;
}

// Free slots are filled with 0xFF00 up to 32 entries; an id list longer than that would be cut.
std::vector<uint16_t> slots(Ids ids)
{
    ids.resize(32, 0xFF00);
    return ids;
}

// Car 0x0001: default parts 0x0100 and 0x0200 (its first set, 0xFE00).
class PartsChange : public ::testing::Test
{
protected:
    void start(Ids spec, uint16_t option = 0)
    {
        std::vector<uint16_t> list = slots(spec);
        m.initialize(0x0001, list.data(), option);
    }

    // Declared before the manager so that the fake lookups are in place when it is constructed and
    // are removed after it is destroyed.
    fakecardb::Scope db;
    cCarPartsChangeManager m;
};

TEST_F(PartsChange, InitializeSplitsDefaultAndCustomParts)
{
    start({0x0100, 0x0301, 0x0200, 0x0402});
    EXPECT_EQ(listOf(m.defaultList), (Ids{0x0100, 0x0200}));
    EXPECT_EQ(listOf(m.customList), (Ids{0x0301, 0x0402}));
    EXPECT_EQ(listOf(m.testList), listOf(m.customList));
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x0301, 0x0402}));
    for (uint16_t s : m.stockList) {
        EXPECT_EQ(s, 0xFF00);
    }
}

TEST_F(PartsChange, DefaultPartGivesWayWhileItsCategoryIsTaken)
{
    start({0x0301});
    // 0x0105 shares category 0x01 with the default 0x0100, which drops out of the display while
    // 0x0200 stays. The result is still 0, because giving way applies to a default and no custom
    // part was displaced.
    EXPECT_EQ(m.changeEquipParts(0x0105, false, false), 0); // nothing fitted conflicted
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0200, 0x0301, 0x0105}));
    EXPECT_EQ(listOf(m.customList), (Ids{0x0301})); // a trial changes no fitted part
    // Back to the car as fitted: the default part returns.
    EXPECT_EQ(m.changeEquipParts(0xFE00, false, false), 1);
    EXPECT_EQ(listOf(m.testList), (Ids{0x0301}));
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x0301}));
}

TEST_F(PartsChange, TrialsStartFromTheFittedParts)
{
    start({0x0301});
    m.changeEquipParts(0x0501, false, false);
    m.changeEquipParts(0x0601, false, false);
    // 0x0501 is gone although 0x0601 is of another category: the second trial began again from
    // customList instead of adding to the first.
    EXPECT_EQ(listOf(m.testList), (Ids{0x0301, 0x0601}));
}

TEST_F(PartsChange, CommitReplacesTheFittedPartOfTheCategory)
{
    start({0x0301, 0x0401});
    EXPECT_EQ(m.changeEquipParts(0x0302, true, true), 1);
    // The new part goes to the end instead of taking over the place of 0x0301, so the order
    // becomes 0x0401, 0x0302.
    EXPECT_EQ(listOf(m.customList), (Ids{0x0401, 0x0302}));
    EXPECT_EQ(listOf(m.testList), listOf(m.customList));
    EXPECT_EQ(listOf(m.stockList, 45), (Ids{0x0301}));
    m.resetTestPartsList();
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x0401, 0x0302}));
}

TEST_F(PartsChange, SetPartRemovesConflictsAtAnyDepth)
{
    // 0xFE01 holds 0x0300 and the set 0xFE02 (0x0400, 0x0500).
    start({0x0301, 0x0501, 0x0601});
    // 0x0301 meets member 0x0300 directly, and 0x0501 meets 0x0500 one set deeper; 0x0601 matches
    // neither. The result is 1 even though two parts were removed, so it is no count.
    EXPECT_EQ(m.changeEquipParts(0xFE01, true, true), 1);
    EXPECT_EQ(listOf(m.customList), (Ids{0x0601, 0xFE01}));
    EXPECT_EQ(listOf(m.stockList, 45), (Ids{0x0301, 0x0501}));
    // A fitted set conflicts with a part of one of its members' categories.
    EXPECT_EQ(m.changeEquipParts(0x0502, true, false), 1);
    EXPECT_EQ(listOf(m.customList), (Ids{0x0601, 0x0502}));
}

TEST_F(PartsChange, SetWithoutMembersRemovesNothing)
{
    start({0x0301});
    // The fake gives a null member list for 0xFE04, so this covers a set that is known but has
    // nothing to walk.
    EXPECT_EQ(m.removeCustomPartsListFromSelectPartsRecursive(0xFE04, m.customList, true, true), 0);
    EXPECT_EQ(listOf(m.customList), (Ids{0x0301}));
}

TEST_F(PartsChange, SetHoldingItselfEnds)
{
    start({0x0601, 0xFE03});
    uint16_t part = 0x0602;
    // 0xFE03 lists itself ahead of 0x0600. The walk has to get past that self-reference, without
    // endless recursion, to find that 0x0602 shares category 0x06.
    EXPECT_TRUE(m.checkDuplicatePartsRecursive(&part, m.customList));
    EXPECT_EQ(m.changeEquipParts(0xFE03, true, false), 1);
    EXPECT_EQ(listOf(m.customList), (Ids{0xFE03}));
}

TEST_F(PartsChange, StickersAndTheTeamSticker)
{
    // With both 0x8 and 0x2 set, the car's own sticker 0x8801 is left out and 0x8880 is appended.
    // With 0x8 alone neither is shown, and with 0x2 alone 0x8801 keeps its place in the order.
    start({0x8801, 0x0301}, 0x8 | 0x2);
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x0301, 0x8880}));
    start({0x8801, 0x0301}, 0x8);
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x0301}));
    start({0x8801, 0x0301}, 0x2);
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0100, 0x0200, 0x8801, 0x0301}));
}

TEST_F(PartsChange, FullStockLosesTheDisplacedPart)
{
    start({0x0301});
    for (int i = 0; i < 45; ++i) {
        ASSERT_EQ(m.addStockPartsList(uint16_t(0x0700 + i)), 0);
    }
    EXPECT_EQ(m.addStockPartsList(0x0799), 1);
    // The commit still goes through with no room in the stock: 0x0302 is fitted, 0x0301 is kept
    // nowhere, and the result is 3 instead of the usual 1. The last stock slot still holds 0x0700
    // + 44 = 0x072C.
    EXPECT_EQ(m.changeEquipParts(0x0302, true, true), 3);
    EXPECT_EQ(listOf(m.customList), (Ids{0x0302}));
    EXPECT_EQ(m.stockList[44], 0x072C);
}

TEST_F(PartsChange, SameListBySums)
{
    // Lists a, b and c each add up to 0x0303 and count as the same, while d adds up to 0x0304. A
    // true result therefore does not prove that the ids match.
    const std::vector<uint16_t> a = slots({0x0101, 0x0202});
    const std::vector<uint16_t> b = slots({0x0202, 0x0101});
    const std::vector<uint16_t> c = slots({0x0100, 0x0203}); // another list, the same sum
    const std::vector<uint16_t> d = slots({0x0101, 0x0203});
    EXPECT_TRUE(cCarPartsChangeManager::evalSamePartsList(a.data(), b.data()));
    EXPECT_TRUE(cCarPartsChangeManager::evalSamePartsList(a.data(), c.data()));
    EXPECT_FALSE(cCarPartsChangeManager::evalSamePartsList(a.data(), d.data()));
}

TEST_F(PartsChange, ListHelpers)
{
    start({});
    std::vector<uint16_t> list = slots({0x0301, 0x0401, 0x0301});
    // One call removes both copies of 0x0301 and closes the gap. The next call returns false
    // although 0x0401 is in the list, so false must not be read as "part not found".
    EXPECT_TRUE(cCarPartsChangeManager::removeCustomPartsList(0x0301, list.data()));
    EXPECT_EQ(listOf(list.data()), (Ids{0x0401}));
    EXPECT_FALSE(cCarPartsChangeManager::removeCustomPartsList(0x0401, list.data()));

    std::vector<uint16_t> full(32, 0xFF00);
    // 31 parts fit in 32 slots, since the last one has to stay 0xFF00 as the terminator; the 32nd
    // part is refused with 1.
    for (int i = 0; i < 31; ++i) {
        ASSERT_EQ(cCarPartsChangeManager::addCustomPartsList(uint16_t(0x0100 + i), full.data()), 0);
    }
    EXPECT_EQ(cCarPartsChangeManager::addCustomPartsList(0x0999, full.data()), 1);
    EXPECT_EQ(full[31], 0xFF00);
    EXPECT_EQ(listOf(full.data()).size(), 31u);

    // Filled with zeros so that the 0xFF00 found in out[3] must have been written by the call. The
    // ids are compared as a plain range because listOf() would stop at 0xFF05.
    std::vector<uint16_t> out(32, 0);
    const std::vector<uint16_t> parts = slots({0x0100, 0x0505, 0x0200, 0xFF05, 0x0606});
    m.extractCustomParts(parts.data(), out.data());
    // Only the exact terminator ends the walk: 0xFF05 is taken as a part.
    EXPECT_EQ(Ids(out.begin(), out.begin() + 3), (Ids{0x0505, 0xFF05, 0x0606}));
    EXPECT_EQ(out[3], 0xFF00);

    const std::vector<uint16_t> defaults = slots({0x0900, 0x0A00});
    m.setDefaultPartsList(defaults.data());
    EXPECT_EQ(listOf(m.defaultList), (Ids{0x0900, 0x0A00}));
    EXPECT_EQ(listOf(m.dispList), (Ids{0x0900, 0x0A00}));
    EXPECT_TRUE(listOf(m.customList).empty());
}

TEST_F(PartsChange, DisplayListNeverOverflows)
{
    // 31 custom parts besides two defaults of other categories, and the team sticker.
    Ids many;
    // The ids run from 0x1000 to 0x2E00 in steps of 0x100, so each has its own category and none
    // pushes out a default. That makes 34 candidates with the defaults and the sticker, for 31
    // usable places.
    for (int i = 0; i < 31; ++i) {
        many.push_back(uint16_t(0x1000 + (i << 8)));
    }
    start(many, 0x9);
    EXPECT_EQ(listOf(m.dispList).size(), 31u);
    EXPECT_EQ(m.dispList[31], 0xFF00);
}

} // namespace
