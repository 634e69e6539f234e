// The session end on the game's layouts and the layout manager's message dialog, the machine
// services' bookkeeping and backup in a folder of their own, the network monitor set by the
// test, and stand-ins of the card unit and database clients; keys set by the test each frame on
// the stepped game clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/seqUserExit.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/app/main/ScriptedCard.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace user_exit_test {

constexpr uint32_t kFRAME = 16;
constexpr uint32_t kMEMBER = 0x20000000u; // a member: no password question

// Most of the machine's services are members here and are published through their static instance
// pointers. The sequence is the exception: the manager holds it, and exit may be read only while
// slot is still occupied.
class UserExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        cVeloManager::get()->createMessageDialog();
        // The backup store opens before the machine is made and closes after it is destroyed in
        // TearDown, because the machine's bookkeeping works on it.
        ASSERT_EQ(amBackupInit(folder.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &input;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        cNetStatMonitor::_pInstance = &monitor;
        session = new cGameSession;
        cGameSession::_pInstance = session;
        session->initialize();
        session->setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        // With the member bit set the password question is skipped, so the other tests go straight
        // on to the update; the password test clears it.
        session->getPlayer()->data.flags = kMEMBER;
    }
    void TearDown() override
    {
        // Gives the manager up to eight more passes to work off orders still waiting, while the
        // services they may use are still in place.
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        // A test stopped by a failed assertion may have left a request held; this lets it go.
        card.release();
        // The session was made with new and is deleted here, whereas the member services below
        // only have their pointers cleared.
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cCardIF::pInstance = nullptr;
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
        cVeloManager::get()->disposeMessageDialog();
        layouts.reset();
    }
    // Meets all the network conditions at once. The wrapper is published only here, so a test that
    // does not call this runs without a network service.
    void databaseUsable()
    {
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        monitor.bDBServerAlive = true;
        wrapper.serviceAvailable = true;
        cQuarnetWrapper::_pInstance = &wrapper;
    }
    void start()
    {
        exit = new seqUserExit(&sessionJob);
        // Registered with -1, that is, without a parent. The slot is what tells later whether the
        // sequence is still there.
        slot = manager.regist(exit, -1);
        startedAt = cTimer::now();
    }
    // One frame with the keys held and pressed; whether the sequence still runs.
    bool frame(uint32_t held = 0, uint32_t pressed = 0)
    {
        // A pressed key also counts as held, but a held one gives no trigger: frame(START,
        // VIEW_CHANGE) holds both and triggers only View Change.
        input._ulStatus = held | pressed;
        input._ulTrigger = pressed;
        screentest::GameLayoutScope::frame(kFRAME);
        manager.routine(false);
        return manager.get(slot) != nullptr;
    }
    // Frames until the sequence is in `wanted` (true) or gone (false), at most `limit`.
    bool runTo(int32_t wanted, int limit = 2000, uint32_t held = 0)
    {
        for (int i = 0; i < limit; ++i) {
            // The slot is checked before the state, since exit points to nothing usable once the
            // sequence has gone. The state is looked at before a frame is run, so a limit of 4
            // looks after 0, 1, 2 and 3 frames.
            if (!manager.get(slot))
                return false;
            if (exit->state == wanted)
                return true;
            frame(held);
        }
        return false;
    }
    // Frames until the sequence has gone; the game-clock time from start, -1 past the limit.
    int32_t runOut(int limit = 3000)
    {
        // Also works when the sequence has already gone: the first frame finds the slot empty and
        // the time so far is returned. The default limit is 48 s of game time.
        for (int i = 0; i < limit; ++i)
            if (!frame())
                return cTimer::now() - startedAt;
        return -1;
    }
    cBookKeeping& record() { return *machine->getBookKeeping(); }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    appmaintest::TempFolder folder;
    std::unique_ptr<cSystem> machine;
    cSequenceManager manager;
    cUi input;
    scripted_card::Card card;
    scripted_card::DB db;
    cNetStatMonitor monitor;
    cQuarnetWrapper wrapper;
    cGameSession* session = nullptr;
    cJobDesc sessionJob;
    seqUserExit* exit = nullptr;
    int32_t slot = -1;
    int32_t startedAt = 0;
};

