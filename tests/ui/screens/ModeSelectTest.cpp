// The game mode choice with its descriptions and the gearbox choice, on the generated layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/cNetStatMonitor.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloMissionSelect.h"

namespace {

using screentest::GameLayoutScope;

// Checks the mode menu, its descriptions and the gearbox choice by the layout switch each call
// leaves behind, held as branch, leaf and momlist and compared as a whole. Objects are initialized
// from a held layout, then moved by cursor, change, decide or end. Descriptions also depend on
// ticks, since they wait for the cursor to rest. Only the latest switch can be read, so where one
// call makes two, the earlier one is named in the failure message.
struct ModeSwitch
{
    uint32_t branch, leaf, list;
    bool operator==(const ModeSwitch&) const = default;
};

ModeSwitch lastModeSwitch(const cVeloObject& o)
{
    return {o.currentBranchId(), o.currentLeafId(), o.currentMomlistId()};
}

class ModeScreens : public ::testing::Test
{
protected:
    GameLayoutScope scope;
};

TEST_F(ModeScreens, TheGearboxEndsOnTheOptionOfAnOddOrEvenNumberOfChanges)
{
    // Held outside the loop so that the layout outlives every mission object made from it.
    selecttest::HeldLayout layout("CAR040_mission_menu_m");
    struct Case
    {
        const char* name;
        int changes;
        uint32_t endList;
    };
    // Each change flips the option, starting from automatic. Three changes go manual, automatic,
    // manual, so end plays list 3; an even number ends on list 4.
    const Case cases[] = {
        {"no change: automatic", 0, 4},
        {"one change: manual", 1, 3},
        {"two changes: automatic", 2, 4},
        {"three changes: manual", 3, 3},
    };
    for (const Case& c : cases) {
        cVeloMissionSelect mission;
        ASSERT_EQ(mission.initialize(layout.inst(), 0, 1.0f), 1);
        mission.start();
        EXPECT_EQ(lastModeSwitch(mission), (ModeSwitch{1, 0, 0})) << c.name;
        for (int i = 0; i < c.changes; ++i) {
            mission.change();
            // A change plays list 1 for manual or 2 for automatic, and end plays the list two
            // higher.
            EXPECT_EQ(lastModeSwitch(mission), (ModeSwitch{1, 0, mission.manual ? 1u : 2u})) << c.name;
        }
        mission.end();
        EXPECT_EQ(lastModeSwitch(mission), (ModeSwitch{1, 0, c.endList})) << c.name;
        // start keeps the option; only initialize resets it.
        mission.start();
        mission.end();
        EXPECT_EQ(lastModeSwitch(mission), (ModeSwitch{1, 0, c.endList})) << c.name;
        ASSERT_EQ(mission.initialize(layout.inst(), 0, 1.0f), 1);
        EXPECT_FALSE(mission.manual);
        mission.destroy();
    }
}

// Adds an initialized game mode to the scope. The base class's scope is built first and destroyed
// last, and the layout is declared before the mode that uses it, so this member order matters. A
// failed ASSERT in SetUp keeps the test body from running on null panels.
class GameModeScreens : public ModeScreens
{
protected:
    void SetUp() override
    {
        mode.initialize(layout.inst());
        ASSERT_NE(mode.panel, nullptr);
        ASSERT_TRUE(mode.panel->loaded && mode.description->loaded);
    }
    selecttest::HeldLayout layout{"S220_mode_m"};
    cVeloGameMode mode;
};

TEST_F(GameModeScreens, TheModeChangeBaseSwitchesTheMessagesOfTheBattleModes)
{
    mode.baseModeChangeSelect();
    EXPECT_EQ(mode.baseState, cVeloGameMode::BASE_MODE_CHANGE);
    // On this base, cursors 2 and 3 make two switches on branch 3, and the second is what remains.
    // On the other bases the list is simply the cursor on branch 0.
    mode.setCursor(2);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{3, 0, 4})) << "after (3, 0, 1)";
    mode.setCursor(3);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{3, 0, 2})) << "after (3, 0, 3)";
    for (auto base : {&cVeloGameMode::baseSingleSelect, &cVeloGameMode::baseTwinSelect}) {
        (mode.*base)();
        mode.setCursor(2);
        EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{0, 0, 2})) << "no branch-3 switch";
    }
    EXPECT_EQ(mode.baseState, cVeloGameMode::BASE_TWIN);
    // The cursor value is stored even when out of range, but the layout keeps showing mode 2.
    mode.setCursor(7);
    EXPECT_EQ(mode.panel->cursor, 7);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{0, 0, 2})) << "no switch for a cursor past the modes";
    mode.decide();
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{0, 0, 4}));
    // This call and the next leave (3, 0, 1) and then (3, 0, 4), the same pair that cursor 2 gives
    // on the mode change base.
    mode.panel->messageNet(true);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{3, 0, 1}));
    mode.panel->messageVS(false);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{3, 0, 4}));
    mode.panel->cuttingNet(true);
    EXPECT_EQ(lastModeSwitch(*mode.panel), (ModeSwitch{2, 0, 1}));
    mode.start();
    EXPECT_TRUE(mode.panel->visible && mode.description->visible);
    mode.end();
    EXPECT_FALSE(mode.panel->active || mode.description->active);
}

