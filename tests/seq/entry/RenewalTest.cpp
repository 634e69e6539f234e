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
// Moves the choice from its default, playing on without renewing, to renewing. The give-up cases
// show the default: Start alone on the choice ends in RenewCancel, while this key and then Start
// lead on to the payment.
constexpr uint32_t kLEFT = 1u << 7;
// The two ids must differ. The backup store is checked out by card id, so the id that succeeds
// tells whether the kept image is still filed under the old card or already under the new one.
constexpr uint32_t kOLD_CARD = 0x1234;
constexpr uint32_t kNEW_CARD = 0x5678;
constexpr uint32_t kUSER = 0x00ABCDEF;
constexpr uint32_t kATTENDANT = (1u << 11) | (1u << 16);
// The time limit shows its full count for a whole second: it runs out 999 ms after the count.
constexpr int32_t kPAYMENT_MS = int32_t(seqUserEntry::kPAYMENT_SECONDS) * 1000 + 999;

// Replaces the entry's source of the minutes till closing. With 20 minutes left the entry would
// end on its closing notice and not ask for the card that these tests insert.
int32_t noClosing()
{
    return cSystem::kCLOSE_TIME_OFF;
}

// Sets the stage with a registered card that has no writes left. Tests with several rows call
// TearDown() and SetUp() themselves at the head of each row: gtest has already set up before the
// body, so the teardown comes first, and gtest's own teardown ends the last row. Both must
// therefore stand being run many times on one fixture object.
class RenewalTest : public card_scene::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        E::minutesTillClose = &noClosing;
        auto owned = std::make_unique<card_scene::Credit>();
        // Taken before the move: afterwards the machine owns the object and `owned` is null. Each
        // SetUp() makes a new credit, so this pointer has to be renewed with it.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        card_scene::writeLicence(card.image, kUSER, "OLDTIMER");
        // Zero writes left is what turns the entry from the normal read to the renewal. The two
        // ids below are that of the inserted card and that of the card drawn to replace it.
        card.leftCount = 0;
        card.cardId = int(kOLD_CARD);
        card.drawnCardId = int(kNEW_CARD);
        // The stage's backup folder outlives a row: each row starts with an empty store.
        machine->getCardBackup()->clear();
    }
    void TearDown() override
    {
        Stage::TearDown();
        // The pointer is static and would leak into other tests. `saved` was filled when the
        // fixture object was built, before the first SetUp() swapped the pointer, so repeated
        // teardowns put back the same value.
        E::minutesTillClose = saved;
    }
    // Inserts the card and runs to the renewal's explanation.
    void toExplanation()
    {
        // The object is handed to start() and not deleted here. The pointer serves to look at the
        // running scene, so read it before finish() or after checking running().
        entry = new seqUserEntry(&cardJob);
        start(entry);
        // An ASSERT in a helper returns from the helper alone, and the calling test would run on.
        // That is why the tests check HasFatalFailure() after toExplanation() and chooseRenewal().
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        ASSERT_TRUE(runTo(E::RenewCardExplain));
        frame();
    }
    // From the explanation: Start, renew chosen and decided.
    void chooseRenewal()
    {
        // Must follow toExplanation(). Each press lasts one frame and goes in as the second
        // argument, the newly pressed keys; the empty frame gives the choice a tick before its
        // first key.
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
    // The part of the path from the first visit to `first` on. The flag stays set once raised, so
    // repeats are kept: for a path A, B, C, B, from(B) gives B, C, B. If `first` was not visited
    // the result is empty, and the comparison with the expected road fails.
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

    // The save-failure store holds one slot: the old card's image under `cardId`.
    void expectOldImageKept(uint32_t cardId)
    {
        EXPECT_EQ(residentSlots(), 1);
        uint8_t kept[cCardIF::kIMAGE_SIZE] = {};
        uint32_t flags = 0, stamp = 0, generation = 0;
        // Stops here on failure, since `kept` need not hold an image then and the comparisons
        // below would mean nothing. Looking leaves the slot in place: one row calls this three
        // times and still counts one slot at its end.
        ASSERT_TRUE(machine->getCardBackup()->checkOutAsSaveFailure(
            entry->saveFailureSlot, cardId, kept, sizeof kept, flags, stamp, generation))
            << "the slot holds card " << std::hex << cardId;
        EXPECT_EQ(std::memcmp(kept + 4, &kUSER, 4), 0) << "the old card's user id";
        EXPECT_EQ(std::memcmp(kept + 160, "OLDTIMER", 9), 0) << "the old card's name";
    }

    card_scene::Credit* credit = nullptr;
    seqUserEntry* entry = nullptr;
    int32_t (*saved)() = E::minutesTillClose;
};

