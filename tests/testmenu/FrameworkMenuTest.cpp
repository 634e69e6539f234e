// Pages: the cursor over selectable, hidden and disabled items, the item list, and the order in
// which a tick reaches the hooks and the items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/TclInput.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"

namespace {

// Title, four links, a blank line, "EXIT" and a guide: indices 0..7.
class FourLinkPage : public TCL_MENU
{
public:
    TCL_TITLE_ITEM title{"PAGE"};
    TCL_LINK_ITEM link1{"ONE", nullptr};
    TCL_LINK_ITEM link2{"TWO", nullptr};
    TCL_LINK_ITEM link3{"THREE", nullptr};
    TCL_LINK_ITEM link4{"FOUR", nullptr};
    TCL_ITEM blank{" "};
    TCL_LINK_ITEM exit{"EXIT", nullptr};
    TCL_GUIDE_ITEM guide{"GUIDE", 0};

    FourLinkPage()
    {
        for (TCL_ITEM* item : {static_cast<TCL_ITEM*>(&title), static_cast<TCL_ITEM*>(&link1),
                               static_cast<TCL_ITEM*>(&link2), static_cast<TCL_ITEM*>(&link3),
                               static_cast<TCL_ITEM*>(&link4), static_cast<TCL_ITEM*>(&blank),
                               static_cast<TCL_ITEM*>(&exit), static_cast<TCL_ITEM*>(&guide)})
            AddItem(item);
        SetCursor(-1);
    }
};

// A selectable item that records the words it gets.
class RecordingItem : public TCL_CURSOR_ITEM
{
public:
    std::vector<uint32_t> words;
    int decides = 0;
    explicit RecordingItem(const char* caption) : TCL_CURSOR_ITEM(caption) {}
    void OnTick(uint32_t word) override
    {
        words.push_back(word);
        TCL_CURSOR_ITEM::OnTick(word);
    }
    void OnDecide() override { ++decides; }
};

} // namespace

TEST(TclMenuCursor, StartsOnExitAndWrapsBothWays)
{
    FourLinkPage page;
    EXPECT_EQ(page.GetCursor(), 6) << "cursor starts on EXIT";
    EXPECT_EQ(page.GetCursorAvailableItemCount(), 5);
    EXPECT_EQ(page.MoveCursor(1), 1) << "NEXT from EXIT wraps to the first link";
    EXPECT_EQ(page.MoveCursor(-1), 6) << "PREVIOUS from the first link wraps to EXIT";
    EXPECT_EQ(page.MoveCursor(-1), 4);
    EXPECT_EQ(page.MoveCursor(0), 4);
    EXPECT_EQ(page.MoveCursor(5), 4) << "a whole turn";
    EXPECT_EQ(page.MoveCursor(-7), 2) << "seven up is two up";
}

