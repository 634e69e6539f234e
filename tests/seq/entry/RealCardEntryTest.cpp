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
#include "tests/seq/entry/CardSceneHarness.h"

namespace real_card_entry_test {

using E = seqUserEntry;
constexpr uint32_t kFRAME = 16;
constexpr uint32_t kUSER = 0x00ABCDEF;
constexpr uint32_t kCARD = 0x51;

int32_t noClosing()
{
    return cSystem::kCLOSE_TIME_OFF;
}

class RealCardEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        cVeloManager::get()->createMessageDialog();
        ASSERT_EQ(amBackupInit(state.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        machine->_config._nLanguage = 1;
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        daemon = std::make_unique<kesh_test::DaemonProcess>(cards.path);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &input;
        cPlayerDB::_pInstance = &db;
        monitor.setLinkUp(false);
        monitor.bStoreNotConfirmed = true;
        cNetStatMonitor::_pInstance = &monitor;
        cQuarnetWrapper::_pInstance = &wrapper;
        session = std::make_unique<cGameSession>();
        cGameSession::_pInstance = session.get();
        session->initialize();
        savedClosing = E::minutesTillClose;
        E::minutesTillClose = &noClosing;
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        for (int i = 0; i < 20000 && card->initPolling(0) != 1; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        E::minutesTillClose = savedClosing;
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        card.reset();
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        cGameSession::_pInstance = nullptr;
        session.reset();
        cQuarnetWrapper::_pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = 0;
        cSequenceManager::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
        cVeloManager::get()->disposeMessageDialog();
        layouts.reset();
    }
    // A licence card of `name` in the card folder.
    void putCard(const std::string& file, const char* name)
    {
        std::vector<uint8_t> bytes(sCardFileHeader::kFILE_SIZE, 0);
        sCardFileHeader header;
        header.cardId = kCARD;
        header.writesLeft = sCardFileHeader::kNEVER_WRITTEN; // the unit counts 165 left
        header.generation = 3;
        header.store(bytes.data());
        card_scene::writeLicence(bytes.data() + sCardFileHeader::kSIZE, kUSER, name);
        std::ofstream out(cards.file(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // One frame on the stepped clock; the daemon gets a moment to answer.
    bool frame()
    {
        screentest::GameLayoutScope::frame(kFRAME);
        manager.routine(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return manager.get(slot) != nullptr;
    }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    appmaintest::TempFolder state;
    appmaintest::TempFolder cards;
    std::unique_ptr<cSystem> machine;
    cJobThread jobs;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;
    std::unique_ptr<cGameSession> session;
    cSequenceManager manager;
    cUi input;
    card_scene::DB db;
    cNetStatMonitor monitor;
    cQuarnetWrapper wrapper;
    cJobDesc cardJob;
    int32_t slot = -1;
    int32_t (*savedClosing)() = nullptr;
};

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
