// The card-unit ticker against the real card interface and the card unit daemon's stand-in as a
// second process on a mailbox key of its own: an answering unit with cards shows nothing, an
// empty stocker shows message 5, and a daemon killed hard shows message 4 once the interface
// sees it dead.
#include <gtest/gtest.h>

#ifdef KESHDAEMON_PATH

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

TEST_F(AttractCardUnit, TheTickerFollowsTheUnitsStockAndItsLife)
{
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 31);
    EXPECT_EQ(ticker.shownSet, 0u) << "an answering unit with cards";
    EXPECT_FALSE(ticker.effect->registered);

    daemon->send("stock 0");
    ASSERT_TRUE(within(5000, [&] { return card->isOutOfStock(); }));
    ticker.calc(6, 16, 31);
    EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_OUT_OF_STOCK);
    EXPECT_STREQ(ticker.text, "Creating or renewing an Torvane license is currently unavailable. "
                              "Please call an attendant to restock licenses.");
    ASSERT_NE(tickertest::textModule(ticker.effect), nullptr);
    EXPECT_NE(std::string(tickertest::textModule(ticker.effect)->text).find("restock"),
              std::string::npos);

    daemon->killHard();
    EXPECT_TRUE(within(5000, [&] {
        ticker.calc(6, 32, 31);
        return ticker.shownSet == 1u << cVeloAdvError1::MSG_CARD_SILENT;
    })) << "the ticker did not see the unit die";
    EXPECT_EQ(std::string(ticker.text).substr(0, 41), "The card reader/writer is not responding.");
}

} // namespace

#endif
