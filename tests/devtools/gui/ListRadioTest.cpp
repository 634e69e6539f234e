// List boxes and radio buttons worked with the scripted pointer, and what they draw.
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using guitest::GuiTest;
using guitest::Tree;

using GuiListBox = GuiTest;

// Works list boxes and radio buttons with the scripted pointer and checks their answers after each
// update, then what they draw. input.at polls one pointer state and tree->update lets the control
// act on it, so reports such as isOnSelected must be read before the next update. A list reports a
// selection when it differs from the item it remembers, while a radio button reports each press on
// an enabled item. listAt and radios return controls that have no owner yet; the test appends them
// to a Tree, which frees them at its end.
cListBoxGUI* listAt(float x, float y, float w)
{
    auto* list = new cListBoxGUI;
    list->initialize();
    list->setScreenPosition(x, y);
    list->setSize(w, 0);
    return list;
}

TEST_F(GuiListBox, NewListDrawsNoItemInColourOne)
{
    Tree tree;
    cListBoxGUI* list = listAt(0, 0, 100);
    // Column 2, row 3 is pixel (16, 48), in place of the (0, 0) from listAt.
    list->setPosition(2, 3);
    tree->appendControl(list);
    EXPECT_EQ(list->getSelectedItem(), nullptr);
    tree->update();
    EXPECT_EQ(list->getSelectedItem(), nullptr);
    EXPECT_FALSE(list->isOnSelected()) << "null remembered, null selected";
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "NO_ITEM");
    EXPECT_EQ(recorder.texts[0].colour, 1u);
    EXPECT_EQ(recorder.texts[0].x, 24) << "column 2 and the label's 8 pixels";
    EXPECT_EQ(recorder.texts[0].y, 48);
    ASSERT_EQ(recorder.draws.size(), 2u);
    // listAt gives height 0; the 16 is the one row that an empty list still shows.
    EXPECT_EQ(recorder.draws[0].xyz, guitest::fillVertices(16, 48, 100, 16));
    EXPECT_EQ(recorder.draws[0].colour, 0x80000000u);
    EXPECT_TRUE(recorder.draws[0].alpha);
    EXPECT_EQ(recorder.draws[0].blend, 0);
    EXPECT_EQ(recorder.draws[1].xyz, guitest::frameVertices(16, 48, 100, 16));
    EXPECT_EQ(recorder.draws[1].colour, 0xFF000000u);
}

TEST_F(GuiListBox, AppendWithSelectAndSelectByIndexReportOneUpdate)
{
    Tree tree;
    cListBoxGUI* list = listAt(10, 10, 100);
    tree->appendControl(list);
    for (int i = 0; i < 3; ++i)
        list->appendItem(("item" + std::to_string(i)).c_str(), 10 + i, true);
    EXPECT_EQ(list->getSelectedItemIndex(), 2u);
    EXPECT_TRUE(list->isOnSelected()) << "set at once";
    tree->update();
    EXPECT_TRUE(list->isOnSelected()) << "and in the first update";
    tree->update();
    EXPECT_FALSE(list->isOnSelected());
    // Only the index changes here. The next update finds that the selected item is not the
    // remembered one and raises the flag for that one update.
    list->setSelectedItemByIndex(1);
    EXPECT_FALSE(list->isOnSelected()) << "no flag at the call";
    tree->update();
    EXPECT_TRUE(list->isOnSelected());
    EXPECT_EQ(list->getSelectedItem()->value, 11);
    tree->update();
    EXPECT_FALSE(list->isOnSelected());
    // An index outside the list is stored as it is. The selection becomes null, and the change
    // from an item to null is reported like any other.
    list->setSelectedItemByIndex(3);
    EXPECT_EQ(list->getSelectedItem(), nullptr) << "one past the end: no selection";
    tree->update();
    EXPECT_TRUE(list->isOnSelected());
}

