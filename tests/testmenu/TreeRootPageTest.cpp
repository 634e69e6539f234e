// The root page "GAME TEST MODE": its rows, its cursor, the links that are not in the program
// yet, and a visit to a page and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/TclInput.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenuCustomMain.h"
#include "testmenu/TclTest.h"
#include "tests/testmenu/RecordingDraw.h"

using tcl_test::RecordingDraw;

namespace {

// A page with only an EXIT line, counting its visits.
class PlainPage : public TCL_MENU
{
public:
    TCL_LINK_ITEM exit{"EXIT", nullptr};
    int enters = 0;
    // Shared by the whole class because the root builds its pages itself; a test that compares the
    // counts sets them to 0 first.
    static int constructed;
    static int destroyed;
    PlainPage()
    {
        ++constructed;
        AddItem(&exit);
        SetCursor(-1);
    }
    ~PlainPage() override { ++destroyed; }
    void OnEnter() override { ++enters; }
};
int PlainPage::constructed = 0;
int PlainPage::destroyed = 0;

// The game's captions; the four pages of later parts of the program have no maker.
const TclPageEntry kPlainPages[TCL_MENU_CustomMAIN::kPAGES] = {
    {"INPUT TEST", &TclMakePage<PlainPage>},
    {"OUTPUT TEST", &TclMakePage<PlainPage>},
    {"FORCE FEEDBACK", &TclMakePage<PlainPage>},
    {"INPUT ASSIGNMENTS", &TclMakePage<PlainPage>},
    {"GAME ASSIGNMENTS", &TclMakePage<PlainPage>},
    {"IC CARD R/W & PRINTER TEST", nullptr},
    {"IC CARD RESTORATION", nullptr},
    {"NETWORK TEST", nullptr},
    {"CLOSE SETTING", &TclMakePage<PlainPage>},
    {"BOOKKEEPING", nullptr},
    {"BACKUP DATA CLEAR", &TclMakePage<PlainPage>},
};

// Item indices of the root.
enum : int32_t { INPUT_TEST = 1, CARD_TEST = 6, BOOKKEEPING = 10, BACKUP_CLEAR = 11, EXIT = 13 };

} // namespace

TEST(TclRootPage, RowsThreeToTwentyOne)
{
    RecordingDraw draw;
    TCL_TEST test;
    TCL_MENU_CustomMAIN root(kPlainPages);
    test.AddMenu(&root);
    test.OnTick(0);
    const TCL_LOCATOR end = test.OnRender(TCL_LOCATOR(74, 3));

    struct Row
    {
        int32_t y;
        const char* text;
        bool grey;
    };
    // Links stand on the row of their item index plus 4: INPUT_TEST is item 1 on row 5 and EXIT is
    // item 13 on row 17. Rows 4 and 18 are gaps that draw nothing, while item 12 draws a single
    // space on row 16. The cursor's row has "->" in place of the two spaces.
    const Row expected[] = {
        {3, "GAME TEST MODE", false},
        {5, "  INPUT TEST", false},
        {6, "  OUTPUT TEST", false},
        {7, "  FORCE FEEDBACK", false},
        {8, "  INPUT ASSIGNMENTS", false},
        {9, "  GAME ASSIGNMENTS", false},
        {10, "  IC CARD R/W & PRINTER TEST", true},
        {11, "  IC CARD RESTORATION", true},
        {12, "  NETWORK TEST", true},
        {13, "  CLOSE SETTING", false},
        {14, "  BOOKKEEPING", true},
        {15, "  BACKUP DATA CLEAR", false},
        {16, " ", false},
        {17, "->EXIT", false},
        {19, "SELECT WITH SERVICE BUTTON\n          AND\n     PRESS TEST BUTTON", false},
    };
    ASSERT_EQ(draw.lines().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        const tcl_test::DrawnLine& line = draw.lines()[i];
        EXPECT_EQ(line.x, 74);
        EXPECT_EQ(line.y, expected[i].y);
        EXPECT_EQ(line.text, expected[i].text);
        EXPECT_EQ(line.colour,
                  expected[i].grey ? TCL_DRAW::kCOLOR_DISABLED : TCL_DRAW::kCOLOR_NORMAL);
    }
    EXPECT_EQ(end.y, 20) << "the guide advances one row";
}

