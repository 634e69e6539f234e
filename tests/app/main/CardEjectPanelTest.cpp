// The eject panel of the session end on the game's layouts, and the bell schedule of the eject,
// on the stepped game clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/base/cTimer.h"
#include "layout/VlkMomBase.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloProgressBar.h"

namespace card_eject_panel_test {

constexpr int32_t kFRAME = 16;
constexpr uint32_t kCOUNTER_VALUE_WORD = 18; // byte 72 of a counter's record

TEST(CardEjectBells, RingAt0And1130And2260MsOneATick)
{
    // A 2500 ms eject in 16 ms ticks: a bell on the first tick at or past each 1130 ms step.
    std::vector<int32_t> rang;
    int32_t bells = 0;
    for (int32_t elapsed = 0; elapsed <= 2500; elapsed += kFRAME) {
        if (cVeloCardEject::isBellDue(elapsed, bells)) {
            rang.push_back(elapsed);
            ++bells;
        }
    }
    EXPECT_EQ(rang, (std::vector<int32_t>{0, 1136, 2272}));
    // At least one bell, however short the eject.
    EXPECT_TRUE(cVeloCardEject::isBellDue(0, 0));
    EXPECT_FALSE(cVeloCardEject::isBellDue(1129, 1));
    EXPECT_TRUE(cVeloCardEject::isBellDue(1130, 1));
    EXPECT_TRUE(cVeloCardEject::isBellDue(2260, 2));
}

class CardEjectPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { layouts = std::make_unique<screentest::GameLayoutScope>(); }
    void TearDown() override
    {
        destroyEffect(panel);
        layouts.reset();
    }
    uint32_t shownCount() const
    {
        const _vlkMomBase* mom =
            panel->getMomOfKind(cVeloCardEject::kCOUNT_COUNTER, cVeloEffect::kID_COUNTER_DRAW);
        return mom ? mom->param().u32(kCOUNTER_VALUE_WORD) : 0xFFFFFFFFu;
    }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    cVeloCardEject* panel = nullptr;
};

TEST_F(CardEjectPanelTest, TheCountShowsOnlyWithNineOrFewerWritesLeft)
{
    struct Row
    {
        int left;
        bool shown;
    };
    const Row rows[] = {{-1, false}, {0, true}, {9, true}, {10, false}, {200, false}};
    for (const Row& row : rows) {
        panel = new cVeloCardEject;
        panel->open(row.left);
        ASSERT_EQ(panel->registered, 1) << "the panel's layout did not start";
        EXPECT_EQ(panel->visible, 1);
        EXPECT_EQ(panel->showCount, row.shown) << row.left;
        if (row.shown) {
            EXPECT_EQ(shownCount(), uint32_t(row.left));
        }
        EXPECT_EQ(panel->closingTime, cVeloCardEject::kNO_TIME);
        destroyEffect(panel);
    }
}

TEST_F(CardEjectPanelTest, ClosingTakesOneSecondAndKeepsTheCount)
{
    panel = new cVeloCardEject;
    panel->open(3);
    EXPECT_FALSE(panel->isClosed(cTimer::now()));
    const int32_t closedAt = cTimer::now();
    panel->close(closedAt);
    EXPECT_EQ(shownCount(), 3u);
    EXPECT_FALSE(panel->isClosed(closedAt + cVeloCardEject::kCLOSE_MS - 1));
    EXPECT_TRUE(panel->isClosed(closedAt + cVeloCardEject::kCLOSE_MS));
}

} // namespace card_eject_panel_test

namespace progress_bar_test {

// The print's bar on the game's layouts: layer 1's width is the authored width times the share
// done, 0.01 at 0 % or less and 1 above 100 %.
TEST(ProgressBarTest, LayerOnesWidthFollowsThePercentage)
{
    screentest::GameLayoutScope layouts;
    auto* bar = new cVeloProgressBar;
    bar->open();
    ASSERT_EQ(bar->registered, 1) << "the bar's layout did not start";
    ASSERT_GT(bar->fullWidth, 0.0f);
    struct Row
    {
        int percent;
        float share;
    };
    const Row rows[] = {{-5, 0.01f}, {0, 0.01f}, {1, 0.01f}, {37, 0.37f},
                        {100, 1.0f}, {101, 1.0f}, {1000, 1.0f}};
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(cVeloProgressBar::fraction(row.percent), row.share) << row.percent;
        bar->setPercent(row.percent);
        float u = 0.0f, v = 0.0f, w = 0.0f, h = 0.0f;
        ASSERT_TRUE(bar->getLayerDrawUVWH(cVeloProgressBar::kBAR_CODE, cVeloProgressBar::kBAR_LAYER,
                                          u, v, w, h));
        EXPECT_FLOAT_EQ(w, row.share * bar->fullWidth) << row.percent;
    }
    destroyEffect(bar);
}

} // namespace progress_bar_test
