// The car viewer's parts bookkeeping on the in-memory cars: equipping, unequipping, the default
// set toggle, full sets, the menu items' flags, set details and the list bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devtools/cCarPartsEquip.h"
#include "player/database/cCarData.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/cars/FullSetCarDB.h"

namespace {

using List = std::vector<uint16_t>;

// The ids in front of the 0xFF00 end mark, in list order. The slot bound stops the walk on a list
// that has no mark, so a broken list shows up as a wrong result and not as a read past the array.
List listOf(const uint16_t* list)
{
    List out;
    for (int i = 0; i < cCarPartsEquip::kLIST_SLOTS && list[i] != 0xFF00; ++i)
        out.push_back(list[i]);
    return out;
}

// The viewer's menu action: the item is toggled, then the change is applied.
void choose(cCarPartsEquip& e, uint16_t id)
{
    // Pages are searched in order and the first item with the id is taken; the page and cursor are
    // put on it before the change, as they would be for a user standing on that item.
    for (size_t p = 0; p < e.pages.size(); ++p) {
        for (long i = 0; i < e.pages[p]->getSize(); ++i) {
            tSelecter<cCarParts>::tItem* item = e.pages[p]->getItem(i);
            if (item->data && item->data->id == int32_t(id)) {
                e.currentPage = int32_t(p);
                e.pages[p]->setCursor(i);
                // A toggle, not a set: choosing 0x1002 twice equips it and then unequips it.
                item->enable = !item->enable;
                e.changeEquipParts(id);
                return;
            }
        }
    }
    // Reported without ending the test, so a mistyped id in a case is not mistaken for a choice
    // that changed nothing.
    ADD_FAILURE() << "no item for " << std::hex << id;
}

// Reads the flag of the menu item, not the id lists, so that the two can be checked against each
// other.
bool equippedItem(cCarPartsEquip& e, uint16_t id)
{
    for (partsSelecter* page : e.pages)
        for (auto* item : page->items)
            if (item->data && item->data->id == int32_t(id))
                return item->enable;
    // An id without an item also counts as not equipped, so an expected false alone does not prove
    // that the item exists.
    return false;
}

// One run on a newly set up car: the ids are chosen in order, and both lists are then compared
// whole, order included. The item checks cover just the ids named.
struct EquipCase
{
    const char* name;
    std::vector<uint16_t> chosen;
    List equipped;
    // Defaults that are still in force come first, then the equipped ids in the order they were
    // chosen.
    List build;
    bool defaultsOn;
    List itemsOn; // items shown as equipped
    List itemsOff;
};

TEST(CarPartsEquip, ChoicesKeepOnePartPerCategoryOverTheDefaults)
{
    // Declared before the parts objects, so it outlives each of them.
    carsfixture::ScopedCarDB db;
    // 0xFE10 is itself a set and stands in the list as one id. Its members include 0x2101, which
    // is why choosing 0x2103 drops 0xFE10 from the build list while 0x1001 and 0x1201 stay.
    const List defaults = {0x1001, 0x1201, 0xFE10};
    const EquipCase cases[] = {
        {"nothing chosen: the defaults", {}, {}, defaults, true, {0xFE00}, {0x1001}},
        {"a part of the same category replaces the equipped one", {0x2101, 0x2103}, {0x2103},
         {0x1001, 0x1201, 0x2103}, true, {0x2103}, {0x2101}},
        {"a set takes out a part one of its members competes with", {0x2101, 0xFE20}, {0xFE20},
         {0x1001, 0xFE20}, true, {0xFE20}, {0x2101}},
        {"the part takes the set out again", {0x2101, 0xFE20, 0x2101}, {0x2101},
         {0x1001, 0x1201, 0x2101}, true, {0x2101}, {0xFE20}},
        {"a covered default drops from the build list", {0x1002}, {0x1002},
         {0x1201, 0xFE10, 0x1002}, true, {0x1002}, {}},
        {"unequipping brings the default back", {0x1002, 0x1002}, {}, defaults, true, {},
         {0x1002}},
        {"a part deep in a default set drops that set", {0x4001}, {0x4001},
         {0x1001, 0x1201, 0x4001}, true, {0x4001}, {}},
        {"the default set switches the defaults off", {0x5001, 0xFE00}, {0x5001}, {0x5001}, false,
         {0x5001}, {0xFE00}},
        {"and on again", {0x5001, 0xFE00, 0xFE00}, {0x5001}, {0x1001, 0x1201, 0xFE10, 0x5001},
         true, {0x5001, 0xFE00}, {}},
        {"a full set clears every other choice", {0x5001, 0x2101, 0xFEF0}, {0xFEF0}, {0xFEF0},
         false, {0xFEF0}, {0x5001, 0x2101, 0xFE00}},
        {"sets naming themselves and each other end", {0xFE30, 0xFE31, 0x4101}, {0xFE31, 0x4101},
         {0x1001, 0x1201, 0xFE10, 0xFE31, 0x4101}, true, {0xFE31, 0x4101}, {0xFE30}},
    };
    for (const EquipCase& c : cases) {
        // A new object for each case, so no choice carries over from the one before.
        cCarPartsEquip e;
        e.setupForCar(0x0000);
        for (uint16_t id : c.chosen)
            choose(e, id);
        EXPECT_EQ(listOf(e.equippedList), c.equipped) << c.name;
        EXPECT_EQ(listOf(e.buildList), c.build) << c.name;
        // Choices never edit the default list. A covered default is left out of the build list
        // only, which is what lets it return when the part is unequipped.
        EXPECT_EQ(listOf(e.defaultList), defaults) << c.name;
        EXPECT_EQ(e.defaultsOn, c.defaultsOn) << c.name;
        for (uint16_t id : c.itemsOn)
            EXPECT_TRUE(equippedItem(e, id)) << c.name << " " << std::hex << id;
        for (uint16_t id : c.itemsOff)
            EXPECT_FALSE(equippedItem(e, id)) << c.name << " " << std::hex << id;
    }
}

TEST(CarPartsEquip, PagesHoldTheSetsThenTwentyPartsEach)
{
    carsfixture::ScopedCarDB db;
    const struct
    {
        // One page for the sets plus the parts divided by the page size, rounded up: 21 parts at
        // 20 a page give 1 + 2 = 3, and 41 give 1 + 3 = 4. No parts, a negative count or a page
        // size of zero leave the sets' page alone.
        int count, perPage, pages;
    } rows[] = {{0, 20, 1}, {10, 20, 2}, {20, 20, 2}, {21, 20, 3}, {40, 20, 3}, {41, 20, 4},
                {-5, 20, 1}, {5, 0, 1}};
    for (const auto& r : rows) {
        cCarPartsEquip e;
        e.allocatePartsSelecter(r.count, r.perPage);
        EXPECT_EQ(e.pageCount, r.pages) << r.count << "/" << r.perPage;
        EXPECT_EQ(int(e.pages.size()), r.pages);
    }

    cCarPartsEquip e;
    e.setupForCar(0x0000);
    // Asserted, because the lines below index the pages and their items.
    ASSERT_EQ(e.pageCount, 2);
    ASSERT_EQ(e.pages[0]->getSize(), 9);
    ASSERT_EQ(e.pages[1]->getSize(), 10);
    // A label starts with the id in lower-case hex; a set adds its name, a part its maker and
    // name.
    EXPECT_STREQ(e.pages[0]->getItem(0)->label, "fe00 DEFAULT");
    EXPECT_STREQ(e.pages[1]->getItem(1)->label, "1002 TUNER ONE/Bumper B");
    // Values and rests run parallel to the items, one entry for each.
    EXPECT_EQ(e.pages[1]->values.size(), 10u);
    EXPECT_EQ(e.pages[1]->rests.size(), 10u);

    // Taking out a competitor moves the cursors as the menu does: the current page's comes back,
    // every other page's stays on its last item.
    choose(e, 0x2101);
    e.currentPage = 1;
    e.pages[1]->setCursor(5); // 0x2103
    e.pages[0]->setCursor(2);
    // The flag is switched on before the change is applied, in the same order as in choose().
    e.pages[1]->getItem(5)->enable = true;
    e.changeEquipParts(0x2103);
    EXPECT_EQ(e.pages[1]->getCursor(), 5);
    // The cursor was on 2 and ends on 8, the last of the page's nine items.
    EXPECT_EQ(e.pages[0]->getCursor(), 8);
    EXPECT_FALSE(e.pages[1]->getItem(4)->enable);

    partsSelecter s;
    cCarParts p = carsfixture::part(0x1001, "x", "x", 0, 77);
    // The first item added returns 1 although it is stored at index 0.
    EXPECT_EQ(s.addWithRest("a", &p, true, false), 1);
    EXPECT_EQ(s.values[0], 77);
    EXPECT_FALSE(s.rests[0]);
    EXPECT_TRUE(s.getItem(0)->enable);
}

// The generated full set's fixture cars through the English car tables: the car of 40 sets and
// 10 parts on a page of sets and one of parts, a nested set equipped and taken out by a part two
// sets down, its details one level deep; "KR16T"'s works bumper over the genuine default.
TEST(CarPartsEquip, TheGeneratedFixtureCarsEquipOverTheirDefaults)
{
    carsfixture::FullSetCarDB db(false);
    cCarPartsEquip e;
    e.setupForCar(gamedbgen::kFIXTURE_MANY_SETS);
    ASSERT_EQ(e.pageCount, 2);
    ASSERT_EQ(e.pages[0]->getSize(), 40);
    ASSERT_EQ(e.pages[1]->getSize(), 10);
    EXPECT_STREQ(e.pages[0]->getItem(0)->label, "fe00 Standard");
    // Set ids run on without a gap: 0xFE00 + 39 is 0xFE27.
    EXPECT_STREQ(e.pages[0]->getItem(39)->label, "fe27 Set 39");
    EXPECT_STREQ(e.pages[1]->getItem(1)->label, "6100 VELD/Part 1");
    EXPECT_EQ(listOf(e.defaultList), (List{0x6000}));
    choose(e, 0xFE01);
    EXPECT_EQ(listOf(e.equippedList), (List{0xFE01}));
    EXPECT_EQ(listOf(e.buildList), (List{0x6000, 0xFE01}));
    // 0xFE01 itself lists only 0x6100 and the set 0xFE02, so the clash with 0x6300 is found only
    // by following nested sets.
    choose(e, 0x6300);
    EXPECT_EQ(listOf(e.equippedList), (List{0x6300}));
    EXPECT_EQ(listOf(e.buildList), (List{0x6000, 0x6300}));
    EXPECT_FALSE(equippedItem(e, 0xFE01)) << "the set two levels above the part went";
    EXPECT_TRUE(equippedItem(e, 0x6300));
    e.setDispPartsSetDetailCharaList(0xFE01);
    ASSERT_EQ(e.detailCount, 2);
    EXPECT_STREQ(e.detailLines[0], "6100:VELD/Part 1");
    // The generated set records' last column is 2: parts maker 2's name.
    EXPECT_STREQ(e.detailLines[1], "fe02:KOSHI/Set 02");

    // Set up again on the same object: the 0x6300 chosen for the previous car must not show in the
    // lists below.
    e.setupForCar(gamedbgen::kFIXTURE_KR16T);
    const List defaults = {0x0101, 0x4001, 0x5001, 0x7C01, 0x8501, 0x8880, 0x9401, 0xA501, 0x4400};
    EXPECT_EQ(listOf(e.defaultList), defaults);
    // 0x4402 displaces the last default, 0x4400. The other eight keep their order and the new part
    // goes to the end.
    choose(e, 0x4402);
    EXPECT_EQ(listOf(e.equippedList), (List{0x4402}));
    EXPECT_EQ(listOf(e.buildList),
              (List{0x0101, 0x4001, 0x5001, 0x7C01, 0x8501, 0x8880, 0x9401, 0xA501, 0x4402}));
    choose(e, 0xFE00);
    EXPECT_FALSE(e.defaultsOn);
    EXPECT_EQ(listOf(e.buildList), (List{0x4402})) << "the defaults switched off";
}

TEST(CarPartsEquip, SetDetailsListTheMembersOneLevelDeep)
{
    carsfixture::ScopedCarDB db;
    cCarPartsEquip e;
    e.setupForCar(0x0102);
    e.setDispPartsSetDetailCharaList(0xFE00);
    ASSERT_EQ(e.detailCount, 2);
    // The name is spelled as byte escapes, so the comparison does not depend on the encoding this
    // source is compiled in.
    EXPECT_EQ(std::string(e.detailLines[0]),
              "07ff:\x8e\xe6\x82\xe8\x8a\x4f\x82\xb5\x95\x94\x88\xca\x83\x70\x81\x5b\x83\x63");
    EXPECT_STREQ(e.detailLines[1], "1001:TUNER ONE/Bumper A");
    // A part is not a set and has no members, and the two lines of the previous call must not stay
    // counted.
    e.setDispPartsSetDetailCharaList(0x1001);
    EXPECT_EQ(e.detailCount, 0);

    e.setupForCar(0x0000);
    e.setDispPartsSetDetailCharaList(0xFE10);
    ASSERT_EQ(e.detailCount, 2);
    EXPECT_STREQ(e.detailLines[0], "2101:GENUINE/Hood A");
    // A set record names no part maker (-1): the maker name is empty.
    EXPECT_STREQ(e.detailLines[1], "fe11:/MIRROR SET");
    e.setDispPartsSetDetailCharaList(0xFE40); // unknown set
    EXPECT_EQ(e.detailCount, 0);
}

TEST(CarPartsEquip, ListsHoldThirtyOneIdsAndTheEndMark)
{
    carsfixture::ScopedCarDB db;
    cCarPartsEquip e;
    e.setupForCar(0x0000);
    // The ids run 0x6000, 0x6100 and so on to 0x7E00, each with a high byte of its own so that
    // none repeats.
    for (uint16_t k = 0; k < 31; ++k)
        EXPECT_TRUE(e.addValidPartsList(uint16_t(0x6000 + (k << 8)))) << k;
    EXPECT_FALSE(e.addValidPartsList(0x7F00)) << "the 32nd append is refused";
    // Makes room first, so that the next refusal is due to the id and not to a full list.
    e.removeValidPartsList(0x6000 + (30 << 8));
    // An id in the end marks' range would cut the list short.
    EXPECT_FALSE(e.addValidPartsList(0xFF05));
    EXPECT_EQ(cCarPartsEquip::listLength(e.equippedList), 30);
    // Removing the last id moves the end mark down into its slot.
    EXPECT_EQ(e.equippedList[30], 0xFF00);
    EXPECT_TRUE(e.addValidPartsList(uint16_t(0x6000 + (30 << 8))));
    EXPECT_EQ(e.equippedList[31], 0xFF00);
    EXPECT_EQ(cCarPartsEquip::listLength(e.equippedList), 31);
    // Three defaults kept plus 31 equipped: the build list keeps 31 and its end mark.
    e.addDispPartsListFromValidPartsList(static_cast<unsigned long>(e.evalDefaultPartsInstall()));
    EXPECT_EQ(cCarPartsEquip::listLength(e.buildList), 31);
    EXPECT_EQ(e.buildList[0], 0x1001);
    // Three defaults come first, so slot 30 holds equipped id 30 - 3 = 27, which is 0x7B00; the
    // last three equipped ids are cut.
    EXPECT_EQ(e.buildList[30], 0x6000 + (27 << 8));
    EXPECT_EQ(e.buildList[31], 0xFF00);
    // Removing the first id closes the gap: the later ones move down a slot.
    e.removeValidPartsList(0x6000);
    EXPECT_EQ(e.equippedList[0], 0x6100);
    EXPECT_EQ(cCarPartsEquip::listLength(e.equippedList), 30);

    // A default list longer than 31 ids is cut at 31.
    uint16_t longList[40];
    // All 40 entries are ids with no end mark among them, so the copy has to stop by its own
    // count.
    for (int i = 0; i < 40; ++i)
        longList[i] = uint16_t(0x1000 + i);
    e.setDefaultPartsList(longList);
    EXPECT_EQ(cCarPartsEquip::listLength(e.defaultList), 31);
    EXPECT_EQ(e.defaultList[31], 0xFF00);
    // Setting the defaults also empties the equipped list, which still held 30 ids.
    EXPECT_EQ(e.equippedList[0], 0xFF00);
}

} // namespace