// The paid renewal without a failure. The server log shows its shape: a get to check the player,
// the inherit that moves the player to the new card, and a second get once the new card is taken
// up.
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
    // Two seconds without money first: the payment waits. Then the coins alone, meeting the price
    // of 2, carry the scene on to the notice; no key is pressed in between.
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
    // Card requests and server requests are logged apart: `inherit` here is the write on the card
    // unit, the one in db.log is the request to the server.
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
    // Six answers of 0 ahead of the write's end, so that the scene can be looked at in
    // RenewCardCopyWrite with the write unfinished. A -1 in the same list makes the write fail, as
    // in the next test.
    card.polls = {0, 0, 0, 0, 0, 0};
    toExplanation();
    ASSERT_FALSE(HasFatalFailure());
    chooseRenewal();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runTo(E::RenewCardCopyWrite));
    EXPECT_EQ(residentSlots(), 1);
    uint8_t kept[cCardIF::kIMAGE_SIZE] = {};
    uint32_t flags = 0, stamp = 0, generation = 0;
    // Before the write the slot is filed under the old card. Now it answers to the new card's id,
    // while the image in it is still the old one, with its user id at byte 4.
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
    // Start is held and View Change newly pressed in the same frame. The list of polls held a
    // single failure, so the second write runs past its end and succeeds, which brings the card's
    // inherit count to 2.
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
        // A 0 is a frame without a key, so it merely adds 600 ms. In the second case Start at 600
        // ms closes the explanation, nothing is pressed at 1200 ms, and Start at 1800 ms decides
        // on the default choice.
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
        // Offline the explanation is not shown, so waiting for it would fail the case; finish()
        // runs straight through RenewOffline.
        if (c.online) {
            ASSERT_TRUE(runTo(E::RenewCardExplain));
        }
        for (uint32_t keys : c.presses) {
            runFor(600);
            frame(0, keys);
        }
        // The two timeouts need no waiting of their own: finish() runs the scene until its limits
        // end it. The price of 2 with no coin put in is what holds the last case in the payment.
        EXPECT_EQ(finish(), E::EXIT_BRANCH_DECLINED);
        EXPECT_TRUE(visited(c.giveUp));
        EXPECT_EQ(card.count("void"), 0) << "the old card is left as it was";
        EXPECT_EQ(card.count("eject"), 1);
        EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

