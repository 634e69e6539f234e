// The hook tables the race offers the pieces above and beside it: the cut scenes' scenario
// tables (unset, every name is unknown) and the records and rival lines (null entries skipped).
#include <gtest/gtest.h>

#include <cstring>

#include "race/sDemoScenarioHooks.h"
#include "tests/race/frame/RaceHarness.h"
#include "race/sRaceRivalHooks.h"

TEST(RaceHooks, UnsetScenarioTablesKnowNoName)
{
    g_demoScenarioHooks = {};
    long car = 99;
    long attributes[4] = {1, 2, 3, 4};
    demoScenarioCarInfo("KR16T", car, attributes);
    EXPECT_EQ(car, 99) << "nothing written";
    EXPECT_EQ(attributes[0], 1);
    EXPECT_EQ(demoScenarioStageInfo("RIVAL"), -1);

    g_demoScenarioHooks.pGetCarInfo = [](const char* name, long& c, long* a) {
        if (std::strcmp(name, "KR16T") == 0) {
            c = 30;
            a[0] = 55;
        }
    };
    g_demoScenarioHooks.pGetStageInfo = [](const char*) { return 7L; };
    demoScenarioCarInfo("KR16T", car, attributes);
    EXPECT_EQ(car, 30);
    EXPECT_EQ(attributes[0], 55);
    demoScenarioCarInfo(nullptr, car, attributes);
    EXPECT_EQ(demoScenarioStageInfo("RIVAL"), 7);
    EXPECT_EQ(demoScenarioStageInfo(nullptr), -1);
    g_demoScenarioHooks = {};
}

namespace {
int g_ticks = 0;
int g_exits = 0;
} // namespace

TEST(RaceHooks, TheRivalHooksFollowTheRaceFromTheReadyToTheExit)
{
    race_harness::Sound sound;
    g_raceRivalHooks.pOnTick = [](cRace*) { ++g_ticks; };
    g_raceRivalHooks.pOnExit = [](cRace*) { ++g_exits; };
    {
        race_harness::Rig rig;
        ASSERT_NE(rig.race, nullptr);
        rig.frame();
        EXPECT_EQ(g_ticks, 0) << "not before the ready";
        rig.startRace();
        EXPECT_GT(g_ticks, 0);
        rig.race->exit();
        EXPECT_EQ(g_exits, 1);
    }
    g_raceRivalHooks = {};
}
