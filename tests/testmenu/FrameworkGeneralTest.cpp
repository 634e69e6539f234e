// The building blocks: the confirm-and-clear item, the signed step editor, the output bit, the
// link that ignores input while unavailable, the closing-time page and the chain of pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/TclGeneralItems.h"
#include "testmenu/TclGeneralMenus.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"
#include "tests/testmenu/RecordingDraw.h"

using tcl_test::RecordingDraw;

namespace {

class CountingClear : public TCL_GENERAL_BACKUP_CLEAR_ITEM
{
public:
    int clears = 0;
    CountingClear() : TCL_GENERAL_BACKUP_CLEAR_ITEM("YES (CLEAR)") {}
    void onClear() override
    {
        ++clears;
        TCL_GENERAL_BACKUP_CLEAR_ITEM::onClear();
    }
};

// Ticks the test root `n` times with the word.
void ticks(TCL_TEST& test, int n, uint32_t word = 0)
{
    for (int i = 0; i < n; ++i)
        test.OnTick(word);
}

// The captions the page draws, top to bottom.
std::vector<std::string> drawnRows(TCL_MENU& page)
{
    RecordingDraw draw;
    page.OnRender(TCL_LOCATOR(0, 0));
    std::vector<std::string> rows;
    for (const tcl_test::DrawnLine& line : draw.lines())
        rows.push_back(std::to_string(line.y) + ":" + line.text);
    return rows;
}

} // namespace

TEST(TclGeneralItems, BackupClearBlinksThreeSecondsThenClosesOnTheNextDecide)
{
    TCL_TEST test;
    TCL_MENU root;
    TCL_MENU page;
    TCL_LINK_ITEM no("NO", nullptr);
    CountingClear clear;
    page.AddItem(&no);
    page.AddItem(&clear);
    page.SetCursor(-1);
    test.AddMenu(&root);
    test.AddMenu(&page);
    test.OnTick(0);

    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(clear.clears, 1);
    EXPECT_STREQ(clear.TCL_ITEM::GetCaption(), "\tCLEARED\t");
    EXPECT_EQ(clear.GetCountdown(), TCL_GENERAL_BACKUP_CLEAR_ITEM::kCOUNTDOWN_TICKS);
    // A second TEST and SERVICE during the countdown do nothing.
    test.OnTick(0);
    test.OnTick(TCL_KEY_TEST);
    test.OnTick(TCL_KEY_SERVICE);
    EXPECT_EQ(clear.clears, 1);
    EXPECT_EQ(page.GetCursor(), 1) << "once cleared the cursor stays";
    EXPECT_EQ(test.GetTopMenu(), &page);

    ticks(test, TCL_GENERAL_BACKUP_CLEAR_ITEM::kCOUNTDOWN_TICKS - 3);
    EXPECT_EQ(clear.GetCountdown(), 0);
    EXPECT_STREQ(clear.TCL_ITEM::GetCaption(), "CLEARED");
    test.OnTick(TCL_KEY_TEST);
    test.OnTick(0);
    EXPECT_EQ(test.GetTopMenu(), &root) << "the decide after the countdown closes the page";
    EXPECT_EQ(clear.clears, 1);

    clear.Reset("YES (CLEAR)");
    EXPECT_EQ(clear.IsCleared(), 0);
    EXPECT_STREQ(clear.TCL_ITEM::GetCaption(), "YES (CLEAR)");
}

