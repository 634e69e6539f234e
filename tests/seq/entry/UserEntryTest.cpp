// The card entry on the card stage: each row scripts the card unit, the database server and the
// player's keys, and pins the road of states the scene took and the exit it ended with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "carmodel/spec/cCarDBLink.h"
#include "seq/entry/seqUserEntry.h"
#include "tests/seq/entry/CardSceneHarness.h"

namespace user_entry_test {

using card_scene::kFRAME;
using E = seqUserEntry;

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;
constexpr uint32_t kATTENDANT = (1u << 11) | (1u << 16);
constexpr uint32_t kUSER = 0x00C0FFEE;

// A global, because minutesTillClose is a plain function pointer and cannot carry a captured
// value. SetUp() resets it, so a test must set it after SetUp() and before the entry starts.
int32_t g_minutes = cSystem::kCLOSE_TIME_OFF;
int32_t scriptedMinutes()
{
    return g_minutes;
}

// One step of a row's script.
struct Step
{
    // What the two fields below mean depends on the kind. The helper functions after the struct
    // fill the field that a kind uses and leave the other at 0.
    enum Kind { RUN_TO, WAIT_MS, INSERT, PRESS, HOLD_MS, REMOVE } kind;
    int32_t value = 0;  // the state, the time or the load error
    uint32_t keys = 0;  // pressed (PRESS) or held (HOLD_MS)
};

Step reach(int32_t s) { return {Step::RUN_TO, s, 0}; }
Step waitMs(int32_t ms) { return {Step::WAIT_MS, ms, 0}; }
// 0 puts the card in without a fault; another number is the error that the load reports, such as
// 403 in the row with the jam.
Step insert(int32_t error = 0) { return {Step::INSERT, error, 0}; }
Step press(uint32_t keys) { return {Step::PRESS, 0, keys}; }
Step holdMs(int32_t ms, uint32_t keys) { return {Step::HOLD_MS, ms, keys}; }
Step removeCard() { return {Step::REMOVE, 0, 0}; }

// Sets the stage with a registered card and leaves the cabinet offline until a test calls
// online(). Tests with several rows call TearDown() and then SetUp() at the head of each row, in
// that order because gtest has set up once before the body runs; whatever a row scripts has to
// come after that.
class UserEntryTest : public card_scene::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        g_minutes = cSystem::kCLOSE_TIME_OFF;
        E::minutesTillClose = &scriptedMinutes;
        // A user id other than 0 makes this a card that the server is asked about. Rows that need
        // an unregistered card write the licence again with id 0.
        card_scene::writeLicence(card.image, kUSER, "RACER");
    }
    void TearDown() override
    {
        Stage::TearDown();
        // The pointer is static and outlives the fixture. `saved` was initialised with the object,
        // before SetUp() swapped the pointer, so each teardown restores the same value.
        E::minutesTillClose = saved;
    }
    void startEntry()
    {
        entry = new seqUserEntry(&cardJob);
        start(entry);
    }
    // Runs the script, then the scene to its end; the exit, or -100 when it did not end.
    int32_t play(const std::vector<Step>& script)
    {
        // A script needs to hold just the input and the states where that input belongs. What
        // remains, such as notices and time limits, is left to finish(), which is why the row
        // without a card has an empty script.
        for (const Step& step : script) {
            switch (step.kind) {
            case Step::RUN_TO:
                if (!runTo(step.value)) {
                    // ADD_FAILURE and a return, since play() returns a value and the fatal ASSERT
                    // macros work in void functions alone. -100 matches none of the exits the rows
                    // expect.
                    ADD_FAILURE() << "state " << step.value << " not reached";
                    return -100;
                }
                break;
            case Step::WAIT_MS: runFor(uint32_t(step.value)); break;
            case Step::INSERT: card.insert(step.value); break;
            // PRESS gives the keys for one frame as newly pressed. HOLD_MS keeps them held for its
            // whole time, which is what the attendant's gestures need.
            case Step::PRESS: frame(0, step.keys); break;
            case Step::HOLD_MS: runFor(uint32_t(step.value), step.keys); break;
            case Step::REMOVE: card.inserted = false; break;
            }
        }
        return finish();
    }

    // The card holds `record`, packed as the game packs it.
    void packCard(cPlayerData& record)
    {
        // The order matters: the record is packed into the packer's own image, then copied over
        // the card, and the checksums come last because they are computed on the card's copy. Call
        // this after SetUp(), which writes a card of its own.
        cPlayerDataManager packer(&record);
        packer.initialize();
        packer.syncCardData(2);
        std::memcpy(card.image, packer.image, cCardIF::kIMAGE_SIZE);
        cCardIF::CalcAllCRC(card.image);
    }

    seqUserEntry* entry = nullptr;
    int32_t (*saved)() = E::minutesTillClose;
};

// The two car ids that the replaced lookup knows. A car stored on the card under another id would
// be reported as unknown.
constexpr uint16_t kCAR_A = 0x0203, kCAR_B = 0x0304;

// The card's cars are unpacked only when the car table knows them.
struct CarTable
{
    // Member initialisers run before the constructor's body, so this still gets the lookup that
    // was in place before. The destructor restores it even when an ASSERT leaves the test early.
    // The object has to be alive whenever a card is unpacked, so the tests declare it ahead of
    // their loops.
    cCarDBLink::FindCar saved = cCarDBLink::findCar;
    CarTable()
    {
        cCarDBLink::findCar = [](uint16_t car, uint32_t* flags, bool* enabled) {
            // Either output pointer may be null; the answer that counts is the return value.
            if (flags)
                *flags = 0;
            if (enabled)
                *enabled = true;
            return car == kCAR_A || car == kCAR_B;
        };
    }
    ~CarTable() { cCarDBLink::findCar = saved; }
};

struct Row
{
    const char* name;
    // Runs after SetUp(). An empty setup leaves a good card in an offline cabinet, hence the roads
    // through DBAccessError2 in those rows.
    std::function<void(UserEntryTest&)> setup;
    std::vector<Step> script;
    // The whole path from ClearFontCache on. It is compared for equality, so an extra visit fails
    // the row as well as a missing one.
    std::vector<int32_t> road;
    int32_t exit;
};

