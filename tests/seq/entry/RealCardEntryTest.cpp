// The card entry against keshdaemon (a second process, a mailbox key of its own) through the real
// card interface on real job threads: the card file the test puts in the slot is taken in, read
// and played offline, and its image is the one the player record is made from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cardunit/CardFileRecord.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "seq/entry/seqUserEntry.h"
#include "tests/player/KeshDaemonProcess.h"
#include "tests/seq/entry/RealCardStage.h"

namespace real_card_entry_test {

using E = seqUserEntry;
using real_card::kCARD;
using real_card::kUSER;

class RealCardEntryTest : public real_card::Stage
{};

TEST_F(RealCardEntryTest, ACardPutInTheSlotIsTakenInReadAndPlayedOffline)
{
    ASSERT_EQ(card->unitEnabled, 1);
    putCard("racer.crd", "RACER");
    auto* entry = new seqUserEntry(&cardJob);
    slot = manager.regist(entry, -1);
    for (int i = 0; i < 600 && manager.get(slot) && entry->state != E::InsertWait; ++i)
        frame();
    ASSERT_EQ(entry->state, E::InsertWait);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(entry->state, E::InsertWait) << "no card yet";
    daemon->send("insert racer.crd");
    std::vector<int32_t> road;
    int32_t result = -100;
    for (int i = 0; i < 6000; ++i) {
        result = entry->result;
        if (!frame())
            break;
        if (road.empty() || road.back() != entry->state)
            road.push_back(entry->state);
        result = -100;
    }
    EXPECT_EQ(result, E::EXIT_CARD_PLAY);
    EXPECT_EQ(road, (std::vector<int32_t>{E::InsertWait, E::ReadCheck, E::GetUserInfo,
                                          E::DBAccessError2}));
    cPlayerDataManager& players = *session->getPlayerDataManager();
    ASSERT_NE(players.current, nullptr);
    EXPECT_EQ(players.current->userId, kUSER);
    EXPECT_EQ(players.current->cardId, kCARD) << "the id the unit reports";
    EXPECT_STREQ(players.current->name, "RACER");
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_IN_PLAY);
    EXPECT_EQ(db.count("get"), 0) << "offline: the server is not asked";
}

} // namespace real_card_entry_test
