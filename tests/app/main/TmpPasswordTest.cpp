// The temporary web password's question and panel on the game's layouts, the message dialog of
// the layout manager and keys set by the test each frame on the stepped game clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "app/base/cTimer.h"
#include "app/main/TmpPasswordScreens.h"
#include "cabinet/cUi.h"
#include "player/cPlayerDataManager.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloIssuePasswd.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace tmp_password_test {

// Drives TmpPasswordScreens frame by frame on a clock the test moves itself, so that limits of 10
// and 15 seconds can be checked to within one 16 ms frame. The rule tests call the static rule,
// the password draw and the player data manager directly. The fixture tests go through frame(),
// which ticks either the question or the panel. A step of 0 starts a screen, the tick moves it on
// through the reference it is given, and step 2 is the panel closing. Lamps, selecter and dialog
// are read back through statics and the layout manager.
constexpr int32_t kFRAME = 16;
// A limit of n seconds shows n for its first whole second and runs out after n * 1000 + 999 ms.
constexpr int32_t limitMs(int32_t seconds)
{
    return seconds * 1000 + 999;
}

// gtest builds a new fixture for each test, so step starts at 0 and players with no password
// issued. The statics of cUi and the layout manager's dialog outlive the fixture, which is why
// TearDown has to put them back.
class TmpPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        cVeloManager::get()->createMessageDialog();
        cUi::pInstance = &input;
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        screens.players = &players;
    }
    void TearDown() override
    {
        // The screens go first, while the dialog and the layouts they draw with still exist; the
        // rest follows in the reverse of SetUp's order.
        screens.dispose();
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        cVeloManager::get()->disposeMessageDialog();
        layouts.reset();
    }
    // One frame: the clock moved on, the keys pressed this frame, the screen's tick, its draw and
    // the layout manager's pass. Whether the screen is over.
    bool frame(bool query, uint32_t pressed = 0)
    {
        // The same mask goes into trigger and status, so a key counts as pressed and held for this
        // one frame; the next call without keys lets it go.
        input._ulTrigger = pressed;
        input._ulStatus = pressed;
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + uint32_t(kFRAME));
        const bool over = query ? screens.tickQuery(step) : screens.tickShow(step);
        screens.draw();
        cVeloManager::update();
        return over;
    }
    // Frames without keys until the screen is over; the game-clock time it took from start.
    int32_t runOut(bool query, int32_t start, int limit = 2000)
    {
        // 2000 frames are 32 s of game time, well past the panel's 15 s limit. A screen that does
        // not end gives -1, which fails the callers' lower bounds.
        for (int i = 0; i < limit; ++i)
            if (frame(query))
                return cTimer::now() - start;
        return -1;
    }
    cVeloMessageDialog& dialog() { return *cVeloManager::get()->messageDialog; }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    cUi input;
    cPlayerDataManager players;
    TmpPasswordScreens screens;
    int32_t step = 0;
};

