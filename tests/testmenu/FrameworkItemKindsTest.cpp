// The framework's item kinds: captions, decide, and what each does with a missing value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "testmenu/TclCloseTime.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclIpAdrItem.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"
#include "tests/testmenu/RecordingDraw.h"

using tcl_test::RecordingDraw;

namespace {

// Ticks an item as its page would with the cursor on it.
void decide(TCL_ITEM& item)
{
    item.OnTick(TCL_PUSH_TEST | TCL_KEY_TEST | TCL_EVENT_ON_CURSOR);
}

uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

} // namespace

TEST(TclItemKinds, CaptionIsCutTo63AndNullReadsNull)
{
    const std::string longText(100, 'x');
    TCL_ITEM item(longText.c_str());
    EXPECT_EQ(std::string(item.GetCaption()), std::string(63, 'x'));
    item.SetCaption(nullptr);
    EXPECT_STREQ(item.GetCaption(), "(null)");
    EXPECT_FALSE(item.IsCursorAvailable());

    TCL_LINK_ITEM link(longText.c_str(), nullptr);
    EXPECT_EQ(std::string(link.GetCaption()), "  " + std::string(61, 'x'));
    link.OnTick(TCL_EVENT_ON_CURSOR);
    EXPECT_EQ(std::string(link.GetCaption()), "->" + std::string(61, 'x'));
}