TEST_F(UserEntryTest, EveryRoadOfTheEntryEndsAsItsCardAndServerSay)
{
    // The exits: 1 play without a card, 2 offer a new card, 3 branch impossible, 4 the card.
    const std::vector<Row> rows = {
        {"a valid card online: the record merged, exit 4",
         [](UserEntryTest& t) { t.online(); }, {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone},
         E::EXIT_CARD_PLAY},
        {"a valid card offline: the offline notice, exit 4",
         [](UserEntryTest&) {}, {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"no card within 30 s: offer a new card",
         [](UserEntryTest&) {}, {},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::WaitCancelCard, E::End},
         E::EXIT_NEW_CARD},
        {"Start after 500 ms without a card: offer a new card",
         [](UserEntryTest&) {}, {reach(E::InsertWait), waitMs(600), press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::WaitCancelCard, E::End},
         E::EXIT_NEW_CARD},
        {"closing within 20 minutes: no card play after 5 s",
         [](UserEntryTest&) { g_minutes = 20; }, {},
         {E::ClearFontCache, E::Initialize, E::OnCloseTime}, E::EXIT_NO_CARD_PLAY},
        {"a card the wrong way round: ejected, the prompt again",
         [](UserEntryTest& t) {
             // A single error in the list: the first read fails and the second insertion reads
             // well. The script presses no key between them, as this error gives the card back by
             // itself.
             t.card.errors["read"] = {409};
         },
         {reach(E::InsertWait), insert(), reach(E::CardErrorEntry), reach(E::InsertWait),
          insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::CardErrorEntry,
          E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"a jam: released with Start and View Change, the prompt again",
         [](UserEntryTest&) {},
         {reach(E::InsertWait), insert(403), reach(E::CardErrorReEject), waitMs(1000),
          holdMs(100, kSTART), press(kSTART | kVIEW), reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::CardErrorEntry,
          E::CardErrorReEject, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"a shutter failure: released with Start and View Change",
         [](UserEntryTest&) {},
         {reach(E::InsertWait), insert(404), reach(E::CardErrorResume), waitMs(1000),
          press(kSTART | kVIEW), reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::CardErrorEntry,
          E::CardErrorResume, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"a unit failure: held until the attendant's gesture",
         [](UserEntryTest&) {},
         {reach(E::InsertWait), insert(418), reach(E::CardErrorStop), waitMs(3000),
          press(kSTART | kVIEW), waitMs(1000), holdMs(100, kATTENDANT), reach(E::InsertWait),
          insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::CardErrorEntry, E::CardErrorStop,
          E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"the server silent for 10 s: given up, the offline notice",
         [](UserEntryTest& t) {
             t.online();
             // `hold` leaves the request unanswered, so the entry's own limit has to end the wait.
             // The road shows it: GetUserInfoRetry is visited and GetUserInfoDone is not.
             t.db.hold.insert("get");
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoRetry, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"an offline card registered: created, written, sent, exit 4",
         [](UserEntryTest& t) {
             t.online();
             // User id 0 marks a card that is not registered with the server, so the entry has a
             // record created instead of asking for one.
             card_scene::writeLicence(t.card.image, 0, "NEWBIE");
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck,
          E::CreateDB4OfflineCard, E::CreateDB4OfflineCard_2, E::GetUserInfoDone},
         E::EXIT_CARD_PLAY},
        {"an offline card the server refuses: the offline notice",
         [](UserEntryTest& t) {
             t.online();
             card_scene::writeLicence(t.card.image, 0, "NEWBIE");
             // The refusal comes at the first request, so CreateDB4OfflineCard_2 is not entered,
             // unlike in the row above.
             t.db.results["create"] = {4};
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck,
          E::CreateDB4OfflineCard, E::GetUserInfoDone, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"garage data left by an offline play: sent first",
         [](UserEntryTest& t) {
             t.online();
             t.card.flagWord = cCardIF::FLAG_SERVER_PENDING;
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck,
          E::UpdateDB4Supplement, E::GetUserInfo, E::GetUserInfoDone},
         E::EXIT_CARD_PLAY},
        {"result 5: merged as created, then the offline notice",
         [](UserEntryTest& t) {
             t.online();
             t.db.results["get"] = {5};
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"an unlisted result (9): counted, the offline notice",
         [](UserEntryTest& t) {
             t.online();
             t.db.results["get"] = {9};
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DBAccessError2},
         E::EXIT_CARD_PLAY},
        {"a card without writes left, nothing chosen: the renewal declined, the card given back",
         [](UserEntryTest& t) {
             t.online();
             // No key follows the insertion. The explanation and the choice run out one after the
             // other, and with nothing chosen the default, not renewing, stands.
             t.card.leftCount = 0;
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::RenewCardCheckDB,
          E::RenewCardEntry, E::RenewCardExplain, E::RenewCardSelect, E::RenewCancel},
         E::EXIT_BRANCH_DECLINED},
        {"an interim card the server reissues: written from its record, exit 4",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardExec, E::InterimCardDone, E::GetUserInfo, E::GetUserInfoDone},
         E::EXIT_CARD_PLAY},
        {"an interim card past its term (8): given back, play without a card",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             // The digit at the end of the constant's name is not the result's value: by the row
             // names, STATUS_4 is 8, STATUS_1 is 9, STATUS_5 is 10 and STATUS_2 is 11.
             t.db.results["reissueCheck"] = {cPlayerDB::kRESULT_REISSUE_STATUS_4};
         },
         {reach(E::InsertWait), insert(), reach(E::InterimCardExpired), waitMs(200),
          press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardExpired, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"an interim card not applied for (9): the address shown, given back",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             t.db.results["reissueCheck"] = {cPlayerDB::kRESULT_REISSUE_STATUS_1};
         },
         {reach(E::InsertWait), insert(), reach(E::InterimCardExplain), waitMs(200),
          press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardExplain, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"an interim card cancelled (10): given back after the 10 s limit",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             // The script has no key after the insertion, so the screen's own limit closes it. The
             // rows around this one press Start 200 ms into their screens.
             t.db.results["reissueCheck"] = {cPlayerDB::kRESULT_REISSUE_STATUS_5};
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardCancelled, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"an interim card in progress (11): the address shown, given back",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             t.db.results["reissueCheck"] = {cPlayerDB::kRESULT_REISSUE_STATUS_2};
         },
         {reach(E::InsertWait), insert(), reach(E::InterimCardInProgress), waitMs(200),
          press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardInProgress, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"an interim card, the question failed: the offline notice, given back",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             t.db.results["reissueCheck"] = {cPlayerDB::kRESULT_FAILED};
         },
         {reach(E::InsertWait), insert(), reach(E::InterimCardOffline), waitMs(200),
          press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardOffline, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"an interim card, the server silent for 10 s: the offline notice, given back",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERIM;
             // Silence must end in the same screen as a failed question. Here no answer arrives at
             // all, and it is the entry's limit that leads to InterimCardOffline.
             t.db.hold.insert("reissueCheck");
         },
         {reach(E::InsertWait), insert(), reach(E::InterimCardOffline), waitMs(200),
          press(kSTART)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::InterimCardEntry,
          E::InterimCardOffline, E::NoCardPlay},
         E::EXIT_NO_CARD_PLAY},
        {"a card whose save broke off: recovered by the attendant from the server, exit 4",
         [](UserEntryTest& t) {
             t.online();
             // The interrupted card first passes the normal request; the road turns off to the
             // recovery after GetUserInfoDone. DisparityCardStart then waits for KEY_TEST, which
             // the script holds for 600 ms.
             t.card.loadedState = cCardIF::CARD_INTERRUPTED;
         },
         {reach(E::InsertWait), insert(), reach(E::DisparityCardStart), waitMs(1000),
          holdMs(600, cUi::KEY_TEST)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DisparityCardEntry, E::DisparityCardStart,
          E::DisparityCardExec, E::DisparityCardSuccess},
         E::EXIT_CARD_PLAY},
        {"a card whose save broke off, the server's copy not given: ejected",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERRUPTED;
             // Without the server's copy there is nothing to write, so the attendant is not asked:
             // the road goes from DisparityCardEntry straight to DisparityCardOffline.
             t.db.results["recover"] = {cPlayerDB::kRESULT_FAILED};
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DisparityCardEntry, E::DisparityCardOffline,
          E::DisparityCardEject},
         E::EXIT_NO_CARD_PLAY},
        {"a card whose save broke off, the server silent: ejected after 10 s",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERRUPTED;
             t.db.hold.insert("recover");
         },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DisparityCardEntry, E::DisparityCardOffline,
          E::DisparityCardEject},
         E::EXIT_NO_CARD_PLAY},
        {"a card whose save broke off, the cabinet offline: ejected, its data left as they are",
         [](UserEntryTest& t) { t.card.loadedState = cCardIF::CARD_INTERRUPTED; },
         {reach(E::InsertWait), insert()},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DisparityCardEntry, E::DisparityCardOffline,
          E::DisparityCardEject},
         E::EXIT_NO_CARD_PLAY},
        {"a card whose save broke off, the recovery's write failed: ejected",
         [](UserEntryTest& t) {
             t.online();
             t.card.loadedState = cCardIF::CARD_INTERRUPTED;
             // The server's copy arrives this time and the write to the card fails, so the road
             // gets as far as DisparityCardExec before it turns to DisparityCardFailed.
             t.card.errors["write"] = {402};
         },
         {reach(E::InsertWait), insert(), reach(E::DisparityCardStart), waitMs(1000),
          holdMs(600, cUi::KEY_TEST)},
         {E::ClearFontCache, E::Initialize, E::InsertWait, E::ReadCheck, E::GetUserInfo,
          E::GetUserInfoDone, E::DisparityCardEntry, E::DisparityCardStart,
          E::DisparityCardExec, E::DisparityCardFailed, E::DisparityCardEject},
         E::EXIT_NO_CARD_PLAY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // After SetUp(), which would overwrite what the row scripts, and before the entry starts
        // and reads it.
        row.setup(*this);
        startEntry();
        // EXPECT and not ASSERT, so a broken row is reported and the next ones still run. The road
        // is compared even when the script failed, which shows how far the scene got.
        EXPECT_EQ(play(row.script), row.exit);
        EXPECT_EQ(path, row.road);
    }
}

TEST_F(UserEntryTest, TheServersCopyIsWrittenWithoutProgressOnRecoveryAndReissue)
{
    // Two ways to a card rewritten from the server's record: the recovery waits for the attendant,
    // the reissue runs without a key. Each has its own request to the server and its own flags for
    // the write.
    struct Case
    {
        const char* name;
        int32_t loaded;
        std::vector<Step> script;
        const char* question;
        unsigned long writeFlags;
    };
    const std::vector<Case> cases = {
        {"recovery", cCardIF::CARD_INTERRUPTED,
         {reach(E::InsertWait), insert(), reach(E::DisparityCardStart), waitMs(1000),
          holdMs(600, cUi::KEY_TEST)},
         "recover", E::kRECOVER_WRITE_FLAGS},
        {"reissue", cCardIF::CARD_INTERIM, {reach(E::InsertWait), insert()}, "reissueCheck",
         E::kREISSUE_WRITE_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online();
        card.loadedState = c.loaded;
        // Set here to a distinct number, so that the id the server was asked about can be traced
        // to the inserted card.
        card.cardId = 0x4455;
        // Makes the server's answer carry a record. Its play count, kCOPY_PLAYS, is what the
        // checks below recognise it by.
        db.withCopy = true;
        startEntry();
        ASSERT_EQ(play(c.script), E::EXIT_CARD_PLAY);
        EXPECT_EQ(db.count(c.question), 1);
        EXPECT_EQ(db.askedCard, 0x4455u) << "asked for the inserted card";
        // The size is asserted first because the next line indexes the list, which is empty if
        // nothing was written.
        ASSERT_EQ(card.writeFlags.size(), 1u);
        EXPECT_EQ(card.writeFlags[0], c.writeFlags);
        const cPlayerData& now = *players().current;
        EXPECT_EQ(now.playCount, card_scene::DB::kCOPY_PLAYS) << "the server's copy taken";
        EXPECT_EQ(now.points, 0) << "progress is not carried over";
        EXPECT_EQ(now.storyRounds, 0);
        EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_IN_PLAY);
    }
}

TEST_F(UserEntryTest, TheRecoveryStartsHalfASecondAfterTheAttendantsSwitch)
{
    online();
    card.loadedState = cCardIF::CARD_INTERRUPTED;
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::DisparityCardStart));
    // A full minute with Start held, far beyond the 10 s and 30 s limits of other screens, must
    // move nothing here.
    runFor(60000, kSTART);
    EXPECT_EQ(scene->state, E::DisparityCardStart) << "no limit: only the attendant goes on";
    // The switch is let go after 100 ms and the half second runs on without it. 100 + 300 = 400 ms
    // is still too early; another 200 makes 600 and the recovery has begun.
    runFor(100, cUi::KEY_TEST);
    runFor(300);
    EXPECT_FALSE(visited(E::DisparityCardExec)) << "400 ms after the switch";
    // Nothing may have been written to the card before the delay is over.
    EXPECT_TRUE(card.writeFlags.empty());
    runFor(200);
    EXPECT_TRUE(visited(E::DisparityCardExec)) << "600 ms after the switch";
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
}

