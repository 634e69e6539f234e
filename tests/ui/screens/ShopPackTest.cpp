// The customising shop's pack on the game's generated layouts: its effects made hidden, the
// base screen of each sub-window, the menu bar, the rows of the four item kinds (patterns,
// grey-out, prices, the detail panel of the focused row), the category icons, the dialog set-ups
// and steps in the layout manager's message dialog, and leaving the shop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "carmodel/spec/ShiftJisText.h"
#include "layout/VlkMomBase.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloShopPack.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

using screentest::packet;
using screentest::packetText;

// Opening marker of a greyed text, 39 bytes long; the expected strings below put the closing "$c"
// after the text itself.
const std::string kGREY = "$c[aaaaaaff:aaaaaaff:aaaaaaff:aaaaaaff]";

// Converts a UTF-8 literal to Shift-JIS, so an expected text compares byte for byte with what the
// pack wrote. A failed conversion is recorded as a non-fatal failure and gives an empty string, so
// the rest of the test still runs.
std::string sjisOf(const char* utf8)
{
    char out[512];
    const int n = shiftjis::fromUtf8(out, int(sizeof out), utf8);
    EXPECT_GE(n, 0) << utf8;
    return n > 0 ? std::string(out, size_t(n)) : std::string();
}

// -999 means that no packet was pushed for this module and index. It keeps "nothing pushed" apart
// from a pushed 0, and the category icon test relies on that difference.
long packetValue(const cVeloEffect* effect, long code, long index = 0)
{
    const sSoftCtrlPacket* p = packet(effect, code, index);
    return p ? long(p->value) : -999;
}

// Needs both flags, and a null effect counts as not shown. EXPECT_FALSE(shown(e)) therefore also
// passes for an effect that was never made; check the pointer first where that matters.
bool shown(const cVeloEffect* effect)
{
    return effect && effect->active && effect->visible;
}

// Fixture with an initialised pack in an English layout scope. The tests drive the pack and then
// read the packets, patterns and parameter words it left in its effects, or the texts of the
// manager's message dialog.
class Shop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager makes the message dialog before the pack is used, because setupDialog and
        // dispDialog act on that dialog and the tests read the outcome through this pointer.
        cVeloManager::get()->createMessageDialog();
        dialog = cVeloManager::get()->messageDialog;
        pack.initialize();
    }
    // Also runs after a test that has destroyed the pack itself, so destroy() has to accept a
    // second call.
    void TearDown() override { pack.destroy(); }
    // The word of a module's parameter record.
    static long paramWord(const cVeloEffect* effect, long code, uint32_t word)
    {
        // A missing module gives -1, so a comparison with an expected cursor or counter value
        // fails instead of dereferencing null.
        const _vlkMomBase* mom = effect->getMom(code);
        return mom ? long(mom->param().u32(word)) : -1;
    }

    // Declared before the pack on purpose: members are destroyed in reverse order, so the layout
    // scope and the language outlive the pack.
    screentest::GameLayoutScope scope;
    screentest::Language english{false};
    // Borrowed from the layout manager; the fixture does not delete it.
    cVeloMessageDialog* dialog = nullptr;
    cVeloShopPack pack;
};

TEST(ShopWording, TextsByLanguageAndStepTexts)
{
    {
        // The language holds for the enclosing block, so each block reads the wording table in one
        // language.
        screentest::Language english(false);
        EXPECT_STREQ(getShopWording(0), "$p[10]SELECT$p");
        EXPECT_STREQ(getShopWording(4), "Currently installed parts will be stored inthe Stocker on "
                                        "'Torvane.NET'.");
        EXPECT_EQ(std::string(getShopWording(18)), sjisOf("　　AUTOMATIC"));
        // 20 and -1 both answer with an empty string and not null, so a caller can use the result
        // without a check.
        EXPECT_STREQ(getShopWording(20), "");
        EXPECT_STREQ(getShopWording(-1), "");
    }
    {
        screentest::Language japanese(true);
        EXPECT_EQ(std::string(getShopWording(5)), sjisOf("購入しますか？"));
        EXPECT_EQ(std::string(getShopWording(17)), "EXIT");
    }
    char step[32];
    // Only the digit is full-width, hence the Shift-JIS conversion of the expected tail. A step
    // has to be a single digit: 0 and 3 get their suffix, while 10 and -1 leave the bare "STEP".
    EXPECT_EQ(std::string(cVeloShopPack::stepText(step, 3)), "STEP" + sjisOf("-３"));
    EXPECT_EQ(std::string(cVeloShopPack::stepText(step, 0)), "STEP" + sjisOf("-０"));
    EXPECT_STREQ(cVeloShopPack::stepText(step, 10), "STEP");
    EXPECT_STREQ(cVeloShopPack::stepText(step, -1), "STEP");
}

