// The game session's cheat counters on the card's flag word, and its races through the race
// hooks (a fake race here), with the battle result they leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cRival.h"
#include "player/database/cGameDB.h"

namespace game_session_counters_test {

// Counts the flag-word writes.
class CountingCard : public cCardIF
{
public:
    // Counts requests only: the override never touches the job, so a test can tell a step that
    // asked for a write from one that changed just the word in memory.
    int writes = 0;
    void reqWriteCheatCounter(cJobDesc*) override { ++writes; }
};

// With an empty prepare() nothing is loaded, so the session sees exactly the settings the fixture
// puts in.
class TestGameDB : public cGameDB
{
public:
    void prepare() override {}
};

// Puts a counting card, a machine and a settings database behind the global pointers, so that a
// real cGameSession runs on objects each test can inspect.
class Counters : public ::testing::Test
{
protected:
    CountingCard card;
    cGameSession session;
    cSystem machine;
    cSystem* savedMachine = nullptr;
    TestGameDB db;

    void SetUp() override
    {
        cCardIF::pInstance = &card;
        machine.getBookKeeping()->attach(nullptr, &machine.getMutex());
        // The machine pointer is the one global put back to its earlier value in TearDown; the
        // card and the database pointers are set to null there.
        savedMachine = cSystem::_pInstance;
        cSystem::_pInstance = &machine;
        db.setting = std::make_unique<sGameSetting>();
        // The two amounts differ on purpose: one completed recovery takes 2 off the disconnects
        // and 1 off the power-offs, so swapped settings would show.
        db.setting->wanDisconnectCounterRecover = 2;
        db.setting->powerOffCounterRecover = 1;
        cGameDB::_pInstance = &db;
        session.initialize();
    }
    void TearDown() override
    {
        // The fixture's members die with it, so no global may keep pointing at them once the test
        // ends.
        cCardIF::pInstance = nullptr;
        cSystem::_pInstance = savedMachine;
        cGameDB::_pInstance = nullptr;
    }
    // Recover r, disconnects w, power-offs p, over other bits that must stay.
    static uint32_t word(uint32_t r, uint32_t w, uint32_t p)
    {
        // Recover takes bits 16 to 18, disconnects 19 to 23 and power-offs 24 to 27. Nothing is
        // masked, so r may be at most 7, w 31 and p 15, or they spill into the next field. word(3,
        // 5, 0) is 0xC02BA5A5. Bits 28 and 29 start at zero.
        return 0xC000A5A5u | r << 16 | w << 19 | p << 24;
    }
};

TEST_F(Counters, StepsStopAtTheirLimitsAndKeepTheOtherBits)
{
    // Each counter is tried at its limits and one step inside them. The last row keeps the
    // neighbouring fields full, so a carry or borrow across a field's edge would change them: 9
    // power-offs become 8 while 7 and 31 stay.
    const struct
    {
        uint32_t before;
        int (cGameSession::*op)(cJobDesc*);
        uint32_t after;
    } cases[] = {
        {word(0, 31, 0), &cGameSession::reqIncrementWanDisconnectCheatCounter, word(0, 31, 0)},
        {word(0, 30, 0), &cGameSession::reqIncrementWanDisconnectCheatCounter, word(0, 31, 0)},
        {word(0, 0, 0), &cGameSession::reqDecrementWanDisconnectCheatCounter, word(0, 0, 0)},
        {word(3, 5, 0), &cGameSession::reqDecrementWanDisconnectCheatCounter, word(3, 4, 0)},
        {word(0, 0, 0), &cGameSession::reqDecrementPowerOffCheatCounter, word(0, 0, 0)},
        {word(0, 0, 14), &cGameSession::reqIncrementPowerOffCheatCounter, word(0, 0, 15)},
        {word(0, 0, 15), &cGameSession::reqIncrementPowerOffCheatCounter, word(0, 0, 15)},
        {word(7, 31, 9), &cGameSession::reqDecrementPowerOffCheatCounter, word(7, 31, 8)},
    };
    int writes = 0;
    for (const auto& c : cases) {
        card.flagWord = c.before;
        cJobDesc job;
        EXPECT_EQ((session.*c.op)(&job), 1);
        EXPECT_EQ(card.flagWord, c.after) << std::hex << c.before;
        // A step that is already at its limit still asks for the write, so the expected count
        // rises on every row.
        EXPECT_EQ(card.writes, ++writes) << "each ends with the flag-word write";
        EXPECT_EQ((session.*c.op)(nullptr), 0) << "a null job does nothing";
        EXPECT_EQ(card.writes, writes);
    }
    // Power-off steps go to the bookkeeping's counter 1 as well.
    cJobDesc job;
    // The rows above have already moved this counter, so the check compares with its value just
    // before the step. The card's own counter is at 8 here, clear of its limit.
    const uint16_t before = machine.getBookKeeping()->getCheatCounter1();
    session.reqIncrementPowerOffCheatCounter(&job);
    EXPECT_EQ(machine.getBookKeeping()->getCheatCounter1(), before + 1);
}

TEST_F(Counters, TheRecoverCounterRisesTowardsTheRecoverCount)
{
    // The result is the larger of the counter and the recover count, with the count capped at 7 to
    // fit three bits: a count of 10 gives 7, while a counter of 5 with a count of 3 stays 5.
    const struct
    {
        uint8_t count;
        uint32_t counter;
        uint32_t after;
    } cases[] = {{3, 0, 3}, {3, 5, 5}, {10, 0, 7}, {3, 2, 3}, {0, 4, 4}};
    for (const auto& c : cases) {
        session.getPlayer()->data.recoverCount = c.count;
        card.flagWord = word(c.counter, 6, 2);
        session.resetRecoverCounter();
        EXPECT_EQ(cGameSession::recoverCounter(card.flagWord), c.after)
            << int(c.count) << " from " << c.counter;
        // Masks out the three recover bits and compares all the others.
        EXPECT_EQ(card.flagWord & ~(7u << 16), word(0, 6, 2)) << "nothing else changes";
    }
    EXPECT_EQ(card.writes, 0) << "no write";
}

TEST_F(Counters, ARecoverStepAtZeroForgivesAndRefills)
{
    // The refill value: a recover counter that reaches zero starts again from 4.
    session.getPlayer()->data.recoverCount = 4;
    cJobDesc job;
    card.flagWord = word(2, 5, 3);
    session.reqRecoverCardCheatCounter(&job);
    // From 2 the counter only drops to 1; nothing is forgiven until it reaches zero.
    EXPECT_EQ(card.flagWord, word(1, 5, 3));
    session.reqRecoverCardCheatCounter(&job);
    EXPECT_EQ(card.flagWord, word(4, 3, 2)) << "two disconnects and one power-off forgiven";
    // One disconnect is fewer than the two a recovery takes off, and the power-offs are already
    // zero, so both subtractions must clamp instead of wrapping.
    card.flagWord = word(1, 1, 0);
    session.reqRecoverCardCheatCounter(&job);
    EXPECT_EQ(card.flagWord, word(4, 0, 0)) << "stops at 0";

    card.flagWord = word(1, 20, 9);
    EXPECT_EQ(session.reqAllClearCardCheatCounter(&job), 1);
    // The bits above the power-off field are zero in word(), so adding 1 << 28 reads as a count of
    // one there.
    EXPECT_EQ(card.flagWord, word(4, 0, 0) + (1u << 28)) << "cleared, refilled, one conviction";
    // Three recover steps and one clear, each with a single write.
    EXPECT_EQ(card.writes, 4);
}

// ---- Races ----

struct FakeRace
{
    // Must stay the first member: the create hook fills it through FakeRace{code}. The start
    // values of actor and driven are ones no hook call passes, so an untouched field can be told
    // from one set to 0 or false.
    long courseCode;
    int32_t actor = -7;
    int driven = -1;
    int32_t endCode = 0;
    int32_t rank = 0;
};
// Races alive now, not races ever made. It is global because the hook lambdas capture nothing.
int g_races = 0;

// Replaces the race hooks with ones that work on a FakeRace behind an opaque cRace pointer. The
// pointer is only ever cast back, never used as a real cRace.
class Races : public ::testing::Test
{
protected:
    cGameSession session;
    sGameSessionRaceHooks saved;