TEST_F(UserExitTest, WithoutACardTheGameOverEnds3000MsAndSixTicksLater)
{
    session->setCardMode(cGameSession::CARD_MODE_NONE);
    record().inGame();
    start();
    ASSERT_TRUE(runTo(seqUserExit::GameOver, 4));
    const int32_t enteredAt = cTimer::now();
    ASSERT_TRUE(runTo(seqUserExit::ClearFontCache));
    // The game over ends on the first frame at or past its 3000 ms.
    EXPECT_EQ(cTimer::now() - enteredAt, int32_t((3000 + kFRAME - 1) / kFRAME * kFRAME));
    int ticks = 0;
    // The call that finds the slot empty is not counted, so six here means that the seventh frame
    // was the one that returned false.
    while (frame())
        ++ticks;
    // Six ticks counted (the sixth exceeds 5 and kills), then the exit at the next tick.
    EXPECT_EQ(ticks, 6);
    EXPECT_TRUE(card.log.empty()) << "no card request without a card";
    EXPECT_EQ(db.updates, 0);
}

// The card unit counts a card play when its roller takes the card; the card files and this
// test's stand-in have no roller, so the session end itself tells the bookkeeping.
TEST_F(UserExitTest, AGameWithACardCountsOneCardPlay)
{
    struct Row
    {
        const char* name;
        cGameSession::CARD_MODE cardMode;
        uint16_t cardPlays;
    };
    const Row rows[] = {
        {"no card", cGameSession::CARD_MODE_NONE, 0},
        {"a new card", cGameSession::CARD_MODE_CREATED, 1},
        {"an inserted card", cGameSession::CARD_MODE_IN_PLAY, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        session->setCardMode(row.cardMode);
        // The bookkeeping runs on from row to row, so only the difference made by this session is
        // checked.
        const uint16_t before = record().getCardPlayed();
        const uint32_t gamesBefore = record().getPlayTotalCount();
        record().inGame();
        start();
        EXPECT_GE(runOut(), 0);
        EXPECT_EQ(record().getCardPlayed() - before, row.cardPlays);
        // The play total goes up by one in every row, with or without a card; only the card count
        // depends on the card mode.
        EXPECT_EQ(record().getPlayTotalCount() - gamesBefore, 1u);
    }
}

TEST_F(UserExitTest, TheCardRoadUpdatesWritesCountsPrintsAndEjects)
{
    databaseUsable();
    // Five writes left is within the nine at which a card is printed, which is why "print" is part
    // of the expected road.
    card.leftCount = 5;
    // Set beforehand, as if an earlier update had failed, to see that a successful one clears it.
    card.flagWord |= cCardIF::FLAG_SERVER_PENDING;
    start();
    EXPECT_GE(runOut(), 0);
    const std::vector<std::string> road = {"write", "counter", "print", "eject"};
    EXPECT_EQ(card.log, road);
    EXPECT_EQ(card.writeFlags, 4u);
    EXPECT_EQ(db.updates, 1);
    EXPECT_EQ(card.flagWord & cCardIF::FLAG_SERVER_PENDING, 0u);
    EXPECT_TRUE(monitor.bDBServerAlive.load());
    EXPECT_EQ(record().getNetError(5), 0);
}

TEST_F(UserExitTest, AFailedUpdateIsTriedThreeTimesThenTheCardCatchesUpLater)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> results;
        int updates;
        uint16_t netErrors;
        bool pending;
    };
    // The errors counted are the retries, not the failures: three failures add 2, the same as two
    // failures and a success, and one failure before a success adds 1. The first row has a fourth
    // result ready, so an attempt too many would show in updates.
    const Row rows[] = {
        {"every attempt fails", {3, 3, 3, 3}, 3, 2, true},
        {"the third succeeds", {3, 3, 0}, 3, 2, false},
        {"the second succeeds", {3, 0}, 2, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Needed for every row, because the row in which all attempts fail leaves bDBServerAlive
        // false.
        databaseUsable();
        card.log.clear();
        card.flagWord = 0;
        db.updates = 0;
        db.updateResults = row.results;
        const uint16_t before = record().getNetError(5);
        start();
        ASSERT_TRUE(runTo(seqUserExit::UpdateDB, 4));
        const int32_t firstAt = cTimer::now();
        ASSERT_TRUE(runTo(row.pending ? seqUserExit::UpdateDBError : seqUserExit::CardUpdate));
        // Each attempt is waited for at least 2000 ms.
        EXPECT_GE(cTimer::now() - firstAt, 2000 * row.updates);
        EXPECT_EQ(db.updates, row.updates);
        EXPECT_EQ(record().getNetError(5) - before, row.netErrors);
        EXPECT_EQ((card.flagWord & cCardIF::FLAG_SERVER_PENDING) != 0, row.pending);
        if (row.pending) {
            const int32_t noticeAt = cTimer::now();
            ASSERT_TRUE(runTo(seqUserExit::CardUpdate));
            // The offline notice: 5000 ms, then its 500 ms close.
            EXPECT_GE(cTimer::now() - noticeAt, 5000 + 500);
            EXPECT_LT(cTimer::now() - noticeAt, 5000 + 500 + 4 * int32_t(kFRAME));
            EXPECT_FALSE(monitor.bDBServerAlive.load());
        }
        EXPECT_GE(runOut(), 0);
        EXPECT_EQ(card.log.front(), "write") << "the card is written after a failed update too";
    }
}