// With the fifteen seconds of the name, the limit is 15 * 1000 + 999 = 15999 ms. The coin at 10 s
// moves the end to 25999 ms. In the last case the first coin moves it to 23999 ms, which is what
// leaves the payment open for the second at 20 s, and the end then falls at 35999 ms.
TEST_F(RenewalTest, EachCoinRestartsTheFifteenSecondsOfThePayment)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> coinsAt; // ms after the payment began
    };
    const Case cases[] = {
        {"no coin", {}},
        {"one coin at 10 s", {10000}},
        {"coins at 8 s and at 20 s", {8000, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online();
        credit->price = 3; // two coins are never enough
        toExplanation();
        ASSERT_FALSE(HasFatalFailure());
        chooseRenewal();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(runTo(E::RenewCardPayment));
        frame(); // the limit starts on the state's first tick
        const int32_t began = cTimer::now();
        int32_t restarted = began;
        for (int32_t at : c.coinsAt) {
            // Coin times count from `began`, not from the previous coin. The frame after the coin
            // lets the entry see it, and the restarted limit is measured from there.
            while (running() && cTimer::now() - began < at)
                frame();
            ++credit->coins;
            frame();
            restarted = cTimer::now();
        }
        while (running() && entry->state == E::RenewCardPayment)
            frame();
        ASSERT_TRUE(running());
        EXPECT_EQ(entry->state, E::RenewCancel);
        EXPECT_GE(cTimer::now() - restarted, kPAYMENT_MS);
        // The state is sampled between frames, so the end may be seen up to two frames late, but
        // not before the full limit.
        EXPECT_LE(cTimer::now() - restarted, kPAYMENT_MS + 2 * int32_t(kFRAME));
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
        EXPECT_EQ(finish(), E::EXIT_BRANCH_DECLINED);
        EXPECT_EQ(credit->sales, 0);
        EXPECT_EQ(credit->coins, int32_t(c.coinsAt.size())) << "the coins stay credited";
        EXPECT_EQ(card.count("void"), 0);
    }
}

// Each failure of the copy from the void on, scripted step by step: the state it stops in, the
// code it shows, the old image kept in the store while it waits, and the road back.
TEST_F(RenewalTest, EachFailureOfTheCopyHasItsRecovery)
{
    using Step = std::function<void(RenewalTest&)>;
    // The scripts are built before the rows run, so each step captures its arguments by value. The
    // fixture arrives as a parameter. An ASSERT in a step leaves just that step; the row loop
    // checks for it after each one.
    auto reach = [](int32_t s) {
        return Step([s](RenewalTest& t) { ASSERT_TRUE(t.runTo(s)) << "state " << s; });
    };
    auto waitMs = [](uint32_t ms) { return Step([ms](RenewalTest& t) { t.runFor(ms); }); };
    auto press = [](uint32_t held, uint32_t pressed) {
        return Step([held, pressed](RenewalTest& t) { t.frame(held, pressed); });
    };
    auto attendant = [](RenewalTest& t) { t.runFor(200, kATTENDANT); };
    auto code = [](int32_t expected) {
        return Step([expected](RenewalTest& t) { EXPECT_EQ(t.entry->errorCode, expected); });
    };
    // The id to expect follows the stage of the copy: the old card's through the void, the eject,
    // the drawing and the read, the new card's once the write has been tried.
    auto kept = [](uint32_t cardId) {
        return Step([cardId](RenewalTest& t) { t.expectOldImageKept(cardId); });
    };
    // The removed new card put back into the slot.
    auto putBack = [](RenewalTest& t) {
        // State and id are set before insert(). In the row where a licence was drawn, the entry
        // would otherwise meet a card that is not new once more.
        t.card.loadedState = cCardIF::CARD_NEW;
        t.card.cardId = int(kNEW_CARD);
        t.card.insert();
    };
    auto lamps = [](uint32_t expected) {
        return Step([expected](RenewalTest&) { EXPECT_EQ(cUi::lightPatternMask[0], expected); });
    };
    const Step redo = press(kSTART, kVIEW);
    // Start within the attendant's 5 s does not close the shutter yet.
    auto notClosedYet = [](RenewalTest& t) {
        // The press comes about 4 s after the gesture and must do nothing; the same press a second
        // later is past the 5 s and closes the shutter.
        EXPECT_EQ(t.entry->state, E::RenewCardShutterError);
        EXPECT_EQ(t.card.count("close"), 0);
    };

    struct Row
    {
        const char* name;
        std::function<void(RenewalTest&)> setup;
        std::vector<Step> script;
        std::vector<int32_t> road; // from the void on
        int32_t exit;              // -1: the entry starts over and waits for a card
        // 1 in the rows that start over, where no new card was finished and the old image must
        // stay available; 0 in the rows that end with a card in play.
        int32_t slotsAtEnd;
    };
    using S = E;
    // Scripted card answers are used up in order: `read` with {0, 403} lets the old card's read
    // pass and fails the new card's, and `eject` with {404} fails once and works on the retry. In
    // the row with four failed writes, three are redone with the keys and the fourth leads to
    // CardErrorEntry instead.
    const std::vector<Row> rows = {
        {"the void fails: 400, held for the attendant, then the entry starts over",
         [](RenewalTest& t) { t.card.errors["void"] = {402}; },
         {reach(S::CardErrorStop), code(E::kERR_RENEW_REQUEST), kept(kOLD_CARD), attendant,
          reach(S::InsertWait)},
         {S::RenewCardSetup, S::CardErrorEntry, S::CardErrorStop, S::Initialize, S::InsertWait},
         -1, 1},
        {"the old card not ejected: Start and View Change eject it again",
         [](RenewalTest& t) { t.card.errors["eject"] = {404}; },
         {reach(S::RenewCardShutterError), code(404), kept(kOLD_CARD), lamps(E::kERROR_LAMPS),
          waitMs(600), redo},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardShutterError,
          S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the old card stuck: the attendant takes it out, Start closes the shutter",
         [](RenewalTest& t) { t.card.errors["eject"] = {404}; },
         {reach(S::RenewCardShutterError), waitMs(600), attendant, kept(kOLD_CARD),
          waitMs(4000), press(0, kSTART), notClosedYet, waitMs(1000), press(0, kSTART)},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardShutterError,
          S::RenewCardCopyEntry, S::RenewCardCopyRead, S::RenewCardCopyWrite,
          S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the new card not fed: the attendant, then the removed card put back",
         [](RenewalTest& t) { t.card.errors["drawout"] = {405}; },
         {reach(S::RenewCardFeedError), code(405), kept(kOLD_CARD), waitMs(600), attendant,
          waitMs(5100), press(0, kSTART), reach(S::RenewCardCopyEntryResume), waitMs(1000),
          putBack},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry,
          S::RenewCardFeedError, S::RenewCardCopyEntryResume, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"a drawn card the unit calls interim: 407",
         [](RenewalTest& t) {
             // The same failed draw as in the row before, but with the unit reporting the interim
             // state the entry shows kERR_NOT_NEW in place of 405. The way back is the same.
             t.card.errors["drawout"] = {405};
             t.card.drawFailState = E::kUNIT_INTERIM_STATE;
         },
         {reach(S::RenewCardFeedError), code(E::kERR_NOT_NEW), kept(kOLD_CARD), waitMs(600),
          attendant, waitMs(5100), press(0, kSTART), reach(S::RenewCardCopyEntryResume), putBack},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry,
          S::RenewCardFeedError, S::RenewCardCopyEntryResume, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the removed card not put back within 15 s: the load cancelled and asked again",
         [](RenewalTest& t) { t.card.errors["drawout"] = {405}; },
         {reach(S::RenewCardFeedError), waitMs(600), attendant, waitMs(5100), press(0, kSTART),
          reach(S::RenewCardCopyEntryResume), waitMs(15000 + 100), reach(S::RenewCardCopyEntryRetry),
          kept(kOLD_CARD), waitMs(1600), reach(S::RenewCardCopyEntryResume), putBack},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry,
          S::RenewCardFeedError, S::RenewCardCopyEntryResume, S::RenewCardCopyEntryRetry,
          S::RenewCardCopyEntryResume, S::RenewCardCopyRead, S::RenewCardCopyWrite,
          S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the new card jams on its read: ejected, put back after 5 s",
         [](RenewalTest& t) { t.card.errors["read"] = {0, 403}; },
         {reach(S::RenewCardReadError), code(403), lamps(E::kERROR_LAMPS), kept(kOLD_CARD),
          reach(S::RenewCardCopyEntryResume), putBack},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardReadError, S::RenewCardCopyEntryResume, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"a drawn card that is not new: 407, ejected, a new one put in",
         [](RenewalTest& t) { t.card.drawnState = cCardIF::CARD_LICENCE; },
         {reach(S::RenewCardReadError), code(E::kERR_NOT_NEW), kept(kOLD_CARD),
          reach(S::RenewCardCopyEntryResume), putBack},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardReadError, S::RenewCardCopyEntryResume, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"a new card answering its first read with 414 is taken",
         [](RenewalTest& t) { t.card.errors["read"] = {0, E::kERR_NEW_CARD}; },
         {},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the server refuses the inherit (5): 6011, only the server asked again",
         [](RenewalTest& t) { t.db.results["inherit"] = {5, 0}; },
         {reach(S::RenewCardWriteError), code(E::kERROR_INHERIT_REFUSED), waitMs(1100), redo},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardWriteError, S::RenewCardCopyWrite,
          S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the inherit request fails (4): 6010",
         [](RenewalTest& t) { t.db.results["inherit"] = {4, 0}; },
         {reach(S::RenewCardWriteError), code(E::kERROR_OFFLINE), waitMs(1100), redo},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardWriteError, S::RenewCardCopyWrite,
          S::RenewCardNotify, S::GetUserInfo, S::GetUserInfoDone},
         E::EXIT_CARD_PLAY, 0},
        {"the fourth failed write: the renewal fails, the card out for the attendant",
         [](RenewalTest& t) { t.card.polls = {-1, -1, -1, -1}; },
         {reach(S::RenewCardWriteError), code(402), kept(kNEW_CARD), waitMs(1100), redo,
          reach(S::RenewCardWriteError), waitMs(1100), redo, reach(S::RenewCardWriteError),
          waitMs(1100), redo, reach(S::CardErrorResume), code(402), kept(kNEW_CARD), redo,
          reach(S::RenewCardFailed), kept(kNEW_CARD), waitMs(600), attendant,
          reach(S::InsertWait)},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::RenewCardWriteError, S::RenewCardCopyWrite,
          S::RenewCardWriteError, S::RenewCardCopyWrite, S::RenewCardWriteError,
          S::RenewCardCopyWrite, S::RenewCardWriteError, S::CardErrorEntry, S::CardErrorResume,
          S::RenewCardFailed, S::Initialize, S::InsertWait},
         -1, 1},
        {"the new card's write cannot start: 400, held for the attendant",
         [](RenewalTest& t) { t.card.inheritStarts = false; },
         {reach(S::CardErrorStop), code(E::kERR_RENEW_REQUEST), kept(kNEW_CARD), attendant,
          reach(S::InsertWait)},
         {S::RenewCardSetup, S::RenewCardSetupEject, S::RenewCardCopyEntry, S::RenewCardCopyRead,
          S::RenewCardCopyWrite, S::CardErrorEntry, S::CardErrorStop, S::Initialize,
          S::InsertWait},
         -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        online();
        // Free play keeps the payment from holding these rows up, so no coins have to be scripted.
        credit->freePlay = true;
        row.setup(*this);
        toExplanation();
        ASSERT_FALSE(HasFatalFailure());
        chooseRenewal();
        ASSERT_FALSE(HasFatalFailure());
        for (const Step& step : row.script) {
            step(*this);
            // Without this stop, a missed state would let the later keys fall into the wrong one
            // and bury the first cause.
            ASSERT_FALSE(HasFatalFailure());
        }
        if (row.exit >= 0) {
            EXPECT_EQ(finish(), row.exit);
        } else {
            // After starting over, the entry waits for a card and has no exit yet; finish() would
            // run on into the insert limit.
            EXPECT_TRUE(running());
            EXPECT_EQ(entry->state, E::InsertWait);
        }
        EXPECT_EQ(from(E::RenewCardSetup), row.road);
        EXPECT_EQ(residentSlots(), row.slotsAtEnd);
        // One void request however the copy goes on: the retries begin after it, and a failed void
        // is not repeated.
        EXPECT_EQ(card.count("void"), 1);
    }
}

