// The interim card's purchase on the game's layouts, the machine services' bookkeeping and
// backup in a folder of their own, a credit handler and the network monitor set by the test,
// and stand-ins of the card unit and database clients; keys and coins set by the test each
// frame on the stepped game clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/seqIssueInterimCard.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/app/main/ScriptedCard.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloErrorDialog.h"

namespace interim_card_test {

// Game milliseconds per frame. The default limit of 3000 frames in runTo and runOut is thus 48 s
// of game time, well past the 15 s payment limit.
constexpr uint32_t kFRAME = 16;

using ScriptedCredit = scripted_card::Credit;

class InterimCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        // The backup storage has to be open before the machine's backup is created in it; TearDown
        // keeps the reverse order and closes it after the machine is gone.
        ASSERT_EQ(amBackupInit(folder.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        auto owned = std::make_unique<ScriptedCredit>();
        // The machine takes ownership below, so this plain pointer is good only until machine is
        // reset.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &input;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        cNetStatMonitor::_pInstance = &monitor;
        // Together these make the network usable for a sale. A test that wants it offline turns
        // off a single one, bDBServerAlive.
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        monitor.bDBServerAlive = true;
        wrapper.serviceAvailable = true;
        cQuarnetWrapper::_pInstance = &wrapper;
    }
    void TearDown() override
    {
        card.release();
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        // The pointers refer to members of the fixture, which die after TearDown, so none may stay
        // installed for the next test.
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cCardIF::pInstance = nullptr;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
        layouts.reset();
    }
    // Can be called again in one test once the sale before has ended: slot, sale and visited then
    // describe the new one.
    void start()
    {
        sale = new seqIssueInterimCard;
        slot = manager.regist(sale, -1);
        visited.clear();
    }
    bool frame(uint32_t held = 0, uint32_t pressed = 0)
    {
        // The status holds every key that is down, the trigger only those newly pressed.
        // frame(KEY_START, KEY_VIEW_CHANGE) gives both keys in the status and View Change alone in
        // the trigger.
        input._ulStatus = held | pressed;
        input._ulTrigger = pressed;
        screentest::GameLayoutScope::frame(kFRAME);
        manager.routine(false);
        // An ended sequence must not be read through sale, so the slot is checked before its
        // state.
        if (!manager.get(slot))
            return false;
        // Successive frames in one state leave one entry. A state entered and left within a single
        // pass of the manager is not recorded.
        if (visited.empty() || visited.back() != sale->state)
            visited.push_back(sale->state);
        return true;
    }
    // Tests the state before stepping, so a sale already there returns true without a frame. False
    // means that the sale ended first or that the limit was reached.
    bool runTo(int32_t wanted, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!manager.get(slot))
                return false;
            if (sale->state == wanted)
                return true;
            frame();
        }
        return false;
    }
    // True once the sale has left the manager. No keys are pressed on the way, so a state that
    // waits for a key makes this fail.
    bool runOut(int limit = 3000)
    {
        for (int i = 0; i < limit; ++i)
            if (!frame())
                return true;
        return false;
    }
    bool saw(int32_t s) const
    {
        for (int32_t v : visited)
            if (v == s)
                return true;
        return false;
    }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    appmaintest::TempFolder folder;
    std::unique_ptr<cSystem> machine;
    ScriptedCredit* credit = nullptr;
    cSequenceManager manager;
    cUi input;
    scripted_card::Card card;
    scripted_card::DB db;
    cNetStatMonitor monitor;
    cQuarnetWrapper wrapper;
    seqIssueInterimCard* sale = nullptr;
    int32_t slot = -1;
    std::vector<int32_t> visited;
};

using S = seqIssueInterimCard;