TEST(TmpPasswordRules, TheQuestionIsAskedBelowTheMemberLimitOrForAReissue)
{
    struct Row
    {
        uint32_t status;
        bool asked;
    };
    // The rows fit one rule: asked when the value is below 0x20000000 or has bit 0x08000000 set.
    // 0xF7FFFFFF has every bit but that one and is not asked, so no other bit can stand in for it.
    const Row rows[] = {
        {0x00000000u, true},  {0x1FFFFFFFu, true},  {0x20000000u, false},
        {0x28000000u, true},  {0x30000000u, false}, {0x37FFFFFFu, false},
        {0x38000000u, true},  {0xF7FFFFFFu, false}, {0xFFFFFFFFu, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TmpPasswordScreens::wanted(row.status), row.asked) << std::hex << row.status;
}

TEST(TmpPasswordRules, PasswordsHaveFourDigitsAndSpreadEvenly)
{
    constexpr int kDRAWS = 20000;
    std::set<int32_t> seen;
    double sum = 0.0;
    for (int i = 0; i < kDRAWS; ++i) {
        const int32_t p = TmpPasswordScreens::drawPassword();
        ASSERT_GE(p, 1000);
        ASSERT_LE(p, 9999);
        seen.insert(p);
        sum += p;
    }
    // Uniform over 9000 values: mean 5499.5 (sd of the mean about 18); about 8020 distinct.
    EXPECT_NEAR(sum / kDRAWS, 5499.5, 150.0);
    // A draw from too few values could still have the right mean, and this count catches it. The
    // mean's tolerance of 150 is about eight of its standard deviations, so chance alone hardly
    // fails it.
    EXPECT_GT(seen.size(), 7500u);
}

TEST(TmpPasswordRules, TheManagerKeepsThePasswordWithinFourDigitsAndMarksItIssued)
{
    cPlayerDataManager manager;
    EXPECT_EQ(manager.tempPasswordSet, 0);
    manager.setTempPassword(4321);
    EXPECT_EQ(manager.tempPassword, 4321);
    EXPECT_EQ(manager.tempPasswordSet, 1);
    // Out-of-range values are clamped, not refused: 12345 becomes 9999 and -7 becomes 0. The lower
    // bound here is 0, although drawPassword itself starts at 1000.
    manager.setTempPassword(12345);
    EXPECT_EQ(manager.tempPassword, 9999);
    manager.setTempPassword(-7);
    EXPECT_EQ(manager.tempPassword, 0);
}

TEST_F(TmpPasswordTest, TheTenSecondLimitAnswersNoAndIssuesNothing)
{
    screens.memberStatus = 0;
    // The clock as the first frame will see it, which is when the question opens; taking the time
    // now would make the limit look one frame longer.
    const int32_t start = cTimer::now() + kFRAME;
    ASSERT_FALSE(frame(true));
    EXPECT_EQ(step, 1);
    ASSERT_NE(TmpPasswordScreens::selecter, nullptr);
    EXPECT_EQ(TmpPasswordScreens::selecter->getSize(), 2);
    // The cursor starts on "いいえ", so a player who touches nothing has answered no when the time
    // runs out.
    EXPECT_EQ(TmpPasswordScreens::selecter->getCursor(), YNSelecter::kNO);
    EXPECT_STREQ(TmpPasswordScreens::selecter->getItem(0)->label, "はい");
    EXPECT_STREQ(TmpPasswordScreens::selecter->getItem(1)->label, "いいえ");
    EXPECT_EQ(cUi::lightPatternMask[0], 0xC080u);
    EXPECT_EQ(dialog().kind, 6);
    EXPECT_STREQ(dialog().title, rscDialogMessages::issuepasswd1().japanese[0]);
    ASSERT_NE(screens.timeLimit, nullptr);
    EXPECT_EQ(screens.timeLimit->visible, 1);

    // The close begins on the first frame past the 10 s limit and the screen is over once it has closed.
    int32_t closeBegan = -1;
    int32_t over = -1;
    for (int i = 0; i < 1000 && over < 0; ++i) {
        if (frame(true))
            over = cTimer::now() - start;
        if (closeBegan < 0 && dialog().ending)
            closeBegan = cTimer::now() - start;
    }
    // Frames fall on multiples of 16 ms from start. The limit is 10999 ms, so the first frame past
    // it is the 688th, at 11008 ms, inside the one-frame window checked here.
    EXPECT_GT(closeBegan, limitMs(10));
    EXPECT_LE(closeBegan, limitMs(10) + kFRAME);
    EXPECT_GE(over, closeBegan + cVeloMessageDialog::kCLOSE_MS);
    EXPECT_LE(over, closeBegan + cVeloMessageDialog::kCLOSE_MS + 2 * kFRAME);
    EXPECT_EQ(screens.password, 0);
    EXPECT_EQ(players.tempPasswordSet, 0);
    EXPECT_EQ(TmpPasswordScreens::selecter, nullptr);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_EQ(screens.timeLimit->visible, 0);
}

TEST_F(TmpPasswordTest, AReissueAsksWithItsOwnWording)
{
    // Not below the member limit, but with the reissue bit set, so the title comes from
    // issuepasswd0 and not from issuepasswd1.
    screens.memberStatus = 0x28000000u;
    frame(true);
    EXPECT_STREQ(dialog().title, rscDialogMessages::issuepasswd0().japanese[0]);
}

TEST_F(TmpPasswordTest, AMovePastAnEndOnlySetsTheAnswerAgain)
{
    frame(true);
    // On "いいえ", right stays there and still calls setNo.
    dialog().choice = cVeloMessageDialog::YES;
    frame(true, cUi::KEY_RIGHT_SELECT);
    EXPECT_EQ(TmpPasswordScreens::selecter->getCursor(), YNSelecter::kNO);
    // The choice was put to YES by hand before the key, so NO can only come from the screen
    // setting it again. Without that step the check would pass on the value left from before.
    EXPECT_EQ(dialog().choice, cVeloMessageDialog::NO);
    // Left moves to "はい".
    frame(true, cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(TmpPasswordScreens::selecter->getCursor(), YNSelecter::kYES);
    EXPECT_EQ(dialog().choice, cVeloMessageDialog::YES);
    // On "はい", left stays there and still calls setYes.
    dialog().choice = cVeloMessageDialog::NO;
    frame(true, cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(TmpPasswordScreens::selecter->getCursor(), YNSelecter::kYES);
    EXPECT_EQ(dialog().choice, cVeloMessageDialog::YES);
    EXPECT_FALSE(dialog().ending);
}

TEST_F(TmpPasswordTest, YesByEachKeyIssuesAFourDigitPasswordForTheUpdate)
{
    const uint32_t keys[] = {cUi::KEY_START, cUi::KEY_GAS};
    for (uint32_t key : keys) {
        // A manager for each key: with a shared one, the second key would find tempPasswordSet
        // already 1 from the first.
        cPlayerDataManager fresh;
        screens.players = &fresh;
        step = 0;
        frame(true);
        frame(true, cUi::KEY_LEFT_SELECT);
        frame(true, key);
        EXPECT_TRUE(dialog().ending) << key;
        EXPECT_EQ(screens.timeLimit->visible, 0);
        ASSERT_GE(runOut(true, cTimer::now()), 0) << key;
        EXPECT_GE(screens.password, 1000) << key;
        EXPECT_LE(screens.password, 9999) << key;
        EXPECT_EQ(fresh.tempPassword, screens.password) << key;
        EXPECT_EQ(fresh.tempPasswordSet, 1) << key;
        screens.players = &players;
    }
}

TEST_F(TmpPasswordTest, ThePanelShowsThePasswordUntilStartThenClosesInOneSecond)
{
    screens.password = 4321;
    frame(false);
    EXPECT_EQ(step, 1);
    ASSERT_NE(screens.panel, nullptr);
    EXPECT_EQ(screens.panel->visible, 1);
    EXPECT_EQ(screens.panel->registered, 1) << "the panel's layout did not start";
    EXPECT_TRUE(screens.panel->setCounterDraw(cVeloIssuePasswd::kPASSWORD_COUNTER, 4321))
        << "the panel has no password counter";
    EXPECT_EQ(dialog().kind, 5);
    EXPECT_STREQ(dialog().title, rscDialogMessages::issuedpasswd().japanese[0]);
    EXPECT_EQ(cUi::lightPatternMask[0], 0x80u);
    EXPECT_EQ(screens.timeLimit->visible, 1);
    // 320 ms without a key must leave the panel open, so that the close below is the work of
    // Start.
    for (int i = 0; i < 20; ++i)
        ASSERT_FALSE(frame(false));
    EXPECT_EQ(step, 1);
    frame(false, cUi::KEY_START);
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(dialog().ending);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_EQ(screens.timeLimit->visible, 0);
    // Measured from closedAt, the moment the close began, and not from the frame now. The window
    // checked is one frame wide, so the panel must end on the first frame at or past
    // kPANEL_CLOSE_MS.
    const int32_t took = runOut(false, screens.closedAt);
    EXPECT_GE(took, TmpPasswordScreens::kPANEL_CLOSE_MS);
    EXPECT_LT(took, TmpPasswordScreens::kPANEL_CLOSE_MS + kFRAME);
    EXPECT_EQ(screens.panel, nullptr);
}

TEST_F(TmpPasswordTest, ThePanelClosesByItselfAfterFifteenSeconds)
{
    screens.password = 1000;
    const int32_t start = cTimer::now() + kFRAME;
    frame(false);
    int32_t closing = -1;
    for (int i = 0; i < 2000 && closing < 0; ++i) {
        frame(false);
        if (step == 2)
            closing = cTimer::now() - start;
    }
    // The limit is 15999 ms, so the close begins on the frame at 16000 ms. Had it not begun within
    // the loop, closing would still be -1 and fail here.
    EXPECT_GT(closing, limitMs(15));
    EXPECT_LE(closing, limitMs(15) + kFRAME);
    EXPECT_GE(runOut(false, screens.closedAt), TmpPasswordScreens::kPANEL_CLOSE_MS);
}

} // namespace tmp_password_test