// Before the old card is touched: the stocker running out and the server's check failing.
TEST_F(RenewalTest, AnEmptyStockerAndAFailedServerCheckLeaveTheOldCardAsItWas)
{
    struct Row
    {
        const char* name;
        std::function<void(RenewalTest&)> script; // from the card put in
        // One field for two kinds of row. It is compared with E::CardErrorEntry to tell a stop in
        // the error state from an exit, so an exit must not share that number. The code below is
        // read just for the rows that stop there.
        int32_t exitOrState;                      // the exit, or the state the entry stops in
        int32_t code;                             // the error code shown there
    };
    const std::vector<Row> rows = {
        {"the stocker empty: View Change gives up, play without a card",
         [](RenewalTest& t) {
             t.card.outOfStock = true;
             ASSERT_TRUE(t.runTo(E::RenewCardEmpty));
             EXPECT_EQ(cUi::lightPatternMask[0], uint32_t(E::kLAMPS_EMPTY));
             t.runFor(600);
             EXPECT_EQ(t.entry->state, E::RenewCardEmpty) << "waits for the attendant";
             t.frame(0, kVIEW);
         },
         E::EXIT_BRANCH_DECLINED, 0},
        {"the stocker refilled: the explanation again, then renewed",
         [](RenewalTest& t) {
             t.card.outOfStock = true;
             ASSERT_TRUE(t.runTo(E::RenewCardEmpty));
             t.runFor(600);
             // No key here: the entry notices the refill by itself and goes back to the
             // explanation, from where the renewal runs as usual.
             t.card.outOfStock = false;
             ASSERT_TRUE(t.runTo(E::RenewCardExplain));
             t.frame();
             t.chooseRenewal();
         },
         E::EXIT_CARD_PLAY, 0},
        {"the stocker runs out during the payment: View Change gives up, no coin taken",
         [](RenewalTest& t) {
             // The row loop turns free play on, which would pass over the payment this row needs.
             // With it off, the price of 2 applies and no coin is put in.
             t.credit->freePlay = false;
             ASSERT_TRUE(t.runTo(E::RenewCardExplain));
             t.frame();
             t.chooseRenewal();
             ASSERT_TRUE(t.runTo(E::RenewCardPayment));
             t.runFor(1000);
             t.card.outOfStock = true;
             ASSERT_TRUE(t.runTo(E::RenewCardEmpty));
             t.runFor(600);
             t.frame(0, kVIEW);
         },
         E::EXIT_BRANCH_DECLINED, 0},
        {"the server does not know the player (3): 412",
         [](RenewalTest& t) {
             t.db.results["get"] = {3};
             ASSERT_TRUE(t.runTo(E::CardErrorEntry));
         },
         E::CardErrorEntry, E::kERR_UNKNOWN_ID},
        {"the player's account locked (6): 424",
         [](RenewalTest& t) {
             t.db.results["get"] = {6};
             ASSERT_TRUE(t.runTo(E::CardErrorEntry));
         },
         E::CardErrorEntry, E::kERR_CLOSED_ACCOUNT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        online();
        credit->freePlay = true;
        credit->price = 2;
        entry = new seqUserEntry(&cardJob);
        start(entry);
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        row.script(*this);
        ASSERT_FALSE(HasFatalFailure());
        if (row.exitOrState == E::CardErrorEntry) {
            EXPECT_EQ(entry->errorCode, row.code);
            EXPECT_EQ(entry->returnState, E::Initialize);
            EXPECT_FALSE(visited(E::RenewCardEntry));
        } else {
            EXPECT_EQ(finish(), row.exitOrState);
        }
        const bool renewed = row.exitOrState == E::EXIT_CARD_PLAY;
        EXPECT_EQ(card.count("void"), renewed ? 1 : 0);
        // Holds for the renewed row too, because it runs on free play.
        EXPECT_EQ(credit->sales, 0);
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE) << "no payment left open";
        EXPECT_EQ(residentSlots(), 0);
    }
}

} // namespace renewal_test