TEST_F(UserExitTest, WithoutTheServersTheCardIsMarkedAndStillWritten)
{
    session->setFlags(cGameSession::FLAG_NO_SERVERS);
    // The network is put in full order on purpose, so that the session's flag alone explains why
    // no update is tried.
    databaseUsable();
    start();
    ASSERT_TRUE(runTo(seqUserExit::UpdateDBError));
    EXPECT_EQ(db.updates, 0);
    EXPECT_NE(card.flagWord & cCardIF::FLAG_SERVER_PENDING, 0u);
    EXPECT_GE(runOut(), 0);
    EXPECT_EQ(card.log.front(), "write");
}

TEST_F(UserExitTest, TheCardIsPrintedAtNineWritesLeftOrWhenAsked)
{
    struct Row
    {
        const char* name;
        int left;
        bool unitRequest;
        bool managerRequest;
        bool upAndDown;
        bool printed;
    };
    // The first two rows fix the limit between 10 and 9. The last three stay at 10, where the
    // count itself does not print, so that each request is tested alone.
    const Row rows[] = {
        {"ten left", 10, false, false, false, false},
        {"nine left", 9, false, false, false, true},
        {"none left", 0, false, false, false, true},
        {"the unit asks", 10, true, false, false, true},
        {"the manager asks", 10, false, true, false, true},
        {"Up and Down held", 10, false, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        card.log.clear();
        card.leftCount = row.left;
        card.printRequest = row.unitRequest ? 1 : 0;
        session->getPlayerDataManager()->printNeeded = row.managerRequest ? 1 : 0;
        start();
        // The keys are read on the state's first tick.
        ASSERT_TRUE(runTo(seqUserExit::CardPrint, 2000,
                          row.upAndDown ? cUi::KEY_UP | cUi::KEY_DOWN : 0u));
        // runTo held the keys up to and including the frame that entered the state; from here on
        // they are released.
        EXPECT_GE(runOut(), 0);
        bool printed = false;
        for (const std::string& request : card.log)
            printed = printed || request == "print";
        EXPECT_EQ(printed, row.printed);
        EXPECT_EQ(session->getPlayerDataManager()->printNeeded, 0) << "the request is used up";
        if (!row.printed)
            session->getPlayerDataManager()->printNeeded = 0;
    }
}

TEST_F(UserExitTest, TheBellRingsEvery1130MsWhileTheEjectRuns)
{
    // Keeps the eject request unfinished until release(), so that the state lasts long enough for
    // several bells.
    card.hold = "eject";
    start();
    ASSERT_TRUE(runTo(seqUserExit::CardEject));
    std::vector<int32_t> rungAt;
    int32_t bells = 0;
    int32_t ejectFrom = 0;
    // 2400 ms takes in the third bell at 2260 ms and stops well before a fourth at 3390 ms. The
    // 200 frames, 3200 ms, end the loop if the eject never gets going.
    for (int i = 0; i < 200 && (ejectFrom == 0 || cTimer::now() - ejectFrom < 2400); ++i) {
        frame();
        if (ejectFrom == 0 && exit->stateCount == 1)
            ejectFrom = exit->bellStart;
        if (exit->bellCount != bells) {
            bells = exit->bellCount;
            rungAt.push_back(cTimer::now() - exit->bellStart);
        }
    }
    card.release();
    ASSERT_EQ(rungAt.size(), 3u);
    // The first frame at or past 0, 1130 and 2260 ms after the eject began.
    EXPECT_EQ(rungAt[0], int32_t(kFRAME));
    EXPECT_EQ(rungAt[1], int32_t((1130 + kFRAME - 1) / kFRAME * kFRAME));
    EXPECT_EQ(rungAt[2], int32_t((2260 + kFRAME - 1) / kFRAME * kFRAME));
    EXPECT_GE(runOut(), 0);
}

TEST_F(UserExitTest, TheEjectPanelShowsTheCountAtNineOrFewer)
{
    struct Row
    {
        int left;
        bool shown;
    };
    // 9 and 10 lie on either side of the limit, and -1 shows that a negative count is not taken
    // for a small one.
    for (const Row row : {Row{9, true}, Row{3, true}, Row{10, false}, Row{-1, false}}) {
        SCOPED_TRACE(row.left);
        card.leftCount = row.left;
        card.hold = "eject";
        start();
        ASSERT_TRUE(runTo(seqUserExit::CardEject));
        frame();
        ASSERT_NE(exit->ejectPanel, nullptr);
        EXPECT_EQ(exit->ejectPanel->showCount, row.shown);
        if (row.shown) {
            EXPECT_EQ(exit->ejectPanel->shownCount, row.left);
        }
        // The request must finish before the next row starts a session of its own on the same
        // card.
        card.release();
        EXPECT_GE(runOut(), 0);
    }
}

TEST_F(UserExitTest, AFailedWriteShowsFailToIssueThenTheSessionGoesOn)
{
    // 402 is not an attendant's error: the play's data is lost, the card still given back.
    card.errors["write"] = {402};
    start();
    ASSERT_TRUE(runTo(seqUserExit::CardUpdateErrorResume));
    ASSERT_NE(exit->errorDialog, nullptr);
    EXPECT_EQ(exit->errorDialog->errorNumber, 402);
    EXPECT_STREQ(exit->errorDialog->texts[1], rscCardError::fail_write().japanese(1));
    const int32_t shownAt = cTimer::now();
    ASSERT_TRUE(runTo(seqUserExit::DecPowerCheatCounter));
    EXPECT_GE(cTimer::now() - shownAt, 3000);
    EXPECT_GE(runOut(), 0);
    // The failed write is not tried again, yet the counter is still written and the card ejected.
    const std::vector<std::string> road = {"write", "counter", "eject"};
    EXPECT_EQ(card.log, road);
}

TEST_F(UserExitTest, ACheatRecoveryWritesTheCountersTwice)
{
    session->setFlags(cGameSession::kRECOVERY_FLAGS);
    start();
    EXPECT_GE(runOut(), 0);
    const std::vector<std::string> road = {"write", "counter", "counter", "eject"};
    EXPECT_EQ(card.log, road);
}

TEST_F(UserExitTest, APrintErrorWaitsForStartAndViewChangeThenEjects)
{
    // One write left makes the sequence print, without which the print error could not come up.
    card.leftCount = 1;
    card.errors["print"] = {416};
    start();
    ASSERT_TRUE(runTo(seqUserExit::CardPrintError));
    for (int i = 0; i < 20; ++i)
        frame(cUi::KEY_START, cUi::KEY_VIEW_CHANGE);
    // Not before 500 ms.
    EXPECT_EQ(exit->state, seqUserExit::CardPrintError);
    EXPECT_EQ(cUi::lightPatternMask[0], seqUserExit::kERROR_LAMPS);
    for (int i = 0; i < 20; ++i)
        frame();
    // Now 640 ms in, past the 500 ms. Start is held and View Change newly pressed, and the lamps
    // go out in the same frame.
    frame(cUi::KEY_START, cUi::KEY_VIEW_CHANGE);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_GE(runOut(), 0);
    EXPECT_EQ(card.log.back(), "eject");
}

TEST_F(UserExitTest, APasswordAskedForIsSentWithTheUpdateAndShownOnlyAfterIt)
{
    struct Row
    {
        const char* name;
        int32_t updateResult;
        bool shown;
    };
    const Row rows[] = {{"update accepted", 0, true}, {"update refused", 3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        databaseUsable();
        db.updateResults = {row.updateResult};
        session->getPlayer()->data.flags = 0; // not a member yet: the question is asked
        cPlayerDataManager* players = session->getPlayerDataManager();
        // Both rows share one session; left at 1 by the first, it would let the second pass
        // without issuing anything.
        players->tempPasswordSet = 0;
        start();
        ASSERT_TRUE(runTo(seqUserExit::QueryTmpPassword));
        frame(0, cUi::KEY_LEFT_SELECT); // onto "はい"
        frame(0, cUi::KEY_START);
        ASSERT_TRUE(runTo(seqUserExit::UpdateDB));
        // Already set on reaching UpdateDB: the password has to be in the player's data before the
        // update goes out.
        EXPECT_EQ(players->tempPasswordSet, 1);
        EXPECT_GE(players->tempPassword, 1000);
        EXPECT_LE(players->tempPassword, 9999);
        EXPECT_EQ(exit->password.password, players->tempPassword);
        bool shown = false;
        // Steps by hand instead of using runTo, which would pass over the panel unseen. The slot
        // is checked first, as exit must not be read after the sequence has gone.
        while (manager.get(slot) && exit->state != seqUserExit::CardUpdate) {
            shown = shown || exit->state == seqUserExit::ShowTmpPassword;
            // Start is pressed only while the panel is up, which closes it without waiting out its
            // 15 seconds.
            frame(0, exit->state == seqUserExit::ShowTmpPassword ? cUi::KEY_START : 0u);
        }
        EXPECT_EQ(shown, row.shown);
        EXPECT_GE(runOut(), 0);
    }
}

} // namespace user_exit_test
