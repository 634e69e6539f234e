// The developer menu on a sequence manager of its own: its table, the cursor's wrap over
// disabled rows, deciding a tool and coming back to the row, leaving with result 1, the state
// word, and nothing read or drawn while a tool runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "devtools/DevList.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/seqTest.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"

namespace {

// A tool that ends with its result after a number of ticks and counts its life.
struct ProbeLog
{
    int created = 0;
    int ticks = 0;
    int exited = 0;
    // The probe ends itself in the tick with this number: 3 keeps it alive through two ticks and
    // ends it in the third, 1 ends it in its very first.
    int32_t endAfter = 3;
    int32_t result = 0;
};
// Shared by all probes, because a registry maker takes no arguments and cannot hand a probe its
// own log. SetUp clears it, and the tests that start several menus clear it again before each one,
// or the counts would run on.
ProbeLog g_probe;

class ProbeTool : public cSequence
{
public:
    void onCreate(void*) override { ++g_probe.created; }
    void onTick(void*) override
    {
        if (++g_probe.ticks >= g_probe.endAfter) {
            // The result is stored before kill(), so it is already in place once the sequence
            // counts as ended.
            result = g_probe.result;
            kill();
        }
    }
    void onExit(void*) override { ++g_probe.exited; }
};

// The registry stores a plain function pointer, so the probe needs a free function as its maker.
// The caller gets a new object and owns it; the registry test deletes the one it made.
cSequence* makeProbe()
{
    return new ProbeTool;
}

// Stands the probe in on the given ids for a test's lifetime, every other id of the menu empty,
// and puts the program's own tools back after.
class ProbeIds
{
public:
    // Two passes whose order matters: the first empties each id and keeps what swap hands back,
    // the second puts the probe on the wanted ids. The second drops swap's return value, as the
    // real tool is already in held. An id outside 1 to kMAX_ID would not be put back by the
    // destructor.
    explicit ProbeIds(std::vector<int32_t> ids)
    {
        for (int32_t id = 1; id <= DevToolRegistry::kMAX_ID; ++id)
            held.push_back(DevToolRegistry::swap(id, nullptr, nullptr));
        for (int32_t id : ids)
            DevToolRegistry::swap(id, "ProbeTool", &makeProbe);
    }
    ~ProbeIds()
    {
        for (int32_t id = 1; id <= DevToolRegistry::kMAX_ID; ++id) {
            // held was filled from id 1 upward, so id 4 sits at index 3. An id that had no tool
            // gets its null name and maker back and is empty again.
            const sDevTool& tool = held[size_t(id - 1)];
            DevToolRegistry::swap(id, tool.name, tool.make);
        }
    }

private:
    std::vector<sDevTool> held;
};

class DevMenuTest : public ::testing::Test
{
protected:
    // The menu is reached by way of static pointers, so these are aimed at the fixture's own
    // members before the first frame.
    void SetUp() override
    {
        cApplication::pInst = &app;
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &ui;
        g_probe = {};
        // The overlay queues text without a font: enough to count the lines a pass drew.
        _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
        _sFix::clear();
    }
    // gtest calls this before the fixture's members are destroyed, so the static pointers never
    // outlive what they point to. The application pointer goes back to the program's gApp, not to
    // null.
    void TearDown() override
    {
        _sFix::clear();
        _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cApplication::pInst = &gApp;
    }
    // One frame with the given trigger bits, `stepMs` of the stepped clock after the last; the
    // overlay's entry count of its draw pass.
    unsigned long frame(uint32_t trigger = 0, uint32_t stepMs = 16)
    {
        // The trigger is up for exactly one pass of the manager, like a key pressed afresh. The
        // overlay is emptied before the pass so that the returned count belongs to this pass
        // alone, and the clock moves first so that waits measured in the pass see the new time.
        ui._ulTrigger = trigger;
        _sFix::clear();
        clock += stepMs;
        cTimer::advanceFrame(clock);
        manager.routine(false);
        ui._ulTrigger = 0;
        return _sFix::getEntryCount();
    }
    // decideId is the id the menu decides by itself in its first tick; -1 leaves the choice to the
    // keys. The tests do not delete the menu, and they stop using the pointer once its slot in the
    // manager is empty.
    seqTest* start(int32_t decideId = -1)
    {
        auto* menu = new seqTest(decideId);
        menuSlot = manager.regist(menu, -1);
        EXPECT_GE(menuSlot, 0);
        return menu;
    }
    // Needs at least one frame() after start(), since the list is only checked to exist from then
    // on.
    const char* cursorLabel(seqTest* menu) { return menu->selecter->getCurrent()->label; }

