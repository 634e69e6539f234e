// The test root: pushes, auto-repeat, cursor events and the page events of opened and closed
// pages, tick by tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/TclInput.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"

namespace {

// A page that records the words it receives and its hooks, by tick.
class ProbeMenu : public TCL_MENU
{
public:
    std::vector<uint32_t> words;
    std::vector<std::string> hooks;
    int tick = 0;

    void OnTick(uint32_t word) override
    {
        ++tick;
        words.push_back(word);
        TCL_MENU::OnTick(word);
    }
    void OnEnter() override { hooks.push_back("enter@" + std::to_string(tick)); }
    void OnExit() override { hooks.push_back("exit@" + std::to_string(tick)); }
    void OnCoExit() override { hooks.push_back("coexit@" + std::to_string(tick)); }
};

// The ticks (1-based) on which a key held from tick 1 on gives its repeat bit.
std::vector<int> repeatTicks(TCL_TEST& test, ProbeMenu& menu, uint32_t level, uint32_t repeat,
                             int ticks)
{
    std::vector<int> result;
    for (int i = 1; i <= ticks; ++i) {
        test.OnTick(level);
        if (menu.words.back() & repeat)
            result.push_back(i);
    }
    return result;
}

} // namespace

TEST(TclTestRoot, HeldKeyRepeatsOnItsPushThenEverySixTicksFromSixty)
{
    TCL_TEST test;
    ProbeMenu menu;
    ASSERT_EQ(test.AddMenu(&menu), 0);
    test.OnTick(0); // the first tick adds no pushes

    // 300 ticks: the counter passes 255 and must keep the same six-tick rhythm.
    const std::vector<int> ticks = repeatTicks(test, menu, TCL_KEY_RIGHT, TCL_REPEAT_RIGHT, 300);
    std::vector<int> expected = {1};
    for (int t = 60; t <= 300; t += 6)
        expected.push_back(t);
    EXPECT_EQ(ticks, expected);

    // Letting go resets the counter: the next hold starts from its push again.
    test.OnTick(0);
    EXPECT_EQ(test.GetRepeatCounter(0), 0);
    const std::vector<int> again = repeatTicks(test, menu, TCL_KEY_RIGHT, TCL_REPEAT_RIGHT, 66);
    EXPECT_EQ(again, (std::vector<int>{1, 60, 66}));
}

TEST(TclTestRoot, CounterPast255WrapsToTheSamePlaceInTheRhythm)
{
    TCL_TEST test;
    ProbeMenu menu;
    test.AddMenu(&menu);
    test.OnTick(0);
    for (int i = 0; i < 255; ++i)
        test.OnTick(TCL_KEY_UP);
    EXPECT_EQ(test.GetRepeatCounter(3), 255);
    test.OnTick(TCL_KEY_UP);
    // 60 + (255 - 60) mod 6 + 1
    EXPECT_EQ(test.GetRepeatCounter(3), 64);
}

TEST(TclTestRoot, KeyHeldBeforeTheFirstTickGivesNoPush)
{
    TCL_TEST test;
    ProbeMenu menu;
    test.AddMenu(&menu);
    test.OnTick(TCL_KEY_TEST | TCL_KEY_SERVICE);
    EXPECT_EQ(menu.words[0] & (TCL_PUSH_TEST | TCL_PUSH_SERVICE | TCL_EVENT_NEXT), 0u);
    EXPECT_EQ(menu.words[0] & TCL_KEY_MASK, TCL_KEY_TEST | TCL_KEY_SERVICE);
    test.OnTick(TCL_KEY_TEST | TCL_KEY_SERVICE);
    EXPECT_EQ(menu.words[1] & (TCL_PUSH_TEST | TCL_PUSH_SERVICE), 0u) << "still held: no push";
    test.OnTick(0);
    test.OnTick(TCL_KEY_TEST);
    EXPECT_NE(menu.words[3] & TCL_PUSH_TEST, 0u);
}

