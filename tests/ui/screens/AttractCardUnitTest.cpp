// The card-unit ticker against the real card interface and the card unit daemon's stand-in as a
// second process on a mailbox key of its own: an answering unit with cards shows nothing, an
// empty stocker shows message 5, and a daemon killed hard shows message 4 from the tick the
// interface sees it dead on, while the command it left unanswered ends at the scaled reply
// deadline.
#include <gtest/gtest.h>

#ifdef KESHDAEMON_PATH

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "tests/player/KeshDaemonProcess.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/TickerTestSupport.h"
#include "ui/screens/cVeloAdvError.h"

namespace {

template <class Done>
bool within(int ms, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

class AttractCardUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/attract_card_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        daemon = std::make_unique<kesh_test::DaemonProcess>(folder);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        english.machine._config._bCardRwEnable = true;
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        ASSERT_EQ(card->unitEnabled, 1);
        ASSERT_TRUE(within(10000, [&] { return card->initPolling(0) == 1; }))
            << "start-up polling did not finish";
    }
    void TearDown() override
    {
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        card.reset();
        cJobThread::_pInstance = nullptr;
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        cRealCardIF::setDeadlineScale(1.0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    screentest::GameLayoutScope scope;
    screentest::Language english{false};
    tickertest::FontScope font{1280};
    std::string folder;
    cJobThread jobs;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;
};

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point from)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

TEST_F(AttractCardUnit, TheTickerFollowsTheUnitsStockAndItsLife)
{
    constexpr long kTICK_MS = 16;
    constexpr double kSCALE = 0.02;
    const long deadlineMs = long(cRealCardIF::kREPLY_DEADLINE_MS * kSCALE); // 600
    cRealCardIF::setDeadlineScale(kSCALE);
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 31);
    EXPECT_EQ(ticker.shownSet, 0u) << "an answering unit with cards";
    EXPECT_FALSE(ticker.effect->registered);

    // The control lines are taken in order: once the stocker reads empty, the next eject is
    // held without a reply too.
    daemon->send("stall 0x8a");
    daemon->send("stock 0");
    ASSERT_TRUE(within(5000, [&] { return card->isOutOfStock(); }));
    ticker.calc(6, kTICK_MS, 31);
    EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_OUT_OF_STOCK);
    EXPECT_STREQ(ticker.text, "Creating or renewing an Torvane license is currently unavailable. "
                              "Please call an attendant to restock licenses.");
    ASSERT_NE(tickertest::textModule(ticker.effect), nullptr);
    EXPECT_NE(std::string(tickertest::textModule(ticker.effect)->text).find("restock"),
              std::string::npos);

    cJobDesc eject;
    const Clock::time_point posted = Clock::now();
    card->reqEject(&eject);
    ASSERT_TRUE(daemon->waitFor("cmd 0x8a arg 0x00000000 waiting", 5000));
    long elapsed = 2 * kTICK_MS;
    ticker.calc(6, elapsed, 31);
    EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_OUT_OF_STOCK)
        << "a command awaiting its reply is no silence";

    daemon->killHard();
    const long killedMs = msSince(posted);
    ASSERT_LT(killedMs, deadlineMs) << "the kill came after the reply deadline";
    // Every tick shows what the interface knows at that tick: the unit's stock while it reads
    // alive, its silence from the first tick it reads dead on.
    long silentMs = -1, ejectEndedMs = -1;
    int mixed = 0;
    while (msSince(posted) < deadlineMs + 2000 && (silentMs < 0 || ejectEndedMs < 0)) {
        const bool aliveBefore = card->isCardIFAlive();
        elapsed += kTICK_MS;
        ticker.calc(6, elapsed, 31);
        const bool aliveAfter = card->isCardIFAlive();
        if (aliveBefore && aliveAfter)
            EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_OUT_OF_STOCK);
        else if (!aliveBefore && !aliveAfter)
            EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_CARD_SILENT);
        else
            ++mixed;
        if (silentMs < 0 && ticker.shownSet == 1u << cVeloAdvError1::MSG_CARD_SILENT)
            silentMs = msSince(posted);
        if (ejectEndedMs < 0 && eject.getState() == cJobDesc::STATE_DONE)
            ejectEndedMs = msSince(posted);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(mixed, 1) << "the bit changes once";
    ASSERT_GE(silentMs, 0) << "the ticker did not see the unit die";
    EXPECT_GE(silentMs, killedMs);
    // The death clears the unit's alive bit (the daemon's watcher does): the ticker does not wait
    // for the reply deadline of the command in flight.
    EXPECT_LT(silentMs, deadlineMs) << "message 4 waited for the reply deadline";
    EXPECT_EQ(std::string(ticker.text).substr(0, 41), "The card reader/writer is not responding.");

    // The eject the daemon took and never answered ends at the scaled reply deadline, not before
    // it, and within a few ticks after it.
    ASSERT_GE(ejectEndedMs, 0) << "the unanswered eject never ended";
    EXPECT_GE(ejectEndedMs, deadlineMs);
    EXPECT_LE(ejectEndedMs, deadlineMs + 5 * kTICK_MS);
    EXPECT_EQ(cCardIF::jobResult(&eject), cCardIF::RESULT_NOT_ALIVE);
    EXPECT_EQ(card->errorNumber, cRealCardIF::kUNIT_NOT_ALIVE);
    EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_CARD_SILENT);
}

} // namespace

#endif
