// The home area list and panel and the avatar screens on the generated layouts: the list's rows,
// markers and highlight as the cursor moves, the panel's values, the body choice's lists and
// textures, and the avatar-item slots with their spin, icons and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/modules/vlmPrimitiveDraw.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloAvatorSelect.h"
#include "ui/screens/cVeloHomeSelect.h"

namespace homeavatar_test {

using screentest::GameLayoutScope;

// Stand-ins for the rendered body textures: the screens only hand the pointers on, and hidden
// screens draw nothing in these tests.
alignas(16) unsigned char g_textureTokens[4][64];
// The result is an address to compare and must not be read as a texture. i has to be 0 to 3, the
// rows of the array.
_sSerial::_sTexture* token(int i)
{
    return reinterpret_cast<_sSerial::_sTexture*>(g_textureTokens[i]);
}

// The cast gives null both for a missing module and for one of another type. Row 3 is returned
// then; since the tests hand out only tokens 0 to 2, such a result fails the comparison and cannot
// match by accident.
_sSerial::_sTexture* moduleTexture(const cVeloEffect& e, long code)
{
    const _vlmPrimitiveDraw* mom = dynamic_cast<const _vlmPrimitiveDraw*>(e.getMom(code));
    return mom ? mom->texture : reinterpret_cast<_sSerial::_sTexture*>(g_textureTokens[3]);
}

// Module parameters are raw 32-bit words, so the float is rebuilt from its bits: 0x43870000 gives
// 270. Converting the integer would give a huge number. memcpy does this without breaking the
// aliasing rules. -1000 stands for a missing module and equals none of the expected words.
float wordFloat(const cVeloEffect& e, long code, uint32_t k)
{
    const _vlkMomBase* mom = e.getMom(code);
    if (!mom)
        return -1000.0f;
    const uint32_t bits = mom->param().u32(k);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// layout is declared after scope, so it is opened once the layouts are in place and let go before
// they are removed. The screens of these tests are initialized from this one shared instance.
class HomeScreens : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    GameLayoutScope scope;
    selecttest::HeldLayout layout{"S120_card_input_m"};
};

// Checks each row twice: the static rule for a cursor, and the text number that tick() really
// gives to the list.
TEST_F(HomeScreens, TheListScrollsUnderTheCursorAndStopsAtItsEnds)
{
    struct Case
    {
        const char* name;
        int32_t cursor;
        // Text numbers by row: 0 to 46 are the areas, 47 is the upper marker and 48 the lower one.
        long rows[13];
        // The highlight is the cursor's distance from the top row plus 4. Cursor 41 with top 34
        // gives 7 + 4 = 11.
        long highlight;
    };
    // The top row is cursor - 6, held between 0 and 34, and row r shows area top + r. Row 0
    // becomes 47 once top is above 0. Row 12 shows 48 until top + 12 is past 45: cursor 39 has top
    // 33 and 45, so the marker stays; cursor 40 has top 34 and shows area 46. From there on the
    // highlight moves instead of the list.
    const Case cases[] = {
        {"first area", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48}, 4},
        {"row 5 before scrolling", 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48}, 9},
        {"row 6, top 0", 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48}, 10},
        {"top 1: the upper marker", 7, {47, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 48}, 10},
        {"top 33: 45 is not past 45", 39, {47, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 48}, 10},
        {"last scrolling row", 40, {47, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 10},
        {"the highlight moves", 41, {47, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 11},
        {"last area", 46, {47, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 16},
    };
    cVeloHomeMenu list;
    ASSERT_EQ(list.initialize(layout.inst(), 3, 1.0f), 1);
    select_screen::runOnce(list); // the first modules are made by a run
    // Fetched once and read in each case, so tick() has to write into this module and not replace
    // it.
    const _vlkMomBase* highlight = list.getMom(cVeloHomeMenu::kCODE_HIGHLIGHT);
    ASSERT_NE(highlight, nullptr);
    for (const Case& c : cases) {
        list.cursor = c.cursor;
        list.tick(1.0f);
        for (int32_t row = 0; row < 13; ++row) {
            EXPECT_EQ(cVeloHomeMenu::rowText(c.cursor, row), c.rows[row]) << c.name << " row " << row;
            EXPECT_EQ(coursetest::pushed(list, cVeloHomeMenu::kCODE_LIST, row), c.rows[row])
                << c.name << " row " << row;
        }
        EXPECT_EQ(cVeloHomeMenu::highlightOf(c.cursor), c.highlight) << c.name;
        EXPECT_EQ(highlight->param().s32(1), c.highlight) << c.name << ": the row word";
    }
    list.destroy();
}

// One area number must reach four modules, each by its own route: a table value, a parameter word
// for the picture and another for the mark, and a text. The areas tested are the first, one in the
// middle and the last.
TEST_F(HomeScreens, ThePanelWritesTheAreaIntoItsMapPictureNameAndMark)
{
    cVeloHomeSelect panel;
    // The constructor leaves place at 0, outside the range 7 to 13 that the steps use; after
    // initialize() and one run it is 7.
    EXPECT_EQ(panel.place, 0);
    ASSERT_EQ(panel.initialize(layout.inst(), 2, 1.0f), 1);
    select_screen::runOnce(panel);
    EXPECT_EQ(panel.place, 7);
    for (int32_t area : {0, 13, 46}) {
        panel.area = area;
        panel.tick(1.0f);
        const uint32_t* map = panel.getMomTableValue(cVeloHomeSelect::kCODE_MAP, 7, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(*map, uint32_t(area));
        EXPECT_EQ(panel.getMom(cVeloHomeSelect::kCODE_PICTURE)->param().u32(3), uint32_t(area));
        EXPECT_EQ(panel.getMom(cVeloHomeSelect::kCODE_MARK)->param().u32(3), uint32_t(area));
        EXPECT_EQ(coursetest::pushed(panel, cVeloHomeSelect::kCODE_NAME), area);
    }
    panel.destroy();
}

// Stepping needs no layouts, so the panel is never initialized and place is set by hand. Both
// functions return the new value: 13 steps up to 7, and 7 steps down to 13.
TEST(HomePlace, ThePlaceRunsFromSevenToThirteenAndWraps)
{
    cVeloHomeSelect panel;
    panel.place = 13;
    EXPECT_EQ(panel.incPlace(), 7);
    EXPECT_EQ(panel.incPlace(), 8);
    panel.place = 7;
    EXPECT_EQ(panel.decPlace(), 13);
    EXPECT_EQ(panel.decPlace(), 12);
}

// The screen remembers its two textures and puts them back after a switch. The test plants a
// foreign texture in a module and watches whether it survives.
TEST_F(HomeScreens, TheBodyChoiceSwitchesOnAChangeOnlyAndKeepsBothTextures)
{
    cVeloAvatorSelect choice;
    ASSERT_EQ(choice.initialize(layout.inst(), 1, 1.0f), 1);
    select_screen::runOnce(choice);
    choice.setMaleTexture(token(0));
    choice.setFemaleTexture(token(1));
    EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_MALE), token(0));
    EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_FEMALE), token(1));

    // The current cursor: no switch, not even the textures.
    select_screen::listSwitch(choice, 0, 0, 0);
    // Planted past the setter, so the screen still remembers token 0. If setCursor(0) did any
    // work, this token would be overwritten.
    choice.setPrimitiveDrawTexture(cVeloAvatorSelect::kCODE_MALE, token(2), false);
    choice.setCursor(0);
    EXPECT_EQ(choice.currentMomlistId(), 0u);
    EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_MALE), token(2));

    struct Move
    {
        long cursor;
        uint32_t list, decided;
    };
    // Moving to cursor 1 plays list 1 and deciding there list 4; going back to 0 plays 2 and 3.
    // Cursor 5 gives the same lists as 1, so any non-zero value tried here counts as the second
    // choice. The first move also has to replace the planted token.
    for (const Move& m : {Move{1, 1, 4}, Move{0, 2, 3}, Move{5, 1, 4}}) {
        choice.setCursor(m.cursor);
        EXPECT_EQ(choice.currentMomlistId(), m.list) << m.cursor;
        EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_MALE), token(0)) << m.cursor;
        EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_FEMALE), token(1)) << m.cursor;
        choice.decideAvator();
        EXPECT_EQ(choice.currentMomlistId(), m.decided) << m.cursor;
    }
    // Every frame sets them again.
    choice.setPrimitiveDrawTexture(cVeloAvatorSelect::kCODE_FEMALE, token(2), false);
    choice.tick(1.0f);
    EXPECT_EQ(moduleTexture(choice, cVeloAvatorSelect::kCODE_FEMALE), token(1));
    choice.destroy();
}