TEST_F(UserEntryTest, AValidCardOnlineIsMergedAndMarkedOnline)
{
    online();
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    // The load is already requested when the prompt is up, before there is a card in the slot.
    EXPECT_EQ(card.count("load"), 1);
    EXPECT_EQ(cUi::lightPatternMask[0], E::kINSERT_LAMPS);
    card.insert();
    // One frame is enough for the entry to see the card and put the lamps out.
    frame();
    EXPECT_EQ(cUi::lightPatternMask[0], 0u) << "lamps off once the card is in";
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    EXPECT_EQ(db.count("get"), 1);
    EXPECT_EQ(card.count("read"), 1);
    EXPECT_EQ(card.count("readExtra"), 1);
    // The two flags stand for opposite outcomes. A record from the server sets the first; giving
    // up on the server sets the second and takes the first away again, as the merge test below
    // pins.
    EXPECT_NE(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
    EXPECT_EQ(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
    EXPECT_FALSE(session->isRecordUpdateNeeded());
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_IN_PLAY);
    EXPECT_EQ(players().current->userId, kUSER);
    // The complete list in its order, so a sound played twice or out of turn fails as well as a
    // missing one.
    const std::vector<std::string> sung = {"SONG:SELECT01", "SE:KETTEI_NORM", "SE:COMPLETE"};
    EXPECT_EQ(card_scene::cues(), sung);
}

TEST_F(UserEntryTest, OfflineTheCardIsPlayedWithTheSessionMarkedWithoutServers)
{
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::DBAccessError2));
    const int32_t noticeAt = cTimer::now();
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    // No key is pressed during the notice, so it has to stay for at least its full time before the
    // scene ends.
    EXPECT_GE(cTimer::now() - noticeAt, E::kOFFLINE_NOTICE_MS);
    EXPECT_EQ(db.count("get"), 0) << "offline, no request is made";
    EXPECT_NE(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
    EXPECT_EQ(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
    EXPECT_FALSE(monitor.bDBServerAlive.load());
}

TEST_F(UserEntryTest, TheInsertLimitAndStart)
{
    struct Case
    {
        const char* name;
        uint32_t pressAtMs; // 0: no press
        bool cardInSlot;
        // -1 means that the scene has ended by then. 35 s is 5 s past the insert limit, so a scene
        // still waiting at that point is held by the card in the slot.
        int32_t stateAt35s;
    };
    const Case cases[] = {
        {"Start at 300 ms is ignored", 300, false, -1},
        {"a card held in the slot at the limit keeps the scene waiting", 0, true, E::InsertWait},
        {"Start with a card in the slot only sounds a miss", 800, true, E::InsertWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startEntry();
        ASSERT_TRUE(runTo(E::InsertWait));
        frame();
        // Sets the state of the slot alone, without the insert() that lets the load succeed: a
        // card sits in the slot but is not taken in.
        card.inserted = c.cardInSlot;
        const int32_t enteredAt = cTimer::now();
        if (c.pressAtMs != 0) {
            // One frame less, because the press takes the next frame itself: for 300 the key
            // arrives 300 ms after `enteredAt`.
            runFor(c.pressAtMs - kFRAME);
            frame(0, kSTART);
            // The early press has to be checked at once. At 35 s the scene has ended either way,
            // and an ignored press could no longer be told from an accepted one.
            if (c.pressAtMs < uint32_t(E::kSTART_ARM_MS)) {
                EXPECT_EQ(entry->state, E::InsertWait) << "pressed too early";
                EXPECT_EQ(card.count("cancel"), 0);
            }
        }
        while (running() && cTimer::now() - enteredAt < 35000)
            frame();
        if (c.stateAt35s == -1) {
            EXPECT_FALSE(running()) << "the limit ended the wait";
            EXPECT_EQ(card.count("cancel"), 1);
            // The scene is over, so `entry` must not be read by the checks below.
            continue;
        }
        ASSERT_TRUE(running());
        EXPECT_EQ(entry->state, c.stateAt35s);
        EXPECT_EQ(card.count("cancel"), 0);
        if (c.pressAtMs != 0) {
            // At 800 ms Start is armed, so the press is heard. With a card in the slot it is
            // answered by one miss sound and the load goes on.
            EXPECT_EQ(std::count(card_scene::cues().begin(), card_scene::cues().end(),
                                 std::string("SE:MISS")),
                      1);
        }
        // The slot empties: the load is cancelled and a new card offered.
        card.inserted = false;
        EXPECT_EQ(finish(), E::EXIT_NEW_CARD);
        EXPECT_EQ(card.count("cancel"), 1);
    }
}

TEST_F(UserEntryTest, TheClosingNoticeEndsAfterFiveSecondsOrOnStart)
{
    // 20 minutes still brings the notice, and 21, in the last part of the test, no longer does.
    // The two together pin the boundary.
    g_minutes = 20;
    startEntry();
    ASSERT_TRUE(runTo(E::OnCloseTime));
    int32_t at = cTimer::now();
    EXPECT_EQ(finish(), E::EXIT_NO_CARD_PLAY);
    EXPECT_GE(cTimer::now() - at, E::kCLOSE_NOTICE_MS);
    EXPECT_EQ(card.count("load"), 0) << "no card is loaded before closing";

    TearDown();
    SetUp();
    // Set again because SetUp() has just turned the closing time off.
    g_minutes = 20;
    startEntry();
    ASSERT_TRUE(runTo(E::OnCloseTime));
    frame();
    at = cTimer::now();
    frame(0, kSTART);
    EXPECT_EQ(finish(), E::EXIT_NO_CARD_PLAY);
    // Start ends the notice early, so the same exit must come before the time that the first part
    // measured as the least.
    EXPECT_LT(cTimer::now() - at, E::kCLOSE_NOTICE_MS);

    TearDown();
    SetUp();
    g_minutes = 21;
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait)) << "21 minutes before closing the card is asked for";
}