    uint32_t clock = cTimer::readClock();
    cTimer timer;
    cApplication app;
    cSequenceManager manager;
    cUi ui;
    int32_t menuSlot = -1;
};

TEST(DevMenuTable, RowsInMenuOrder)
{
    struct Row
    {
        const char* label;
        int32_t id;
    };
    // Row order and id order differ: row 0 starts tool 4 and row 3 starts tool 2. Ids 1 to 19
    // appear once each, and id 0, which is no tool, comes last.
    const Row expected[] = {
        {"Car Viewer", 4},          {"Course Trace Test", 3},    {"Race Test", 5},
        {"Model Test", 2},          {"TimerTest(Sample)", 1},    {"Velotra test", 6},
        {"Momentum Test", 8},       {"Camera Test", 9},          {"Character Viewer", 11},
        {"Predict Sample", 12},     {"Show Course", 13},         {"Loop Course & Car", 14},
        {"CarShop Data Check", 10}, {"Shader Model Test", 7},    {"Car Select Test", 15},
        {"Card Viewer", 16},        {"Create Course Table", 17}, {"Particle Test", 18},
        {"Dialog Viewer", 19},      {"Return to Game", 0},
    };
    // Must stop the test on a mismatch, because the loop below indexes expected by kROWS.
    ASSERT_EQ(std::size(expected), size_t(seqTest::kROWS));
    for (int i = 0; i < seqTest::kROWS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(seqTest::seqInfo[i].label, expected[i].label);
        EXPECT_EQ(seqTest::seqInfo[i].id, expected[i].id);
        // The static table has each row enabled; greying the rows without a tool happens in the
        // running menu's own list.
        EXPECT_TRUE(seqTest::seqInfo[i].enabled);
    }
}

TEST(DevToolRegistryTest, RefusesBadIdsAndSecondTools)
{
    // Id 25 is the highest one accepted. It is emptied here so that the cases can tell a free id
    // from a taken one, and its own tool is put back at the end.
    const sDevTool held = DevToolRegistry::swap(25, nullptr, nullptr);
    const struct
    {
        const char* name;
        int32_t id;
        cSequence* (*make)();
        bool taken;
    } cases[] = {
        {"id 0 is Return to Game", 0, &makeProbe, false},
        {"past the last id", 26, &makeProbe, false},
        {"negative", -1, &makeProbe, false},
        {"null maker", 25, nullptr, false},
        {"free id", 25, &makeProbe, true},
        {"taken id", 25, &makeProbe, false},
    };
    // The cases build on each other. The null maker is tried while 25 is still empty, so only the
    // maker can be the reason for refusal, and "taken id" is refused because "free id" has just
    // filled it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DevToolRegistry::add(c.id, "ProbeTool", c.make), c.taken);
    }
    ASSERT_NE(DevToolRegistry::find(25), nullptr);
    cSequence* made = DevToolRegistry::create(25);
    EXPECT_NE(dynamic_cast<ProbeTool*>(made), nullptr);
    delete made;
    EXPECT_EQ(DevToolRegistry::create(0), nullptr);
    EXPECT_EQ(DevToolRegistry::create(99), nullptr);
    DevToolRegistry::swap(25, held.name, held.make);
}