TEST(ShopWording, FieldWordsGreyOutAndCutWhole)
{
    char buffer[cVeloShopPack::kTEXT_SIZE];
    // One buffer serves every call, so each result is compared or copied before the next call
    // overwrites it. A null word becomes a single space, greyed or not.
    EXPECT_STREQ(createFieldWord(buffer, "WING", false), "WING");
    EXPECT_EQ(std::string(createFieldWord(buffer, "WING", true)), kGREY + "WING$c");
    EXPECT_STREQ(createFieldWord(buffer, nullptr, false), " ");
    EXPECT_EQ(std::string(createFieldWord(buffer, nullptr, true)), kGREY + " $c");
    // A text too long keeps the closing marker and is cut on a whole character before it.
    std::string longText(213, 'a');
    // Adds two double-byte characters. The marker (39), the letters (213) and "$c" (2) make 254
    // bytes; one more character would make 256, over the limit of 255. The single byte left could
    // hold only half a character, so both are dropped.
    longText += "\x82\xa0\x82\xa0";
    const std::string grey = createFieldWord(buffer, longText.c_str(), true);
    EXPECT_EQ(grey, kGREY + std::string(213, 'a') + "$c");
    EXPECT_LE(grey.size(), 255u);
}

TEST_F(Shop, InitialiseMakesEveryEffectHidden)
{
    cVeloEffect* effects[] = {pack.menuBar, pack.carName,  pack.helpLine, pack.timeLeft,
                              pack.detail,  pack.guide,    pack.baseFrame, pack.itemList,
                              pack.result,  pack.background};
    for (cVeloEffect* e : effects) {
        // Stops the test on a null effect, which shown() below would otherwise accept as hidden
        // and which the name lookups would dereference.
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->registered) << e->name;
        EXPECT_FALSE(shown(e)) << e->name;
    }
    EXPECT_EQ(pack.helpLine->trunkIndex, 3);
    EXPECT_EQ(pack.detail->trunkIndex, 4);
    EXPECT_EQ(pack.guide->trunkIndex, 2);
    EXPECT_EQ(pack.timeLeft->trunkIndex, 1);
    EXPECT_EQ(pack.background->getSceneManager(), 12);
    EXPECT_EQ(pack.subWindow, SUBMENU_TUNING);
    // Destroys the pack early to check the state it leaves: effect pointers cleared, the
    // sub-window back on its starting value and the kept text emptied.
    pack.destroy();
    EXPECT_EQ(pack.menuBar, nullptr);
    EXPECT_EQ(pack.background, nullptr);
    EXPECT_EQ(pack.subWindow, SUBMENU_TUNING);
    EXPECT_STREQ(pack.text, "");
}

