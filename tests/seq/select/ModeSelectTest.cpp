/*
 * Checks the rules of the game mode choice without drawing: first the table of offered rows, then
 * whole runs judged by cursor, next state, exit code and sound cues. The runs read their
 * conditions and the pending challenge from two globals, so each test of a run sets both before it
 * builds a ModeSelectRun, whose constructor already plays the first frame. Changing a global later
 * in a run imitates a card or a paired cabinet that goes away between the offer and the decision.
 */
#include <gtest/gtest.h>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "seq/select/seqGameModeSelect.h"

namespace {

using C = seqGameModeSelect::sConditions;

C allUp()
{
    C c;
    c.timeAttack = c.japanese = c.card = c.linkUp = c.storeSeen = c.storeReady = true;
    c.authorised = c.dbServer = c.matchServer = c.pairReady = true;
    return c;
}

// The hooks take no arguments, so a test reaches them through these globals. Their values outlast
// a test and have to be set anew in the next.
C g_conditions;
bool g_incoming = false;
C readTestConditions()
{
    return g_conditions;
}
bool readIncoming()
{
    return g_incoming;
}

// Steps the sequence through tick and update only, so no layout is needed and the menu is followed
// through its list and cues.
struct ModeSelectRun
{
    seqGameModeSelect seq;
    cUi ui;
    uint32_t clock = 100000;

    explicit ModeSelectRun(int32_t option) : seq(option)
    {
        cUi::pInstance = &ui;
        cTimer::advanceFrame(clock);
        seq.readConditions = &readTestConditions;
        seq.incomingMatch = &readIncoming;
        // Runs only after both hooks are in place, since from here on the sequence may call them.
        frame();
    }
    ~ModeSelectRun() { cUi::pInstance = nullptr; }

    // One 60 Hz frame (17 ms) with the given edges.
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        ui._ulTrigger = 0;
    }
    // Frames until the choice is open and input is accepted.
    void open()
    {
        while (seq.state != seqGameModeSelect::STATE_CHOICE)
            frame();
        // 32 frames are 544 ms, enough to pass the 500 ms in which keys are ignored.
        for (int i = 0; i < 32; ++i)
            frame();
    }
    // The default of 4000 frames is 68 s, well beyond the 20 s limit, so a run without keys still
    // ends by itself. The result is returned even if the bound is hit first.
    int32_t runOut(int limit = 4000)
    {
        for (int i = 0; i < limit && seq.life != cSequence::LIFE_DEAD; ++i)
            frame();
        return seq.result;
    }
};

} // namespace

// Story is offered in every case. Time attack follows its own flag, online battle falls with the
// language, card, match server or link, and in-shop battle with the pair or link.
TEST(GameModeOffers, ByOptionLanguageCardAndNetwork)
{
    struct Case
    {
        const char* what;
        int32_t option;
        C c;
        int32_t expected[4];
    };
    C english = allUp();
    english.japanese = false;
    C noCard = allUp();
    noCard.card = false;
    C noMatch = allUp();
    noMatch.matchServer = false;
    C noPair = allUp();
    noPair.pairReady = false;
    C noTa = allUp();
    noTa.timeAttack = false;
    C linkDown = allUp();
    linkDown.linkUp = false;
    // The rules add up: option 3 closes both battle rows and noTa closes row 1, so the last case
    // leaves only story, {1, 0, 0, 0}.
    const Case cases[] = {
        {"everything up", 0, allUp(), {1, 1, 1, 1}},
        {"English cabinet", 0, english, {1, 1, 0, 1}},
        {"no card", 0, noCard, {1, 1, 0, 1}},
        {"match server down", 0, noMatch, {1, 1, 0, 1}},
        {"no paired cabinet", 0, noPair, {1, 1, 1, 0}},
        {"time attack off", 0, noTa, {1, 0, 1, 1}},
        {"link down", 0, linkDown, {1, 1, 0, 0}},
        {"in-shop return", 1, allUp(), {1, 1, 0, 0}},
        {"online return", 2, allUp(), {1, 1, 0, 0}},
        {"in-shop other return", 3, noTa, {1, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        int32_t offered[4];
        seqGameModeSelect::decideOffers(k.option, k.c, offered);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(offered[r], k.expected[r]) << k.what << " row " << r;
    }
}

TEST(GameModeSelect, ExitCodesByChoice)
{
    g_conditions = allUp();
    g_incoming = false;
    // Rows 0..3 reached by DOWN presses, each result the row's code.
    for (int32_t downs = 0; downs < 4; ++downs) {
        // A fresh run for each row, as a sequence that has ended cannot choose again. Two DOWN
        // presses, for example, decide row 2 and give 4.
        ModeSelectRun run(0);
        run.open();
        for (int32_t i = 0; i < downs; ++i)
            run.frame(cUi::KEY_DOWN);
        run.frame(cUi::KEY_START);
        EXPECT_EQ(run.runOut(), 2 + downs) << downs;
        EXPECT_TRUE(run.seq.cues.contains("SE:KETTEI_NORM"));
        EXPECT_TRUE(run.seq.cues.contains("SONG:SELECT02"));
    }
}

TEST(GameModeSelect, KeysIgnoredForHalfASecondAndTimeOutDecides)
{
    g_conditions = allUp();
    g_incoming = false;
    ModeSelectRun run(0);
    while (run.seq.state != seqGameModeSelect::STATE_CHOICE)
        run.frame();
    // 500 ms after the menu opens: 29 frames of 17 ms are 493 ms.
    for (int i = 0; i < 28; ++i)
        run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.seq.list->getCursor(), 0);
    EXPECT_EQ(run.seq.nextState, seqGameModeSelect::STATE_CHOICE);
    // With the 28 frames above these two make 30, or 510 ms, so the next DOWN is the first one
    // accepted.
    run.frame();
    run.frame();
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.seq.list->getCursor(), 1);
    // No key: the 20 s limit decides time attack (result 3), with six warning rings.
    EXPECT_EQ(run.runOut(), 3);
    // Counts the cues one by one, because contains() could not tell six rings from one.
    int rings = 0;
    for (const std::string& c : run.seq.cues.cues)
        rings += c == "SE:TIME_ALEAT_LIGHT";
    EXPECT_EQ(rings, 6);
}

