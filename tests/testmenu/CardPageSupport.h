#pragma once
// The card unit under the card pages: keshdaemon as a second process on a card folder of the
// test's own, the real card interface on real job threads, and card files made to order.
#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "platform/cardunit/CardFileRecord.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/cCardIF.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "tests/cabinet/BackupTestSupport.h"
#include "tests/player/KeshDaemonProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace card_page_test {

using Bytes = std::vector<uint8_t>;

// A card file: its header, then an image whose bytes 4 to 7 hold `player` and the rest a
// pattern with its CRCs (all zeros when `blank`, as a card never written).
inline Bytes cardFile(uint32_t id, uint16_t writesLeft, uint32_t stamp, uint32_t player,
                      bool blank = false, uint16_t interim = 0)
{
    Bytes b(sCardFileHeader::kFILE_SIZE, 0);
    sCardFileHeader h;
    h.cardId = id;
    h.updateStamp = stamp;
    h.writesLeft = writesLeft;
    h.interimMarker = interim;
    h.generation = 3;
    h.store(b.data());
    if (blank)
        return b;
    uint8_t* image = &b[sCardFileHeader::kSIZE];
    for (size_t i = 0; i < sCardFileHeader::kIMAGE_SIZE; ++i)
        image[i] = uint8_t(i * 7 + 3);
    for (int i = 0; i < 4; ++i)
        image[4 + i] = uint8_t(player >> (8 * i));
    cCardIF::CalcAllCRC(image);
    return b;
}

class CardUnit
{
public:
    CardUnit()
    {
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        startDaemon();
    }
    ~CardUnit()
    {
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        card.reset();
        cJobThread::_pInstance = nullptr;
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
    }
    CardUnit(const CardUnit&) = delete;
    CardUnit& operator=(const CardUnit&) = delete;

    // A daemon on the folder (again, after stop: a new mailbox on a new key).
    void startDaemon()
    {
        daemon = std::make_unique<kesh_test::DaemonProcess>(folder.path());
        sKeshLib::setMailboxKey(daemon->key);
    }
    // The daemon's own stop: it clears its alive bit and removes the mailbox.
    void stopDaemon()
    {
        daemon->send("quit");
        for (int i = 0; i < 5000 && _pSkesh && _pSkesh->isunitalive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        daemon.reset();
    }

    // The card interface, brought up as the test mode does.
    bool start()
    {
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        for (int frame = 0; frame < 20000; ++frame) {
            if (card->initPolling(0) == 1)
                return _pSkesh != nullptr;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    // A card file put into the unit.
    void insert(const std::string& name, const Bytes& file)
    {
        backup_test::writeFile(folder.file(name), file);
        daemon->send("insert " + name);
    }

    // A job of the interface to its end; its result word (-1 when it did not end).
    template <class Request>
    int32_t run(Request request, void* buffer = nullptr)
    {
        cJobDesc job;
        job.buffer = buffer;
        request(*card, job);
        for (int i = 0; i < 20000 && job.getState() != cJobDesc::STATE_DONE; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        return job.getState() == cJobDesc::STATE_DONE ? cCardIF::jobResult(&job) : -1;
    }

    backup_test::StateFolder folder;
    cJobThread jobs;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;
};

} // namespace card_page_test