TEST_F(Shop, TheBaseScreenOfEachSubWindow)
{
    struct Case
    {
        long window;
        uint32_t menuList;
        const char* help;
    };
    // The menu bar's list is the window number less one, while the item list uses the window
    // number itself. Windows 2 and 3 share their help text and the detail panel's list.
    const Case cases[] = {
        {1, 0, "Please select a section to customize."},
        {2, 1, "You can purchase ground effects"},
        {3, 2, "You can purchase ground effects"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.window);
        // The second argument comes back as the car name's pattern, 7 here. The windows follow one
        // another without a destroy, so startBasic has to replace all that the previous window
        // set.
        pack.startBasic(row.window, 7);
        EXPECT_EQ(pack.subWindow, row.window);
        // The casts give the braced list a single element type; without them the mix of pointer
        // types would not compile.
        for (cVeloEffect* e : {pack.guide, pack.baseFrame, pack.detail, pack.carName,
                               pack.helpLine, pack.menuBar, pack.itemList,
                               static_cast<cVeloEffect*>(pack.background)})
            EXPECT_TRUE(shown(e)) << e->name;
        EXPECT_EQ(pack.baseFrame->getPatternList(1, 0), 18);
        EXPECT_EQ(pack.carName->getPatternList(1, 0), 7);
        EXPECT_EQ(pack.menuBar->currentMomlistId(), row.menuList);
        EXPECT_EQ(pack.itemList->currentMomlistId(), uint32_t(row.window));
        EXPECT_EQ(pack.detail->currentMomlistId(), row.window == 1 ? 0u : 1u);
        EXPECT_EQ(packetText(pack.helpLine, 2, 0), row.help);
        EXPECT_EQ(packetText(pack.guide, 2, 0), "$p[10]SELECT$p");
        EXPECT_EQ(packetText(pack.guide, 2, 1), "$p[10]OK$p");
        EXPECT_EQ(packetText(pack.guide, 2, 2), " ");
        EXPECT_EQ(pack.background->currentMomlistId(), 5u);
    }
}

TEST_F(Shop, MenuNamesAndCursor)
{
    pack.startBasic(1, 0);
    pack.resetMenuName();
    // Seven entries are reset to pattern 0, and the eighth is the exit with its own pattern 2. A
    // named entry then takes pattern 1, and the cursor turns that same entry to 3.
    for (long e = 0; e < 7; ++e)
        EXPECT_EQ(pack.menuBar->getPatternList(1, e), 0) << e;
    EXPECT_EQ(pack.menuBar->getPatternList(1, 7), 2);
    EXPECT_EQ(packetText(pack.menuBar, 8, 7), "Exit");
    EXPECT_EQ(packetText(pack.menuBar, 9, 3), " ");
    pack.setMenuName(2, "ENGINE", "TUNE");
    EXPECT_EQ(pack.menuBar->getPatternList(1, 2), 1);
    EXPECT_EQ(packetText(pack.menuBar, 8, 2), "ENGINE");
    EXPECT_EQ(packetText(pack.menuBar, 9, 2), "TUNE");
    pack.setMenuName(8, "PAST", "END"); // no ninth entry
    EXPECT_EQ(packet(pack.menuBar, 8, 8), nullptr);

    pack.setMenuCursor(2, false);
    // The cursor is not a packet: it is written into the module's parameter record, word 0 for the
    // menu bar and word 1 for the item list.
    EXPECT_EQ(paramWord(pack.menuBar, 4, 0), 2);
    EXPECT_EQ(pack.menuBar->getPatternList(1, 2), 3);
    pack.startBasic(2, 0);
    // With true the row passed in is ignored and the sub-window decides the value: 0 is passed,
    // yet 7 is stored. The window therefore has to be switched first.
    pack.setMenuCursor(0, true);
    EXPECT_EQ(paramWord(pack.menuBar, 4, 0), 7) << "leaving the dress-up window";
    pack.setListCursor(9);
    EXPECT_EQ(paramWord(pack.itemList, 3, 1), 9);
}

TEST(ShopPackAlone, TheMenuCursorWaitsForTheItemList)
{
    // Does not use the fixture, whose SetUp would initialise the pack. Here the effect pointers
    // are still null, and each call has to return without touching them or creating them.
    screentest::GameLayoutScope scope;
    cVeloShopPack pack;
    pack.setMenuCursor(3, false); // nothing made: nothing to change
    pack.setupDialog(SETUP_PURCHASE, 0, "T", "M");
    pack.dispDialog(DISP_CLOSE, 0);
    pack.evalTuningIcon(3, true, false);
    EXPECT_EQ(pack.menuBar, nullptr);
}

