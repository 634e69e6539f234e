// The time-attack result's speech balloons: their places, the text look, the English font size
// that fits the longer line, and the fades of the opened balloon and the others.
#include <gtest/gtest.h>

#include <string>

#include "engine/system/sSystem.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/sOlfFont.h"
#include "ui/race/cVeloResultTABalloon.h"

namespace {

TEST(ResultBalloon, EnglishFontSizeFitsTheLongerLine)
{
    struct Case
    {
        const char* label;
        size_t first, second;
        bool nullSecond;
        int32_t size;
    };
    // The expected sizes agree with 868 divided by the longer length, rounded down and capped at
    // 14: 868 / 62 is exactly 14, 868 / 63 gives 13, 868 / 100 gives 8, and 869 bytes give 0. The
    // empty rows must not divide by zero, and a null second line counts as empty.
    const Case cases[] = {
        {"100 bytes", 100, 3, false, 8}, {"the second longer", 3, 100, false, 8},
        {"62 bytes", 62, 0, false, 14},  {"63 bytes", 63, 0, false, 13},
        {"868 bytes", 868, 0, false, 1}, {"869 bytes", 869, 0, false, 0},
        {"both empty", 0, 0, false, 14}, {"no second line", 10, 0, true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string a(c.first, 'a'), b(c.second, 'b');
        EXPECT_EQ(
            cVeloResultTABalloon::englishFontSize(a.c_str(), c.nullSecond ? nullptr : b.c_str()),
            c.size);
    }
}

// The scope is declared before the balloon, so it is constructed first and destroyed last;
// TearDown() releases the balloon while the layout support is still in place.
class ResultBalloonTest : public ::testing::Test
{
protected:
    void TearDown() override { balloon.terminate(); }
    screentest::GameLayoutScope scope;
    cVeloResultTABalloon balloon;
};

TEST_F(ResultBalloonTest, ThreePlacesAroundTheCentreAndTheTextsLook)
{
    balloon.initialize();
    const float w = float(_sSystem::ulWindowSizeX) / 2.0f,
                h = float(_sSystem::ulWindowSizeY) / 2.0f;
    // The places hang on the window's centre, not on fixed pixels. Balloon 1 lies 32 further in x
    // and y than balloon 0, and balloon 2 has balloon 0's x with a y smaller by 32.
    const float places[3][2] = {{w - 638, h + 206}, {w - 606, h + 238}, {w - 638, h + 174}};
    ASSERT_NE(balloon.font, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(balloon.balloons[i].x, places[i][0]);
        EXPECT_EQ(balloon.balloons[i].y, places[i][1]);
        EXPECT_EQ(balloon.balloons[i].alpha, 0);
        // The three balloons share one font object, so a size chosen when one of them opens
        // applies to the others too.
        EXPECT_EQ(balloon.balloons[i].font, balloon.font.get());
    }
    EXPECT_EQ(balloon.font->ulFlags, 0x10001u);
    EXPECT_EQ(balloon.font->ulWidth, 14u);
    EXPECT_EQ(balloon.font->ulHeight, 14u);
    for (const _sSerial::_sColor8& corner : balloon.font->aColor)
        EXPECT_EQ(corner.color, 0xff404040u);
}

TEST_F(ResultBalloonTest, TheOpenedBalloonFadesInAndTheOthersOut)
{
    balloon.initialize();
    balloon.openBalloon(0, "first", "");
    // At 31 a tick the fade needs nine ticks to reach 254, so twenty leave the balloon fully shown
    // and at rest.
    for (int t = 0; t < 20; ++t)
        balloon.tick();
    EXPECT_EQ(balloon.balloons[0].alpha, 254);
    balloon.openBalloon(2, "said", "again");
    EXPECT_EQ(balloon.balloons[0].line1, nullptr) << "the others lose their lines";
    EXPECT_EQ(balloon.balloons[0].speed, -31);
    // Balloon 1 was never opened but gets the closing speed as well; its alpha has to stay at 0
    // and not wrap below it.
    EXPECT_EQ(balloon.balloons[1].speed, -31);
    EXPECT_EQ(balloon.balloons[2].speed, 31);
    EXPECT_STREQ(balloon.balloons[2].line2, "again");
    // The alpha is held at its ends and must not wrap in its byte: 248 + 31 would be 279 and stops
    // at 254, while 6 - 31 would be -25 and stops at 0. The repeated last value checks that it
    // stays there.
    const uint8_t opened[] = {31, 62, 93, 124, 155, 186, 217, 248, 254, 254};
    const uint8_t closed[] = {223, 192, 161, 130, 99, 68, 37, 6, 0, 0};
    for (size_t t = 0; t < sizeof opened; ++t) {
        balloon.tick();
        EXPECT_EQ(balloon.balloons[2].alpha, opened[t]) << t;
        EXPECT_EQ(balloon.balloons[0].alpha, closed[t]) << t;
        EXPECT_EQ(balloon.balloons[1].alpha, 0) << t;
    }
    EXPECT_EQ(balloon.balloons[2].speed, 0) << "at rest at 254";
    EXPECT_EQ(balloon.balloons[0].speed, 0) << "at rest at 0";

    // Balloon 2 was opened last, so its kept line shows that a refused index neither writes a line
    // nor closes the open balloon.
    balloon.openBalloon(3, "nobody", "");
    balloon.openBalloon(-1, "nobody", "");
    EXPECT_STREQ(balloon.balloons[2].line1, "said") << "an index outside 0 to 2 is ignored";
}

TEST_F(ResultBalloonTest, TheEnglishFontShrinksForALongLineTheJapaneseKeepsIts14)
{
    const std::string hundred(100, 'x');
    {
        screentest::Language japanese(true);
        balloon.initialize();
        balloon.openBalloon(1, hundred.c_str(), "");
        EXPECT_EQ(balloon.font->ulWidth, 14u);
    }
    screentest::Language english(false);
    // The balloon is initialized again in English, so the size of 8 comes from this opening and
    // owes nothing to the Japanese one.
    balloon.initialize();
    balloon.openBalloon(1, hundred.c_str(), "");
    EXPECT_EQ(balloon.font->ulWidth, 8u);
    EXPECT_EQ(balloon.font->ulHeight, 8u);
    // The size is worked out anew at each opening; a short text after a long one has to bring back
    // 14 and not keep the shrunken 8.
    balloon.openBalloon(1, "", "");
    EXPECT_EQ(balloon.font->ulWidth, 14u) << "both lines empty";
}

} // namespace
