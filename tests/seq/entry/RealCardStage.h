#pragma once
// The card scenes against keshdaemon (a second process, a mailbox key of its own) through the
// real card interface on real job threads: the game's layouts on the stepped game clock, the
// machine services with their backup in a folder of their own, the card folder the daemon serves
// and the session the scenes fill. The database client is the card stage's scripted one with
// the link down, unless a test installs another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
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

namespace real_card {

constexpr uint32_t kFRAME = 16;
constexpr uint32_t kUSER = 0x00ABCDEF;
constexpr uint32_t kCARD = 0x51;

inline int32_t noClosing()
{
    return cSystem::kCLOSE_TIME_OFF;
}

class Stage : public ::testing::Test
{
public:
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
        savedClosing = seqUserEntry::minutesTillClose;
        seqUserEntry::minutesTillClose = &real_card::noClosing;
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        for (int i = 0; i < 20000 && card->initPolling(0) != 1; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    void TearDown() override
    {
        // A scene the test left running exits now, while the layouts it holds still exist.
        if (slot >= 0)
            if (cSequence* running = manager.get(slot))
                running->kill();
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        seqUserEntry::minutesTillClose = savedClosing;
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
    // A licence card of `name` in the card folder, with the unit's count of writes left.
    void putCard(const std::string& file, const char* name,
                 uint16_t writesLeft = sCardFileHeader::kNEVER_WRITTEN) // never: 165 left
    {
        std::vector<uint8_t> bytes(sCardFileHeader::kFILE_SIZE, 0);
        sCardFileHeader header;
        header.cardId = kCARD;
        header.writesLeft = writesLeft;
        header.generation = 3;
        header.store(bytes.data());
        card_scene::writeLicence(bytes.data() + sCardFileHeader::kSIZE, kUSER, name);
        std::ofstream out(cards.file(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A card file of the folder: false when it is missing or does not load.
    bool readCard(const std::string& file, sCardFileHeader* header,
                  std::vector<uint8_t>* image) const
    {
        std::ifstream in(cards.file(file), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        uint32_t at = 0;
        if (bytes.size() != sCardFileHeader::kFILE_SIZE
            || !header->load(bytes.data(), bytes.size(), bytes.size(), &at))
            return false;
        image->assign(bytes.begin() + at, bytes.end());
        return true;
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

} // namespace real_card