TEST_F(GuiListBox, PressOpensThenARowPressSelectsAndCloses)
{
    Tree tree;
    cListBoxGUI* list = listAt(10, 10, 100);
    tree->appendControl(list);
    list->appendItem("a", 1, false);
    list->appendItem("b", 2, false);
    list->appendItem("c", 3, false);
    // The list was made with height 0; this update gives it the one row of 16 pixels that the
    // first press lands on.
    tree->update();
    struct Step
    {
        const char* name;
        int32_t x, y;
        bool down;
        bool open, opened, closed, selected;
        float height;
        unsigned long index;
    };
    // The rows run on from each other. The list starts at y 10, so its open rows begin at 10, 26
    // and 42, and a press at y 34 hits row (34 - 10) / 16 = 1. The height follows one update late:
    // it is still 16 in the update that opens the list and still 48 in the one that closes it.
    const Step steps[] = {
        {"press on the closed box opens it", 20, 15, true, true, true, false, false, 16, 0},
        {"held: the list grows", 20, 15, true, true, false, false, false, 48, 0},
        {"released", 20, 30, false, true, false, false, false, 48, 0},
        {"press on the second row", 20, 34, true, false, false, true, true, 48, 1},
        {"closed: one row again", 20, 34, false, false, false, false, false, 16, 1},
        {"press opens again", 20, 15, true, true, true, false, false, 16, 1},
        {"released", 20, 15, false, true, false, false, false, 48, 1},
        {"press outside closes, selection kept", 400, 300, true, false, false, true, false, 48,
         1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        input.at(s.x, s.y, s.down);
        tree->update();
        EXPECT_EQ(list->isOpenList(), s.open);
        EXPECT_EQ(list->isOnOpenList(), s.opened);
        EXPECT_EQ(list->isOnCloseList(), s.closed);
        EXPECT_EQ(list->isOnSelected(), s.selected);
        float w = 0, h = 0;
        list->getSize(w, h);
        EXPECT_EQ(h, s.height);
        EXPECT_EQ(list->getSelectedItemIndex(), s.index);
    }
}

TEST_F(GuiListBox, OpenListDrawsEveryRowAndTheHoverRow)
{
    Tree tree;
    cListBoxGUI* list = listAt(10, 10, 100);
    // The position set here replaces the (10, 10) given to listAt.
    list->setPosition(1, 1); // (8, 16), label (16, 16)
    tree->appendControl(list);
    list->appendItem("a", 1, true);
    list->appendItem("b", 2, false);
    tree->update(); // one row high
    // The press opens the list and the release in the next poll lets it grow to two rows, so the
    // pointer at y 40 hovers over row (40 - 16) / 16 = 1 without selecting it.
    input.at(20, 20, true);
    tree->update();
    input.at(20, 40, false); // hover on row 1
    tree->update();
    ASSERT_TRUE(list->isOpenList());
    EXPECT_EQ(list->getHoverIndex(), 1u);
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[0].text, "a");
    EXPECT_EQ(recorder.texts[0].colour, 7u) << "the selected row";
    EXPECT_EQ(recorder.texts[1].text, "b");
    EXPECT_EQ(recorder.texts[1].y, 32);
    EXPECT_EQ(recorder.texts[1].colour, 5u);
    ASSERT_EQ(recorder.draws.size(), 3u);
    // The hover bar comes after the backing and the outline. It is one pixel smaller than the row
    // each way, 99 by 15.
    EXPECT_EQ(recorder.draws[2].xyz, guitest::fillVertices(8, 32, 99, 15));
    EXPECT_EQ(recorder.draws[2].colour, 0x80808080u);
}

TEST_F(GuiListBox, DisabledSelectionIgnoresPresses)
{
    Tree tree;
    cListBoxGUI* list = listAt(10, 10, 100);
    tree->appendControl(list);
    list->appendItem("a", 1, true);
    list->setEnableSelect(false);
    // Down, up, down gives two separate presses, so a list that only missed the first would still
    // be caught.
    for (bool down : {true, false, true}) {
        input.at(20, 15, down);
        tree->update();
        EXPECT_FALSE(list->isOpenList());
        EXPECT_FALSE(list->isOnOpenList());
        EXPECT_FALSE(list->isOnCloseList());
    }
    EXPECT_TRUE(list->isOnSelected()) << "the flag of the append stays while disabled";
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.texts.size(), 1u);
    // The item is selected, but a disabled list draws it in 5 and not in the 7 of a selected row.
    EXPECT_EQ(recorder.texts[0].colour, 5u);
}