    static FakeRace* fake(cRace* race) { return reinterpret_cast<FakeRace*>(race); }

    void SetUp() override
    {
        saved = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            ++g_races;
            return reinterpret_cast<cRace*>(new FakeRace{code});
        };
        g_gameSessionRaceHooks.destroy = [](cRace* r) {
            --g_races;
            delete fake(r);
        };
        g_gameSessionRaceHooks.setPlayerActorIndex = [](cRace* r, int32_t i) { fake(r)->actor = i; };
        g_gameSessionRaceHooks.setPlayerDriven = [](cRace* r, bool d) { fake(r)->driven = d; };
        g_gameSessionRaceHooks.getEndCode = [](const cRace* r) {
            return reinterpret_cast<const FakeRace*>(r)->endCode;
        };
        g_gameSessionRaceHooks.getCourseCode = [](const cRace* r) {
            return uint32_t(reinterpret_cast<const FakeRace*>(r)->courseCode);
        };
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace* r, int32_t) {
            return reinterpret_cast<const FakeRace*>(r)->rank;
        };
        session.initialize();
        // A non-zero index separates the modes that pass the session's own index on (1) from those
        // that give the race 0.
        session.setPlayerActorIndex(1);
    }
    void TearDown() override
    {
        // Must come before the hooks are restored, since a fake race can only be deleted by the
        // fake destroy hook.
        session.destroy();
        EXPECT_EQ(g_races, 0) << "every race made was destroyed";
        g_gameSessionRaceHooks = saved;
    }
};

