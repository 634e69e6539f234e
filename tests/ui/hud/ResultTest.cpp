// The result layouts on the game's generated layout: texts, points, the advantage format and the
// online variant's avatar-point gauge.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/math/sMath.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/race/cVeloResult.h"
#include "ui/race/cVeloResultVIRA.h"

namespace {

using hudtest::layerPattern;
using hudtest::text;
using screentest::GameLayoutScope;

TEST(ResultFormat, AdvantageIsRightAlignedInEightCharacters)
{
    // The number is rounded to one decimal and padded to eight characters before " m". The width
    // is a minimum: 123456789 has no exact float, becomes 123456792 and prints all its eleven
    // characters.
    const std::pair<float, const char*> cases[] = {
        {12.34f, "    12.3 m"}, {-1234.56f, " -1234.6 m"}, {0.0f, "     0.0 m"},
        {123456789.0f, "123456792.0 m"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        cVeloResult::formatAdvantage(c.first, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.second);
    }
    // Six bytes leave room for five characters and the terminator, far fewer than 1.0e30 needs in
    // full.
    char small[6];
    cVeloResult::formatAdvantage(1.0e30f, small, sizeof small);
    EXPECT_EQ(std::string(small).size(), 5u) << "cut to its buffer";
}

class ResultTest : public ::testing::Test
{
protected:
    void TearDown() override { result.destroy(); }
    GameLayoutScope scope;
    cVeloResult result;
};

TEST_F(ResultTest, StoryVariantTextsAndPoints)
{
    // The mode picks the layout: 2 creates the vira variant and 4 the net one, while 3 creates
    // neither. The setters work on whichever exists.
    result.initialize(2);
    ASSERT_NE(result.vira, nullptr);
    EXPECT_EQ(result.net, nullptr);
    ASSERT_NE(result.background, nullptr);
    EXPECT_TRUE(result.vira->visible);
    GameLayoutScope::frame();
    struct Case
    {
        long result;
        const char* shown;
    };
    // The modes pass 1 for a won race, 0 for a lost one, 2 for a retirement.
    for (const Case& c : {Case{1, "WIN"}, Case{0, "LOSE"}, Case{2, "RETIRE"}, Case{5, "RETIRE"}}) {
        result.setResult(c.result);
        // In this variant the result and time mode texts are read after a tick. A step of 0
        // refreshes them without moving the animation.
        result.vira->tick(0.0f);
        EXPECT_EQ(text(*result.vira, 2), c.shown) << c.result;
    }
    result.setTimeMode(1);
    result.vira->tick(0.0f);
    EXPECT_EQ(text(*result.vira, 1), "TOTAL TIME");
    result.setTimeMode(0);
    result.vira->tick(0.0f);
    EXPECT_EQ(text(*result.vira, 1), "RACE TIME");

    // The total is limited to 0 through 999,999,999 before the commas are set, so -5 shows "0" and
    // five thousand million shows the upper limit.
    const std::pair<long, const char*> points[] = {
        {1234567, "1,234,567"}, {0, "0"}, {-5, "0"}, {5000000000L, "999,999,999"}};
    for (const auto& p : points) {
        result.setTotalPoint(p.first);
        EXPECT_EQ(text(*result.vira, 14), p.second) << p.first;
    }
    // The text codes do not follow the order of the setters: the win points go to 11 and 13, with
    // the advantage bonus between them at 12. The distinct values would reveal a swap.
    result.setWinPoint1(10);
    result.setWinPoint2(20);
    result.setAdvantageBonus(30);
    result.setBattlePoint(4000);
    EXPECT_EQ(text(*result.vira, 11), "10");
    EXPECT_EQ(text(*result.vira, 13), "20");
    EXPECT_EQ(text(*result.vira, 12), "30");
    EXPECT_EQ(text(*result.vira, 10), "4,000");
    result.setAdvantage(12.34f);
    EXPECT_EQ(text(*result.vira, 8), "    12.3 m");
    // Time index 2 lands in text 6. Index 4 is out of range and has to leave the texts alone.
    result.setTime(2, "0'31\"250");
    result.setTime(4, "ignored");
    EXPECT_EQ(text(*result.vira, 6), "0'31\"250");
    result.setNowAvatorPoint(3); // no gauge in this variant
    result.end();
    EXPECT_FALSE(result.vira->visible);
    EXPECT_EQ(result.vira->currentMomlistId(), 3u);
}

TEST_F(ResultTest, OtherModesHaveNoResultLayout)
{
    result.initialize(3);
    EXPECT_EQ(result.vira, nullptr);
    EXPECT_EQ(result.net, nullptr);
    // With neither layout present the setters and end() must do nothing, so callers need not ask
    // first which mode is running.
    result.setTotalPoint(5);
    result.setAdvantage(1.0f);
    result.end();
}

TEST_F(ResultTest, OnlineResultAndTimeModeIgnoreOtherValues)
{
    result.initialize(4);
    ASSERT_NE(result.net, nullptr);
    result.setResult(1);
    EXPECT_EQ(text(*result.net, 2), "WIN");
    result.setResult(0);
    EXPECT_EQ(text(*result.net, 2), "LOSE");
    // Unlike the story variant, which shows "RETIRE" for 5, the online one keeps its last text.
    // Its texts are also there at once, without a tick.
    result.setResult(5);
    EXPECT_EQ(text(*result.net, 2), "LOSE") << "5 leaves the result";
    result.setResult(2);
    EXPECT_EQ(text(*result.net, 2), "RETIRE");
    result.setTimeMode(1);
    EXPECT_EQ(text(*result.net, 1), "TOTAL TIME");
    result.setTimeMode(7);
    EXPECT_EQ(text(*result.net, 1), "TOTAL TIME");
}

TEST_F(ResultTest, GaugeWrapsAtTenAndStopsAtTheTarget)
{
    result.initialize(4);
    cVeloResultNET& net = *result.net;
    // The target 3 lies below the present 8, so it is taken as one round further, 3 + 10 = 13. The
    // gauge counts 9 and 10, goes on with 1, and the target drops back to 3.
    result.setNowAvatorPoint(8);
    result.setTgtAvatorPoint(3);
    EXPECT_EQ(net.targetPoints, 13);
    std::vector<int32_t> shown;
    int frames = 0;
    // The limit of 400 ends the loop if the gauge never arrives. Only changes are recorded, so the
    // list holds the order of the points and not their duration.
    for (; frames < 400; ++frames) {
        const int32_t before = net.currentPoints;
        net.tick(1.0f);
        if (net.currentPoints != before)
            shown.push_back(net.currentPoints);
        if (net.currentPoints == 3 && net.targetPoints == 3 && shown.size() >= 5)
            break;
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{9, 10, 1, 2, 3}));
    // Cells count from 0, so point 3 is cell 2. It alone carries the highlight here, and cell 0,
    // reached earlier, is back on pattern 0.
    EXPECT_EQ(layerPattern(net, 21, 2), 3) << "the newly reached cell";
    EXPECT_EQ(layerPattern(net, 21, 0), 0);
    EXPECT_EQ(net.currentMomlistId(), 1u);
    // 30 frames to start, 30 more to the first point (the 62nd tick), then one every 30.
    EXPECT_EQ(frames + 1, 62 + 4 * 30);
    // A hundred further ticks cover more than three steps of 30, enough for a gauge that failed to
    // stop to move on. The highlight has to be gone by then as well.
    for (int i = 0; i < 100; ++i)
        net.tick(1.0f);
    EXPECT_EQ(net.currentPoints, 3) << "stops at the target";
    for (int layer = 0; layer < 10; ++layer)
        EXPECT_EQ(layerPattern(net, 21, uint32_t(layer)), 0);
}

TEST_F(ResultTest, TheCarDisplayWithoutARaceOrItsCourseRecordShowsNothing)
{
    // No course database and no race: the display course is made on the code of no record
    // (index 0xFF, no path files), no car is taken, and nothing counts as loaded.
    EXPECT_EQ(cVeloResult::displayCourseCode(3), 0x10000003u);
    EXPECT_EQ(cVeloResult::displayCourseCode(0x1FF), 0x100000FFu) << "one byte of index";
    result.initialize(5);
    result.initializeCar();
    ASSERT_NE(result.displayCourse, nullptr);
    EXPECT_EQ(result.carModel, nullptr);
    // The yaw is read after initializeCar() and compared as a difference, so the starting angle is
    // free to change.
    const float yaw = result.displayCar.yaw;
    for (int i = 0; i < 3; ++i) {
        result.tickCar();
        result.updateCar();
        EXPECT_FALSE(result.isCompletedLoadingCar());
        // All the per-frame calls run with a null carModel; each has to cope with a display course
        // that has no car.
        result.drawCar();
    }
    EXPECT_FLOAT_EQ(result.displayCar.yaw, yaw + 3.0f * _sMath::PI / 180.0f) << "a degree a tick";
    result.destroyCar();
    EXPECT_EQ(result.displayCourse, nullptr);
    // The course is made a second time to show that destroy() releases it too, without a
    // destroyCar() before it.
    result.initializeCar();
    result.destroy();
    EXPECT_EQ(result.displayCourse, nullptr);
}

} // namespace
