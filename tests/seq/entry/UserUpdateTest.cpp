// The card update on the card stage: the server request, the card write and print, the cheat
// counters and the fall-backs, each row pinning the requests made, the road and the exit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/cCardBackup.h"
#include "player/database/cGameDB.h"
#include "seq/entry/seqUserUpdate.h"
#include "seq/select/seqUserCheck.h"
#include "tests/seq/entry/CardSceneHarness.h"

namespace user_update_test {

using card_scene::kFRAME;
using U = seqUserUpdate;

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;

// Fixture for the card update. The helpers prepare the session, startUpdate() hands the scene to
// the stage, and the tests then compare the states in path, the server requests in db.log and the
// card requests in card.log. The members are public because the row setups reach them through a
// UserUpdateTest reference.
class UserUpdateTest : public card_scene::Stage
{
public:
    // The session, the card and the queued server results have to be prepared before this call.
    // The pointer is replaced on each call and serves to read state and errorKind while the scene
    // runs; the tests never delete it.
    void startUpdate()
    {
        update = new seqUserUpdate(&cardJob);
        start(update);
    }
    // Overwrites the whole field, so other bits set there earlier are lost: after penalty(2) it
    // holds exactly 2.
    void penalty(uint8_t level) { session->getPlayer()->data.serverFlags = level; }
    // Adds its bit to the flags already there, so it can follow online() without undoing what that
    // set.
    void offlineSession() { session->setFlags(session->getFlags() | cGameSession::FLAG_NO_SERVERS); }

