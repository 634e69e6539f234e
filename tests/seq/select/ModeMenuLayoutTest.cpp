// The mode choice drives its menu on the generated "S220_mode_m" layout.
#include <gtest/gtest.h>

#include "cabinet/cUi.h"
#include "seq/select/seqGameModeSelect.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/ShownTexts.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloOpInst.h"

namespace {

// Sets ten flags by hand, which lets a run with option 0 offer all four rows. The helpers below
// copy this value and clear a single flag, so a changed result can be put down to that flag.
seqGameModeSelect::sConditions everythingUp()
{
    seqGameModeSelect::sConditions c;
    c.timeAttack = c.japanese = c.card = c.linkUp = c.storeSeen = c.storeReady = true;
    c.authorised = c.dbServer = c.matchServer = c.pairReady = true;
    return c;
}

// Swapped in only after the menu has opened, so row 2 is already on offer when the card goes
// missing.
seqGameModeSelect::sConditions cardGone()
{
    seqGameModeSelect::sConditions c = everythingUp();
    c.card = false;
    return c;
}

// Answers yes on every poll, so a challenge is pending from the moment a test hooks this in.
bool challenged()
{
    return true;
}

// Runs the sequence on the loaded layout, frame by frame. Members are destroyed in reverse order,
// so seq goes before the ui and the layout scope it ran on; keep that order when adding members.
struct MenuRun
{
    screentest::NoSetterMiss noMiss;
    screentest::GameLayoutScope scope;
    cUi ui;
    seqGameModeSelect seq;
    // Continues from the shared timer's present value, so time does not jump back when one run
    // follows another in the same process.
    uint32_t clock = uint32_t(cTimer::_nFrameTime);

    explicit MenuRun(int32_t option) : seq(option)
    {
        cUi::pInstance = &ui;
        seq.readConditions = &everythingUp;
        seq.incomingMatch = nullptr;
    }
    ~MenuRun() { cUi::pInstance = nullptr; }
    // One frame of 17 ms. Time and keys are set before the tick reads them, and the layout manager
    // comes after the draw so that it works on what the sequence set in this frame. Clearing the
    // trigger at the end makes each key an edge of one frame.
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        seq.stubDraw(nullptr);
        screentest::GameLayoutScope::frame(0);
        ui._ulTrigger = 0;
    }
    // Frames until ms have passed or the sequence ended.
    void runFor(uint32_t ms)
    {
        // Time passes in whole frames, so the span is rounded up: 5000 ms take 295 frames, which
        // is 5015 ms.
        for (uint32_t t = 0; t < ms && seq.life != cSequence::LIFE_DEAD; t += 17)
            frame();
    }
    const cVeloTimeLeft* timeLeft() const { return seq.timeLeft.display; }
    static cVeloMessageDialog* dialog() { return cVeloManager::get()->messageDialog; }
    // Waits for the choice and then 32 more frames, 544 ms, to get past the first 500 ms in which
    // the menu ignores keys. A key sent sooner would be lost.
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
    const std::vector<shown_texts::Shown> lines = shown_texts::shownOf(run.seq.guide.panel->getMom(3));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].text, "プレイするゲームモードを選んでください。") << "pool text 10";
    EXPECT_STREQ(lines[1].text, "時間切れになるとカーソルの項目に決まります。") << "pool text 30";
    // Decides row 1. The exit code is 2 plus the row, hence the result 3 below.
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.menu->panel->currentMomlistId(), 4u) << "the decided look";
    EXPECT_EQ(run.seq.guide.panel->currentMomlistId(), 3u);
    EXPECT_EQ(run.seq.guide.panel->titleNumber, 10);
    // Bounded to 200 frames, 3.4 s, so a sequence that does not end fails the checks below and
    // does not hang the test.
    for (int i = 0; i < 200 && run.seq.life != cSequence::LIFE_DEAD; ++i)
        run.frame();
    EXPECT_EQ(run.seq.result, 3);
    EXPECT_EQ(run.seq.menu, nullptr) << "released on exit";
}

// Losing the link is enough to withdraw both battle rows, while story and time attack stay on
// offer.
seqGameModeSelect::sConditions noBattles()
{
    seqGameModeSelect::sConditions c = everythingUp();
    c.linkUp = false;
    return c;
}