TEST_F(DevMenuTest, StateWordFromTheFirstTickAndOnlyBuiltRowsEnabled)
{
    const ProbeIds probes({4, 2, 12});
    // Start values that differ from the expected 5 and 0xFFFF, so the checks can only pass if the
    // menu wrote the state word.
    app.sceneKind = 1;
    app.playMode = 3;
    seqTest* menu = start();
    frame();
    EXPECT_EQ(app.sceneKind, 5);
    EXPECT_EQ(app.playMode, 0xFFFF);
    ASSERT_NE(menu->selecter, nullptr);
    ASSERT_EQ(menu->selecter->getSize(), 20);
    std::vector<std::string> enabled;
    for (long i = 0; i < menu->selecter->getSize(); ++i) {
        if (menu->selecter->getItem(i)->enable)
            enabled.push_back(menu->selecter->getItem(i)->label);
    }
    // The names come out in row order, not in the order the ids were given to ProbeIds. "Return to
    // Game" is enabled although the registry holds no tool for id 0.
    EXPECT_EQ(enabled, (std::vector<std::string>{"Car Viewer", "Model Test", "Predict Sample",
                                                 "Return to Game"}));
    EXPECT_EQ(menu->chosenId, -1);
    EXPECT_EQ(menu->childResult, -1);
}