TEST_F(Shop, TuningRows)
{
    pack.startBasic(1, 0);
    struct Case
    {
        const char* label;
        bool owned, unavailable, focused, resultShown;
        long pattern;
    };
    // Pattern 1 needs an owned item that is not both focused and covered by the result. The
    // unavailable row is not owned either, so its pattern 3 does not come from the grey-out; only
    // its texts show that.
    const Case cases[] = {
        {"owned", true, false, false, false, 1},
        {"owned, focused while the result shows", true, false, true, true, 3},
        {"owned, unfocused while the result shows", true, false, false, true, 1},
        {"not owned", false, false, true, false, 3},
        {"unavailable", false, true, false, false, 3},
    };
    sTuningDetail item;
    item.step = 3;
    item.name = "TURBO";
    item.help = "MORE BOOST";
    item.price = 1200;
    item.note = "NOTE";
    item.noteIcon = 4;
    // Each case writes a row of its own, so no case can pass on what an earlier one left.
    long row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pack.setSubMenuData_Tuning(row, &item, c.owned, c.unavailable, c.focused, c.resultShown);
        EXPECT_EQ(pack.itemList->getPatternList(12, row), c.pattern);
        const std::string grey = c.unavailable ? kGREY : "";
        const std::string end = c.unavailable ? "$c" : "";
        // The markers enclose the finished text, step suffix included, and the price is pushed as
        // text so that it can be greyed the same way.
        EXPECT_EQ(packetText(pack.itemList, 10, row), grey + "STEP" + sjisOf("-３") + end);
        EXPECT_EQ(packetText(pack.itemList, 11, row), grey + "TURBO" + end);
        EXPECT_EQ(packetText(pack.itemList, 13, row), grey + "1200" + end);
        ++row;
    }
    // The focused row fills the detail panel: its note, icon, help line and step picture.
    EXPECT_EQ(packetText(pack.detail, 12), "NOTE");
    // Two cases were focused; the panel holds what the later one, row 3, wrote.
    EXPECT_EQ(pack.detail->getPatternList(15, 0), 4);
    EXPECT_EQ(packetValue(pack.detail, 18), 1);
    EXPECT_EQ(packetValue(pack.detail, 21), 1);
    EXPECT_EQ(packetText(pack.helpLine, 2, 1), "MORE BOOST");
    EXPECT_EQ(packetText(pack.detail, 5), "TURBO");
    // The step picture counts from zero: step 3 shows pattern 2.
    EXPECT_EQ(pack.detail->getPatternList(2, 0), 2);
    // A negative icon drops the whole note: the item still carries "NOTE", but the panel gets a
    // space, pattern 63 and a 0 in module 18.
    item.noteIcon = -1;
    pack.setSubMenuData_Tuning(0, &item, true, false, true, false);
    EXPECT_EQ(packetText(pack.detail, 12), " ");
    EXPECT_EQ(pack.detail->getPatternList(15, 0), 63);
    EXPECT_EQ(packetValue(pack.detail, 18), 0);

    // Rows past 14 change nothing.
    pack.setSubMenuData_Tuning(15, &item, true, false, false, false);
    pack.setSubMenuData_Tuning(-1, &item, true, false, false, false);
    EXPECT_EQ(packet(pack.itemList, 10, 15), nullptr);
    EXPECT_EQ(packet(pack.itemList, 10, -1), nullptr);
    // Row 0 was last written with pattern 1 and a name, so the blank text and pattern 3 below can
    // only come from the reset.
    pack.resetSubMenuData_Tuning();
    EXPECT_EQ(packetText(pack.itemList, 11, 0), " ");
    EXPECT_EQ(pack.itemList->getPatternList(12, 0), 3);
}