// The brightness of each row reaches its panel and its name: 1.0 offered, 0.2 not; a return from
// a versus mode draws the battle rows with 0.
TEST(ModeMenuLayout, TheRowsNotOfferedAreDrawnDimmed)
{
    // Both cases run under the same conditions and differ only in the option, so it is the option
    // that takes rows 2 and 3 from 0.2 down to 0.
    const struct
    {
        const char* name;
        int32_t option;
        float alpha[4];
    } cases[] = {
        {"no network: the battles not offered", 0, {1.0f, 1.0f, 0.2f, 0.2f}},
        {"a return from the online battle", 2, {1.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run(c.option);
        run.seq.readConditions = &noBattles;
        run.open();
        ASSERT_NE(run.seq.menu, nullptr);
        ASSERT_NE(run.seq.menu->panel, nullptr);
        for (int row = 0; row < 4; ++row) {
            // The float comparison is exact, so the brightness has to arrive unchanged; a scaling
            // step on the way could make 0.2 miss.
            EXPECT_EQ(run.seq.menu->panel->panelAlpha[row], c.alpha[row]) << "row " << row;
            // The names have consecutive codes from kNAME_CODE. The cast yields null for a module
            // of another kind, so the assertion must come before tint is read.
            const auto* name = dynamic_cast<const _vlmOlfDraw*>(
                run.seq.menu->panel->getMom(cGameMode::kNAME_CODE + row));
            ASSERT_NE(name, nullptr) << "row " << row;
            EXPECT_EQ(name->tint[3], c.alpha[row]) << "row " << row << "'s name";
        }
    }
}

TEST(ModeMenuLayout, AReturnFromAVersusModeShowsTheModeChangeBase)
{
    MenuRun run(2);
    run.open();
    ASSERT_NE(run.seq.menu, nullptr);
    EXPECT_EQ(run.seq.menu->baseState, cVeloGameMode::BASE_MODE_CHANGE);
}

// The countdown shows the 20 s limit with its 6 red seconds, falls with the clock and stands at
// 0 when the limit decides.
TEST(ModeMenuLayout, TheCountdownShowsTheLimit)
{
    MenuRun run(0);
    run.frame();
    ASSERT_NE(run.timeLeft(), nullptr) << "made hidden when the sequence starts";
    EXPECT_FALSE(run.timeLeft()->visible);
    while (run.seq.state != seqGameModeSelect::STATE_CHOICE)
        run.frame();
    run.frame();
    EXPECT_TRUE(run.timeLeft()->visible);
    EXPECT_EQ(run.timeLeft()->shownSeconds, 20);
    EXPECT_EQ(run.timeLeft()->warningSeconds, 6);
    // The 295 frames leave a little under 15 s, and 15 is expected: a second that has begun to run
    // still counts in full.
    run.runFor(5000);
    EXPECT_EQ(run.timeLeft()->shownSeconds, 15);
    // Stops on the frame that asks for the next state, before the switch itself, to catch the
    // display at 0.
    while (run.seq.state == seqGameModeSelect::STATE_CHOICE && run.seq.nextState == run.seq.state)
        run.frame();
    EXPECT_EQ(run.timeLeft()->shownSeconds, 0) << "the limit decided";
    // Input starts 500 ms after the menu opens and the deadline lies 20000 ms after the same
    // moment, which leaves 19500 ms between the two.
    EXPECT_EQ(run.seq.limit.deadline - run.seq.inputStart, 20000 - 500);
}

// Online battle chosen without a card: the kind-0 message that it needs one, a 3 s limit on
// screen; Start, the gas pedal or the 3 s close it and the choice comes back with 20 s.
TEST(ModeMenuLayout, OnlineBattleWithoutACardShowsTheNeedCardMessage)
{
    screentest::Language english(false);
    struct Case
    {
        const char* what;
        uint32_t key; // 0: the 3 s run out
        int32_t atLeastMs;
    };
    for (const Case& c : {Case{"Start", cUi::KEY_START, 0}, Case{"the gas pedal", cUi::KEY_GAS, 0},
                          Case{"three seconds", 0u, 3000}}) {
        SCOPED_TRACE(c.what);
        MenuRun run(0);
        cVeloManager::get()->createMessageDialog();
        run.open();
        // Has to come after open(): without a card from the start, row 2 would not be offered and
        // DOWN would pass over it.
        run.seq.readConditions = &cardGone;
        run.frame(cUi::KEY_DOWN);
        run.frame(cUi::KEY_DOWN);
        run.frame(cUi::KEY_START);
        // START only sets nextState; the state itself follows one frame later.
        run.frame();
        ASSERT_EQ(run.seq.state, seqGameModeSelect::STATE_NEED_CARD);
        const cVeloMessageDialog* d = MenuRun::dialog();
        EXPECT_TRUE(d->isStart());
        EXPECT_EQ(d->kind, 0);
        EXPECT_STREQ(d->title, "   $x[14]Torvane license card is required for online battle$x");
        EXPECT_EQ(run.timeLeft()->shownSeconds, 3);
        EXPECT_TRUE(run.timeLeft()->visible);
        const int32_t opened = cTimer::now();
        if (c.key)
            run.frame(c.key);
        while (run.seq.state == seqGameModeSelect::STATE_NEED_CARD && cTimer::now() - opened < 5000)
            run.frame();
        EXPECT_GE(cTimer::now() - opened, c.atLeastMs);
        // The 100 ms of slack are a little under six frames. A key must therefore close the
        // message almost at once, and the limit must end it between 3000 and 3100 ms.
        EXPECT_LE(cTimer::now() - opened, c.atLeastMs + 100);
        EXPECT_EQ(run.seq.state, seqGameModeSelect::STATE_CHOICE);
        EXPECT_EQ(d->ending, 1) << "the message closes";
        run.frame();
        EXPECT_EQ(run.timeLeft()->shownSeconds, 20);
        EXPECT_EQ(run.seq.list->getCursor(), 0);
        // The choice is already back while the message is still closing, so its end is checked
        // only after a further 36 frames, 612 ms.
        run.runFor(600);
        EXPECT_TRUE(d->isEnd());
    }
}

// An opponent's challenge on a return from a versus mode: the kind-2 message that one was found,
// the countdown hidden; the message closes after 3 s and exit 8 follows once it has closed.
TEST(ModeMenuLayout, AChallengeShowsFoundOpponentAndEndsWithEight)
{
    screentest::Language english(false);
    MenuRun run(1);
    cVeloManager::get()->createMessageDialog();
    run.open();
    run.seq.incomingMatch = &challenged;
    // The first frame notices the challenge and sets nextState, the second enters the state.
    run.frame();
    run.frame();
    ASSERT_EQ(run.seq.state, seqGameModeSelect::STATE_OPPONENT);
    const cVeloMessageDialog* d = MenuRun::dialog();
    EXPECT_TRUE(d->isStart());
    EXPECT_EQ(d->kind, 2);
    EXPECT_STREQ(d->title, "Found a opponent.");
    EXPECT_FALSE(run.timeLeft()->visible) << "no countdown over the message";
    const int32_t found = cTimer::now();
    // Ends on the first frame at or past 2900 ms, which is 171 frames or 2907 ms, still short of
    // the 3 s.
    while (run.seq.life != cSequence::LIFE_DEAD && cTimer::now() - found < 2900)
        run.frame();
    EXPECT_NE(run.seq.life, cSequence::LIFE_DEAD) << "the message stays for its 3 s";
    EXPECT_EQ(d->ending, 0);
    while (run.seq.life != cSequence::LIFE_DEAD && cTimer::now() - found < 6000)
        run.frame();
    EXPECT_EQ(run.seq.result, 8);
    // The closing time adds to the 3 s because the sequence waits for the message to finish
    // closing.
    EXPECT_GE(cTimer::now() - found, 3000 + cVeloMessageDialog::kCLOSE_MS);
    EXPECT_LE(cTimer::now() - found, 3000 + cVeloMessageDialog::kCLOSE_MS + 100);
    EXPECT_TRUE(d->isEnd());
}

// The message taken down by someone else (the dialog destroyed) does not hold the sequence: the
// 3 s still end it with exit 8.
TEST(ModeMenuLayout, AChallengeEndsAfterThreeSecondsWhenItsMessageIsGone)
{
    MenuRun run(3);
    cVeloManager::get()->createMessageDialog();
    run.open();
    run.seq.incomingMatch = &challenged;
    run.frame();
    run.frame();
    ASSERT_EQ(run.seq.state, seqGameModeSelect::STATE_OPPONENT);
    // Destroyed only once the state is entered, so the sequence loses a message that it has
    // already opened.
    MenuRun::dialog()->destroy();
    const int32_t found = cTimer::now();
    while (run.seq.life != cSequence::LIFE_DEAD && cTimer::now() - found < 6000)
        run.frame();
    EXPECT_EQ(run.seq.result, 8);
    // No closing time is added here, unlike in the test above. The bounds allow one frame less and
    // two frames more than 3 s.
    EXPECT_GE(cTimer::now() - found, 3000 - 17);
    EXPECT_LE(cTimer::now() - found, 3000 + 2 * 17);
}