TEST_F(DevMenuTest, CursorWrapsOverDisabledRows)
{
    const ProbeIds probes({4, 2, 12});
    seqTest* menu = start();
    frame();
    EXPECT_STREQ(cursorLabel(menu), "Car Viewer") << "the first row starts the cursor";
    const struct
    {
        const char* name;
        uint32_t trigger;
        const char* after;
    } steps[] = {
        {"up on the first row wraps to Return to Game", seqTest::kUP_BIT, "Return to Game"},
        {"down on the last row wraps to the first", seqTest::kDOWN_BIT, "Car Viewer"},
        {"down skips three disabled rows", seqTest::kDOWN_BIT, "Model Test"},
        {"down skips five more", seqTest::kDOWN_BIT, "Predict Sample"},
        {"up and down in one frame come back", seqTest::kUP_BIT | seqTest::kDOWN_BIT,
         "Predict Sample"},
        {"up goes back over the disabled rows", seqTest::kUP_BIT, "Model Test"},
        {"no input, no move", 0, "Model Test"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        frame(step.trigger);
        EXPECT_STREQ(cursorLabel(menu), step.after);
        EXPECT_EQ(menu->chosenId, -1);
    }
}

TEST_F(DevMenuTest, OnlyReturnToGameBuiltKeepsTheCursorThere)
{
    // With no tool built, row 19 is the only enabled one. The cursor must find it at the start
    // instead of resting on row 0, and a move has to go once round the list and stop on the row it
    // came from.
    const ProbeIds probes({});
    seqTest* menu = start();
    frame();
    EXPECT_STREQ(cursorLabel(menu), "Return to Game");
    frame(seqTest::kUP_BIT);
    EXPECT_STREQ(cursorLabel(menu), "Return to Game");
    frame(seqTest::kDOWN_BIT);
    EXPECT_STREQ(cursorLabel(menu), "Return to Game");
}

TEST_F(DevMenuTest, LeavingEndsWithResultOne)
{
    // Car Viewer is built on purpose: the cursor starts on it, so a wrongly handled decision would
    // start a probe and show in created.
    const ProbeIds probes({4});
    const struct
    {
        const char* name;
        uint32_t trigger;
        uint32_t before; // moves first
    } cases[] = {
        {"Escape", 0x8, 0},
        {"exit bit 0x8000", 0x8000, 0},
        {"Return to Game with start", 0x1, seqTest::kUP_BIT},
        {"Return to Game with the accelerator", 0x10, seqTest::kUP_BIT},
        {"up and decide in one frame take the new row", seqTest::kUP_BIT | 0x1, 0},
        {"exit wins over a decision", 0x8 | 0x1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_probe = {};
        seqTest* menu = start();
        frame();
        if (c.before)
            frame(c.before);
        frame(c.trigger);
        // Read before the loop below, because the menu's pointer must not be used once the manager
        // has let it go. The manager may take some frames for that, here at most 10.
        EXPECT_EQ(menu->result, 1);
        EXPECT_EQ(g_probe.created, 0) << "no tool started";
        for (int i = 0; i < 10 && manager.get(menuSlot); ++i)
            frame();
        EXPECT_EQ(manager.get(menuSlot), nullptr) << "the menu ended";
    }
}

TEST_F(DevMenuTest, ToolRunsAsChildAndTheMenuComesBackOnItsRow)
{
    const ProbeIds probes({4, 2});
    seqTest* menu = start();
    const unsigned long menuLines = frame();
    EXPECT_EQ(menuLines, 20u) << "a line per row, no header";
    frame(seqTest::kDOWN_BIT);
    ASSERT_STREQ(cursorLabel(menu), "Model Test");
    // Set before the deciding frame, since the probe reads both values from the shared log when it
    // ticks.
    g_probe.endAfter = 5;
    g_probe.result = 7;
    frame(0x1);
    EXPECT_EQ(menu->chosenId, 2);
    ASSERT_GE(menu->childSlot, 0);
    EXPECT_NE(dynamic_cast<ProbeTool*>(manager.get(menu->childSlot)), nullptr);
    // The tool is registered under the menu's slot, which is what makes it the menu's child.
    EXPECT_EQ(manager.get(menu->childSlot)->parent, menuSlot);
    // While it runs the menu draws nothing and ignores every input, exit included.
    const uint32_t inputs[] = {seqTest::kUP_BIT, seqTest::kDOWN_BIT, 0x1, 0x8, 0x8000};
    int frames = 0;
    for (uint32_t input : inputs) {
        EXPECT_EQ(frame(input), 0u) << "input " << input;
        ++frames;
        // The frame in which the tool exits must still draw nothing, but the next one may already
        // show the menu again, so the loop stops here.
        if (g_probe.exited)
            break;
    }
    // The exit bits pressed while the tool ran are dropped, not kept for later.
    EXPECT_EQ(menu->result, 0);
    EXPECT_STREQ(cursorLabel(menu), "Model Test");
    for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
        frame();
    EXPECT_EQ(g_probe.created, 1);
    EXPECT_EQ(g_probe.exited, 1);
    // chosenId is 0 or more while a tool runs, and -1 in the menu. The tool's result 7 has been
    // used up by now, so childResult is back at -1 too.
    EXPECT_EQ(menu->chosenId, -1);
    EXPECT_EQ(menu->childResult, -1);
    EXPECT_EQ(frame(), 20u) << "the menu draws again";
    EXPECT_STREQ(cursorLabel(menu), "Model Test");
    EXPECT_NE(manager.get(menuSlot), nullptr);
}

TEST_F(DevMenuTest, BackFromAToolTheMenuTakesNoKeyFor500Ms)
{
    const ProbeIds probes({4, 2});
    seqTest* menu = start();
    frame();
    g_probe.endAfter = 1;
    frame(0x1);
    ASSERT_EQ(menu->chosenId, 4);
    for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
        frame();
    ASSERT_EQ(menu->chosenId, -1) << "back in the menu";
    // Escape and a move, each pressed afresh, up to 499 ms after the tool ended.
    EXPECT_EQ(frame(0x8, 200), 20u) << "the menu draws while it waits";
    frame(seqTest::kDOWN_BIT, 200);
    frame(0x8 | 0x1, 99);
    EXPECT_EQ(menu->result, 0);
    EXPECT_STREQ(cursorLabel(menu), "Car Viewer");
    EXPECT_EQ(g_probe.created, 1) << "no second tool";
    ::testing::internal::CaptureStdout();
    // One more millisecond makes 500. The line is printed once in this frame, and the key of the
    // same frame already moves the cursor from row 0 to row 3.
    frame(seqTest::kDOWN_BIT, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[seqTest] the menu takes keys again\n")
        << "the walk of the menu waits for it";
    EXPECT_STREQ(cursorLabel(menu), "Model Test") << "500 ms after, keys count";
    frame(0x8);
    EXPECT_EQ(menu->result, 1);
}

TEST_F(DevMenuTest, ToolEndingWithANegativeResultStillReturns)
{
    const ProbeIds probes({4});
    seqTest* menu = start();
    frame();
    g_probe.endAfter = 1;
    // childResult rests at -1 when no tool has ended, so a menu that took a negative value to mean
    // "still running" would wait for ever on -5.
    g_probe.result = -5;
    frame(0x1);
    ASSERT_EQ(menu->chosenId, 4);
    for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
        frame();
    EXPECT_EQ(menu->chosenId, -1);
    EXPECT_EQ(g_probe.exited, 1);
}

TEST_F(DevMenuTest, CommandLineIdIsDecidedAtTheFirstTick)
{
    // Only ids 2 and 23 are built, and 23 has no row. The first enabled row is therefore row 3,
    // "Model Test", where the cursor stands whenever the given id has no usable row.
    const ProbeIds probes({2, 23});
    const struct
    {
        const char* name;
        int32_t id;
        bool toolRuns;
        bool menuEnds;
        const char* cursor; // the row under the cursor after
    } cases[] = {
        {"a row's id starts its tool, the cursor on its row", 2, true, false, "Model Test"},
        {"a tool without a row", 23, true, false, "Model Test"},
        {"id 0 returns to the game", 0, false, true, "Return to Game"},
        {"a row whose tool is not built stays in the menu", 4, false, false, "Model Test"},
        {"an id nobody has stays in the menu", 77, false, false, "Model Test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_probe = {};
        seqTest* menu = start(c.id);
        ::testing::internal::CaptureStdout();
        frame();
        frame();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_probe.created, c.toolRuns ? 1 : 0);
        // The probe's default of three ticks keeps it running through the two frames above, so
        // chosenId still holds the id.
        EXPECT_EQ(menu->chosenId, c.toolRuns ? c.id : -1);
        EXPECT_EQ(menu->result, c.menuEnds ? 1 : 0);
        if (!c.menuEnds) {
            EXPECT_STREQ(cursorLabel(menu), c.cursor);
        }
        if (!c.toolRuns && !c.menuEnds) {
            EXPECT_NE(out.find("no tool with id " + std::to_string(c.id)), std::string::npos)
                << out;
        }
        // The cases share one manager, so each has to leave it empty: let the tool end, kill the
        // menu if it is still there, then run frames until nothing is registered.
        for (int i = 0; i < 20 && menu->chosenId >= 0; ++i)
            frame();
        if (cSequence* left = manager.get(menuSlot))
            left->kill();
        for (int i = 0; i < 10 && manager.orderCount > 0; ++i)
            frame();
        ASSERT_EQ(manager.orderCount, 0);
    }
}

TEST(DevListLines, HeaderRowsCursorAndGrey)
{
    const std::vector<DevListRow> rows = {{"one", true}, {"two", false}, {nullptr, true}};
    // The cursor is on row 1, the left edge at x 3 and the top at y 4. The header takes y 4 and
    // pushes the rows to 5, 6 and 7. A disabled row stays grey under the cursor, and a null label
    // leaves just the two-character prefix.
    const std::vector<DevListLine> marked = DevList::lines(rows, 1, 3, 4, "Head", true);
    ASSERT_EQ(marked.size(), 4u);
    const struct
    {
        long y;
        _sFix::FIX_COLOR_TYPE colour;
        const char* text;
    } expected[] = {
        {4, _sFix::FIX_COLOR_WHITE, "Head"},
        {5, _sFix::FIX_COLOR_WHITE, "  one"},
        {6, _sFix::FIX_COLOR_GREY, "> two"},
        {7, _sFix::FIX_COLOR_WHITE, "  "},
    };
    for (size_t i = 0; i < marked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marked[i].x, 3);
        EXPECT_EQ(marked[i].y, expected[i].y);
        EXPECT_EQ(marked[i].colour, expected[i].colour);
        EXPECT_EQ(marked[i].text, expected[i].text);
    }
    // Without a header the first row moves up to the top y. The two spaces stay in front of an
    // unmarked row.
    const std::vector<DevListLine> plain = DevList::lines(rows, 1, 0, 0, nullptr, false);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].y, 0);
    EXPECT_EQ(plain[1].text, "  two") << "unmarked: no cursor";
}

TEST(DevListLines, LongTextsCutAt255Bytes)
{
    const std::string longLabel(400, 'x');
    const std::vector<DevListRow> rows = {{longLabel.c_str(), true}};
    const std::vector<DevListLine> lines = DevList::lines(rows, 0, 0, 0, longLabel.c_str(), true);
    ASSERT_EQ(lines.size(), 2u);
    // The cut counts the prefix: the header keeps 255 of its 400 letters, the row "> " and 253
    // letters.
    EXPECT_EQ(lines[0].text.size(), 255u);
    EXPECT_EQ(lines[1].text.size(), 255u);
    EXPECT_EQ(lines[1].text.substr(0, 3), "> x");
}

} // namespace
