// The mode choice drives its menu on the generated "S220_mode_m" layout.
#include <gtest/gtest.h>

#include "cabinet/cUi.h"
#include "seq/select/seqGameModeSelect.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloOpInst.h"

namespace {

seqGameModeSelect::sConditions everythingUp()
{
    seqGameModeSelect::sConditions c;
    c.timeAttack = c.japanese = c.card = c.linkUp = c.storeSeen = c.storeReady = true;
    c.authorised = c.dbServer = c.matchServer = c.pairReady = true;
    return c;
}

struct MenuRun
{
    screentest::GameLayoutScope scope;
    cUi ui;
    seqGameModeSelect seq;
    uint32_t clock = uint32_t(cTimer::_nFrameTime);

    explicit MenuRun(int32_t option) : seq(option)
    {
        cUi::pInstance = &ui;
        seq.readConditions = &everythingUp;
        seq.incomingMatch = nullptr;
    }
    ~MenuRun() { cUi::pInstance = nullptr; }
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        ui._ulTrigger = 0;
    }
    void open()
    {
        while (seq.state != seqGameModeSelect::STATE_CHOICE)
            frame();
        for (int i = 0; i < 32; ++i)
            frame();
    }
};

} // namespace

TEST(ModeMenuLayout, TheMenuFollowsTheListAndShowsTheDecision)
{
    MenuRun run(0);
    run.open();
    ASSERT_NE(run.seq.menu, nullptr) << "the menu is made on the loaded layout";
    ASSERT_NE(run.seq.menu->panel, nullptr);
    EXPECT_EQ(run.seq.menu->panel->cursor, 0);
    run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.seq.menu->panel->cursor, 2);
    run.frame(cUi::KEY_UP);
    EXPECT_EQ(run.seq.menu->panel->cursor, 1);
    ASSERT_NE(run.seq.guide.panel, nullptr) << "the button guide is made on Common_basic_m";
    EXPECT_EQ(run.seq.guide.panel->currentMomlistId(), 0u);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.menu->panel->currentMomlistId(), 4u) << "the decided look";
    EXPECT_EQ(run.seq.guide.panel->currentMomlistId(), 3u);
    EXPECT_EQ(run.seq.guide.panel->titleNumber, 10);
    for (int i = 0; i < 200 && run.seq.life != cSequence::LIFE_DEAD; ++i)
        run.frame();
    EXPECT_EQ(run.seq.result, 3);
    EXPECT_EQ(run.seq.menu, nullptr) << "released on exit";
}

TEST(ModeMenuLayout, AReturnFromAVersusModeShowsTheModeChangeBase)
{
    MenuRun run(2);
    run.open();
    ASSERT_NE(run.seq.menu, nullptr);
    EXPECT_EQ(run.seq.menu->baseState, cVeloGameMode::BASE_MODE_CHANGE);
}