TEST_F(InterimCardTest, ASalePaidByCoinsRestartsTheLimitAtEachCoin)
{
    start();
    ASSERT_TRUE(runTo(S::IssueInterimCardPayment));
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CARD);
    const int32_t paymentAt = cTimer::now();
    // A coin at 10 s: the 15 s limit starts again, so the payment is still open at 20 s.
    while (cTimer::now() - paymentAt < 10000)
        frame();
    credit->coins = 1;
    // Without the restart the limit would have run out near 16 s. Counted from the coin at 10 s,
    // only 10 of the 15 seconds are used here.
    while (cTimer::now() - paymentAt < 20000)
        ASSERT_TRUE(frame());
    EXPECT_EQ(sale->state, S::IssueInterimCardPayment);
    EXPECT_FALSE(sale->timeLimit->isExpired());
    const uint16_t issued = machine->getBookKeeping()->getCardIssued();
    // This is the running total, not two more coins: the second coin completes the price.
    credit->coins = 2;
    EXPECT_TRUE(runOut());
    EXPECT_EQ(credit->sales, 1);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    EXPECT_EQ(machine->getBookKeeping()->getCardIssued(), issued + 1);
    const std::vector<std::string> road = {"drawout", "interim", "setInterim", "printInterim",
                                           "eject"};
    EXPECT_EQ(card.log, road);
    EXPECT_EQ(db.configs, 1);
    EXPECT_EQ(db.reissues, 1);
}

TEST_F(InterimCardTest, FreePlayAndAZeroPriceSkipThePayment)
{
    for (const bool freePlay : {true, false}) {
        SCOPED_TRACE(freePlay ? "free play" : "price 0");
        card.log.clear();
        credit->freePlay = freePlay;
        // Free play keeps a price of 2, so free play alone must skip the payment; the other pass
        // has only the zero price to do it.
        credit->price = freePlay ? 2 : 0;
        start();
        EXPECT_TRUE(runOut());
        EXPECT_FALSE(saw(S::IssueInterimCardPayment));
        // Shows that the sale went on to issue the card, since one that ended early would also
        // miss the payment state.
        EXPECT_TRUE(saw(S::IssueInterimCardExec1));
        EXPECT_EQ(card.log.back(), "eject");
    }
}

TEST_F(InterimCardTest, ATimeOutEndsThroughCancelledAfter2000Ms)
{
    start();
    ASSERT_TRUE(runTo(S::IssueInterimCardPayment));
    const int32_t paymentAt = cTimer::now();
    ASSERT_TRUE(runTo(S::Cancel));
    // A limit of 15 s runs out after 15999 ms; the state changes at the next tick.
    EXPECT_GE(cTimer::now() - paymentAt, 15999);
    // The clock moves in steps of 16 ms, so two frames of slack are allowed: the change must fall
    // between 15999 and 16031 ms.
    EXPECT_LE(cTimer::now() - paymentAt, 15999 + 2 * int32_t(kFRAME));
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    const int32_t cancelAt = cTimer::now();
    EXPECT_TRUE(runOut());
    // "Cancelled" for 2000 ms, then its 500 ms close.
    EXPECT_GE(cTimer::now() - cancelAt, 2500);
    EXPECT_TRUE(card.log.empty()) << "no card drawn";
}