TEST_F(Shop, PartsRowsUseTheirSubWindowsModules)
{
    sPartsDetail item;
    item.kindPicture = 6;
    item.label = "AERO";
    item.name = "FRONT LIP";
    item.state = 2;
    item.price = 800;
    item.note1 = "FIRST";
    item.note1Icon = 2;
    for (long window : {2L, 3L}) {
        SCOPED_TRACE(window);
        pack.startBasic(window, 0);
        // The two windows have separate row modules: label, name, pattern and price sit at 20 to
        // 23 in window 2 and at 30 to 33 in window 3.
        const long base = window == 2 ? 20 : 30;
        pack.setSubMenuData_Parts(4, &item, window == 3, true, false);
        // Still 1 in window 3, where the row is greyed: greying changes the texts and leaves the
        // pattern alone.
        EXPECT_EQ(pack.itemList->getPatternList(base + 2, 4), 1);
        const std::string grey = window == 3 ? kGREY : "";
        const std::string end = window == 3 ? "$c" : "";
        EXPECT_EQ(packetText(pack.itemList, base, 4), grey + "AERO" + end);
        EXPECT_EQ(packetText(pack.itemList, base + 1, 4), grey + "FRONT LIP" + end);
        EXPECT_EQ(packetText(pack.itemList, base + 3, 4), grey + "800" + end);
        EXPECT_EQ(packetText(pack.detail, 4), "FRONT LIP");
        EXPECT_EQ(pack.detail->getPatternList(3, 0), 6);
        EXPECT_EQ(packetText(pack.detail, 10), "FIRST");
        EXPECT_EQ(pack.detail->getPatternList(13, 0), 2);
        EXPECT_EQ(packetText(pack.detail, 11), " ") << "no second note";
        EXPECT_EQ(pack.detail->getPatternList(14, 0), 63);
        EXPECT_EQ(packetValue(pack.detail, 16), 1);
        EXPECT_EQ(packetValue(pack.detail, 17), 0);
    }
    struct Case
    {
        int32_t state;
        bool focused, resultShown;
        long pattern;
    };
    // States 1 and 3 give pattern 3 and state 2 gives 1. State 0 gives 1 as well, except when the
    // row is focused while the result shows, where it turns to 3.
    const Case cases[] = {{0, false, false, 1}, {0, true, true, 3}, {1, false, false, 3},
                          {3, true, false, 3},  {2, true, true, 1}};
    // Back to window 2, so the pattern module read below is 20 + 2 = 22.
    pack.startBasic(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        item.state = c.state;
        pack.setSubMenuData_Parts(1, &item, false, c.focused, c.resultShown);
        EXPECT_EQ(pack.itemList->getPatternList(22, 1), c.pattern);
    }
}

TEST_F(Shop, BodyColourAndGearboxRows)
{
    pack.startBasic(3, 0);
    pack.resetSubMenuData_BodyColor();
    // startBasic had shown the detail panel; resetting the colour rows hides it.
    EXPECT_FALSE(shown(pack.detail));
    sBodyColorDetail colour;
    colour.name = "RED";
    colour.price = 300;
    pack.setSubMenuData_BodyColor(2, &colour, true, false, true, false);
    // Colour rows use modules 20 to 23 even in window 3, where the parts rows use 30 to 33.
    EXPECT_EQ(pack.itemList->getPatternList(22, 2), 1);
    EXPECT_EQ(packetText(pack.itemList, 20, 2), "RED");
    EXPECT_EQ(packetText(pack.itemList, 23, 2), "300");
    // While the result shows, the row's pattern is not touched but its texts are still written.
    // The reset above is what makes the expected 3 certain.
    pack.setSubMenuData_BodyColor(3, &colour, true, true, false, true);
    EXPECT_EQ(pack.itemList->getPatternList(22, 3), 3) << "the result shows: left as reset";
    EXPECT_EQ(packetText(pack.itemList, 20, 3), kGREY + "RED$c");

    pack.resetSubMenuData_Transmission();
    // Row 0 is the automatic gearbox and row 1 the manual one. They are drawn in modules 10, 12
    // and 13, which the tuning rows also use.
    pack.setSubMenuData_Transmission(0, 500, true, false, true, false);
    pack.setSubMenuData_Transmission(1, 0, false, true, false, false);
    EXPECT_EQ(packetText(pack.itemList, 10, 0), sjisOf("　　AUTOMATIC"));
    EXPECT_EQ(packetText(pack.itemList, 13, 0), "500");
    EXPECT_EQ(pack.itemList->getPatternList(12, 0), 1);
    EXPECT_EQ(packetText(pack.itemList, 10, 1), kGREY + "MANUAL$c");
    EXPECT_EQ(pack.itemList->getPatternList(12, 1), 3);

    pack.setMenuTitleTextBodyColor();
    EXPECT_EQ(packetText(pack.itemList, 25), sjisOf("カラー"));
    EXPECT_EQ(packetText(pack.itemList, 26), " ");
    pack.setMenuTitleTextOther();
    // The same module now takes a number in place of the text, so it is read with packetValue.
    EXPECT_EQ(packetValue(pack.itemList, 25), 0);
    pack.dispExpireTime(42);
    EXPECT_EQ(pack.timeLeft->shownSeconds, 42);
}

