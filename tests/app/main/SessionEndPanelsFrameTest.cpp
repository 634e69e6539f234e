// The session end's panels in the real application frame on the generated layouts, read back
// from the window: the eject panel's lists and its count's branch by the writes left, and the
// temporary password panel's lists and counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/base/cTimer.h"
#include "layout/VlkMomBase.h"
#include "tests/app/main/RealFrameFixture.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloIssuePasswd.h"

namespace sessionendframe {

using realframe::shownFrame;

constexpr uint32_t kCOUNTER_VALUE_WORD = 18; // byte 72 of a counter's record

class SessionEndPanelsFrameTest : public realframe::RealFrameTest
{
protected:
    void TearDown() override
    {
        destroyEffect(eject);
        destroyEffect(password);
        RealFrameTest::TearDown();
    }

    cVeloCardEject* eject = nullptr;
    cVeloIssuePasswd* password = nullptr;
};

// The card's panel shows its open list; the count's branch shows only with 9 or fewer writes
// left. Closing puts both on their closing lists.
TEST_F(SessionEndPanelsFrameTest, TheEjectPanelShowsTheCountOnlyWithNineOrFewerWritesLeft)
{
    const char* const stem = cVeloCardEject::kSTEM;
    const long trunk = cVeloCardEject::kTRUNK;
    struct Row
    {
        int left;
        bool count;
    };
    const Row rows[] = {{-1, false}, {0, true}, {9, true}, {10, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left);
        eject = new cVeloCardEject;
        eject->open(row.left);
        ASSERT_EQ(eject->registered, 1) << "the panel's layout did not start";
        frames(32);
        const std::vector<uint32_t> open = shownFrame();
        EXPECT_TRUE(shows(open, stem, uint32_t(trunk), 0, 0, 0)) << "the card's open list";
        EXPECT_EQ(shows(open, stem, uint32_t(trunk), 1, 0, 1), row.count) << "the count";
        eject->close(cTimer::now());
        frames(32);
        const std::vector<uint32_t> closing = shownFrame();
        EXPECT_TRUE(shows(closing, stem, uint32_t(trunk), 0, 0, 1)) << "the card's closing list";
        EXPECT_FALSE(shows(closing, stem, uint32_t(trunk), 0, 0, 0));
        EXPECT_EQ(shows(closing, stem, uint32_t(trunk), 1, 0, 3), row.count)
            << "the count's closing list";
        EXPECT_FALSE(shows(closing, stem, uint32_t(trunk), 1, 0, 1));
        destroyEffect(eject);
        frames(32);
        EXPECT_FALSE(shows(shownFrame(), stem, uint32_t(trunk), 0, 0, 1)) << "gone";
    }
}

// The password panel shows on its open list with the four digits in its counter's record (the
// generated layouts' counters carry no digit pictures, so the value is read from the record the
// counter draws from); switching to list 1 plays the close.
TEST_F(SessionEndPanelsFrameTest, ThePasswordPanelShowsItsFourDigitsAndCloses)
{
    password = new cVeloIssuePasswd;
    password->initialize(cVeloIssuePasswd::kTRUNK);
    ASSERT_EQ(password->registered, 1) << "the panel's layout did not start";
    showEffect(password, true);
    for (long value : {1000L, 4821L, 9999L}) {
        EXPECT_TRUE(password->setCounterDraw(cVeloIssuePasswd::kPASSWORD_COUNTER, value));
        frames(32);
        const _vlkMomBase* mom = password->getMomOfKind(cVeloIssuePasswd::kPASSWORD_COUNTER,
                                                        cVeloEffect::kID_COUNTER_DRAW);
        ASSERT_NE(mom, nullptr);
        EXPECT_EQ(mom->param().u32(kCOUNTER_VALUE_WORD), uint32_t(value));
        EXPECT_TRUE(shows(shownFrame(), cVeloIssuePasswd::kSTEM, 0, 0, 0, 0)) << "the open list";
    }
    password->swapMomlist(0, 0, 1, 1);
    frames(32);
    const std::vector<uint32_t> closing = shownFrame();
    EXPECT_TRUE(shows(closing, cVeloIssuePasswd::kSTEM, 0, 0, 0, 1)) << "the closing list";
    EXPECT_FALSE(shows(closing, cVeloIssuePasswd::kSTEM, 0, 0, 0, 0));
}

} // namespace sessionendframe