TEST_F(InterimCardTest, OfflineDisabledAndEmptyStockerEndWithTheirMessage)
{
    struct Row
    {
        const char* name;
        bool usable;
        long interimValue;
        // Goes to config[4] and decides whether interimValue counts. With -1 a value of 0 disables
        // the sale although the stored flag is on; with 7 the same 0 is ignored and the stored
        // flag lets the sale through.
        long mark;
        bool stored;
        bool empty;
        int32_t expected;
    };
    const Row rows[] = {
        {"offline", false, 1, -1, false, false, S::NetOfflineEntry},
        {"disabled by the server", true, 0, -1, true, false, S::InterimNowDisabled},
        {"not a configuration record: the stored flag", true, 0, 7, true, false,
         S::IssueInterimCardExec1},
        {"empty stocker", true, 1, -1, false, true, S::CardEmpty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        card.log.clear();
        // Lets the row that is allowed to sell reach the issuing state without coins.
        credit->freePlay = true;
        card.outOfStock = row.empty;
        db.config[3] = row.interimValue;
        db.config[4] = row.mark;
        machine->_netConfig._ucInterimCard = row.stored ? 1 : 0;
        monitor.bDBServerAlive = row.usable;
        start();
        ASSERT_TRUE(runTo(row.expected));
        if (row.empty) {
            // Start is pressed anew in each of these frames and must be refused; the same press
            // works once the stocker is filled.
            for (int i = 0; i < 10; ++i)
                frame(0, cUi::KEY_START);
            EXPECT_EQ(sale->state, S::CardEmpty) << "waits while the stocker is empty";
            card.outOfStock = false;
            frame(0, cUi::KEY_START);
        }
        EXPECT_TRUE(runOut());
        if (row.expected != S::IssueInterimCardExec1) {
            EXPECT_TRUE(card.log.empty());
        }
    }
}

TEST_F(InterimCardTest, CardErrorsAreClearedAsTheirKindAllows)
{
    struct Row
    {
        const char* name;
        const char* request;
        int32_t code;
        int32_t errorState;
        bool gesture;
        std::vector<std::string> road;
    };
    const Row rows[] = {
        {"draw-out read error: eject and end", "drawout", 401, S::CardErrorEntry, false,
         {"drawout", "eject"}},
        {"draw-out jam: eject on the gesture, then the sale ends", "drawout", 403,
         S::CardErrorReEject, true, {"drawout", "eject"}},
        {"write error: eject on the gesture, register again", "interim", 402,
         S::CardErrorResume, true,
         {"drawout", "interim", "eject", "interim", "setInterim", "printInterim", "eject"}},
        {"not a new card: stop", "drawout", 407, S::CardErrorStop, false, {"drawout"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        card.log.clear();
        card.errors.clear();
        // The list holds one failure for that request. In the write error row the second "interim"
        // therefore succeeds, and the same card is used, with no second "drawout".
        card.errors[row.request] = {row.code};
        credit->freePlay = true;
        db.reissues = 0;
        start();
        ASSERT_TRUE(runTo(row.errorState));
        EXPECT_EQ(sale->errorDialog->errorNumber, row.code);
        if (row.gesture) {
            // Start is only held here. The gesture needs View Change newly pressed while Start is
            // down, which the frame after the loop supplies.
            for (int i = 0; i < 5; ++i)
                frame(cUi::KEY_START);
            EXPECT_EQ(sale->state, row.errorState) << "Start alone clears nothing";
            frame(cUi::KEY_START, cUi::KEY_VIEW_CHANGE);
        }
        if (row.errorState == S::CardErrorStop) {
            for (int i = 0; i < 100; ++i)
                frame(cUi::KEY_START, cUi::KEY_VIEW_CHANGE);
            EXPECT_EQ(sale->state, S::CardErrorStop);
            // The stop state ignores even the full gesture, so the sale has to be killed for
            // runOut to see it end.
            sale->kill();
        }
        EXPECT_TRUE(runOut());
        EXPECT_EQ(card.log, row.road);
    }
}

TEST_F(InterimCardTest, AFailedRegistrationEjectsTheCardWithTheNetworkError)
{
    // One failing result for the registration. The log then has no "interim" between "drawout" and
    // "eject": the card is registered before anything is written to it.
    db.reissueResults = {3};
    credit->freePlay = true;
    start();
    ASSERT_TRUE(runTo(S::NetErrorEntry));
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(sale->state, S::NetErrorEntry) << "waits for Start and View Change";
    // The keys are the other way round from the card errors' gesture: View Change is held and
    // Start is the new press.
    frame(cUi::KEY_VIEW_CHANGE, cUi::KEY_START);
    EXPECT_TRUE(runOut());
    const std::vector<std::string> road = {"drawout", "eject"};
    EXPECT_EQ(card.log, road);
}

TEST_F(InterimCardTest, ACardLeftInTheUnitIsEjectedBeforeTheConfigurationRequest)
{
    card.inserted = true;
    // Keeps the eject request pending, so the sale must stay in its first state and ask for no
    // configuration.
    card.hold = "eject";
    start();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(sale->state, S::Initialize);
    EXPECT_EQ(db.configs, 0);
    card.release();
    // With the hold cleared, later ejects are not held back.
    card.hold.clear();
    ASSERT_TRUE(runTo(S::IssueInterimCardInform));
    EXPECT_EQ(db.configs, 1);
    EXPECT_EQ(card.log.front(), "eject");
    sale->kill();
    EXPECT_TRUE(runOut());
}

} // namespace interim_card_test