// The points reach the help line's counter module 1, an extended one: the value's high part
// (above seven digits) in word 18, its seven low digits in word 19.
TEST_F(Shop, ThePointsReachTheHelpLinesExtendedCounter)
{
    pack.startBasic(1, 0);
    ASSERT_NE(pack.helpLine->getMom(1), nullptr) << "the help line's counter is made";
    EXPECT_EQ(pack.helpLine->getMom(1)->_pMomData->typeId, uint32_t(cVeloEffect::kID_COUNTER_DRAW_EX));
    // Clears earlier misses, so the count at the end covers the dispPoint calls alone.
    cVeloEffect::resetSetterMisses();
    const struct
    {
        // The split is at ten million: 999999999 gives 99 and 9999999, and 10000000 gives 1 and 0.
        // The closing 0 checks that the high word is written back to zero and does not keep the 1.
        long points, high, low;
    } cases[] = {{12345, 0, 12345}, {999999999, 99, 9999999}, {10000000, 1, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        pack.dispPoint(c.points);
        EXPECT_EQ(paramWord(pack.helpLine, 1, 18), c.high);
        EXPECT_EQ(paramWord(pack.helpLine, 1, 19), c.low);
    }
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0);
}

TEST_F(Shop, CategoryIcons)
{
    struct Row
    {
        // The icon and the text are chosen separately: categories 3 and 15 share module 14's
        // pattern 2 but have texts 2 and 7. Each text number from 0 to 17 occurs once.
        long category, module, pattern, pool;
    };
    // The table's rows, icon module and pattern and the category text.
    const Row rows[] = {{0, 14, 0, 0},   {1, 14, 1, 1},   {2, 24, 0, 5},   {3, 14, 2, 2},
                        {4, 24, 1, 6},   {5, 34, 8, 12},  {6, 34, 9, 13},  {7, 34, 10, 14},
                        {8, 34, 11, 15}, {9, 34, 12, 16}, {10, 34, 13, 17}, {11, 24, 4, 9},
                        {12, 24, 5, 10}, {13, 14, 3, 3},  {14, 14, 4, 4},  {15, 14, 2, 7},
                        {16, 24, 6, 11}, {17, 24, 3, 8}};
    pack.startBasic(1, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.category);
        pack.evalTuningIcon(row.category, true, false);
        EXPECT_EQ(pack.itemList->getPatternList(row.module, 0), row.pattern);
        EXPECT_EQ(packetValue(pack.itemList, 1), row.pool);
    }
    // The gearbox: its help text, the list on momlist 1, the panel hidden.
    pack.evalTuningIcon(15, false, false);
    EXPECT_EQ(packetText(pack.helpLine, 2, 0), " Please select transmission.");
    EXPECT_FALSE(shown(pack.detail));
    // A section of sub-window 1 shows the panel and its help text.
    pack.evalTuningIcon(3, true, false);
    // The gearbox call just before had hidden the panel, so this section has to show it again.
    EXPECT_TRUE(shown(pack.detail));
    EXPECT_EQ(packetText(pack.helpLine, 2, 0), "Please select a section to customize.");

    // The exit in sub-window 2: wording 15, no icon.
    pack.startBasic(2, 0);
    // The same category has another help text in this window. It also leaves pattern 0 in module
    // 14, which the exit must not change.
    pack.evalTuningIcon(0, true, false);
    EXPECT_EQ(packetText(pack.helpLine, 2, 0), "Please select parts to purchase.");
    pack.evalTuningIcon(18, true, false);
    EXPECT_EQ(packetText(pack.helpLine, 2, 0), "Finishes purchasing.");
    EXPECT_EQ(packetText(pack.helpLine, 2, 1), " ");
    // A list switch drops the values pushed before it: none pushed since means no icon text.
    EXPECT_EQ(packetValue(pack.itemList, 1), -999) << "the exit sets no icon";
    EXPECT_EQ(pack.itemList->getPatternList(14, 0), 0);
    EXPECT_EQ(pack.itemList->currentMomlistId(), 4u);
    EXPECT_FALSE(shown(pack.detail));
    // Category 19 changes only the help line and the list.
    pack.evalTuningIcon(1, true, false);
    // Category 1 has just set module 14 to pattern 1; finding it unchanged afterwards shows that
    // this call sets no icon. The item list also returns from the exit's list 4 to the window's
    // own list 2.
    pack.evalTuningIcon(19, true, false);
    EXPECT_EQ(pack.itemList->getPatternList(14, 0), 1);
    EXPECT_EQ(packetValue(pack.itemList, 1), -999);
    EXPECT_EQ(pack.itemList->currentMomlistId(), 2u);
    EXPECT_EQ(packetText(pack.helpLine, 2, 0), "Please select parts to purchase.");
}