TEST_F(UserEntryTest, WithoutAnAnsweringUnitError417StopsForTheAttendant)
{
    card.alive = false;
    startEntry();
    ASSERT_TRUE(runTo(E::CardErrorStop));
    EXPECT_EQ(entry->errorCode, 417);
    EXPECT_EQ(entry->errorKind, CARD_RECOVERY_ATTENDANT);
    // Start and View Change together release a shutter failure, but must have no effect on this
    // kind of error, even when held for 5 s.
    runFor(5000, kSTART | kVIEW);
    EXPECT_EQ(entry->state, E::CardErrorStop) << "only the attendant releases it";
    // The unit has to answer again before the gesture. The entry starts over after it and would
    // otherwise run into the same error.
    card.alive = true;
    frame(kATTENDANT);
    EXPECT_TRUE(runTo(E::InsertWait));
    EXPECT_EQ(card.count("eject"), 1);
}

TEST_F(UserEntryTest, ErrorsOfTheServerRecordAreShownAsCardErrors)
{
    struct Case
    {
        const char* name;
        int32_t result;
        int32_t code;
    };
    // These results are answers about the player, not failed requests, so they become card errors
    // instead of the offline notice. 6 and 7 share one code.
    const Case cases[] = {
        {"3: unknown id", 3, 412},
        {"6: account locked", 6, 424},
        {"7: account closed", 7, 424},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online();
        db.results["get"] = {c.result};
        startEntry();
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        ASSERT_TRUE(runTo(E::CardErrorEntry));
        EXPECT_EQ(entry->errorCode, c.code);
        ASSERT_TRUE(runTo(E::InsertWait)) << "ejected, then the prompt again";
        EXPECT_EQ(card.count("eject"), 1);
        EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_NONE);
    }
}