TEST(AvatarItems, EachItemTypeHasItsIcon)
{
    // The position is the item type. Types 2 to 7 have the icons 1 to 6 in mixed order; 0 means no
    // icon and also answers types outside the table, negative ones included.
    const long icons[] = {/* 0 */ 0, /* 1 */ 0, 5, 3, 2, 6, 4, 1, /* 8 */ 0, /* 9 */ 0};
    for (long type = 0; type < 10; ++type)
        EXPECT_EQ(avatar_item::iconOf(type), icons[type]) << type;
    EXPECT_EQ(avatar_item::iconOf(-1), 0);
}

// No held layout here: the slot and result screens are initialized with just a number and report
// success in loaded.
class AvatarSlots : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    GameLayoutScope scope;
};

// The spin is drawn in the constructor, so the loop needs no loaded layout. The range has 32768
// values, so a few repeats in 64 draws are harmless, while a constant would leave a single entry
// in the set.
TEST_F(AvatarSlots, TheSpinIsDrawnInItsRangeAndWrittenAsNineWords)
{
    std::set<uint32_t> spins;
    for (int i = 0; i < 64; ++i) {
        cVeloAvatarSlot slot;
        EXPECT_GE(slot.spin, 16384u);
        EXPECT_LE(slot.spin, 49151u);
        spins.insert(slot.spin);
    }
    EXPECT_GT(spins.size(), 32u) << "drawn, not fixed";
    // A full turn is 32768 units. 16384 is half a turn, 180 degrees, and 49151 is just under one
    // and a half, about 539.99.
    EXPECT_FLOAT_EQ(cVeloAvatarSlot::spinDegrees(16384), 180.0f);
    EXPECT_FLOAT_EQ(cVeloAvatarSlot::spinDegrees(49151), 49151.0f * 360.0f / 32768.0f);

    cVeloAvatarSlot slot;
    slot.initialize(0);
    ASSERT_TRUE(slot.loaded);
    // Replaces the random value so that the written angle is known: 24576 × 360 / 32768 = 270, the
    // ninth word. The other eight words are constant.
    slot.spin = 24576;
    slot.tick(1.0f);
    const float words[9] = {0, 0, 0, 1, 0, 0, 0, 1, 270.0f};
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(wordFloat(slot, cVeloAvatarSlot::kCODE_SPIN, k), words[k]) << k;
    slot.destroy();
}