TEST_F(Shop, PurchaseQuestionAndItsAnswers)
{
    pack.startBasic(2, 0);
    // No texts are passed: the question takes its wording and its kind from the message table, and
    // it opens with YES selected.
    pack.setupDialog(SETUP_PURCHASE, 0, nullptr, nullptr);
    EXPECT_TRUE(dialog->isStart());
    EXPECT_EQ(dialog->kind, rscDialogMessages::purchase().kind);
    EXPECT_TRUE(dialog->isYes());
    pack.dispDialog(DISP_NO, 0);
    EXPECT_FALSE(dialog->isYes());
    pack.dispDialog(DISP_YES, 0);
    EXPECT_TRUE(dialog->isYes());
    // The answer texts below depend on the kind, so the test stops here if the question is not the
    // one with several lines.
    ASSERT_EQ(dialog->kind, 6);
    // The answer follows the current choice: YES gives the text about the discarded parts, NO the
    // cancellation. The button guide stays hidden from here until DISP_CLOSE.
    pack.dispDialog(DISP_ANSWER, 0);
    EXPECT_STREQ(dialog->title, "Purchase?");
    EXPECT_STREQ(dialog->message1, "                            Installed parts will be discarded.");
    EXPECT_STREQ(dialog->message2, "If you do not want to discard the parts, select NO and "
                                   "organize your Stocker on Torvane.NET.");
    EXPECT_FALSE(shown(pack.guide));
    pack.dispDialog(DISP_NO, 0);
    pack.dispDialog(DISP_ANSWER, 0);
    EXPECT_STREQ(dialog->message1, "                                 Canceling purchase.");
    EXPECT_STREQ(dialog->message2, " ");
    pack.dispDialog(DISP_CLOSE, 0);
    EXPECT_TRUE(shown(pack.guide));
    EXPECT_EQ(pack.guide->currentMomlistId(), 0u);

    // The short question is of another kind: line 1 alone.
    pack.setupDialog(SETUP_PURCHASE_SHORT, 0, nullptr, nullptr);
    pack.dispDialog(DISP_ANSWER, 0);
    EXPECT_STREQ(dialog->message1, "Purchase?");
    EXPECT_STREQ(dialog->message2, "");
    // Writes the row into the list's module 4, whereas setListCursor writes to module 3.
    pack.dispDialog(DISP_LIST_CURSOR, 6);
    EXPECT_EQ(paramWord(pack.itemList, 4, 1), 6);
    pack.dispDialog(DISP_SHOP_CLOSED, 0);
    EXPECT_STREQ(dialog->title, "      Finishes purchasing.");
    EXPECT_STREQ(dialog->message1, "The customizing shop is now closed.");
    EXPECT_STREQ(dialog->message2, "Thank you very much");
}

