// Who owns the race's texture combiner: the race makes its own when given none (and frees it;
// the leak checker sees a lost one), a given one stays its giver's. Headless races skip the
// combining itself.
#include <gtest/gtest.h>

#include "carmodel/model/cTextureCombiner.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "tests/race/frame/RaceHarness.h"

TEST(RaceCombine, ARaceGivenNoCombinerOwnsOneAndAGivenOneStaysTheGivers)
{
    race_harness::Sound sound;
    {
        race_harness::Rig rig;
        ASSERT_NE(rig.race, nullptr);
        EXPECT_NE(rig.race->getTextureCombiner(), nullptr);
        EXPECT_TRUE(rig.race->ownsTextureCombiner());
        // Headless: no renderer, so nothing is combined; the retry and the end still split.
        rig.race->combineTexture();
        rig.race->combineCarObject();
        rig.startRace();
        rig.race->reset();
        EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE) << "reset leaves the state";
        EXPECT_TRUE(rig.race->ownsTextureCombiner());
    }

    cTextureCombiner given;
    installRaceFrame();
    {
        cRace race(1);
        race.init(&given);
        EXPECT_EQ(race.getTextureCombiner(), &given);
        EXPECT_FALSE(race.ownsTextureCombiner());
    }
    uninstallRaceFrame();
    // Still the giver's to use and destroy.
    given.split();
    given.destroy();
}