TEST(TclMenuCursor, SetCursorCountsSelectableItemsFromTheTop)
{
    FourLinkPage page;
    const struct
    {
        int index;
        int32_t expected;
    } cases[] = {{0, 1}, {1, 2}, {3, 4}, {4, 6}, {5, 1}, {-1, 6}, {-2, 4}, {-5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(page.SetCursor(c.index), c.expected);
    }
    // With the first item selectable, SetCursor(0) is that item.
    TCL_MENU plain;
    TCL_LINK_ITEM a("A", nullptr);
    TCL_LINK_ITEM b("B", nullptr);
    plain.AddItem(&a);
    plain.AddItem(&b);
    EXPECT_EQ(plain.SetCursor(0), 0);
    EXPECT_EQ(plain.SetCursor(-1), 1);
}

TEST(TclMenuCursor, HiddenAndDisabledItemsAreSkipped)
{
    FourLinkPage page;
    page.link2.SetVisible(0);
    page.link3.SetDisabled(1);
    page.SetCursor(-1);
    EXPECT_EQ(page.MoveCursor(1), 1);
    EXPECT_EQ(page.MoveCursor(1), 4) << "TWO hidden and THREE disabled are passed over";
    EXPECT_EQ(page.MoveCursor(-1), 1);
}

TEST(TclMenuCursor, ItemMadeUnselectableUnderTheCursorKeepsItThenStepsFromIt)
{
    {
        FourLinkPage page;
        page.SetCursor(1); // TWO
        page.link2.SetDisabled(1);
        EXPECT_EQ(page.GetCursor(), 2) << "the cursor stays";
        // The extra step for the unselectable start: down lands on the second below.
        EXPECT_EQ(page.MoveCursor(1), 4);
    }
    {
        FourLinkPage page;
        page.SetCursor(1);
        page.link2.SetVisible(0);
        EXPECT_EQ(page.MoveCursor(-1), 1) << "up lands on the first above";
    }
}

TEST(TclMenuCursor, NoSelectableItemLeavesTheCursorAlone)
{
    TCL_MENU page;
    TCL_ITEM line("LINE");
    page.AddItem(&line);
    EXPECT_EQ(page.SetCursor(-1), -1);
    EXPECT_EQ(page.MoveCursor(1), -1);
}

TEST(TclMenuList, AddAndDeleteItems)
{
    TCL_MENU page;
    EXPECT_EQ(page.AddItem(nullptr), -1);
    std::vector<TCL_ITEM*> items;
    for (int i = 0; i < TCL_MENU::kMAX_ITEMS + 1; ++i)
        items.push_back(new TCL_LINK_ITEM("X", nullptr));
    for (int i = 0; i < TCL_MENU::kMAX_ITEMS; ++i) {
        EXPECT_EQ(page.AddItem(items[size_t(i)]), i);
        EXPECT_EQ(items[size_t(i)]->GetParentMenu(), &page);
    }
    EXPECT_EQ(page.AddItem(items.back()), -1) << "a full page refuses";
    EXPECT_EQ(items.back()->GetParentMenu(), nullptr);

    page.SetCursor(-1);
    EXPECT_EQ(page.GetCursor(), TCL_MENU::kMAX_ITEMS - 1);
    EXPECT_EQ(page.DeleteItem(), TCL_MENU::kMAX_ITEMS - 1);
    EXPECT_EQ(page.GetCursor(), -1) << "the cursor pointed at the removed item";
    page.SetCursor(0);
    EXPECT_EQ(page.DeleteItem(), TCL_MENU::kMAX_ITEMS - 2);
    EXPECT_EQ(page.GetCursor(), 0);
    TCL_MENU empty;
    EXPECT_EQ(empty.DeleteItem(), 0);
    for (TCL_ITEM* item : items)
        delete item;
}

TEST(TclMenuTick, CursorIsReadBeforeHooksAndItemsSoOneDecideReachesOneItem)
{
    // An item that moves the cursor down on decide must not hand the same decide to the next.
    TCL_TEST test;
    TCL_MENU page;
    RecordingItem first("FIRST");
    RecordingItem second("SECOND");
    page.AddItem(&first);
    page.AddItem(&second);
    page.SetCursor(0);
    test.AddMenu(&page);
    test.OnTick(0);

    // NEXT moves the cursor to SECOND during FIRST's tick; SECOND's mark comes a tick later.
    test.OnTick(TCL_KEY_SERVICE);
    EXPECT_NE(first.words.back() & TCL_EVENT_ON_CURSOR, 0u);
    EXPECT_EQ(second.words.back() & TCL_EVENT_ON_CURSOR, 0u);
    EXPECT_EQ(page.GetCursor(), 1);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(first.decides, 0);
    EXPECT_EQ(second.decides, 1);
    EXPECT_NE(second.words.back() & TCL_EVENT_ON_CURSOR, 0u);
    EXPECT_EQ(first.words.back() & TCL_EVENT_ON_CURSOR, 0u);
    EXPECT_FALSE(first.IsOnCursor());
    EXPECT_TRUE(second.IsOnCursor());
}