TEST_F(UserEntryTest, UnusableCardsAreEjectedWithTheirCodes)
{
    struct Case
    {
        const char* name;
        std::function<void(UserEntryTest&)> make;
        int32_t code;
    };
    // The cabinet stays offline in these cases: the codes follow from the state the unit reports
    // and from the bytes of the card, without an answer from the server.
    const Case cases[] = {
        {"an unissued card", [](UserEntryTest& t) { t.card.loadedState = cCardIF::CARD_NEW; },
         414},
        {"a void card", [](UserEntryTest& t) { t.card.loadedState = cCardIF::CARD_VOID; }, 408},
        {"an unknown version",
         [](UserEntryTest& t) {
             // The first two bytes are changed and no checksum is renewed afterwards; the code
             // expected is still the one for the version.
             t.card.image[0] = 0x55;
             t.card.image[1] = 0x55;
         },
         413},
        {"the other card class",
         [](UserEntryTest& t) { card_scene::writeLicence(t.card.image, kUSER, "X", 0x80); },
         429},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.make(*this);
        startEntry();
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        ASSERT_TRUE(runTo(E::CardErrorEntry));
        EXPECT_EQ(entry->errorCode, c.code);
        EXPECT_EQ(entry->errorKind, CARD_RECOVERY_EJECT);
        // No key is pressed. An error of the eject kind gives the card back and starts over by
        // itself, while the attendant kind, as with 417, waits for the gesture.
        ASSERT_TRUE(runTo(E::InsertWait));
        EXPECT_TRUE(visited(E::Initialize)) << "the entry starts over";
        EXPECT_EQ(card.count("eject"), 1);
    }
}

TEST_F(UserEntryTest, ARegisteredOfflineCardIsWrittenOnlineAndMarkedForTheUpdate)
{
    online();
    card_scene::writeLicence(card.image, 0, "NEWBIE");
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    // There is no `get` in this log: the server has just created the record, and what follows is
    // sending it the garage and the update.
    const std::vector<std::string> server = {"create", "garage", "update"};
    EXPECT_EQ(db.log, server);
    ASSERT_EQ(card.writeFlags.size(), 1u);
    EXPECT_EQ(card.writeFlags[0], 2u);
    EXPECT_NE(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
    // Unlike a record merged with result 0, the registration leaves the session marked for an
    // update.
    EXPECT_TRUE(session->isRecordUpdateNeeded());
}

TEST_F(UserEntryTest, FailedRegistrationRequestsAreRepeatedThreeTimes)
{
    online();
    card_scene::writeLicence(card.image, 0, "NEWBIE");
    // The last result in a db.results list goes on being given, so a single 4 fails each repeat.
    // The card's error lists behave differently: once they are used up, the requests succeed.
    db.results["garage"] = {4};
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::DBAccessError2));
    // 1 + 3 = 4 requests, each failure counted in the cabinet's record. The update that would
    // follow the garage is then not sent at all.
    EXPECT_EQ(db.count("garage"), 4) << "the first and three repeats";
    EXPECT_EQ(db.count("update"), 0);
    EXPECT_EQ(record().getNetError(5), 4);
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
}