TEST_F(GuiListBox, RemoveAndReplaceItems)
{
    Tree tree;
    cListBoxGUI* list = listAt(10, 10, 100);
    tree->appendControl(list);
    list->removeItem(0);
    EXPECT_EQ(list->getItemNumber(), 0u) << "empty: nothing happens";
    list->appendItem("a", 1, false);
    list->appendItem("b", 2, false);
    list->appendItem("c", 3, true);
    // Makes the list remember item "c", so that the removal below takes away the very item it
    // would compare with.
    tree->update();
    list->removeItem(2);
    EXPECT_EQ(list->getItemNumber(), 2u);
    // The removed item was the selected one, and both indexes go back to 0.
    EXPECT_EQ(list->getSelectedItemIndex(), 0u);
    EXPECT_EQ(list->getHoverIndex(), 0u);
    tree->update();
    EXPECT_TRUE(list->isOnSelected()) << "the freed item is forgotten, so item 0 is new";
    EXPECT_STREQ(list->getSelectedItem()->text, "a");
    list->removeItem(5);
    EXPECT_EQ(list->getItemNumber(), 2u);
    const std::string longText(300, 'z');
    list->setItemInfo(1, longText.c_str(), 9);
    // Texts are cut to 127 characters, both here and in appendItem below, and do not run on into
    // other memory.
    EXPECT_EQ(std::string(list->getItem(1)->text), std::string(127, 'z'));
    EXPECT_EQ(list->getItem(1)->value, 9);
    // The list has two items, so index 2 is past the end and nothing is stored; the append that
    // follows takes that place.
    list->setItemInfo(2, "past", 0);
    list->appendItem(longText.c_str(), 4, false);
    EXPECT_EQ(std::strlen(list->getItem(2)->text), 127u);
    list->setSelectedItemByIndex(2);
    // Without an index the call empties the list. Index 2 then points at nothing, which is why
    // getSelectedItem returns null below.
    list->removeItem();
    EXPECT_EQ(list->getItemNumber(), 0u);
    EXPECT_EQ(list->getSelectedItemIndex(), 2u) << "all removed: the indexes stay";
    tree->update();
    EXPECT_EQ(list->getSelectedItem(), nullptr);
}

using GuiRadio = GuiTest;

// Three rows at cell (3, 1), pixels (24, 16), width 16: the boxes span x 24..40 and the rows
// y 16..32, 32..48 and 48..64; the label point is (32, 16), so the texts start at x 48.
cRadioButtonGUI* radios()
{
    auto* r = new cRadioButtonGUI;
    // Read before initialize, so these are the constructor's sizes; initialize then widens the
    // control to 16.
    float w = 0, h = 0;
    r->getSize(w, h);
    EXPECT_EQ(w, 12.0f);
    EXPECT_EQ(h, 0.0f);
    r->initialize();
    // The position is in cells; each append adds 16 pixels to the height, 48 for the three items.
    r->setPosition(3, 1);
    r->appendItem("Day", 0, true);
    r->appendItem("Night", 1, false);
    r->appendItem("Dusk", 2, true);
    return r;
}