TEST(GameModeSelect, RefusedOnlineChoiceReturnsToStoryForGood)
{
    g_conditions = allUp();
    g_incoming = false;
    ModeSelectRun run(0);
    run.open();
    g_conditions.card = false; // the card went between the offer and the decision
    run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_DOWN);
    ASSERT_EQ(run.seq.list->getCursor(), 2);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqGameModeSelect::STATE_NEED_CARD);
    EXPECT_TRUE(run.seq.cues.contains("SE:CANCEL_ADX"));
    // START closes the message without waiting for its 3 s. The cursor then returns to story and
    // row 2 stays disabled.
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqGameModeSelect::STATE_CHOICE);
    EXPECT_EQ(run.seq.list->getCursor(), 0);
    EXPECT_FALSE(run.seq.list->getItem(2)->enable);
    for (int i = 0; i < 3; ++i) {
        run.frame(cUi::KEY_DOWN);
        EXPECT_NE(run.seq.list->getCursor(), 2);
    }
    // In-shop versus gone too: refused silently, cursor back on story.
    g_conditions.pairReady = false;
    // Presses DOWN until row 3 is reached, so the test does not depend on the row where the loop
    // above stopped.
    while (run.seq.list->getCursor() != 3)
        run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.list->getCursor(), 0);
    EXPECT_FALSE(run.seq.list->getItem(3)->enable);
    EXPECT_EQ(run.seq.nextState, seqGameModeSelect::STATE_CHOICE);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.runOut(), 2);
}

TEST(GameModeSelect, OpponentChallengeEndsWithEightOnReturnsOnly)
{
    g_conditions = allUp();
    g_incoming = false;
    ModeSelectRun run(1);
    // The first frame has already run in the constructor, so a return has had its chance to start
    // the song and did not.
    EXPECT_FALSE(run.seq.cues.contains("SONG:SELECT02"));
    run.open();
    EXPECT_EQ(run.seq.brightness[2], 0.0f);
    EXPECT_EQ(run.seq.brightness[3], 0.0f);
    EXPECT_EQ(run.seq.brightness[1], 1.0f);
    g_incoming = true;
    run.frame();
    EXPECT_EQ(run.seq.nextState, seqGameModeSelect::STATE_OPPONENT);
    EXPECT_EQ(run.runOut(), 8);
    EXPECT_TRUE(run.seq.cues.contains("SE:RIVAL_FOUND"));

    // The challenge is still pending here, yet option 0 stays in the choice: only returns from a
    // versus mode react to it.
    ModeSelectRun first(0);
    first.open();
    first.frame();
    EXPECT_EQ(first.seq.nextState, seqGameModeSelect::STATE_CHOICE);
    g_incoming = false;
}