    seqUserUpdate* update = nullptr;
};

// One scenario: setup runs on a fresh stage before the scene starts, and the other fields are
// compared with what the stage recorded once the scene has ended.
struct Row
{
    const char* name;
    std::function<void(UserUpdateTest&)> setup;
    // Requests in the order made, with repeats: three failed tries appear as three entries. The
    // whole list is compared, so an extra request fails the row too.
    std::vector<std::string> server;
    std::vector<std::string> cardRequests;
    // One entry for each write to the card, so an empty list means that the card was not written.
    std::vector<unsigned long> writeFlags;
    std::vector<int32_t> road;
    int32_t exit;
};

TEST_F(UserUpdateTest, EachRecordIsStoredWhereItCanBe)
{
    const std::vector<Row> rows = {
        {"offline session, no penalty: nothing sent, nothing written",
         [](UserUpdateTest& t) {
             // The record is marked as changed and online() has run, yet no request is expected:
             // the no-servers flag alone keeps the update away from the server and the road starts
             // at UpdateCard.
             t.online();
             t.offlineSession();
             t.session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
             t.session->setRecordUpdateNeeded(true);
         },
         {}, {}, {}, {U::UpdateCard, U::DelayUpdateOk}, U::EXIT_STORED},
        {"a card made in this session: created, written with flags 35, printed",
         [](UserUpdateTest& t) {
             t.online();
             // This row does not mark the record as changed; the created mode is what leads to the
             // "create" request and to the write with its print.
             t.session->setCardMode(cGameSession::CARD_MODE_CREATED);
             t.card.cardState = cCardIF::CARD_NEW;
         },
         {"create"}, {"write", "print"}, {35}, {U::UpdateDB, U::UpdateCard, U::DelayUpdateOk},
         U::EXIT_STORED},
        {"a card in play with a changed record: updated, not written",
         [](UserUpdateTest& t) {
             t.online();
             t.session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
             t.session->setRecordUpdateNeeded(true);
         },
         {"update"}, {}, {}, {U::UpdateDB, U::UpdateCard, U::DelayUpdateOk}, U::EXIT_STORED},
        {"a card in play, nothing changed: no request at all",
         [](UserUpdateTest& t) {
             t.online();
             t.session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
         },
         {}, {}, {}, {U::UpdateCard, U::DelayUpdateOk}, U::EXIT_STORED},
        {"the server fails three times: the card-only notice",
         [](UserUpdateTest& t) {
             t.online();
             t.session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
             t.session->setRecordUpdateNeeded(true);
             // One queued result has to serve three tries, so the last entry of the list goes on
             // answering. The card's error lists differ: there one entry makes one write fail.
             t.db.results["update"] = {4};
         },
         {"update", "update", "update"}, {}, {}, {U::UpdateDB, U::UpdateDBError},
         U::EXIT_CARD_ONLY},
        {"a penalty: written with flags 0, counters cleared, then the power-off count",
         [](UserUpdateTest& t) {
             t.offlineSession();
             t.session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
             t.penalty(2);
         },
         {}, {"write", "print", "counter", "counter"}, {0},
         {U::UpdateCard, U::ClearCardCheatCounter, U::DelayUpdateOk}, U::EXIT_STORED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // gtest calls SetUp once for the whole test, so each row takes the stage down and builds
        // it again. The first pass drops the stage gtest made, and the last row's stage is left to
        // gtest's own TearDown.
        TearDown();
        SetUp();
        row.setup(*this);
        startUpdate();
        // Read after the start, so the time checked below covers only the run to the exit.
        const int32_t at = cTimer::now();
        EXPECT_EQ(finish(), row.exit);
        EXPECT_EQ(db.log, row.server);
        EXPECT_EQ(card.log, row.cardRequests);
        EXPECT_EQ(card.writeFlags, row.writeFlags);
        EXPECT_EQ(path, row.road);
        // A lower bound, chosen by the exit: a stored update has to stay for at least kDONE_MS,
        // the card-only exit for at least kOFFLINE_NOTICE_MS.
        EXPECT_GE(cTimer::now() - at, row.exit == U::EXIT_STORED ? U::kDONE_MS
                                                                 : U::kOFFLINE_NOTICE_MS);
    }
}

TEST_F(UserUpdateTest, ThreeFailuresAreCountedAndTheSessionLosesItsOnlineRecord)
{
    online();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    session->setRecordUpdateNeeded(true);
    // Replaces the whole flag word, unlike offlineSession(). The bit has to be set beforehand, or
    // the check in the second half that it is gone would prove nothing.
    session->setFlags(cGameSession::FLAG_SERVER_FLAG);
    // Two failures and then a success: the update is tried three times at most, so the third
    // answer still leads to the stored exit.
    db.results["update"] = {4, 4, 0};
    // The counter is read before the run and compared as a difference, so a value it already holds
    // does not matter. The failing answer is 4, while the counter that rises is number 5.
    const uint16_t first = record().getNetError(5);
    startUpdate();
    EXPECT_EQ(finish(), U::EXIT_STORED) << "the third try succeeds";
    EXPECT_EQ(record().getNetError(5) - first, 2);

    // The second half needs a new stage, since the first scene has ended and has changed the
    // session, the logs and the counter.
    TearDown();
    SetUp();
    online();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    session->setRecordUpdateNeeded(true);
    session->setFlags(cGameSession::FLAG_SERVER_FLAG);
    db.results["update"] = {4};
    const uint16_t before = record().getNetError(5);
    startUpdate();
    EXPECT_EQ(finish(), U::EXIT_CARD_ONLY);
    EXPECT_EQ(record().getNetError(5) - before, 3);
    EXPECT_EQ(session->getFlags() & cGameSession::FLAG_SERVER_FLAG, 0u);
    // After the third failure the shared server state is marked as down as well, not just this
    // session's flag.
    EXPECT_FALSE(monitor.bDBServerAlive.load());
}

TEST_F(UserUpdateTest, APenaltyClearsTheCountersBeforeThePowerOffCountRises)
{
    offlineSession();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    penalty(1);
    // Two disconnects and three power-offs from earlier plays.
    card.flagWord = (2u << cCardIF::FLAG_WAN_SHIFT) | (3u << cCardIF::FLAG_POWER_OFF_SHIFT);
    // The order shows in the result: three power-offs cleared to 0 and then raised give 1, while
    // raising first would give 4 and then 0.
    startUpdate();
    EXPECT_EQ(finish(), U::EXIT_STORED);
    EXPECT_EQ(cGameSession::wanDisconnectCounter(card.flagWord), 0u);
    EXPECT_EQ(cGameSession::powerOffCounter(card.flagWord), 1u) << "cleared, then one raised";
    // The level is spent by the update; only the bits under the mask are checked here.
    EXPECT_EQ(session->getPlayer()->data.serverFlags & U::kPENALTY_MASK, 0);
}

// The penalty rows of the game settings the data view applies.
class PenaltyRules : public cGameDB
{
public:
    static constexpr int32_t kDROPPED_POINTS = 40;
    // Puts itself in place as the game database for as long as the object lives. The previous
    // instance is kept, because the destructor has to put it back for the tests that follow.
    PenaltyRules()
    {
        setting = std::make_unique<sGameSetting>();
        setting->droppedDownPointBegin = kDROPPED_POINTS;
        // The index is the penalty level, so this row answers penalty(2). Its third value takes
        // class 10 down to 7.
        setting->cheatPenalty[2] = {100000, 0, 3, 0}; // three classes down
        saved = cGameDB::_pInstance;
        cGameDB::_pInstance = this;
    }
    // Runs even when a failed ASSERT leaves the test early, so the pointer never outlives the
    // object.
    ~PenaltyRules() override { cGameDB::_pInstance = saved; }
    // Left empty, so calling it leaves the setting built in the constructor as it is.
    void prepare() override {}

private:
    cGameDB* saved = nullptr;
};

// The data view applies the record's pending penalty as it ends; the marks the penalty leaves in
// the session take the garage's road to the card update, which sends the penalised record with
// the card's counters, writes the card and clears the counters.
TEST_F(UserUpdateTest, APenaltyTheDataViewAppliesIsSentToTheServerAndWritten)
{
    PenaltyRules rules;
    online();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    cPlayerData& data = session->getPlayer()->data;
    // The class and points differ from the expected 7 and 40, so the checks can tell an applied
    // penalty from an untouched record.
    data.driverClass.classNo = 10;
    data.driverClass.points = 70;
    penalty(2);
    card.flagWord = (2u << cCardIF::FLAG_WAN_SHIFT) | (3u << cCardIF::FLAG_POWER_OFF_SHIFT);

    // Runs on the same stage and session as the update below: what this scene leaves in the
    // record, the flags and the card's flag word is the update's input.
    start(new seqUserCheck(&cardJob));
    runFor(200);
    frame(0, kSTART);
    EXPECT_NE(finish(), -100) << "the data view ends after Start";
    EXPECT_EQ(card.log, std::vector<std::string>{"counter"}) << "the view's power-off count";
    EXPECT_EQ(data.driverClass.classNo, 7);
    EXPECT_EQ(data.driverClass.points, PenaltyRules::kDROPPED_POINTS);
    EXPECT_TRUE(session->isRecordUpdateNeeded()) << "the garage goes on to the card update";
    // Compares with the full constant, so if it has several bits, all of them must be set.
    EXPECT_EQ(session->getFlags() & cGameSession::FLAG_CHEAT_PENALTY,
              uint32_t(cGameSession::FLAG_CHEAT_PENALTY));

    // Drops the data view's own "counter" request, so that the later comparison sees the update's
    // requests alone.
    card.log.clear();
    // The values are copied at the moment of the request. Reading the record after the run would
    // come too late, since the card's counters are cleared by then.
    struct Sent
    {
        int32_t classNo;
        int32_t points;
        int wan;
        int powerOff;
    };
    std::vector<Sent> sent;
    // Holds sent by reference, so the update has to finish inside this test, which finish() below
    // sees to.
    db.updated = [&](const cPlayerData& r) {
        sent.push_back({r.driverClass.classNo, r.driverClass.points, r.wanDisconnectCounter,
                        r.powerOffCounter});
    };
    startUpdate();
    EXPECT_EQ(finish(), U::EXIT_STORED);
    EXPECT_EQ(db.log, std::vector<std::string>{"update"});
    // Has to stop the test on failure, because the lines below index the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].classNo, 7);
    EXPECT_EQ(sent[0].points, PenaltyRules::kDROPPED_POINTS);
    EXPECT_EQ(sent[0].wan, 2) << "the card's counters go with the penalised record";
    EXPECT_EQ(sent[0].powerOff, 4) << "three, and the data view's one";
    const std::vector<std::string> requests = {"write", "print", "counter", "counter"};
    EXPECT_EQ(card.log, requests);
    EXPECT_EQ(card.writeFlags, std::vector<unsigned long>{0});
    const std::vector<int32_t> road = {U::UpdateDB, U::UpdateCard, U::ClearCardCheatCounter,
                                       U::DelayUpdateOk};
    EXPECT_EQ(path, road);
    EXPECT_EQ(cGameSession::wanDisconnectCounter(card.flagWord), 0u);
    // The word held 4 after the data view's count; the update clears it to 0 and raises it once.
    EXPECT_EQ(cGameSession::powerOffCounter(card.flagWord), 1u);
}

TEST_F(UserUpdateTest, AWriteErrorThePlayerClearsIsWrittenAgain)
{
    offlineSession();
    session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    penalty(1);
    // A single entry, so the first write fails and the second goes through.
    card.errors["write"] = {402};
    startUpdate();
    ASSERT_TRUE(runTo(U::UpdateCardErrorResume));
    EXPECT_EQ(update->errorKind, CARD_RECOVERY_RESUME);
    runFor(3000);
    EXPECT_EQ(update->state, U::UpdateCardErrorResume) << "waits for Start and View Change";
    // Start goes in alone first, then View Change is added while Start is still passed: the prompt
    // wants both keys.
    frame(kSTART);
    frame(kSTART, kVIEW);
    EXPECT_EQ(finish(), U::EXIT_STORED);
    // The card is ejected between the two writes. The two counter requests at the end are the
    // clearing and the power-off count.
    const std::vector<std::string> requests = {"write", "eject", "write", "print", "counter",
                                               "counter"};
    EXPECT_EQ(card.log, requests);
}

// Both errors end in the card-only exit and differ in what happens to the card: 401 ejects it, 418
// leaves it where it is. In either case the image must be found in the backup store.
TEST_F(UserUpdateTest, AnErrorNoStateClearsKeepsTheImageInTheSaveFailureStore)
{
    struct Case
    {
        const char* name;
        int32_t error;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"401, the card unusable: ejected", 401, {"write", "eject"}},
        {"418, a unit failure: the card stays", 418, {"write"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        online();
        session->setCardMode(cGameSession::CARD_MODE_CREATED);
        card.cardState = cCardIF::CARD_NEW;
        card.errors["write"] = {c.error};
        startUpdate();
        EXPECT_EQ(finish(), U::EXIT_CARD_ONLY);
        EXPECT_EQ(card.log, c.requests);
        cCardBackup* store = machine->getCardBackup();
        ASSERT_NE(store, nullptr);
        uint8_t kept[cCardIF::kIMAGE_SIZE] = {};
        uint32_t flagWord = 0, stamp = 0, generation = 0;
        bool found = false;
        // Tries slot after slot with the card's id, so the test does not depend on which slot was
        // used. The loop stops at the first hit, before another call could touch the output
        // values.
        for (int32_t s = 0; s < cCardBackup::kSLOTS && !found; ++s)
            found = store->checkOutAsSaveFailure(s, uint32_t(card.cardId), kept, sizeof kept,
                                                 flagWord, stamp, generation);
        ASSERT_TRUE(found) << "the card's image is in the store";
        EXPECT_EQ(std::memcmp(kept, players().image, sizeof kept), 0)
            << "the image the write carried";
    }
}

} // namespace user_update_test