TEST_F(Shop, ResultPanelCopiesItsTextLiterally)
{
    pack.startBasic(2, 0);
    // The percent signs have to arrive unchanged: if the message were used as a format string, %s
    // and %n would ask for arguments that do not exist.
    pack.setupDialog(SETUP_RESULT, 3, "RESULT", "100% done %s %n");
    EXPECT_TRUE(shown(pack.result));
    EXPECT_EQ(packetText(pack.result, 1), "RESULT");
    EXPECT_EQ(packetText(pack.result, 2), "100% done %s %n");
    EXPECT_EQ(pack.itemList->currentMomlistId(), 1u) << "mode 3: momlist 1 whatever the window";
    pack.setupDialog(SETUP_RESULT_NOTE, 3, nullptr, "NOTE");
    EXPECT_EQ(pack.itemList->currentMomlistId(), 2u) << "the sub-window's";
    EXPECT_EQ(packetText(pack.result, 1), " ");
    EXPECT_EQ(packetText(pack.result, 3),
              "Currently installed parts will be stored inthe Stocker on 'Torvane.NET'.");
    const std::string longText(300, 'r');
    // 300 characters are cut to 255, and the pack keeps the cut text.
    pack.setupDialog(SETUP_RESULT, 0, "T", longText.c_str());
    EXPECT_EQ(std::strlen(pack.text), 255u);
    // Passes no message: the panel shows the text kept from the previous set-up under the new
    // title, so the order of these two calls matters.
    pack.setupDialog(SETUP_RESULT_NOTE_CLOSE, 0, "AFTER", nullptr);
    EXPECT_EQ(packetText(pack.result, 2), std::string(255, 'r'));
    EXPECT_EQ(pack.result->currentMomlistId(), 3u);
    EXPECT_EQ(packetText(pack.result, 1), "AFTER");
}

TEST_F(Shop, LeavingTheShop)
{
    pack.startBasic(3, 0);
    pack.arrangeSeqExit(0);
    EXPECT_TRUE(shown(pack.helpLine)) << "its closing list plays";
    EXPECT_EQ(pack.helpLine->currentMomlistId(), 3u);
    EXPECT_EQ(pack.itemList->currentMomlistId(), 4u);
    EXPECT_EQ(pack.menuBar->currentMomlistId(), 5u);
    // The menu cursor stored on leaving depends on the sub-window: 6 here in window 3, 5 in window
    // 1 below.
    EXPECT_EQ(paramWord(pack.menuBar, 4, 0), 6);
    EXPECT_EQ(pack.guide->currentMomlistId(), 3u);
    EXPECT_FALSE(shown(pack.carName));
    EXPECT_FALSE(shown(pack.detail));
    EXPECT_FALSE(shown(pack.baseFrame));

    pack.startBasic(1, 0);
    // Starts from a freshly shown window 1. Mode 4 hides the effects at once, unlike the 0 above,
    // which leaves the help line visible on its closing list.
    pack.setupDialog(SETUP_EXIT, 4, nullptr, nullptr);
    EXPECT_TRUE(dialog->isStart());
    EXPECT_FALSE(shown(pack.helpLine)) << "mode 4 hides it at once";
    EXPECT_FALSE(shown(pack.itemList));
    EXPECT_FALSE(shown(pack.timeLeft));
    EXPECT_EQ(paramWord(pack.menuBar, 4, 0), 5);

    // Null texts reach the dialog as single spaces, and the background goes too, which the
    // ordinary exit is not checked for.
    pack.setupDialog(SETUP_CLOSE_ALL, 0, nullptr, nullptr);
    EXPECT_STREQ(dialog->title, " ");
    EXPECT_STREQ(dialog->message1, " ");
    for (cVeloEffect* e : {pack.menuBar, pack.carName, pack.helpLine,
                           static_cast<cVeloEffect*>(pack.timeLeft), pack.detail, pack.baseFrame,
                           pack.guide, pack.itemList, static_cast<cVeloEffect*>(pack.background)})
        EXPECT_FALSE(shown(e)) << e->name;
}

TEST_F(Shop, ThePackManagerMakesTheShopPackOfTypeSix)
{
    cVeloPackManager::initialize();
    cVeloPackManager* manager = cVeloPackManager::get();
    manager->setCurrent(cVeloPackManager::AP_SHOP);
    // A second shop pack beside the fixture's, obtained from the manager and not deleted here.
    cVeloShopPack* shop = manager->getShopScreenPack();
    ASSERT_NE(shop, nullptr);
    shop->initialize();
    EXPECT_NE(shop->itemList, nullptr);
    // Ends the pack's effects, but the pack object is still read on the next line, so the manager
    // itself is destroyed only after that.
    manager->destroyCurrent();
    EXPECT_EQ(shop->itemList, nullptr);
    cVeloPackManager::destroy();
}

} // namespace
