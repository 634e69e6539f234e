// The attract loop and its children under a test parent, on a stepped frame clock, without
// layouts (a screen whose layout does not load shows nothing for its time): the rounds the loop
// runs through, the signals the credits and the buttons make, the screens' own ends, and the
// ranking boards' download, pages and screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cGhostResource.h"
#include "engine/scene/scene/sSceneManager.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMonitor.h"
#include "player/cCardIF.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "seq/SeqAppHooks.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqErrorDisp.h"
#include "ui/screens/sDialogMsg.h"
#include "seq/attract/seqGameTitle.h"
#include "seq/attract/seqLogo.h"
#include "seq/attract/seqMavoLogo.h"
#include "seq/attract/seqRanking.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"
#include "tests/seq/ranking/ScriptedRankingDB.h"

namespace {

class LoopParent : public cSequence
{
public:
    int ended = 0;
    long childResult = -1;
    void childTerminationHandler(long, long code) override
    {
        ++ended;
        childResult = code;
    }
    void makeName() override { setName("LoopParent"); }
};

// Credits as a test sets them: coins inserted, the cost of a game, free play.
class ScriptedCredit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 1;
    int32_t coins = 0;
    bool enough = false;
    int32_t enoughCalls = 0;
    bool isEnough() override
    {
        ++enoughCalls;
        return enough;
    }
    bool isFreePlay() override { return freePlay; }
    int32_t getCoinCost(bool, CREDIT_MODE) override { return cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

constexpr uint32_t kFRAME_MS = 100;
// Frames from a signal to its parent hearing the end of the loop.
constexpr int kSETTLE_TICKS = 3;

class AttractLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker = (std::filesystem::temp_directory_path()
                  / ("attract_warning_" + std::to_string(getpid())))
                     .string();
        std::filesystem::remove(marker);
        seqAdvertise::setMarkerPath(marker.c_str());
        seqAdvertise::s_enExplanationID = 0;
        seqAdvertise::ghostType = 2;
        seqMavoLogo::_rankingUpdateFlag = 1;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cSystem::_pInstance = &machine;
        auto owned = std::make_unique<ScriptedCredit>();
        credit = owned.get();
        machine.setCredit(std::move(owned));
        savedGhost = cGhostResource::pApplication;
        cGhostResource::pApplication = &ghost;
        clock = 1000;
        cTimer::advanceFrame(clock);
        parent = new LoopParent;
        parentSlot = manager.regist(parent, -1);
        ASSERT_GE(parentSlot, 0);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cGhostResource::pApplication = savedGhost;
        seqAdvertise::setMarkerPath(nullptr);
        seqAdvertise::s_makeLiveRace = nullptr;
        seqAdvertise::s_makeGhostReplay = nullptr;
        std::filesystem::remove(marker);
    }
    void writeMarker()
    {
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Frames until the loop shows state s (or has ended); whether it does.
    bool runTo(seqAdvertise* loop, int32_t s, int limit = 20000)
    {
        const int before = parent->ended;
        for (int i = 0; i < limit && loop->shown != s && parent->ended == before; ++i)
            frame();
        return parent->ended == before && loop->shown == s;
    }
    void frame()
    {
        clock += frameMs;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    seqAdvertise* start()
    {
        auto* loop = new seqAdvertise;
        loopSlot = manager.regist(loop, parentSlot);
        return loop;
    }
    // Frames until the loop ends (or the limit); the states it showed, each once in turn.
    std::vector<int32_t> rounds(seqAdvertise* loop, int limit = 20000)
    {
        std::vector<int32_t> shown;
        const int before = parent->ended;
        for (int i = 0; i < limit && parent->ended == before; ++i) {
            frame();
            if (parent->ended == before && (shown.empty() || shown.back() != loop->shown))
                shown.push_back(loop->shown);
        }
        return shown;
    }

    std::string marker;
    cTimer timer;
    cSequenceManager manager;
    cSystem machine;
    ScriptedCredit* credit = nullptr;
    cGhostResource ghost;
    cGhostResource* savedGhost = nullptr;
    LoopParent* parent = nullptr; // owned by the manager
    int32_t parentSlot = -1;
    int32_t loopSlot = -1;
    uint32_t clock = 0;
    uint32_t frameMs = kFRAME_MS;
};

using States = std::vector<int32_t>;

// Without a ghost replay in the program its state is passed over as though it had ended at once.
TEST_F(AttractLoopTest, FirstBootInJapanRunsEveryScreenOnceAndEndsWithZero)
{
    seqAdvertise* loop = start();
    EXPECT_EQ(rounds(loop), (States{0, 1, 2, 3, 4, 5, 8, 6, 13, 10}));
    EXPECT_EQ(parent->childResult, 0);
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the warning was shown";
    EXPECT_EQ(seqAdvertise::s_enExplanationID, 1);
    EXPECT_EQ(seqMavoLogo::_rankingUpdateFlag, 2u);
}

TEST_F(AttractLoopTest, LaterLoopsStartAtTheMakerLogoAndCycleTheInformationScreens)
{
    std::FILE* f = std::fopen(marker.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::vector<int32_t> ids;
    std::vector<uint32_t> boards;
    for (int loopNumber = 0; loopNumber < 4; ++loopNumber) {
        boards.push_back(seqMavoLogo::_rankingUpdateFlag);
        ids.push_back(seqAdvertise::s_enExplanationID);
        seqAdvertise* loop = start();
        EXPECT_EQ(rounds(loop), (States{2, 3, 4, 5, 8, 6, 13, 10}));
        EXPECT_EQ(parent->childResult, 0);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(boards, (std::vector<uint32_t>{1, 2, 4, 8}));
    EXPECT_EQ(seqMavoLogo::_rankingUpdateFlag, 1u);
}

TEST_F(AttractLoopTest, UsaShowsTheRatingNoticeBeforeTheInformationScreen)
{
    machine._nRegion = cSystem::REGION_USA;
    seqAdvertise* loop = start();
    EXPECT_EQ(rounds(loop), (States{2, 3, 4, 5, 8, 6, 14, 13, 10})) << "no warning outside Japan";
}

TEST_F(AttractLoopTest, CompleteGhostGoesFromTheNoticeToTheReplayThenTheTitle)
{
    ghost.state = cGhostResource::STATE_COMPLETE;
    seqAdvertise* loop = start();
    // State 12 is passed over (no replay yet) to its next step with ghost type 0: the title.
    EXPECT_EQ(rounds(loop), (States{0, 1, 2, 3, 4, 5, 6, 13, 10}));
    EXPECT_EQ(seqAdvertise::ghostType, 0);
}

TEST_F(AttractLoopTest, CoinEndsALogoAndShowsTheTitle)
{
    seqAdvertise* loop = start();
    for (int i = 0; i < 1000 && loop->shown != seqAdvertise::STATE_MIDDLEWARE_LOGO; ++i)
        frame();
    ASSERT_EQ(loop->shown, seqAdvertise::STATE_MIDDLEWARE_LOGO);
    frame();
    credit->coins = 1;
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(loop->shown, seqAdvertise::STATE_TITLE);
    EXPECT_EQ(loop->coinsSeen, 1);
}

TEST_F(AttractLoopTest, EnoughCreditStartsPlayOnlyFromTheMakerLogoOn)
{
    credit->enough = true;
    seqAdvertise* loop = start();
    int enoughBefore2 = -1;
    for (int i = 0; i < 400 && parent->ended == 0; ++i) {
        if (loop->shown == seqAdvertise::STATE_NET_LOGO)
            enoughBefore2 = credit->enoughCalls;
        frame();
    }
    EXPECT_EQ(enoughBefore2, 0) << "states 0 and 1 apply only the coin rule";
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, 1);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
}

// A stand-in ghost replay: ends with the number of its parent's first signal, or with 0 after
// 30 ticks.
class ReplayStandIn : public cSequence
{
public:
    static cSequence* make(int32_t) { return new ReplayStandIn; }
    int ticks = 0;
    void onTick(void*) override
    {
        if (++ticks == 30)
            kill();
    }
    bool parentSignalHandler(long senderSlot, long signal, void*) override
    {
        if (senderSlot == parent) {
            result = int32_t(signal);
            kill();
        }
        return false;
    }
    void makeName() override { setName("ReplayStandIn"); }
};

// Free play: Start ends every screen with play (the loop ends with 1), but the first-boot
// warning, which takes no signal and goes on. (Without a movie player the movie ends at its
// first tick: it is not among them.)
TEST_F(AttractLoopTest, FreePlayStartEndsEveryScreenButTheWarningWithPlay)
{
    cUi ui;
    cUi::pInstance = &ui;
    credit->freePlay = true;
    seqAdvertise::s_makeGhostReplay = &ReplayStandIn::make;
    const int32_t states[] = {0, 1, 2, 3, 4, 5, 6, 13, 12, 10};
    for (int32_t s : states) {
        SCOPED_TRACE(s);
        std::filesystem::remove(marker);
        const int before = parent->ended;
        seqAdvertise* loop = start();
        ASSERT_TRUE(runTo(loop, s));
        EXPECT_EQ(cUi::lightPatternMask[1] & seqAdvertise::kFREE_PLAY_LAMP,
                  seqAdvertise::kFREE_PLAY_LAMP);
        frame(); // the child's first tick
        ui._ulTrigger = cUi::KEY_START;
        frame();
        ui._ulTrigger = 0;
        for (int i = 0; i < kSETTLE_TICKS; ++i)
            frame();
        if (s == seqAdvertise::STATE_WARNING) {
            EXPECT_EQ(parent->ended, before);
            EXPECT_EQ(loop->shown, seqAdvertise::STATE_WARNING);
            EXPECT_EQ(rounds(loop), (States{0, 1, 2, 3, 4, 5, 8, 6, 13, 12, 10}));
            EXPECT_EQ(parent->childResult, 0);
        } else {
            EXPECT_EQ(parent->ended, before + 1);
            EXPECT_EQ(parent->childResult, 1);
        }
    }
    cUi::pInstance = nullptr;
}

// View Change on the movie, the ghost replay, the live race or an information screen shows the
// ranking boards next, whose end ends the loop; other screens do not take it.
TEST_F(AttractLoopTest, ViewChangeShowsTheRankingFromTheViewingScreensOnly)
{
    cUi ui;
    cUi::pInstance = &ui;
    writeMarker();
    seqAdvertise::s_makeGhostReplay = &ReplayStandIn::make;
    struct Case
    {
        int32_t at;
        int32_t then;
    };
    const Case cases[] = {
        {seqAdvertise::STATE_INFORMATION, seqAdvertise::STATE_RANKING},
        {seqAdvertise::STATE_GHOST, seqAdvertise::STATE_RANKING},
        {seqAdvertise::STATE_TITLE, seqAdvertise::STATE_TITLE},
        {seqAdvertise::STATE_FONT_LOGO, seqAdvertise::STATE_FONT_LOGO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const int before = parent->ended;
        seqAdvertise* loop = start();
        ASSERT_TRUE(runTo(loop, c.at));
        frame();
        ui._ulTrigger = cUi::KEY_VIEW_CHANGE;
        frame();
        ui._ulTrigger = 0;
        for (int i = 0; i < kSETTLE_TICKS; ++i)
            frame();
        EXPECT_EQ(loop->shown, c.then);
        const States rest = rounds(loop);
        EXPECT_EQ(parent->ended, before + 1);
        EXPECT_EQ(parent->childResult, 0);
        if (c.then == seqAdvertise::STATE_RANKING) {
            EXPECT_EQ(rest, (States{10})) << "the loop ends after the boards";
        } else {
            EXPECT_EQ(rest.back(), seqAdvertise::STATE_RANKING);
            EXPECT_GT(rest.size(), 2u) << "the round goes on";
        }
    }
    cUi::pInstance = nullptr;
}

// A paired cabinet's live cast on offer, the first time in this loop.
class OfferingMonitor : public cStoreMonitor
{
public:
    int initialize() override { return 0; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

TEST_F(AttractLoopTest, LiveCastIsSignalledOncePerLoopAndEndsItAfterTheLiveRace)
{
    OfferingMonitor store;
    store.bLiveInfoReceived = true;
    cStoreMonitor::_pInstance = &store;
    seqAdvertise* loop = start();
    // The warning (mask 0) keeps the 5 and ends with it after its 10 s; the loop then goes to the
    // live race (not in the program yet: passed over), whose end ends the loop with 0.
    const States shown = rounds(loop);
    cStoreMonitor::_pInstance = nullptr;
    EXPECT_EQ(shown, (States{0, 9}));
    EXPECT_EQ(parent->childResult, 0);
}

// A stand-in live race that ends at its first tick with a coin's code: the loop then shows the
// title and goes on with its round.
class LiveRaceEndedByACoin : public cSequence
{
public:
    static inline int made = 0;
    static cSequence* make()
    {
        ++made;
        return new LiveRaceEndedByACoin;
    }
    void onTick(void*) override
    {
        result = seqAdvertise::SIGNAL_COIN;
        kill();
    }
    void makeName() override { setName("LiveRaceStandIn"); }
};

// The cast stays on offer all along: each loop signals it once, the maker logo keeps the
// signal to its end, and after the live race no screen of that loop is ended by it again.
TEST_F(AttractLoopTest, LiveCastIsSignalledOnceInEachOfSeveralLoops)
{
    OfferingMonitor store;
    store.bLiveInfoReceived = true;
    cStoreMonitor::_pInstance = &store;
    writeMarker();
    seqAdvertise::s_makeLiveRace = &LiveRaceEndedByACoin::make;
    LiveRaceEndedByACoin::made = 0;
    for (int loopNumber = 0; loopNumber < 3; ++loopNumber) {
        SCOPED_TRACE(loopNumber);
        seqAdvertise* loop = start();
        EXPECT_EQ(rounds(loop), (States{2, 9, 6, 13, 10}));
        EXPECT_EQ(parent->childResult, 0);
    }
    cStoreMonitor::_pInstance = nullptr;
    EXPECT_EQ(LiveRaceEndedByACoin::made, 3);
}

TEST_F(AttractLoopTest, LiveCastIsNotSignalledWhenTheSettingsDisableIt)
{
    OfferingMonitor store;
    store.bLiveInfoReceived = true;
    cStoreMonitor::_pInstance = &store;
    machine._config._bStoreLivecastEnable = false;
    seqAdvertise* loop = start();
    const States shown = rounds(loop);
    cStoreMonitor::_pInstance = nullptr;
    EXPECT_EQ(shown, (States{0, 1, 2, 3, 4, 5, 8, 6, 13, 10}));
}

// A card unit with cards, as the card issue needs it.
class AliveCard : public cCardIF
{
public:
    bool isCardIFAlive() override { return true; }
    bool isOutOfStock() override { return false; }
};

// Holding Up asks for a new card once it has been held for 300 ticks in a row, while the card
// unit, the network service, the paired cabinet and the database server are all there; a tick
// without it starts the count again. Of the loop's screens the title is one that takes the card
// issue's signal; it shows for 5000 ms, a little more than 300 ticks of 16 ms.
class CardIssueTest : public AttractLoopTest
{
protected:
    void SetUp() override
    {
        AttractLoopTest::SetUp();
        frameMs = 16;
        cUi::pInstance = &ui;
        machine._config._bCardRwEnable = true;
        cCardIF::pInstance = &card;
        wrapper.serviceAvailable = true;
        cQuarnetWrapper::_pInstance = &wrapper;
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bPairLinkOk = true;
        monitor.bDBServerAlive = true;
        cNetStatMonitor::_pInstance = &monitor;
    }
    void TearDown() override
    {
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cCardIF::pInstance = nullptr;
        cUi::pInstance = nullptr;
        AttractLoopTest::TearDown();
    }
    // From the title's first tick Up is held (let go for the one tick `breakAt`, if any) until
    // the loop ends or the title is over: the ticks held when the loop ended, -1 when the title
    // ended by itself.
    int holdOnTheTitle(seqAdvertise* loop, int breakAt = -1)
    {
        for (int i = 0; i < 5000 && loop->shown != seqAdvertise::STATE_TITLE; ++i)
            frame();
        EXPECT_EQ(loop->shown, seqAdvertise::STATE_TITLE);
        EXPECT_EQ(parent->ended, 0);
        for (int i = 1; i <= 1000; ++i) {
            ui._ulStatus = i == breakAt ? 0u : uint32_t(cUi::KEY_UP);
            frame();
            if (parent->ended)
                return i;
            if (loop->shown != seqAdvertise::STATE_TITLE)
                return -1;
        }
        return -1;
    }

    cUi ui;
    AliveCard card;
    cQuarnetWrapper wrapper;
    cNetStatMonitor monitor;
};

TEST_F(CardIssueTest, UpHeldThreeHundredTicksEndsTheLoopForACard)
{
    seqAdvertise* loop = start();
    const int ticks = holdOnTheTitle(loop);
    // The signal goes out on the 300th tick held; the title ends with it and the loop with that.
    EXPECT_GE(ticks, 300);
    EXPECT_LE(ticks, 300 + kSETTLE_TICKS);
    EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_CARD_ISSUE);
}

TEST_F(CardIssueTest, OneTickWithoutUpStartsTheCountAgain)
{
    seqAdvertise* loop = start();
    EXPECT_EQ(holdOnTheTitle(loop, 150), -1);
    EXPECT_EQ(loop->shown, seqAdvertise::STATE_INFORMATION);
}

TEST_F(CardIssueTest, WithoutTheDatabaseServerUpAsksForNoCard)
{
    monitor.bDBServerAlive = false;
    seqAdvertise* loop = start();
    EXPECT_EQ(holdOnTheTitle(loop), -1);
    EXPECT_EQ(loop->shown, seqAdvertise::STATE_INFORMATION);
}

// The timed screens' own rules
// ------------------------------------------------------------------------------------------------

class ChildTest : public AttractLoopTest
{
protected:
    template <class T>
    T* child(T* sequence)
    {
        childSlot = manager.regist(sequence, parentSlot);
        frame();
        return sequence;
    }
    void signal(long value) { manager.relaySignal(parentSlot, parentSlot, value, nullptr); }
    // A sequence that ends exits at its next tick and its parent hears of it when the manager
    // removes it: a sequence that ends now has ended within these frames.
    void settle()
    {
        for (int i = 0; i < kSETTLE_FRAMES; ++i)
            frame();
    }
    static constexpr int kSETTLE_FRAMES = 3;
    int32_t childSlot = -1;
};

TEST_F(ChildTest, LogoMaskDecidesWhichSignalsEndIt)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        std::vector<long> signals;
        int expectEndAtOnce; // 1 ended by the signals; 0 runs to its time
        long result;
    };
    const Case cases[] = {
        {"warning ignores everything", 0, {1, 4, 6}, 0, 0},
        {"warning still ends with a kept 5", 0, {5}, 0, 5},
        {"mask 3 ends on play", 3, {1}, 1, 1},
        {"mask 3 ends on a coin", 3, {4}, 1, 4},
        {"mask 3 keeps 5 to its end", 3, {5}, 0, 5},
        {"a later 6 replaces the kept 5", 3, {5, 6}, 0, 0},
        {"every bit ends on 6", seqLogo::MASK_ALL, {6}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = parent->ended;
        child(new seqLogo("absent_layout", c.mask, 1000, 1.0f));
        for (long s : c.signals)
            signal(s);
        settle();
        EXPECT_EQ(parent->ended - before, c.expectEndAtOnce);
        for (int i = 0; i < 20 && parent->ended == before; ++i)
            frame();
        EXPECT_EQ(parent->ended - before, 1);
        EXPECT_EQ(parent->childResult, c.result);
    }
}

TEST_F(ChildTest, LogoEndsAfterItsShowTime)
{
    child(new seqLogo("absent_layout", 3, 1000, 1.0f));
    int frames = 0;
    while (parent->ended == 0 && frames < 100) {
        frame();
        ++frames;
    }
    // The timer starts at the first tick: past 1000 ms 11 frames later; the end then takes two
    // frames more (the exit at the next tick, the removal).
    EXPECT_EQ(frames, 13);
}

TEST_F(ChildTest, TitleEndsAfterFiveSecondsWithTheLiveSignalItKept)
{
    child(new seqGameTitle);
    EXPECT_TRUE(cUi::lightPatternMask[1] & seqGameTitle::kLAMP_BIT);
    signal(4);
    signal(5);
    int frames = 0;
    while (parent->ended == 0 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 53) << "past 5000 ms 51 frames after the first tick, two frames to end";
    EXPECT_EQ(parent->childResult, 5);
    EXPECT_FALSE(cUi::lightPatternMask[1] & seqGameTitle::kLAMP_BIT);
    child(new seqGameTitle);
    signal(1);
    settle();
    EXPECT_EQ(parent->ended, 2);
    EXPECT_EQ(parent->childResult, 1);
}

TEST_F(ChildTest, MakerLogoIgnoresCoinsAndEndsOnPlayOnceTheDownloadIsIdle)
{
    seqMavoLogo* logo = child(new seqMavoLogo);
    signal(4);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(parent->ended, 0);
    EXPECT_EQ(logo->updateStep, seqMavoLogo::STEP_DONE) << "no job queue: idle at once";
    signal(1);
    settle();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, 1);
    EXPECT_EQ(seqMavoLogo::nextUpdateFlag(1), 2u);
    EXPECT_EQ(seqMavoLogo::nextUpdateFlag(2), 4u);
    EXPECT_EQ(seqMavoLogo::nextUpdateFlag(4), 8u);
    EXPECT_EQ(seqMavoLogo::nextUpdateFlag(8), 1u);
}

TEST_F(ChildTest, RankingTurnsAPageEveryFiveSecondsAndKeepsTheFirstSignal)
{
    cUi ui;
    cUi::pInstance = &ui;
    seqRanking* ranking = child(new seqRanking);
    EXPECT_EQ(cUi::lightPatternMask[0], seqRanking::kLAMP_MASK);
    frame();
    frame();
    EXPECT_EQ(ranking->player.state, cRankingPlayer::STATE_SHOWING);
    for (int i = 0; i < 56; ++i)
        frame();
    EXPECT_EQ(ranking->player.page, 1) << "5 s, then the 600 ms sweep to the next page";
    // A passer-by holding the previous-page control turns the page back himself.
    ui._ulStatus = cUi::KEY_UP;
    bool held = false;
    for (int i = 0; i < 12; ++i) {
        frame();
        held = held || (ranking->player.pageFlag & cRankingPlayer::PAGE_HOLD) != 0;
    }
    ui._ulStatus = 0;
    EXPECT_TRUE(held) << "the turn by the controls is flagged for the owner";
    EXPECT_EQ(ranking->player.page, 0);
    EXPECT_EQ(ranking->player.kind, 0);
    signal(4);
    signal(1);
    settle();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, 4);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    cUi::pInstance = nullptr;
}

// The ranking clears the screen of scene manager 4 to black while it shows and gives back the
// background and the clear flag it found.
TEST_F(ChildTest, RankingGivesTheScreenBackAsItFoundIt)
{
    cUi ui;
    cUi::pInstance = &ui;
    _sSceneManager screen;
    ASSERT_TRUE(screen.initialize(4));
    const _sSerial::_sColor8 found(10, 20, 30, 40);
    screen.setBackgroundColor(found);
    screen.setEnableClearColor(false);
    child(new seqRanking);
    EXPECT_TRUE(screen.getBackgroundColor() == _sSerial::_sColor8::zero);
    EXPECT_TRUE(screen.isEnableClearColor());
    signal(1);
    settle();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_TRUE(screen.getBackgroundColor() == found);
    EXPECT_FALSE(screen.isEnableClearColor());
    screen.terminate();
    cUi::pInstance = nullptr;
}

// The boards' download on a job queue, answered only when the test lets it.
class BusyDownloadTest : public ChildTest
{
protected:
    void SetUp() override
    {
        ChildTest::SetUp();
        cUi::pInstance = &ui;
        ASSERT_NE(queue.initialize(1), nullptr);
        cJobThread::_pInstance = &queue;
        database.queue = &queue;
        database.answer = ranking_test::ScriptedRankingDB::ANSWER_WHEN_RELEASED;
        ranking_test::ScriptedRankingDB::s_released = false;
        cPlayerDB::_pInstance = &database;
        cRankingUpdater::setLinkSource([] { return cRankingUpdater::Links{true, true}; });
    }
    void TearDown() override
    {
        ranking_test::ScriptedRankingDB::s_released = true;
        ChildTest::TearDown();
        cRankingUpdater::setLinkSource(nullptr);
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    // A frame with time for the queue's worker.
    void slowFrame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }

    cUi ui;
    cJobThread queue;
    ranking_test::ScriptedRankingDB database;
};

// Play ends the ranking and the maker logo only once their download has come to rest.
TEST_F(BusyDownloadTest, PlayEndsTheRankingAndTheMakerLogoOnlyOnceTheDownloadIsIdle)
{
    struct Case
    {
        const char* name;
        cSequence* (*make)();
    };
    const Case cases[] = {
        {"ranking", [] { return static_cast<cSequence*>(new seqRanking); }},
        {"maker logo", [] { return static_cast<cSequence*>(new seqMavoLogo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ranking_test::ScriptedRankingDB::s_released = false;
        database.requests.clear();
        database.lastJob = nullptr;
        const int before = parent->ended;
        child(c.make());
        // Running on the worker: a job still queued would be cancelled at once by the stop.
        auto running = [&] {
            return database.lastJob != nullptr
                   && database.lastJob->getState() == cJobDesc::STATE_RUNNING;
        };
        for (int i = 0; i < 1000 && !running(); ++i)
            slowFrame();
        ASSERT_TRUE(running()) << "the download runs: requests " << database.requests.size()
                               << ", ended " << parent->ended - before << ", job state "
                               << (database.lastJob ? database.lastJob->getState() : -1);
        signal(seqAdvertise::SIGNAL_PLAY);
        for (int i = 0; i < 30; ++i)
            slowFrame();
        EXPECT_EQ(parent->ended, before) << "the download is still busy";
        ranking_test::ScriptedRankingDB::s_released = true;
        for (int i = 0; i < 2000 && parent->ended == before; ++i)
            slowFrame();
        EXPECT_EQ(parent->ended, before + 1);
        EXPECT_EQ(parent->childResult, seqAdvertise::SIGNAL_PLAY);
        EXPECT_EQ(database.requests.size(), 1u) << "no other board after the stop";
    }
}

TEST(RankingPlayer, FourNetworkPagesThenFourInShopPagesThenPastTheLast)
{
    cTimer timer;
    cTimer::_pInstance = &timer;
    uint32_t clock = 1000;
    cTimer::advanceFrame(clock);
    cRankingPlayer::idxCourse = 0;
    cRankingPlayer player;
    EXPECT_EQ(player.turnOver(), cRankingPlayer::TURN_NOT_READY);
    player.initialize(cRankingPlayer::UPDATE_NONE);
    auto frame = [&] {
        clock += 100;
        cTimer::advanceFrame(clock);
        player.tick();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_EQ(player.state, cRankingPlayer::STATE_SHOWING);
    std::vector<int> shown;
    for (int turns = 0; turns < 20; ++turns) {
        int32_t turned = cRankingPlayer::TURN_NOT_READY;
        for (int i = 0; i < 30 && turned == cRankingPlayer::TURN_NOT_READY; ++i) {
            turned = player.turnOver();
            frame();
        }
        if (turned == cRankingPlayer::TURN_PAST_LAST)
            break;
        for (int i = 0; i < 14; ++i)
            frame();
        shown.push_back(player.kind * 10 + player.page);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 10, 11, 12, 13}));
    EXPECT_EQ(cRankingPlayer::idxCourse, 0) << "the owner's turns keep the course variant";
    player.end();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(player.state, cRankingPlayer::STATE_SWEPT_OUT);
    player.terminate();
    EXPECT_EQ(cRankingPlayer::idxCourse, 1) << "the next showing starts one variant further";
    cRankingPlayer::idxCourse = 0;
    cTimer::_pInstance = nullptr;
}

TEST(RankingUpdater, KeepsOnlyTheBoardsWhoseConnectionIsUp)
{
    using U = cRankingUpdater;
    EXPECT_EQ(U::filterBoards(U::kBOARD_ALL, {false, false}), 0u);
    EXPECT_EQ(U::filterBoards(U::kBOARD_ALL, {true, false}), U::kBOARD_NET);
    EXPECT_EQ(U::filterBoards(U::kBOARD_ALL, {false, true}), U::kBOARD_STORE);
    EXPECT_EQ(U::filterBoards(U::kBOARD_NET_CAR_BEST | U::kBOARD_STORE_TEN_BEST, {true, true}),
              uint32_t(U::kBOARD_NET_CAR_BEST | U::kBOARD_STORE_TEN_BEST));
}

TEST(RankingUpdater, RunsItsBoardsAsAJobAndIsIdleAfterwards)
{
    cJobThread queue;
    ASSERT_NE(queue.initialize(1), nullptr);
    cJobThread::_pInstance = &queue;
    cRankingUpdater::setLinkSource([] { return cRankingUpdater::Links{false, true}; });
    cRankingUpdater updater;
    updater.initialize();
    EXPECT_TRUE(updater.startJob(cRankingUpdater::kBOARD_ALL, 15000));
    for (int i = 0; i < 2000 && !updater.isJobIdling(); ++i)
        usleep(1000);
    EXPECT_TRUE(updater.isJobIdling());
    EXPECT_EQ(updater.done, 0u) << "without a player database no table arrives";
    cRankingUpdater::setLinkSource([] { return cRankingUpdater::Links{false, false}; });
    EXPECT_FALSE(updater.startJob(cRankingUpdater::kBOARD_ALL, 15000)) << "no board left";
    updater.terminate();
    cRankingUpdater::setLinkSource(nullptr);
    cJobThread::_pInstance = nullptr;
}

TEST(ErrorDisp, EachErrorCodeHasItsMessage)
{
    const struct
    {
        int32_t code;
        const char* title;
        const char* text;
    } cases[] = {
        {11, "Error 11", "JVS I/O board is not connected to main board."},
        {12, "Error 12", "JVS I/O board does not fulfill the game spec."},
        {520, "Error 520", "Network Cable Disconnected."},
        {13, "Error", "Unknown Error."},
        {0, "Error", "Unknown Error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const sDialogMsg& m = seqErrorDisp::messageOf(c.code);
        EXPECT_EQ(m.kind, 3);
        EXPECT_NE(m.greyOut, 0);
        EXPECT_STREQ(m.english[0], c.title);
        EXPECT_STREQ(m.english[1], c.text);
        EXPECT_STREQ(m.japanese[1], c.text);
    }
}

bool g_testMode = false;

TEST_F(ChildTest, ErrorDisplayLeavesForTestModeOnlyWithTheTestFlag)
{
    const std::filesystem::path state =
        std::filesystem::temp_directory_path() / ("error_disp_" + std::to_string(getpid()));
    std::filesystem::create_directories(state);
    arcade::test::setStateFolder(state.c_str());
    cUi ui;
    cUi::pInstance = &ui;
    g_seqAppHooks.isTestMode = [] { return g_testMode; };
    g_testMode = false;
    child(new seqErrorDisp);
    ui._ucSystem = cUi::SYSTEM_TEST;
    settle();
    EXPECT_EQ(parent->ended, 0) << "without -t the screen stays";
    EXPECT_FALSE(std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath()));
    g_testMode = true;
    settle();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, -1);
    EXPECT_TRUE(std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath()));
    EXPECT_FALSE(_sInterfaceJvsManager::_bUseCredit) << "coins stopped counting as credit";
    _sInterfaceJvsManager::_bUseCredit = true;
    g_seqAppHooks.isTestMode = nullptr;
    cUi::pInstance = nullptr;
    arcade::test::setStateFolder(nullptr);
    std::filesystem::remove_all(state);
}

} // namespace