TEST(TclTestRoot, CursorEventsComeFromPushesOnly)
{
    struct Case
    {
        const char* name;
        uint32_t level;
        uint32_t event; // expected on the push tick; never while held after it
    };
    const Case cases[] = {
        {"SERVICE moves down", TCL_KEY_SERVICE, TCL_EVENT_NEXT},
        {"DOWN moves down", TCL_KEY_DOWN, TCL_EVENT_NEXT},
        {"UP moves up", TCL_KEY_UP, TCL_EVENT_PREVIOUS},
        {"TEST moves nothing", TCL_KEY_TEST, 0},
        {"LEFT moves nothing", TCL_KEY_LEFT, 0},
        {"RIGHT moves nothing", TCL_KEY_RIGHT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCL_TEST test;
        ProbeMenu menu;
        test.AddMenu(&menu);
        test.OnTick(0);
        for (int i = 0; i < 100; ++i)
            test.OnTick(c.level);
        const uint32_t moves = TCL_EVENT_NEXT | TCL_EVENT_PREVIOUS;
        EXPECT_EQ(menu.words[1] & moves, c.event);
        EXPECT_EQ(menu.words[1] & (c.level << 8), c.level << 8);
        for (size_t i = 2; i < menu.words.size(); ++i)
            ASSERT_EQ(menu.words[i] & moves, 0u) << "tick " << i;
        // The repeat bits do fire while held, the events do not.
        EXPECT_NE(menu.words[60] & (c.level << 16), 0u);
    }
}

TEST(TclTestRoot, PageEventsArriveOnTheTicksAfterOpenAndClose)
{
    TCL_TEST test;
    ProbeMenu root;
    ProbeMenu page;
    test.AddMenu(&root);
    test.OnTick(0); // root tick 1: ENTER
    EXPECT_EQ(root.hooks, (std::vector<std::string>{"enter@1"}));

    // Opened during tick 2 (a link would do this in its decide).
    test.OnTick(0);
    ASSERT_EQ(test.AddMenu(&page), 1);
    EXPECT_EQ(test.GetTopMenu(), &page);
    test.OnTick(0); // page tick 1
    EXPECT_EQ(page.hooks, (std::vector<std::string>{"enter@1"}));

    // Closed during the page's tick 2: EXIT on tick 3, popped at its end, COEXIT on the root's
    // next tick, exactly once.
    test.OnTick(0);
    test.DeleteMenu();
    EXPECT_EQ(test.OnTick(0), 1);
    EXPECT_EQ(page.hooks, (std::vector<std::string>{"enter@1", "exit@3"}));
    EXPECT_NE(page.words.back() & TCL_EVENT_EXIT, 0u);
    EXPECT_EQ(test.GetTopMenu(), &root);
    test.OnTick(0);
    test.OnTick(0);
    EXPECT_EQ(root.hooks, (std::vector<std::string>{"enter@1", "coexit@3"}));
    EXPECT_EQ(root.tick, 4);
    EXPECT_EQ(page.tick, 3);

    // Closing the last page: OnTick reports an empty stack.
    test.DeleteMenu();
    EXPECT_EQ(test.OnTick(0), 0);
    EXPECT_EQ(test.GetMenuCount(), 0);
    EXPECT_EQ(root.hooks.back(), "exit@5");
}

TEST(TclTestRoot, FullStackAndNullRefusedAndEmptyStackTolerated)
{
    TCL_TEST test;
    EXPECT_EQ(test.AddMenu(nullptr), -1);
    ProbeMenu menus[TCL_TEST::kMAX_MENUS + 1];
    for (int i = 0; i < TCL_TEST::kMAX_MENUS; ++i)
        EXPECT_EQ(test.AddMenu(&menus[i]), i);
    EXPECT_EQ(test.AddMenu(&menus[TCL_TEST::kMAX_MENUS]), -1);
    EXPECT_EQ(test.GetMenuCount(), TCL_TEST::kMAX_MENUS);
    EXPECT_EQ(menus[TCL_TEST::kMAX_MENUS].GetParentTest(), nullptr);

    // A close request with nothing on the stack is harmless.
    TCL_TEST empty;
    empty.DeleteMenu();
    EXPECT_EQ(empty.OnTick(0), 0);
    EXPECT_EQ(empty.OnTick(0), 0);
    const TCL_LOCATOR loc(5, 6);
    const TCL_LOCATOR drawn = empty.OnRender(loc);
    EXPECT_EQ(drawn.x, 5);
    EXPECT_EQ(drawn.y, 6);
}