TEST(TclGeneralItems, SignedStepEditorWrapsEitherWay)
{
    struct Case
    {
        const char* name;
        int8_t start;
        int minimum, maximum, step;
        int8_t after;
    };
    const Case cases[] = {
        {"-40..40 step -1 at -40 gives 40", -40, -40, 40, -1, 40},
        {"step -1 in range", 0, -40, 40, -1, -1},
        {"step 5 past the maximum gives the minimum", 38, -40, 40, 5, -40},
        {"step 0 changes nothing", 7, -40, 40, 0, 7},
        {"a range wider than the byte is cut to it", 120, -200, 200, 10, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int8_t value = c.start;
        TCL_GENERAL_INTEGER_ITEM item("OFFSET %+d", &value, c.minimum, c.maximum, c.step);
        item.OnTick(TCL_PUSH_TEST | TCL_EVENT_ON_CURSOR);
        EXPECT_EQ(value, c.after);
        EXPECT_EQ(item.GetChanged(), 1) << "changed in all three step cases";
    }
    int8_t value = -3;
    TCL_GENERAL_INTEGER_ITEM item("OFFSET %d", &value, -40, 40, 1);
    EXPECT_STREQ(item.GetCaption(), "  OFFSET -3");
    TCL_GENERAL_INTEGER_ITEM none("OFFSET %d", nullptr, -40, 40, 1);
    EXPECT_EQ(none.GetValue(), -40);
    none.OnDecide();
    EXPECT_EQ(none.GetChanged(), 0);
}

TEST(TclGeneralItems, OutputBitFlipsItsBitAndShowsIt)
{
    uint8_t buffer[2] = {0, 0};
    TCL_GENERAL_OUTPUT_ITEM item("LAMP", 14, "%-20s   %3s");
    EXPECT_EQ(item.GetCaptionAlign(), TCL_TEXT_ALIGN_CENTER_VALUE);
    EXPECT_EQ(std::string(item.GetCaption()), "  LAMP" + std::string(20, ' '))
        << "no buffer: blanks";
    item.SetGeneralOutPointer(buffer, sizeof buffer);
    ::testing::internal::CaptureStdout();
    item.OnDecide();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(buffer[1], 0x40) << "bit 14 is bit 6 of byte 1";
    EXPECT_EQ(buffer[0], 0);
    EXPECT_NE(out.find("m_nBits(0E)"), std::string::npos) << out;
    EXPECT_NE(out.find(" m_pGeneralOut[1]: (40)"), std::string::npos) << out;
    EXPECT_EQ(std::string(item.GetCaption()), "  LAMP" + std::string(14, ' ') + "   ON ");
    item.OnDecide();
    EXPECT_EQ(std::string(item.GetCaption()), "  LAMP" + std::string(14, ' ') + "   OFF");

    // A bit beyond the buffer given is never touched.
    uint8_t one = 0;
    TCL_GENERAL_OUTPUT_ITEM far("FAR", 200, nullptr);
    far.SetGeneralOutPointer(&one, 1);
    ::testing::internal::CaptureStdout();
    far.OnDecide();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(one, 0);
    EXPECT_EQ(std::string(far.GetCaption()), "  FAR" + std::string(8, ' '))
        << "default format \"%s     %s\"";
}

TEST(TclGeneralItems, CustomLinkIgnoresInputWhileUnavailable)
{
    TCL_TEST test;
    TCL_MENU root;
    TCL_MENU target;
    TCL_LINK_ITEM_CUSTOM link("OPEN", &target);
    root.AddItem(&link);
    root.SetCursor(0);
    test.AddMenu(&root);
    test.OnTick(0);
    link.SetDisabled(1);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(test.GetTopMenu(), &root) << "disabled: TEST does nothing";
    EXPECT_FALSE(link.IsOnCursor()) << "and no cursor mark";
    EXPECT_STREQ(link.GetCaption(), "  OPEN");
    link.SetDisabled(0);
    test.OnTick(0);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(test.GetTopMenu(), &target);
}

TEST(TclGeneralMenus, CloseSettingShowsTheTimesOfItsScheduleType)
{
    class Page : public TCL_GENERAL_CLOSE_SETTING_MENU
    {
    public:
        void setType(uint8_t type) { m_ucScheduleType = type; }
    };
    Page page;
    TCL_TEST test;
    test.AddMenu(&page);
    EXPECT_EQ(page.GetCursor(), 13) << "cursor on EXIT";

    page.setType(2);
    test.OnTick(0);
    const std::vector<std::string> week = drawnRows(page);
    const std::vector<std::string> expectedWeek = {"0:CLOSE SETTING",
                                                   "2:  SCHEDULE TYPE        WEEK     ",
                                                   "3: ",
                                                   "4:          CLOSE",
                                                   "5:  SUN     23:45",
                                                   "6:  MON     23:45",
                                                   "7:  TUE     23:45",
                                                   "8:  WED     23:45",
                                                   "9:  THU     23:45",
                                                   "10:  FRI     23:45",
                                                   "11:  SAT     23:45",
                                                   "12: ",
                                                   "13:->EXIT",
                                                   "15:SELECT WITH SERVICE AND PRESS TEST BUTTON"};
    EXPECT_EQ(week, expectedWeek);

    page.setType(1);
    test.OnTick(0);
    const std::vector<std::string> daily = drawnRows(page);
    ASSERT_EQ(daily.size(), 8u);
    EXPECT_EQ(daily[3], "4:          CLOSE");
    EXPECT_EQ(daily[4], "5:" + std::string(10, ' ') + "23:45") << "the every-day time only";
    EXPECT_EQ(daily[6], "7:->EXIT");

    // Type 0 (or any other value): only the toggle and EXIT can take the cursor.
    page.setType(9);
    test.OnTick(0);
    EXPECT_EQ(page.GetCursorAvailableItemCount(), 2);
    EXPECT_EQ(drawnRows(page).size(), 6u);
    EXPECT_EQ(drawnRows(page)[1], "2:  SCHEDULE TYPE        WEEK     ") << "past the list: last";
}

TEST(TclGeneralMenus, ContinuousMenuShowsItsPagesInTurn)
{
    TCL_TEST test;
    TCL_MENU opener;
    TCL_GENERAL_CONTINUOUS_MENU chain;
    TCL_GENERAL_CONTINUOUS_MENU_SUB pages[3] = {TCL_GENERAL_CONTINUOUS_MENU_SUB(&chain),
                                                TCL_GENERAL_CONTINUOUS_MENU_SUB(&chain),
                                                TCL_GENERAL_CONTINUOUS_MENU_SUB(&chain)};
    for (auto& page : pages)
        EXPECT_EQ(chain.AddPageMenu(&page), 1);
    EXPECT_EQ(pages[0].GetOwner(), &chain);
    test.AddMenu(&opener);
    test.OnTick(0);
    test.AddMenu(&chain);
    test.OnTick(0); // the chain's ENTER pushes page 1
    EXPECT_EQ(test.GetTopMenu(), &pages[0]);

    for (int i = 0; i < 2; ++i) {
        test.DeleteMenu();
        test.OnTick(0); // EXIT, popped
        test.OnTick(0); // the chain's COEXIT pushes the next page
        EXPECT_EQ(test.GetTopMenu(), &pages[i + 1]) << "closing page " << i + 1;
    }
    test.DeleteMenu();
    test.OnTick(0);
    test.OnTick(0); // the chain closes itself
    EXPECT_EQ(test.GetTopMenu(), &chain);
    test.OnTick(0);
    EXPECT_EQ(test.GetTopMenu(), &opener) << "back on the opening page two ticks later";

    // A new visit starts again at the first page; an empty chain closes at once.
    test.AddMenu(&chain);
    test.OnTick(0);
    EXPECT_EQ(test.GetTopMenu(), &pages[0]);
    EXPECT_EQ(chain.GetNextPage(), 1);

    TCL_TEST other;
    TCL_MENU start;
    TCL_GENERAL_CONTINUOUS_MENU empty;
    other.AddMenu(&start);
    other.AddMenu(&empty);
    other.OnTick(0);
    other.OnTick(0);
    EXPECT_EQ(other.GetTopMenu(), &start);

    TCL_GENERAL_CONTINUOUS_MENU full;
    for (int i = 0; i < TCL_GENERAL_CONTINUOUS_MENU::kMAX_PAGES; ++i)
        EXPECT_EQ(full.AddPageMenu(&pages[0]), 1);
    EXPECT_EQ(full.AddPageMenu(&pages[0]), 0);
}