TEST_F(GuiRadio, PressesSelectEnabledItemsOnly)
{
    Tree tree;
    cRadioButtonGUI* r = radios();
    tree->appendControl(r);
    float w = 0, h = 0;
    r->getSize(w, h);
    EXPECT_EQ(w, 16.0f);
    EXPECT_EQ(h, 48.0f);
    struct Step
    {
        const char* name;
        int32_t x, y;
        bool reported;
        int32_t selected; // -1 none
    };
    // An item can be hit on its box or on its text. "Dusk" is 4 letters of 8 pixels from x 48, so
    // it ends at 80 and the press at 82 misses. The border at y 32 belongs to no selectable row. A
    // press on a disabled item, or on none, keeps the earlier selection.
    const Step steps[] = {
        {"the first box", 30, 20, true, 0},
        {"the third item's text", 55, 55, true, 2},
        {"the disabled item's box", 30, 40, false, 2},
        {"the disabled item's text", 55, 40, false, 2},
        {"again on the selected item", 30, 55, true, 2},
        {"right of the third text", 48 + 8 * 4 + 2, 55, false, 2},
        {"on a row border", 30, 32, false, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        input.at(s.x, s.y, true);
        tree->update();
        EXPECT_EQ(r->isOnSelected(), s.reported);
        const cRadioButtonGUI::Item* item = r->getSelectedItem();
        EXPECT_EQ(item ? item->value : -1, s.selected);
        // The release gets its own poll and update so that the next step counts as a new press.
        input.at(s.x, s.y, false);
        tree->update();
        EXPECT_FALSE(r->isOnSelected()) << "one update only";
    }
}

TEST_F(GuiRadio, ValuesSelectAndEnableEveryMatch)
{
    Tree tree;
    cRadioButtonGUI* r = radios();
    tree->appendControl(r);
    r->appendItem("Day again", 0, true);
    // The argument is an item's value and not its index. "Day" and "Day again" both have the value
    // 0, so both are marked, and getSelectedItem returns the first marked one.
    r->setSelectedItem(0);
    EXPECT_EQ(r->getSelectedItem(), r->getItem(0)) << "the first of two";
    EXPECT_TRUE(r->getItem(3)->selected);
    // No item has the value 7, so every mark is cleared and nothing is selected.
    r->setSelectedItem(7);
    EXPECT_EQ(r->getSelectedItem(), nullptr);
    r->setEnableItemSelect(1, true);
    EXPECT_TRUE(r->getItem(1)->enabled);
    r->setItemLabel(1, std::string(400, 'n').c_str());
    // Radio labels are cut to 255 characters, a longer limit than the 127 of list items.
    EXPECT_EQ(std::strlen(r->getItem(1)->text), 255u);
    r->setItemLabel(9, "past the end is ignored");
    r->removeItem();
    EXPECT_EQ(r->getItemNumber(), 0u);
    float w = 0, h = 0;
    r->getSize(w, h);
    // Four rows of 16 pixels. Emptying the control does not recompute the height; the append below
    // does, giving 16 for one row.
    EXPECT_EQ(h, 64.0f) << "the height stays until the next append";
    r->appendItem("one", 5, true);
    r->getSize(w, h);
    EXPECT_EQ(h, 16.0f);
}

TEST_F(GuiRadio, DrawsFramesFillAndTexts)
{
    Tree tree;
    cRadioButtonGUI* r = radios();
    tree->appendControl(r);
    r->setSelectedItem(2);
    tree->draw(&manager);
    drawPhase();
    ASSERT_EQ(recorder.draws.size(), 4u);
    // Each frame lies one pixel inside its 16 by 16 cell: (24 + 1, 16 + 1), 14 wide.
    EXPECT_EQ(recorder.draws[0].xyz, guitest::frameVertices(25, 17, 14, 14));
    EXPECT_EQ(recorder.draws[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(recorder.draws[1].xyz, guitest::frameVertices(25, 33, 14, 14));
    EXPECT_EQ(recorder.draws[1].colour, 0xFF808080u) << "disabled";
    // The fill comes after the three frames. The selected third row starts at y 48, and the fill
    // lies 2 pixels inside it.
    EXPECT_EQ(recorder.draws[3].xyz, guitest::fillVertices(26, 50, 11, 11));
    EXPECT_EQ(recorder.draws[3].blend, 1);
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[1].text, "Night");
    EXPECT_EQ(recorder.texts[1].colour, 7u) << "white also when disabled";
    EXPECT_EQ(recorder.texts[1].x, 16 + 32);
    EXPECT_EQ(recorder.texts[1].y, 32);
}

} // namespace