TEST_F(AvatarSlots, SlotsShowIconsAndTextsAndTheResultItsOwn)
{
    cVeloAvatarSlot slot;
    slot.initialize(0);
    ASSERT_TRUE(slot.loaded);
    const int types[6] = {2, 3, 4, 5, 6, 7};
    const long icons[6] = {5, 3, 2, 6, 4, 1};
    for (int s = 0; s < 6; ++s) {
        const std::string text = "item " + std::to_string(s);
        slot.setPartsSlot(s, types[s], text.c_str());
        EXPECT_EQ(slot.getPatternList(cVeloAvatarSlot::kCODE_ICON0 + s, 0), icons[s]) << s;
        EXPECT_EQ(screentest::packetText(&slot, cVeloAvatarSlot::kCODE_TEXT0 + s), text) << s;
    }
    // Slots run from 0 to 5. A call outside them must write nothing, not even to the module codes
    // next to the texts, so neither neighbour may have a packet.
    slot.setPartsSlot(6, 2, "ignored");
    slot.setPartsSlot(-1, 2, "ignored");
    EXPECT_EQ(screentest::packet(&slot, cVeloAvatarSlot::kCODE_TEXT0 + 6), nullptr);
    EXPECT_EQ(screentest::packet(&slot, cVeloAvatarSlot::kCODE_TEXT0 - 1), nullptr);

    // setTex() takes the module code itself, 1 to 3, and not an index from 0; hence the token is
    // code - 1.
    for (int code = 1; code <= 3; ++code) {
        slot.setTex(code, token(code - 1));
        EXPECT_EQ(moduleTexture(slot, code), token(code - 1)) << code;
    }
    slot.setTex(99, token(0)); // no such module: nothing

    cVeloAvatarDiag diag;
    diag.initialize(1);
    ASSERT_TRUE(diag.loaded);
    // The icon goes to the given code and the text to the next one, here 30 and 31. Type 5 has
    // icon 6.
    diag.setPartsDiag(30, 5, "result");
    EXPECT_EQ(diag.getPatternList(30, 0), 6);
    EXPECT_EQ(screentest::packetText(&diag, 31), "result");
    // Type 8 has no icon, so the 6 from the call before must be replaced by 0 and not left
    // standing.
    diag.setPartsDiag(30, 8, "none");
    EXPECT_EQ(diag.getPatternList(30, 0), 0);
    diag.destroy();
    slot.destroy();
}

} // namespace homeavatar_test