TEST_F(Races, EachModeMakesItsOpponentAndTellsTheRace)
{
    const struct
    {
        cGameSession::SESSION_MODE mode;
        int opponentKind; // 0 none, else the character kind; -1 unchanged
        int32_t actor;    // -7 untouched
        int driven;
    } cases[] = {
        {cGameSession::SESSION_MODE_TEST, 0, 0, 1},
        {cGameSession::SESSION_MODE_TIME_ATTACK, 0, 0, 1},
        {cGameSession::SESSION_MODE_STORY, cCharacter::KIND_RIVAL, 0, 1},
        {cGameSession::SESSION_MODE_STORE_VERSUS, cCharacter::KIND_PLAYER, 1, 1},
        {cGameSession::SESSION_MODE_ONLINE_BATTLE, cCharacter::KIND_PLAYER, 1, 1},
        {cGameSession::SESSION_MODE_GHOST_REPLAY, 0, 0, 0},
        {cGameSession::SESSION_MODE_7, -1, -7, 0},
        {cGameSession::SESSION_MODE_LIVE_VIEW, -1, 1, 0},
        {cGameSession::SESSION_MODE_DEMO, 0, 0, 0},
        {cGameSession::SESSION_MODE_STORY_ENDING, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        session.destroyRace();
        // Set after destroyRace(), which clears the opponent. Starting from a rival shows whether
        // a mode removes, replaces or keeps the opponent.
        session.setOpponent(new cRival());
        ASSERT_TRUE(session.createRace(0x12, c.mode, cGameSession::GAME_OPTION_NONE, nullptr));
        EXPECT_EQ(session.getMode(), c.mode);
        FakeRace* race = fake(session.getRace());
        EXPECT_EQ(race->courseCode, 0x12);
        EXPECT_EQ(race->actor, c.actor);
        EXPECT_EQ(race->driven, c.driven);
        if (c.opponentKind == 0) {
            EXPECT_EQ(session.getOpponent(), nullptr);
        } else if (c.opponentKind > 0) {
            ASSERT_NE(session.getOpponent(), nullptr);
            EXPECT_EQ(session.getOpponent()->kind, c.opponentKind);
        } else {
            ASSERT_NE(session.getOpponent(), nullptr);
            EXPECT_EQ(session.getOpponent()->kind, cCharacter::KIND_RIVAL) << "unchanged";
        }
        EXPECT_EQ(g_races, 1);
    }
    session.destroyRace();
    EXPECT_EQ(session.getRace(), nullptr);
    EXPECT_EQ(session.getOpponent(), nullptr);

    // Without hooks no race is made.
    g_gameSessionRaceHooks.create = nullptr;
    EXPECT_FALSE(session.createRace(1, cGameSession::SESSION_MODE_TEST,
                                    cGameSession::GAME_OPTION_NONE, nullptr));
}

TEST_F(Races, ABattleLeavesItsResult)
{
    cPlayer* player = session.getPlayer();
    // Fills the name to its last usable byte, the longest input for the copy into the result.
    std::memset(player->data.name, 'N', sizeof player->data.name - 1);
    player->data.name[sizeof player->data.name - 1] = '\0';
    player->data.userId = 42;
    player->data.teamId = 7;
    ASSERT_TRUE(session.createRace(0x10000003, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                   cGameSession::GAME_OPTION_NONE, nullptr));
    // The cast holds because this mode makes a cPlayer opponent. The id has to be set after
    // createRace(), which replaces the opponent.
    static_cast<cPlayer*>(session.getOpponent())->data.userId = 99;
    fake(session.getRace())->rank = 0;
    session.updateRaceResult();
    const cGameSession::sBattleResult& r = session.getBattleResult();
    EXPECT_EQ(r.courseCode, 0x10000003u);
    EXPECT_EQ(r.inShop, 0);
    EXPECT_EQ(r.lost, 0);
    EXPECT_EQ(r.player.userId, 42);
    EXPECT_EQ(r.player.teamId, 7);
    EXPECT_EQ(r.opponent.userId, 99);
    EXPECT_LE(std::strlen(r.player.name), 31u);

    fake(session.getRace())->rank = 1;
    session.updateRaceResult();
    EXPECT_EQ(session.getBattleResult().lost, 1);
    // The rank is still 1 here, so it is the end code alone that empties the result, wiping the
    // loss recorded just before.
    fake(session.getRace())->endCode = 2;
    session.updateRaceResult();
    EXPECT_TRUE(session.getBattleResult().isEmpty());
    EXPECT_EQ(session.getBattleResult().courseCode, cGameSession::sBattleResult::kEMPTY_COURSE);

    // Not a battle: no result.
    ASSERT_TRUE(session.createRace(3, cGameSession::SESSION_MODE_TIME_ATTACK,
                                   cGameSession::GAME_OPTION_NONE, nullptr));
    session.updateRaceResult();
    EXPECT_TRUE(session.getBattleResult().isEmpty());

    // A race set from outside is not the session's to destroy.
    FakeRace outside{5};
    // Releases the session's own race first, so that only the borrowed one is in place when
    // destroy() runs.
    session.destroyRace();
    session.setRace(reinterpret_cast<cRace*>(&outside));
    // Passing this race to the destroy hook would delete a stack object and take g_races to -1,
    // which TearDown checks. TearDown also calls destroy() a second time.
    session.destroy();
    EXPECT_EQ(outside.courseCode, 5);
}

} // namespace game_session_counters_test