TEST(TclItemKinds, IntegerStepsAndWraps)
{
    struct Case
    {
        const char* name;
        uint8_t start;
        int minimum, maximum;
        uint8_t after;
    };
    const Case cases[] = {
        {"0..3 at 3 wraps to 0", 3, 0, 3, 0},
        {"0..3 at 1 steps", 1, 0, 3, 2},
        {"below the minimum steps up by one", 2, 5, 9, 3},
        {"above the maximum wraps", 200, 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t value = c.start;
        TCL_INTEGER_ITEM item("VALUE %d", &value, c.minimum, c.maximum);
        decide(item);
        EXPECT_EQ(value, c.after);
        EXPECT_EQ(item.GetChanged(), 1);
    }
    uint8_t value = 7;
    TCL_INTEGER_ITEM item("VALUE %3d END", &value, 0, 9);
    EXPECT_STREQ(item.GetCaption(), "  VALUE   7 END");
    TCL_INTEGER_ITEM none("VALUE %d", nullptr, 4, 9);
    EXPECT_STREQ(none.GetCaption(), "  VALUE 4") << "no value shows the minimum";
    decide(none);
    EXPECT_EQ(none.GetChanged(), 0) << "no value ignores decide";
}

TEST(TclItemKinds, CaptionWithStrayConversionsNeverReadsMissingArguments)
{
    uint8_t value = 5;
    TCL_INTEGER_ITEM item("%s %n %d %d %99999d", &value, 0, 9);
    EXPECT_STREQ(item.GetCaption(), "  %s %n 5 %d %99999d");
}

TEST(TclItemKinds, ToggleAlternatesAndClampsItsDisplay)
{
    const char* const onOff[] = {"OFF", "ON", nullptr};
    uint8_t value = 0;
    TCL_TOGGLE_ITEM toggle("LAMP ", &value, onOff);
    EXPECT_EQ(toggle.GetEntryCount(), 2);
    EXPECT_STREQ(toggle.GetCaption(), "  LAMP OFF");
    decide(toggle);
    EXPECT_EQ(value, 1);
    decide(toggle);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(toggle.GetChanged(), 1);

    value = 7;
    EXPECT_STREQ(toggle.GetCaption(), "->LAMP ON") << "past the list shows the last entry";
    decide(toggle);
    EXPECT_EQ(value, 0);

    toggle.SetValue(9);
    EXPECT_EQ(value, 2) << "SetValue stores at most the count";
    toggle.SetValue(-3);
    EXPECT_EQ(value, 0);

    const char* const three[] = {"A", "B", "C", nullptr};
    value = 1;
    toggle.SetValueList(three);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(toggle.GetEntryCount(), 3);

    TCL_TOGGLE_ITEM noList("X ", &value, nullptr);
    EXPECT_STREQ(noList.GetCaption(), "  X (null)");
    const char* const empty[] = {nullptr};
    TCL_TOGGLE_ITEM emptyList("X ", &value, empty);
    value = 4;
    EXPECT_STREQ(emptyList.GetCaption(), "  X (null)") << "an empty list indexes nothing";
    TCL_TOGGLE_ITEM noValue("X ", nullptr, onOff);
    EXPECT_STREQ(noValue.GetCaption(), "  X OFF");
    decide(noValue);
    EXPECT_EQ(noValue.GetChanged(), 0);
}

TEST(TclItemKinds, StringTitleAndGuideLayout)
{
    RecordingDraw draw;
    const char* text = "READY";
    TCL_STRING_ITEM line("STATE ", text);
    EXPECT_STREQ(line.GetCaption(), "STATE READY");
    line.SetValueText(nullptr);
    EXPECT_STREQ(line.GetCaption(), "STATE (null)");

    TCL_TITLE_ITEM title("TITLE");
    TCL_TITLE_ITEM withSub("TITLE", "SUB");
    TCL_GUIDE_ITEM guide("ONE\nTWO", 0);
    TCL_GUIDE_ITEM pinned("PINNED", 0, 0, 1);
    EXPECT_EQ(title.GetCaptionAlign(), TCL_TEXT_ALIGN_CENTER_VALUE);
    EXPECT_EQ(guide.GetCaptionAlign(), TCL_TEXT_ALIGN_CENTER_VALUE);

    TCL_LOCATOR at(10, 3);
    at = title.OnRender(at);
    EXPECT_EQ(at.y, 5) << "a title takes two rows";
    at = withSub.OnRender(at);
    EXPECT_EQ(at.y, 8) << "three with a sub-title";
    EXPECT_EQ(draw.textAt(10, 6), "SUB");
    at = guide.OnRender(at);
    EXPECT_EQ(draw.textAt(10, 9), "ONE\nTWO") << "an empty row before the guide";
    EXPECT_EQ(at.y, 10) << "a multi-line guide advances one row";
    // Pinned: centred on the 53 x 24 grid, three rows above its bottom.
    pinned.OnRender(at);
    EXPECT_EQ(draw.textAt(53 / 2 - 6 / 2, 21), "PINNED");
    draw.setGrid(53, 24, true);
    draw.clear();
    pinned.OnRender(at);
    EXPECT_EQ(draw.textAt(24 / 2 - 3, 50), "PINNED") << "vertical swaps the grid";

    title.SetVisible(0);
    const TCL_LOCATOR hidden = title.OnRender(TCL_LOCATOR(1, 1));
    EXPECT_EQ(hidden.y, 1);
    const std::string longSub(80, 's');
    title.SetSubTitle(longSub.c_str());
    EXPECT_EQ(std::string(title.GetSubTitle()), std::string(62, 's'));
    title.SetSubTitle(nullptr);
    EXPECT_STREQ(title.GetSubTitle(), "");
}

TEST(TclItemKinds, GuideWithExitOnDecideClosesItsPageWhereverTheCursorIs)
{
    TCL_TEST test;
    TCL_MENU root;
    TCL_MENU page;
    uint8_t value = 0;
    TCL_INTEGER_ITEM other("VALUE %d", &value, 0, 9);
    TCL_GUIDE_ITEM guide("PRESS TEST", 1);
    page.AddItem(&other);
    page.AddItem(&guide);
    page.SetCursor(0);
    test.AddMenu(&root);
    test.AddMenu(&page);
    test.OnTick(0);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(value, 1) << "the item under the cursor got the same decide";
    EXPECT_EQ(test.GetMenuCount(), 2);
    test.OnTick(0); // EXIT, popped
    EXPECT_EQ(test.GetTopMenu(), &root);

    TCL_GUIDE_ITEM quiet("NO EXIT", 0);
    page.AddItem(&quiet);
    EXPECT_EQ(quiet.GetExitOnDecide(), 0);
    quiet.SetExitOnDecide(1);
    EXPECT_EQ(quiet.GetExitOnDecide(), 1);
}

TEST(TclItemKinds, LinkPushesItsTargetOrClosesItsPage)
{
    TCL_TEST test;
    TCL_MENU root;
    TCL_MENU target;
    TCL_LINK_ITEM open("OPEN", &target);
    TCL_LINK_ITEM close("CLOSE", nullptr);
    root.AddItem(&open);
    root.AddItem(&close);
    root.SetCursor(0);
    test.AddMenu(&root);
    test.OnTick(0);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_EQ(test.GetTopMenu(), &target);

    TCL_LINK_ITEM orphan("NO PAGE", &target);
    decide(orphan); // no parent page: nothing to push onto, nothing happens
    EXPECT_EQ(test.GetMenuCount(), 2);
}

TEST(TclCloseTimes, CompareAndStepByQuarterHours)
{
    const TCL_CLOSE_TIME t(23, 45);
    EXPECT_EQ(t.Compare(TCL_CLOSE_TIME(23, 45)), 0);
    EXPECT_EQ(t.Compare(TCL_CLOSE_TIME(24, 0)), 1);
    EXPECT_EQ(t.Compare(TCL_CLOSE_TIME(23, 50)), 1);
    EXPECT_EQ(t.Compare(TCL_CLOSE_TIME(22, 59)), -1);

    struct Case
    {
        const char* name;
        TCL_CLOSE_TIME start;
        TCL_CLOSE_TIME after;
    };
    const Case cases[] = {
        {"past the maximum wraps to the minimum", {30, 45}, {19, 0}},
        {"23:50 gives 24:05", {23, 50}, {24, 5}},
        {"a quarter", {20, 0}, {20, 15}},
        {"the hour turns", {20, 45}, {21, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCL_CLOSE_TIME target;
        TCL_CLOSE_TIME_SETTING_ITEM item("SUN", 23, 45, 19, 0, 30, 45, 15);
        item.SetCloseTimePointer(&target);
        EXPECT_EQ(target.Compare(TCL_CLOSE_TIME(23, 45)), 0) << "binding sets the default";
        target = c.start;
        decide(item);
        EXPECT_EQ(target.m_nHour, c.after.m_nHour);
        EXPECT_EQ(target.m_nMinute, c.after.m_nMinute);
        EXPECT_EQ(item.GetChanged(), 1);
    }
    TCL_CLOSE_TIME target;
    TCL_CLOSE_TIME_SETTING_ITEM item("MON", 7, 5, 0, 0, 31, 45, 15);
    EXPECT_STREQ(item.GetCaption(), "  MON      ") << "no target: six blanks";
    decide(item);
    EXPECT_EQ(item.GetChanged(), 0) << "no target ignores decide";
    item.SetCloseTimePointer(nullptr);
    EXPECT_EQ(item.GetCloseTimePointer(), nullptr);
    item.SetCloseTimePointer(&target);
    EXPECT_STREQ(item.GetCaption(), "->MON  7:05") << "\"%2d\": a blank before the 7";
}

TEST(TclIpAddress, EditSetAndCancel)
{
    uint8_t dhcp = 0;
    int32_t dhcpState = 0;
    uint32_t stored = address(192, 168, 0, 1);
    TCL_IPADR_ITEM item("ADDRESS", &dhcp, &dhcpState, &stored);
    const uint32_t onCursor = TCL_EVENT_ON_CURSOR;
    item.OnTick(onCursor);
    item.GetCaption();
    EXPECT_EQ(std::string(item.GetAddressLine()), "    192.168.  0.  1" + std::string(11, ' '));

    item.OnTick(onCursor | TCL_PUSH_TEST);
    ASSERT_TRUE(item.IsEditing());
    EXPECT_EQ(item.GetEditPosition(), TCL_IPADR_ITEM::POSITION_CANCEL);
    item.OnTick(onCursor | TCL_PUSH_LEFT);
    EXPECT_EQ(item.GetEditPosition(), TCL_IPADR_ITEM::POSITION_SET);
    item.GetCaption();
    EXPECT_STREQ(item.GetAddressLine(), "    192.168.  0.  1 SET CANCEL");
    EXPECT_EQ(std::string(item.GetMarkerLine()),
              "\t" + std::string(20, ' ') + "___" + std::string(7, ' ') + "\t");

    // To the last digit and up: 1 → 2; SET stores and marks changed.
    item.OnTick(onCursor | TCL_PUSH_LEFT);
    EXPECT_EQ(item.GetEditPosition(), 11);
    item.OnTick(onCursor | TCL_PUSH_UP);
    item.GetCaption();
    EXPECT_EQ(item.GetMarkerLine()[1 + 11 + 11 / 3 + 4], '_');
    EXPECT_EQ(stored, address(192, 168, 0, 1)) << "not stored before SET";
    item.OnTick(onCursor | TCL_PUSH_RIGHT);
    item.OnTick(onCursor | TCL_REPEAT_SERVICE | TCL_EVENT_NEXT);
    EXPECT_EQ(item.GetEditPosition(), TCL_IPADR_ITEM::POSITION_CANCEL)
        << "SERVICE steps the position while editing, not the page's cursor";
    item.OnTick(onCursor | TCL_PUSH_LEFT);
    item.OnTick(onCursor | TCL_PUSH_TEST);
    EXPECT_FALSE(item.IsEditing());
    EXPECT_EQ(stored, address(192, 168, 0, 2));
    EXPECT_EQ(item.GetChanged(), 1);

    // CANCEL drops the edit.
    item.OnTick(onCursor | TCL_PUSH_TEST);
    item.OnTick(onCursor | TCL_PUSH_RIGHT); // CANCEL → digit 0
    item.OnTick(onCursor | TCL_PUSH_DOWN);  // 1 → 0 in the hundreds: 92
    EXPECT_EQ(item.GetWorkingAddress(), address(92, 168, 0, 2));
    item.OnTick(onCursor | TCL_PUSH_LEFT); // back to CANCEL
    item.OnTick(onCursor | TCL_PUSH_TEST);
    EXPECT_FALSE(item.IsEditing());
    EXPECT_EQ(item.GetWorkingAddress(), address(192, 168, 0, 2));
    EXPECT_EQ(stored, address(192, 168, 0, 2));

    // The display follows the stored address while not editing.
    stored = address(10, 0, 0, 9);
    item.OnTick(0);
    EXPECT_EQ(item.GetWorkingAddress(), stored);
}

TEST(TclIpAddress, DigitsStayWithin255)
{
    struct Case
    {
        const char* name;
        uint8_t number;
        int position; // 0 hundreds, 1 tens, 2 units of the first number
        int delta;
        uint8_t after;
    };
    const Case cases[] = {
        {"199 hundreds up gives 99", 199, 0, 1, 99},  {"255 units up gives 250", 255, 2, 1, 250},
        {"0 hundreds down gives 200", 0, 0, -1, 200}, {"5 tens down gives 95", 5, 1, -1, 95},
        {"205 tens down gives 255", 205, 1, -1, 255}, {"9 units up gives 0", 9, 2, 1, 0},
        {"249 tens up gives 209", 249, 1, 1, 209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t stored = address(c.number, 1, 2, 3);
        TCL_IPADR_ITEM item("A", nullptr, nullptr, &stored);
        item.OnDecide(); // editing, on CANCEL
        for (int i = 0; i <= c.position; ++i)
            item.OnCursorLR(1);
        ASSERT_EQ(item.GetEditPosition(), c.position);
        item.OnCursorUD(c.delta);
        EXPECT_EQ(item.GetWorkingAddress(), address(c.after, 1, 2, 3));
    }
}

TEST(TclIpAddress, DhcpShowsDashesGreyAndUnselectable)
{
    RecordingDraw draw;
    uint8_t dhcp = 1;
    uint32_t stored = address(1, 2, 3, 4);
    TCL_IPADR_ITEM item("ADDRESS", &dhcp, nullptr, &stored);
    EXPECT_TRUE(item.GetDisabled());
    EXPECT_FALSE(item.IsCursorAvailable());
    const TCL_LOCATOR after = item.OnRender(TCL_LOCATOR(4, 10));
    EXPECT_EQ(after.y, 12) << "two rows";
    ASSERT_EQ(draw.lines().size(), 2u);
    EXPECT_EQ(draw.lines()[1].text, "    ---.---.---.---" + std::string(11, ' '));
    EXPECT_EQ(draw.lines()[1].colour, TCL_DRAW::kCOLOR_DISABLED);
    EXPECT_EQ(draw.lines()[0].colour, TCL_DRAW::kCOLOR_DISABLED);

    TCL_IPADR_ITEM none("NONE", nullptr, nullptr, nullptr);
    none.OnDecide();
    EXPECT_FALSE(none.IsEditing()) << "no address ignores decide";
}

TEST(TclIpAddress, MarkerBlinksOnTheAddressRowWhileEditing)
{
    RecordingDraw draw;
    uint32_t stored = address(1, 2, 3, 4);
    TCL_IPADR_ITEM item("ADDRESS", nullptr, nullptr, &stored);
    item.OnDecide();
    item.OnRender(TCL_LOCATOR(0, 0));
    ASSERT_EQ(draw.lines().size(), 3u);
    EXPECT_EQ(draw.lines()[2].y, 1);
    EXPECT_EQ(draw.lines()[2].option, 1u);
    EXPECT_EQ(draw.lines()[2].text, std::string(24, ' ') + "______");
    draw.clear();
    draw.SetBlink(1);
    item.OnRender(TCL_LOCATOR(0, 0));
    EXPECT_EQ(draw.lines()[2].text, std::string(30, ' '));
}
