// The battle start screens (the in-shop versus's trunk 4 and the online battle's trunk 6 of
// "RAC010_pre_l") hold every module the start writes for both drivers: the player's block on
// codes 100 to 111, the opponent's on 200 to 211.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"

namespace {

using screentest::GameLayoutScope;
using screentest::Language;

// Two languages, two trunks and two drivers give eight blocks. Each setter's return value is
// checked, so a failure names the language, trunk, block and part.
TEST(BattleStartLayout, BothDriversBlocksReachTheirModules)
{
    GameLayoutScope scope;
    for (const bool japanese : {true, false}) {
        // The language is in place before the effect is built and outlives it, so the layout is
        // loaded and written under one language.
        const Language language(japanese);
        for (const long trunk : {4L, 6L}) {
            SCOPED_TRACE(std::string(japanese ? "JP" : "EN") + " trunk " + std::to_string(trunk));
            screentest::NoSetterMiss noMiss;
            cVeloEffect start(VELO_GAMEPATH("RAC010_pre_l"));
            start.initialize(trunk);
            ASSERT_TRUE(start.loaded);
            for (const long base : {100L, 200L}) {
                SCOPED_TRACE(base);
                EXPECT_TRUE(start.setOlfText(base + 0, "PLAYER", false)) << "name";
                EXPECT_TRUE(start.setOlfText(base + 1, "TEAM", false)) << "team";
                EXPECT_TRUE(start.setOlfText(base + 2, "SHOP", false)) << "store";
                // A null texture is enough for the picture modules, since only the setter's result
                // is tested and nothing is drawn.
                EXPECT_TRUE(start.setPrimitiveDrawTexture(base + 3, nullptr, false)) << "sticker";
                EXPECT_TRUE(start.setPrimitiveDrawTexture(base + 4, nullptr, false)) << "avatar";
                // The four counters are codes 105 to 108 for the player and 205 to 208 for the
                // opponent. Code base + 9 is not written here.
                for (long counter = base + 5; counter <= base + 8; ++counter)
                    EXPECT_TRUE(start.setCounterDraw(counter, 12)) << counter;
                EXPECT_TRUE(start.setPatternList(base + 10, 0, 3, false)) << "emblem";
                EXPECT_TRUE(start.setLayerDraw(base + 11, 0, 0, false)) << "top class";
                EXPECT_TRUE(start.setLayerDrawEnable(base + 11, true)) << "top class";
            }
            // The effect is destroyed inside the loop, before the next trunk or language is set
            // up.
            start.destroy();
        }
    }
}

} // namespace