// The generated menu names the four modes of the mode table, in its order, and marks the one at
// the cursor: each cursor's list holds the names with that row's marked.
TEST_F(GameModeScreens, TheMenuNamesTheFourModesAndMarksTheOneAtTheCursor)
{
    const char* const names[cGameMode::kMODES] = {"ヴィラネ戦記", "タイムアタック", "全国対戦モード",
                                                  "店内対戦モード"};
    mode.start();
    for (long cursor = 0; cursor < cGameMode::kMODES; ++cursor) {
        mode.setCursor(cursor);
        // Modules are made after the first frame's tick, so a second frame runs before they are
        // read.
        GameLayoutScope::frame();
        GameLayoutScope::frame();
        for (long row = 0; row < cGameMode::kMODES; ++row) {
            // The row names are modules 100 to 103. The cast gives null for a missing module or
            // one of another type, and the ASSERT stops before it is used.
            const auto* name = dynamic_cast<_vlmOlfDraw*>(mode.panel->getMom(100 + row));
            ASSERT_NE(name, nullptr) << "cursor " << cursor << " row " << row;
            const std::string text = name->text;
            EXPECT_NE(text.find(names[row]), std::string::npos) << "row " << row << ": " << text;
            // rfind from position 0 tests whether the text starts with the mark. This must be true
            // for the cursor's row and false for the other three.
            EXPECT_EQ(text.rfind("＞", 0) == 0, row == cursor)
                << "cursor " << cursor << " row " << row << ": " << text;
        }
    }
    mode.end();
}

TEST_F(GameModeScreens, ADescriptionShowsOnceTheCursorRestsFor15Frames)
{
    cModeInst& d = *mode.description;
    // Moving every frame never shows a description.
    for (int i = 0; i < 20; ++i) {
        // The cursor differs from the one before on every pass, so although each tick of 16
        // exceeds the wait of 15, the count starts over and list 6 stays.
        mode.setCursor((i + 1) % 4);
        d.tick(16.0f);
        EXPECT_EQ(lastModeSwitch(d), (ModeSwitch{0, 0, 6})) << i;
        EXPECT_FALSE(d.shown);
    }
    mode.setCursor(2);
    d.tick(1.0f); // the move
    // The wait must be exceeded, not just reached: 15 shows nothing, and the extra 0.5 brings up
    // list 2, the cursor's own.
    d.tick(15.0f);
    EXPECT_FALSE(d.shown) << "15 frames have not passed 15";
    d.tick(0.5f);
    EXPECT_TRUE(d.shown);
    EXPECT_EQ(lastModeSwitch(d), (ModeSwitch{0, 0, 2}));
    // Puts list 0 there as a marker. If the description were shown again during the next 30
    // frames, the list would go back to 2.
    d.swapMomlist(0, 0, 0, 1);
    d.tick(30.0f);
    EXPECT_EQ(lastModeSwitch(d), (ModeSwitch{0, 0, 0})) << "shown once";
    d.decide();
    EXPECT_EQ(lastModeSwitch(d), (ModeSwitch{0, 0, 4}));
}

TEST_F(GameModeScreens, TimeAttackInJapanWithoutTheDatabaseServerShowsList5)
{
    struct Case
    {
        const char* name;
        int32_t region;
        bool monitor;
        uint32_t list;
    };
    // Cursor 1 normally shows list 1. In Japan it becomes list 5 both without a monitor and with
    // one that only has its link up.
    const Case cases[] = {
        {"Japan, no network monitor", cSystem::REGION_JAPAN, false, 5},
        {"Japan, link up, database server unreachable", cSystem::REGION_JAPAN, true, 5},
        {"outside Japan", cSystem::REGION_USA, false, 1},
    };
    for (const Case& c : cases) {
        screentest::Language language(false);
        language.machine._nRegion = c.region;
        cNetStatMonitor monitor;
        monitor.setLinkUp(true);
        // The global pointer is swapped for this case and put back before the local monitor goes
        // out of scope. The checks in between are EXPECTs, which carry on after a failure, so the
        // restore is always reached.
        cNetStatMonitor* saved = cNetStatMonitor::_pInstance;
        cNetStatMonitor::_pInstance = c.monitor ? &monitor : nullptr;
        cModeInst& d = *mode.description;
        // The case before left the cursor on 1, so it goes to 0 first to make the step to 1 a real
        // move that restarts the wait.
        mode.setCursor(0);
        d.tick(1.0f);
        mode.setCursor(1);
        d.tick(1.0f);
        d.tick(16.0f);
        EXPECT_TRUE(d.shown) << c.name;
        EXPECT_EQ(lastModeSwitch(d), (ModeSwitch{0, 0, c.list})) << c.name;
        cNetStatMonitor::_pInstance = saved;
    }
}

TEST_F(GameModeScreens, ThePanelsTakeTheirAlphasEveryFrame)
{
    mode.panel->panelAlpha[1] = 0.2f;
    GameLayoutScope::frame(); // the first frame makes the modules after its tick
    GameLayoutScope::frame();
    ASSERT_NE(mode.panel->getMom(1), nullptr);
    const uint32_t* rec = mode.panel->getMomTableValue(1, 17, 1);
    ASSERT_NE(rec, nullptr);
    float alpha = 0.0f;
    // Word 7 of the record holds the alpha as raw float bits, and memcpy reads them without
    // breaking aliasing rules. The bits are copied, not computed, so an exact comparison with 0.2f
    // holds.
    std::memcpy(&alpha, rec + 7, sizeof alpha);
    EXPECT_EQ(alpha, 0.2f);
}

} // namespace