TEST_F(UserEntryTest, TheSupplementClearsThePendingMarkOnceSent)
{
    online();
    card.flagWord = cCardIF::FLAG_SERVER_PENDING;
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    // The pending garage goes out ahead of the get, so the server has the data of the offline play
    // before it is asked for the player's record.
    const std::vector<std::string> server = {"garage", "get"};
    EXPECT_EQ(db.log, server);
    // The mark is gone from the card's flag word. Left set, it would send the next entry through
    // UpdateDB4Supplement again.
    EXPECT_EQ(card.flagWord & cCardIF::FLAG_SERVER_PENDING, 0u);
}

TEST_F(UserEntryTest, TheServerLimitCountsOneTimeoutAndCancelsTheRequest)
{
    online();
    db.hold.insert("get");
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::GetUserInfo));
    const int32_t at = cTimer::now();
    // Steps frame by frame, since the time up to the change of state is what gets measured.
    // running() comes first in the condition because `entry` may be read just while the scene
    // runs.
    while (running() && entry->state == E::GetUserInfo)
        frame();
    ASSERT_TRUE(running());
    EXPECT_EQ(entry->state, E::GetUserInfoRetry);
    // The limit is noted on the state's first tick; the give-up shows one frame later.
    EXPECT_GE(cTimer::now() - at, E::kSERVER_LIMIT_MS);
    EXPECT_LE(cTimer::now() - at, E::kSERVER_LIMIT_MS + 2 * int32_t(kFRAME));
    // The request itself is given up along with the state: its job is cancelled and not left
    // waiting for an answer.
    EXPECT_EQ(entry->serverJob.getState(), cJobDesc::STATE_CANCELLED);
    // A timeout is counted once and not repeated, unlike the failed registration requests above.
    EXPECT_EQ(record().getNetError(4), 1);
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    EXPECT_NE(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
}

TEST_F(UserEntryTest, ResultFiveMergesAsCreatedAndStillShowsTheOfflineNotice)
{
    online();
    db.results["get"] = {5};
    startEntry();
    ASSERT_TRUE(runTo(E::InsertWait));
    card.insert();
    ASSERT_TRUE(runTo(E::DBAccessError2));
    // Both hold at once: the record is marked for an update, and the scene still goes through the
    // offline notice. With result 0 neither happens.
    EXPECT_TRUE(session->isRecordUpdateNeeded());
    EXPECT_EQ(card_scene::cues().back(), "SE:MISS");
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
}

