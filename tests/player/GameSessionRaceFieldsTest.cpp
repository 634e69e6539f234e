// What the race reads of the session besides the race itself: the incoming match (a match
// interface at progress 12), the rival record, the scene helper and the new-card flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/sSessionHooks.h"

namespace {

int32_t g_progress = 0;

} // namespace

TEST(GameSessionRaceFields, AnIncomingMatchIsAMatchInterfaceAtProgress12)
{
    const sSessionHooks saved = g_sessionHooks;
    g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
    cGameSession session;
    EXPECT_FALSE(session.isIncomingMatch()) << "no match interface";
    auto* match = reinterpret_cast<cMatchInterface*>(&g_progress); // never called through
    session.setMatchInterface(match);
    for (int32_t progress : {0, 11, 13}) {
        g_progress = progress;
        EXPECT_FALSE(session.isIncomingMatch()) << progress;
    }
    g_progress = 12;
    EXPECT_TRUE(session.isIncomingMatch());
    session.setMatchInterface(nullptr);
    EXPECT_FALSE(session.isIncomingMatch());
    g_sessionHooks = saved;
}

TEST(GameSessionRaceFields, RivalRecordHelperAndNewCardAreKept)
{
    cGameSession session;
    EXPECT_EQ(session.getRivalRecord(), nullptr);
    EXPECT_EQ(session.getSceneHelper(), nullptr);
    EXPECT_FALSE(session.isNewCard());
    EXPECT_EQ(session.getPlayerCharacter(), nullptr);
    session.setNewCard(true);
    EXPECT_TRUE(session.isNewCard());
    session.initialize();
    EXPECT_NE(session.getPlayerCharacter(), nullptr);
    session.destroy();
}

// The session's options travel with the card: the manager it makes writes them into the image's
// option bytes (80 to 82) and a later session reads them back from there.
TEST(GameSessionRaceFields, TheOptionsGoToTheCardAndComeBack)
{
    cGameSession session;
    session.initialize();
    cPlayerDataManager* manager = session.getPlayerDataManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameConfig, session.getGameConfig());
    session.getGameConfig()->setRivalLevel(1);
    session.getGameConfig()->setHandlingLevel(7);
    manager->syncCardData(2);
    EXPECT_EQ(manager->image[81] >> 4, 1) << "the computer rivals' level";
    EXPECT_EQ(manager->image[80] & 0xF, 7) << "the handling level";

    cCardIF::CalcAllCRC(manager->image);
    cGameSession next;
    next.initialize();
    std::copy(std::begin(manager->image), std::end(manager->image),
              next.getPlayerDataManager()->image);
    cPlayerData record;
    ASSERT_TRUE(next.getPlayerDataManager()->applyCardData(&record));
    EXPECT_EQ(next.getGameConfig()->getRivalLevel(), 1u);
    EXPECT_EQ(next.getGameConfig()->getHandlingLevel(), 7u);
    next.destroy();
    session.destroy();
}

// The marks the manager sets land in the session that made it: a cheat penalty's update byte and
// flag bit (which withholds the play's cheat recovery), a merge's server-flag bit and, with the
// card newer than the server, the update byte; a session made anew is wired anew.
TEST(GameSessionRaceFields, TheManagersMarksReachTheSession)
{
    cGameSession session;
    session.initialize();
    cPlayerDataManager* manager = session.getPlayerDataManager();
    ASSERT_NE(manager, nullptr);
    session.setFlags(cGameSession::FLAG_ONLINE_MATCHING);
    ASSERT_TRUE(session.earnsCheatRecovery());
    ASSERT_FALSE(session.isRecordUpdateNeeded());
    EXPECT_EQ(manager->applyCheatPenalty(2), 0);
    EXPECT_TRUE(session.isRecordUpdateNeeded());
    EXPECT_EQ(session.getFlags(),
              cGameSession::FLAG_ONLINE_MATCHING | cGameSession::FLAG_CHEAT_PENALTY);
    EXPECT_FALSE(session.earnsCheatRecovery()) << "a penalised play earns no recovery";

    struct Case
    {
        const char* name;
        uint8_t serverFlags;
        int32_t cardStamp;
        int32_t serverStamp;
        uint32_t wantFlags;
        bool wantUpdate;
    };
    const Case cases[] = {
        {"server flag, card newer", 0x81, 2, 1, cGameSession::FLAG_SERVER_FLAG, true},
        {"server flag, stamps equal", 0x80, 1, 1, cGameSession::FLAG_SERVER_FLAG, false},
        {"no server flag, card newer", 0x01, 3, 1, 0, true},
        {"no server flag, server newer", 0x00, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.initialize();
        manager = session.getPlayerDataManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(session.getFlags(), 0u);
        EXPECT_FALSE(session.isRecordUpdateNeeded());
        manager->server.serverFlags = c.serverFlags;
        manager->cardStamp = c.cardStamp;
        manager->serverStamp = c.serverStamp;
        EXPECT_EQ(manager->mergePlayerData(cPlayerDataManager::MERGE_SERVER, false, false), 1);
        EXPECT_EQ(session.getFlags(), c.wantFlags);
        EXPECT_EQ(session.isRecordUpdateNeeded(), c.wantUpdate);
        EXPECT_EQ(session.getPlayer()->data.serverFlags, c.serverFlags & 0x7F);
    }
    session.destroy();
}
