// The renewal of a card without writes left on the card stage: the road from the choice to the
// new card read back, the give-ups, and the old image kept in the save-failure store while the
// copy runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cabinet/cCardBackup.h"
#include "seq/entry/seqUserEntry.h"
#include "tests/seq/entry/CardSceneHarness.h"

namespace renewal_test {

using card_scene::kFRAME;
using E = seqUserEntry;

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;
constexpr uint32_t kLEFT = 1u << 7;
constexpr uint32_t kOLD_CARD = 0x1234;
constexpr uint32_t kNEW_CARD = 0x5678;
constexpr uint32_t kUSER = 0x00ABCDEF;

int32_t noClosing()
{
    return cSystem::kCLOSE_TIME_OFF;
}

class RenewalTest : public card_scene::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        E::minutesTillClose = &noClosing;
        auto owned = std::make_unique<card_scene::Credit>();
        credit = owned.get();
        machine->setCredit(std::move(owned));
        card_scene::writeLicence(card.image, kUSER, "OLDTIMER");
        card.leftCount = 0;
        card.cardId = int(kOLD_CARD);
        card.drawnCardId = int(kNEW_CARD);
    }
    void TearDown() override
    {
        Stage::TearDown();
        E::minutesTillClose = saved;
    }
    // Inserts the card and runs to the renewal's explanation.
    void toExplanation()
    {
        entry = new seqUserEntry(&cardJob);
        start(entry);
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        ASSERT_TRUE(runTo(E::RenewCardExplain));
        frame();
    }
    // From the explanation: Start, renew chosen and decided.
    void chooseRenewal()
    {
        frame(0, kSTART);
        ASSERT_TRUE(runTo(E::RenewCardSelect));
        frame();
        frame(0, kLEFT);
        frame(0, kSTART);
    }
    int32_t residentSlots()
    {
        sCardResidentsArray residents{};
        return machine->getCardBackup()->getQueryResidentsAsSaveFailure(residents);
    }
    std::vector<int32_t> from(int32_t first) const
    {
        std::vector<int32_t> tail;
        bool on = false;
        for (int32_t s : path) {
            on = on || s == first;
            if (on)
                tail.push_back(s);
        }
        return tail;
    }

    card_scene::Credit* credit = nullptr;
    seqUserEntry* entry = nullptr;
    int32_t (*saved)() = E::minutesTillClose;
};

TEST_F(RenewalTest, ACardPaidForIsCopiedToANewCardAndTheServerTold)
{
    online();
    credit->price = 2;
    uint8_t old[cCardIF::kIMAGE_SIZE];
    std::memcpy(old, card.image, sizeof old);
    toExplanation();
    ASSERT_FALSE(HasFatalFailure());
    chooseRenewal();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runTo(E::RenewCardPayment));
    runFor(2000);
    credit->coins = 2;
    ASSERT_TRUE(runTo(E::RenewCardNotify));
    frame();
    frame(0, kSTART);
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);

    const std::vector<int32_t> road = {
        E::RenewCardCheckDB, E::RenewCardEntry,     E::RenewCardExplain,   E::RenewCardSelect,
        E::RenewCardPayment, E::RenewCardSetup,     E::RenewCardSetupEject, E::RenewCardCopyEntry,
        E::RenewCardCopyRead, E::RenewCardCopyWrite, E::RenewCardNotify,    E::GetUserInfo,
        E::GetUserInfoDone};
    EXPECT_EQ(from(E::RenewCardCheckDB), road);
    EXPECT_EQ(credit->sales, 1);
    for (const char* request : {"void", "voidStamp", "eject", "drawout", "inherit"})
        EXPECT_EQ(card.count(request), 1) << request;
    const std::vector<std::string> server = {"get", "inherit", "get"};
    EXPECT_EQ(db.log, server);
    EXPECT_EQ(db.inheritedUser, kUSER);
    EXPECT_EQ(db.inheritedCard, kOLD_CARD);
    EXPECT_EQ(std::memcmp(card.image + 160, old + 160, 14), 0) << "the player's name carried over";
    EXPECT_EQ(residentSlots(), 0) << "the store is emptied once the new card is written";
    EXPECT_EQ(record().getCardIssued(), 1);
}

TEST_F(RenewalTest, TheOldImageStaysInTheStoreUntilTheWriteSucceeds)
{
    online();
    credit->freePlay = true;
    card.polls = {0, 0, 0, 0, 0, 0};
    toExplanation();
    ASSERT_FALSE(HasFatalFailure());
    chooseRenewal();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runTo(E::RenewCardCopyWrite));
    EXPECT_EQ(residentSlots(), 1);
    uint8_t kept[cCardIF::kIMAGE_SIZE] = {};
    uint32_t flags = 0, stamp = 0, generation = 0;
    EXPECT_TRUE(machine->getCardBackup()->checkOutAsSaveFailure(entry->saveFailureSlot, kNEW_CARD,
                                                                kept, sizeof kept, flags, stamp,
                                                                generation))
        << "the slot moved to the new card";
    EXPECT_EQ(std::memcmp(kept + 4, &kUSER, 4), 0);
    ASSERT_TRUE(runTo(E::RenewCardNotify));
    EXPECT_EQ(residentSlots(), 0);
}

TEST_F(RenewalTest, AFailedWriteIsRedoneWithStartAndViewChange)
{
    online();
    credit->freePlay = true;
    card.polls = {-1};
    toExplanation();
    ASSERT_FALSE(HasFatalFailure());
    chooseRenewal();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runTo(E::RenewCardWriteError));
    EXPECT_EQ(entry->errorCode, 402);
    EXPECT_EQ(residentSlots(), 1) << "still kept";
    runFor(1200);
    frame(kSTART, kVIEW);
    ASSERT_TRUE(runTo(E::RenewCardNotify));
    EXPECT_EQ(card.count("inherit"), 2);
    EXPECT_EQ(residentSlots(), 0);
}

TEST_F(RenewalTest, TheGiveUps)
{
    struct Case
    {
        const char* name;
        bool online;
        std::vector<uint32_t> presses; // 600 ms apart from the explanation on
        int32_t giveUp;
    };
    const Case cases[] = {
        {"offline: given back", false, {}, E::RenewOffline},
        {"play without renewing", true, {kSTART, 0, kSTART}, E::RenewCancel},
        {"the choice times out", true, {kSTART}, E::RenewCancel},
        {"the payment times out", true, {kSTART, 0, kLEFT, kSTART}, E::RenewCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online(c.online);
        credit->price = 2;
        entry = new seqUserEntry(&cardJob);
        start(entry);
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        if (c.online) {
            ASSERT_TRUE(runTo(E::RenewCardExplain));
        }
        for (uint32_t keys : c.presses) {
            runFor(600);
            frame(0, keys);
        }
        EXPECT_EQ(finish(), E::EXIT_BRANCH_DECLINED);
        EXPECT_TRUE(visited(c.giveUp));
        EXPECT_EQ(card.count("void"), 0) << "the old card is left as it was";
        EXPECT_EQ(card.count("eject"), 1);
        EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

} // namespace renewal_test