// The server's record merged into the card's: the record request (result 0) merges the server's
// copy in (mode 0), result 5 keeps the card's data with the team and per-car records cleared
// (mode 1). Each field is compared with the card's own record and the server's copy.
TEST_F(UserEntryTest, TheServersRecordIsMergedIntoTheCardsFieldByField)
{
    enum Stamps { SERVER_NEWER, CARD_NEWER, EQUAL };
    struct Case
    {
        const char* name;
        int32_t result;
        // Whether the server's answer brings its garage along. Without it, a newer stamp lets the
        // avatar through but not the cars and the stock.
        bool garageReturned;
        Stamps stamps;
    };
    const Case cases[] = {
        {"mode 0, the server newer, its garage returned: cars, stock and avatar taken", 0, true,
         SERVER_NEWER},
        {"mode 0, the server newer, no garage returned: the avatar only", 0, false,
         SERVER_NEWER},
        {"mode 0, the card newer: cars and avatar the card's", 0, true, CARD_NEWER},
        {"mode 0, equal stamps: cars and avatar the card's", 0, true, EQUAL},
        {"mode 1 (result 5): the card's record, team and per-car records cleared", 5, true,
         SERVER_NEWER},
    };
    // An id unknown to CarTable and used in the server's best times, so a merged time under it is
    // plainly the server's.
    constexpr uint16_t kSERVER_CAR = 0x0505;
    constexpr uint32_t kCARD_FLAGS = 0x0001;
    // Has to span the whole loop: both the unpacking done here and the one inside the entry look
    // the cars up.
    const CarTable carTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online();

        // The card: a record with two cars, four best times and an avatar, packed as a card.
        cPlayerData own;
        own.init();
        own.userId = kUSER;
        cPlayerData::copyText(own.name, "RACER", cPlayerData::kNAME_SIZE);
        own.flags = kCARD_FLAGS;
        own.garage.cars[0].carId = kCAR_A;
        own.garage.cars[0].parts[0] = 0x0101;
        own.garage.cars[0].parts[1] = 0xFF00;
        own.garage.cars[1].carId = kCAR_B;
        own.garage.carCount = 2;
        own.garage.stockTable[0] = 0x0404;
        auto best = [](uint16_t car, uint32_t time, uint8_t flags) {
            cRecordData r;
            r.init();
            r.carId = car;
            r.time = time;
            r.flags = flags;
            return r;
        };
        // Slots 3, 4, 6 and 7 are filled and 5 is left empty, so that each meets a different rule
        // of the merge in the server's copy below.
        own.bestTimes[3] = best(kCAR_A, 70000, 0x40);
        own.bestTimes[4] = best(kCAR_A, 60000, 0x40);
        own.bestTimes[6] = best(kCAR_A, 30000, 0x00);
        own.bestTimes[7] = best(kCAR_A, 20000, 0x40);
        const long ownParts[cAvatarData::kNUM_PARTS] = {1, 2, 3, 4, 5, 6, 7};
        own.avatar.setup(0, ownParts);
        packCard(own);
        // What the card holds, unpacked as the entry unpacks it.
        cPlayerData onCard;
        // The expectations come from the card unpacked again, not from `own`. Whatever the packing
        // changes or leaves out is then in both sides of a comparison, and a difference points at
        // the merge.
        onCard.init();
        {
            cPlayerDataManager reader(&onCard);
            std::memcpy(reader.image, card.image, cCardIF::kIMAGE_SIZE);
            ASSERT_TRUE(reader.applyCardData(nullptr));
            ASSERT_TRUE(reader.applyCardDataEx(nullptr));
        }
        // Guards the checks that follow: if the cars and times had not survived the packing, empty
        // records would be compared with empty ones and pass.
        ASSERT_EQ(onCard.garage.cars[0].carId, kCAR_A);
        ASSERT_EQ(onCard.bestTimes[3].time, 70000u);
        uint32_t imageFlags = 0;
        // The flags word as the image holds it, at byte 108. In mode 0 its low half survives the
        // merge.
        std::memcpy(&imageFlags, card.image + 108, 4);

        // The server's copy.
        cPlayerData copy;
        copy.init();
        // One more than the card's id, so the merged record shows whose id won.
        copy.userId = kUSER + 1;
        // Together 0x1234FFFE. The merged word takes the high half from the server and the low
        // half from the card: with 0x0001 on the card the result is 0x12340001.
        copy.flags = 0x12340000u | 0xFFFEu;
        cPlayerData::copyText(copy.name, "SERVERNAME", cPlayerData::kNAME_SIZE);
        copy.teamId = 77;
        cPlayerData::copyText(copy.teamName, "TEAMX", cPlayerData::kNAME_SIZE);
        cPlayerData::copyText(copy.teamText, "HELLO", cPlayerData::kNAME_SIZE);
        copy.teamValueA = 5;
        copy.teamValueB = 6;
        std::memset(&copy.teamSticker, 0x5A, cUserTeamStickerData::kDESIGN_SIZE);
        copy.recoverCount = 3;
        copy.serverFlags = 0x82;
        copy.bestTimes[3] = best(kSERVER_CAR, 50000, 0x41); // local kept: times differ
        copy.bestTimes[4] = best(kSERVER_CAR, 60000, 0x01); // equal times: local marks cleared
        copy.bestTimes[5] = best(kSERVER_CAR, 40000, 0x02); // local empty: taken
        copy.bestTimes[6] = best(kSERVER_CAR, 45000, 0x81); // overriding: taken
        copy.bestTimes[7] = best(cRecordData::kNO_CAR, 10000, 0x80); // no car: ignored
        // Slot 1, record 47 gets 1000 + 100 + 47 = 1147. The car id 0x0999 belongs to no car on
        // the card, because the merge has to put the card's own ids in its place.
        for (int s = 0; s < cGarage::kNUM_SLOTS; ++s)
            for (int i = 0; i < cGarage::kNUM_RECORDS; ++i)
                copy.garage.records[s][i] = best(0x0999, uint32_t(1000 + 100 * s + i), 0x01);
        // One car against the card's two: slot 0 can change and slot 1 must not. The car id is not
        // set here, since the merged car has to keep the card's id even when its parts are the
        // server's.
        copy.garage.carCount = 1;
        copy.garage.cars[0].parts[0] = 0x0707;
        copy.garage.cars[0].parts[1] = 0xFF00;
        copy.garage.cars[0].optionFlag = 0x0020;
        const uint8_t stockWord[4] = {1, 2, 3, 4};
        std::memcpy(copy.garage.stockWord, stockWord, 4);
        copy.garage.stockTable[0] = 0x0808;
        copy.avatar.type = 1;
        // Parts from 11 up, against 1 to 7 on the card, so each one tells where it came from.
        for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
            copy.avatar.partsId[i] = 11 + i;

        db.results["get"] = {c.result};
        db.serverGarage = c.garageReturned;
        // Called when the scripted server answers, while finish() runs. It refers to `copy` and
        // `c`, which live until the end of this pass of the loop, so the scene has to finish
        // within the pass.
        db.serverCopy = [this, &copy, &c](cPlayerData& server) {
            server = copy;
            // The card's stamp is 5 in each case: 9 is newer, 3 is older and 5 is equal. Equal
            // counts as not newer, so the card's cars and avatar stay.
            players().serverStamp = c.stamps == SERVER_NEWER ? 9 : c.stamps == CARD_NEWER ? 3 : 5;
            players().cardStamp = 5;
        };
        startEntry();
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
        const cPlayerData& merged = *players().current;
        const bool mode0 = c.result == 0;

        if (mode0) {
            EXPECT_NE(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
            EXPECT_FALSE(session->isRecordUpdateNeeded());
            EXPECT_EQ(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
            EXPECT_EQ(merged.userId, kUSER + 1);
            EXPECT_EQ(merged.flags, 0x12340000u | (imageFlags & 0xFFFFu));
            EXPECT_STREQ(merged.name, "SERVERNAME");
            EXPECT_EQ(merged.teamId, 77);
            EXPECT_STREQ(merged.teamName, "TEAMX");
            EXPECT_STREQ(merged.teamText, "HELLO");
            EXPECT_EQ(merged.teamValueA, 5);
            EXPECT_EQ(merged.teamValueB, 6);
            EXPECT_EQ(std::memcmp(&merged.teamSticker, &copy.teamSticker,
                                  cUserTeamStickerData::kDESIGN_SIZE),
                      0);
            EXPECT_EQ(merged.recoverCount, 3);
            EXPECT_EQ(merged.serverFlags, 0x02) << "bit 7 dropped";
        } else {
            // Kept for the update; the server is given up for the session (6010), which takes
            // the online record away again.
            EXPECT_TRUE(session->isRecordUpdateNeeded());
            EXPECT_EQ(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
            EXPECT_NE(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
            EXPECT_EQ(merged.userId, onCard.userId);
            EXPECT_EQ(merged.flags, onCard.flags);
            EXPECT_STREQ(merged.name, "RACER");
            // The server's copy named team 77 in this case too. Mode 1 must not take it over and
            // leaves the team fields at these cleared values.
            EXPECT_EQ(merged.teamId, -1);
            EXPECT_STREQ(merged.teamName, "");
            EXPECT_STREQ(merged.teamText, "");
            EXPECT_EQ(merged.teamValueA, -1);
            EXPECT_EQ(merged.teamValueB, 0);
            EXPECT_EQ(merged.recoverCount, onCard.recoverCount);
        }

        // The 48 best times.
        for (int i = 0; i < cPlayerData::kNUM_BEST_TIMES; ++i) {
            SCOPED_TRACE(i);
            // Starts from the card's entry; the lines below list the exceptions. Slot 3 keeps
            // 70000 against the server's 50000, and slot 7 keeps 20000 because the server's entry
            // names no car.
            cRecordData want = onCard.bestTimes[i];
            if (mode0 && i == 4)
                want.flags = uint8_t(want.flags & ~0xC0u);
            if (mode0 && (i == 5 || i == 6)) {
                // Slot 5 was empty on the card. Slot 6 takes the server's 45000 although the
                // card's 30000 is the shorter time, and its flags 0x81 become 0x01.
                want = copy.bestTimes[i];
                want.flags = uint8_t(want.flags & ~0xC0u);
            }
            EXPECT_EQ(merged.bestTimes[i].carId, want.carId);
            EXPECT_EQ(merged.bestTimes[i].time, want.time);
            EXPECT_EQ(merged.bestTimes[i].flags, want.flags);
        }
        // The per-car records: the server's under the card's car ids (mode 0), else cleared.
        for (int s = 0; s < cGarage::kNUM_SLOTS; ++s) {
            // Samples records 0, 47, 94 and so on in each slot instead of comparing them all.
            for (int i = 0; i < cGarage::kNUM_RECORDS; i += 47) {
                SCOPED_TRACE(s * 100 + i);
                const cRecordData& r = merged.garage.records[s][i];
                if (mode0) {
                    // The id has to be the card's for that slot, not the 0x0999 the server sent;
                    // in a slot without a car it is whatever the empty slot holds.
                    EXPECT_EQ(r.carId, onCard.garage.cars[s].carId);
                    EXPECT_EQ(r.time, copy.garage.records[s][i].time);
                    EXPECT_EQ(r.flags, copy.garage.records[s][i].flags);
                } else {
                    EXPECT_EQ(r.carId, cRecordData::kNO_CAR);
                    EXPECT_EQ(r.time, 0u);
                }
            }
        }
        // Cars, stock and avatar: the server's only when its stamp is newer, cars and stock only
        // with its garage.
        const bool serverNewer = mode0 && c.stamps == SERVER_NEWER;
        // True in one of the five cases, the first. The last one also has a newer stamp and a
        // garage, but mode 1 rules it out.
        const bool takeCars = serverNewer && c.garageReturned;
        // The server reported one car, yet the count stays at the card's two. A third slot in use
        // would mean that the card's cars had been unpacked twice, one set behind the other.
        EXPECT_EQ(merged.garage.carCount, 2) << "the card's two cars, once each";
        EXPECT_EQ(merged.garage.cars[2].carId, cCarSpec::kEMPTY_CAR);
        EXPECT_EQ(merged.garage.cars[0].carId, kCAR_A);
        EXPECT_EQ(merged.garage.cars[0].parts[0],
                  takeCars ? copy.garage.cars[0].parts[0] : onCard.garage.cars[0].parts[0]);
        EXPECT_EQ(merged.garage.cars[1].carId, kCAR_B);
        EXPECT_EQ(std::memcmp(merged.garage.cars[1].parts, onCard.garage.cars[1].parts,
                              sizeof merged.garage.cars[1].parts),
                  0)
            << "slots past the server's car count stay";
        EXPECT_EQ(merged.garage.stockTable[0], takeCars ? 0x0808 : onCard.garage.stockTable[0]);
        EXPECT_EQ(std::memcmp(merged.garage.stockWord, takeCars ? copy.garage.stockWord
                                                                : onCard.garage.stockWord,
                              4),
                  0);
        for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
            EXPECT_EQ(merged.avatar.partsId[i], serverNewer ? 11 + i : onCard.avatar.partsId[i]);
        // The server sent type 1. Even when its parts are taken, bit 0 of the type has to stay the
        // card's.
        EXPECT_EQ(merged.avatar.type & 1, onCard.avatar.type & 1) << "the card's body type";
    }
}

// Every road to the offline notice plays the card's own record: each of its cars once, however
// often the record was unpacked before.
TEST_F(UserEntryTest, TheOfflineNoticeLeavesEachOfTheCardsCarsOnce)
{
    struct Row
    {
        const char* name;
        // 0 makes it an unregistered card, which the entry tries to have created instead of asking
        // for its record.
        uint32_t userId;
        // Runs after online() and packCard(), so it can undo either; the last row takes the
        // connection away again.
        std::function<void(UserEntryTest&)> setup;
    };
    const Row rows[] = {
        {"result 5: merged as created, then offline", kUSER,
         [](UserEntryTest& t) { t.db.results["get"] = {5}; }},
        {"an offline card the server does not register", 0,
         [](UserEntryTest& t) { t.db.results["create"] = {cPlayerDB::kRESULT_FAILED}; }},
        {"the server silent for 10 s", kUSER, [](UserEntryTest& t) { t.db.hold.insert("get"); }},
        {"the cabinet offline", kUSER, [](UserEntryTest& t) { t.online(false); }},
    };
    const CarTable carTable;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        online();
        cPlayerData own;
        own.init();
        own.userId = row.userId;
        cPlayerData::copyText(own.name, "RACER", cPlayerData::kNAME_SIZE);
        own.garage.cars[0].carId = kCAR_A;
        own.garage.cars[1].carId = kCAR_B;
        own.garage.carCount = 2;
        // Replaces the licence that SetUp() wrote, which has no cars set by this test.
        packCard(own);
        row.setup(*this);
        startEntry();
        ASSERT_TRUE(runTo(E::InsertWait));
        card.insert();
        // The four roads differ, but each has to come through this notice before the card is
        // played.
        ASSERT_TRUE(runTo(E::DBAccessError2));
        EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
        const cGarage& garage = players().current->garage;
        // 2 and not 4: unpacking the same card again must not append its cars behind the first
        // two. The empty third slot below checks the same from the other side.
        EXPECT_EQ(garage.carCount, 2);
        EXPECT_EQ(garage.cars[0].carId, kCAR_A);
        EXPECT_EQ(garage.cars[1].carId, kCAR_B);
        EXPECT_EQ(garage.cars[2].carId, cCarSpec::kEMPTY_CAR);
        EXPECT_NE(session->getFlags() & cGameSession::FLAG_NO_SERVERS, 0u);
    }
}

} // namespace user_entry_test
