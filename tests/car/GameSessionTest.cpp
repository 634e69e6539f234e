// The game session as the cars read it: its start, its options, the opponent it owns and the
// matching counters.
#include <gtest/gtest.h>

#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "tests/car/ActorFakes.h"

namespace gamesession_test {
namespace {

// Before initialize() the player, config, race and match interface are all null, so callers have
// to check them. An actor index of -1 stands for none.
TEST(GameSession, ConstructionClearsAndMakesNothing)
{
    cGameSession session;
    EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_NONE);
    EXPECT_EQ(session.getOption(), cGameSession::GAME_OPTION_NONE);
    EXPECT_EQ(session.getFlags(), 0u);
    EXPECT_EQ(session.getPlayerActorIndex(), -1);
    EXPECT_EQ(session.getPlayer(), nullptr);
    EXPECT_EQ(session.getGameConfig(), nullptr);
    EXPECT_EQ(session.getRace(), nullptr);
    EXPECT_EQ(session.getMatchInterface(), nullptr);
    EXPECT_EQ(session.getRetryCount(), 0);
    EXPECT_EQ(session.getStageRound(), 0u);
}

TEST(GameSession, InitializeMakesThePlayerAndTheOptions)
{
    cGameSession session;
    // Set beforehand so that the checks after initialize() show it clears them.
    session.setMode(cGameSession::SESSION_MODE_STORE_VERSUS);
    session.setPlayerActorIndex(1);
    session.initialize();
    EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_NONE);
    EXPECT_EQ(session.getPlayerActorIndex(), -1);
    ASSERT_NE(session.getPlayer(), nullptr);
    ASSERT_NE(session.getGameConfig(), nullptr);
    EXPECT_NE(session.getPlayerDataManager(), nullptr);
    EXPECT_EQ(session.getGameConfig()->getHandlingLevel(), 4u);
    // A second start replaces everything without leaking (the sanitizer checks).
    session.setOpponent(new actortest::FakeDriver);
    session.initialize();
    EXPECT_EQ(session.getOpponent(), nullptr);
    ASSERT_NE(session.getPlayer(), nullptr);
}

TEST(GameSession, TheStageRoundIsTheHighNibbleOfByteOne)
{
    cGameSession session;
    // 0xA7 has the high nibble 0xA, which is 10; the low 7 must not leak in. 0xF0 gives 15, the
    // largest round the field can hold.
    session.getStageRecord()[1] = 0xA7;
    EXPECT_EQ(session.getStageRound(), 10u);
    session.getStageRecord()[1] = 0xF0;
    EXPECT_EQ(session.getStageRound(), 15u);
}

TEST(GameSession, ANewOpponentReplacesTheOld)
{
    cGameSession session;
    auto* first = new actortest::FakeDriver;
    // The session takes ownership of the raw pointer, so the test never deletes it. That is why
    // setting the same opponent twice must not free it.
    session.setOpponent(first);
    session.setOpponent(first); // the same one stays
    EXPECT_EQ(session.getOpponent(), first);
    session.setOpponent(new actortest::FakeDriver);
    // Only checked for null: the first driver is gone, and the new one could even have received
    // its address.
    EXPECT_NE(session.getOpponent(), nullptr);
}

// The counting call returns true while the loss could still be counted, including the one that
// reaches the limit. The third background loss and the fifth foreground loss are refused, so
// rematching ends one call before the first false.
TEST(GameSession, RematchingEndsAtTheSecondBackgroundOrFourthForegroundLoss)
{
    cGameSession session;
    EXPECT_TRUE(session.isEnableRematching());
    EXPECT_TRUE(session.incMatchingLostCounterBackground());
    EXPECT_TRUE(session.isEnableRematching());
    EXPECT_TRUE(session.incMatchingLostCounterBackground());
    EXPECT_FALSE(session.isEnableRematching()) << "second background loss";
    EXPECT_FALSE(session.incMatchingLostCounterBackground());

    // The foreground count needs a reset session, since the background losses alone already forbid
    // a rematch.
    session.resetMatchingLostCounter();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(session.incMatchingLostCounterForeground());
        EXPECT_TRUE(session.isEnableRematching()) << i;
    }
    EXPECT_TRUE(session.incMatchingLostCounterForeground());
    EXPECT_FALSE(session.isEnableRematching()) << "fourth foreground loss";
    EXPECT_FALSE(session.incMatchingLostCounterForeground());
}

} // namespace
} // namespace gamesession_test