TEST(TclRootPage, CursorStartsOnExitAndSkipsWhatCannotBeSelected)
{
    TCL_MENU_CustomMAIN root(kPlainPages);
    EXPECT_EQ(root.GetCursor(), EXIT);
    // Wraps over the guide (item 14) and the title (item 0) to item 1.
    EXPECT_EQ(root.MoveCursor(1), INPUT_TEST) << "NEXT from EXIT";
    // The move before has left EXIT, so the cursor is put back; going back from item 13 then
    // passes the blank item 12 and stops at 11.
    root.SetCursor(-1);
    EXPECT_EQ(root.MoveCursor(-1), BACKUP_CLEAR) << "PREVIOUS from EXIT";

    // Walking down from the first link visits the seven pages in the program, then EXIT: the
    // title, the blank line, the guide and the grey links are never selected.
    root.SetCursor(0);
    // SetCursor(0) asks for the title, which cannot be selected, so the cursor settles on item 1.
    // Eight moves follow: six links, EXIT, and the wrap back to 1. Items 6, 7, 8 and 10 are the
    // grey ones.
    std::vector<int32_t> visited{root.GetCursor()};
    for (int i = 0; i < 8; ++i)
        visited.push_back(root.MoveCursor(1));
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3, 4, 5, 9, 11, 13, 1}));
    // Pages count from 0 and links from 1, as item 0 is the title: link 6 belongs to page 5.
    EXPECT_EQ(root.GetPage(CARD_TEST - 1), nullptr);
    EXPECT_EQ(root.GetRootItem(BOOKKEEPING)->GetDisabled(), 1);
}

TEST(TclRootPage, VisitReturnsToTheSameLinkAndExitEmptiesTheStack)
{
    TCL_TEST test;
    TCL_MENU_CustomMAIN root(kPlainPages);
    test.AddMenu(&root);
    test.OnTick(0);
    // Three links down: FORCE FEEDBACK.
    for (int i = 0; i < 3; ++i) {
        // Each press is followed by an idle tick. From EXIT the cursor goes 13, 1, 2, 3.
        test.OnTick(TCL_KEY_SERVICE);
        test.OnTick(0);
    }
    ASSERT_EQ(root.GetCursor(), 3);
    // The cast holds because kPlainPages builds only PlainPage objects. Page 2 is the one behind
    // link 3.
    auto* page = static_cast<PlainPage*>(root.GetPage(2));
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(test.GetTopMenu(), page);
    test.OnTick(0);
    EXPECT_EQ(page->enters, 1);
    test.OnTick(TCL_KEY_TEST); // its EXIT
    test.OnTick(0);
    EXPECT_EQ(test.GetTopMenu(), &root);
    EXPECT_EQ(root.GetCursor(), 3) << "back on the link that opened it";

    root.SetCursor(-1);
    test.OnTick(0);
    // OnTick() returns nonzero while a page is open and 0 once the stack is empty, which is how a
    // caller learns that the test mode is over.
    EXPECT_NE(test.OnTick(TCL_KEY_TEST), 0) << "EXIT closes on the next tick";
    EXPECT_EQ(test.OnTick(0), 0) << "no page left: the test mode ends";
}

TEST(TclRootPage, OwnsAndDeletesEveryPage)
{
    // The other tests in this process build roots too, so the counts start again here.
    PlainPage::constructed = 0;
    PlainPage::destroyed = 0;
    {
        TCL_MENU_CustomMAIN root(kPlainPages);
        // Eleven entries less the four without a maker. The 15 items are the title, eleven links,
        // the blank line, EXIT and the guide.
        EXPECT_EQ(PlainPage::constructed, 7);
        EXPECT_EQ(root.GetItemCount(), 15);
    }
    EXPECT_EQ(PlainPage::destroyed, 7);
}

TEST(TclRootPage, GameTableNamesItsPagesAndThoseInTheProgram)
{
    const char* const captions[] = {
        "INPUT TEST",          "OUTPUT TEST",      "FORCE FEEDBACK",
        "INPUT ASSIGNMENTS",   "GAME ASSIGNMENTS", "IC CARD R/W & PRINTER TEST",
        "IC CARD RESTORATION", "NETWORK TEST",     "CLOSE SETTING",
        "BOOKKEEPING",         "BACKUP DATA CLEAR"};
    // Unlike kPlainPages, the game's own table has a maker for all eleven links. Both arrays here
    // follow the table's order by index.
    const bool made[] = {true, true, true, true, true, true, true, true, true, true, true};
    for (int i = 0; i < TCL_MENU_CustomMAIN::kPAGES; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_STREQ(TCL_MENU_CustomMAIN::kGamePages[i].caption, captions[i]);
        EXPECT_EQ(TCL_MENU_CustomMAIN::kGamePages[i].make != nullptr, made[i]);
    }
}
