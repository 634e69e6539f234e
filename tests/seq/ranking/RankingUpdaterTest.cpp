// The ranking download on a real job queue with a scripted player database: which kinds run and
// in which order, the deadline of each job and its network error, stopping, and the rank-table
// scene of the boot and the condition select.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "player/cPlayerDB.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/ranking/seqUpdateRankTable.h"
#include "tests/seq/ranking/ScriptedRankingDB.h"

namespace ranking_updater_test {

using ranking_test::ScriptedRankingDB;

// The queue, the database, the timer and the manager are members, and the singletons point
// straight at them. TearDown therefore clears every pointer before the members are destroyed. The
// updaters are locals of the tests and are gone by then.
class RankingUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ranking_updater_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The backup gets its folder before the machine exists and before create() sets up the
        // tables that hold the error counters.
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        ASSERT_NE(queue.initialize(1), nullptr);
        cJobThread::_pInstance = &queue;
        database.queue = &queue;
        cPlayerDB::_pInstance = &database;
        cTimer::_pInstance = &timer;
        cSequenceManager::_pInstance = &manager;
        clock = 1000;
        cTimer::advanceFrame(clock);
    }
    void TearDown() override
    {
        // The link source is static and would otherwise carry over into the next test.
        cRankingUpdater::setLinkSource(nullptr);
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Moves the clock without ticking, so that a test can put a tick at an exact time, such as the
    // deadline itself.
    void advance(uint32_t ms)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
    }
    // Ticks, at most `limit` times with `ms` of frame clock each, until the updater is idle; the
    // worker gets a moment between ticks, and a job asked to stop is given real time (up to 2 s)
    // to come to rest before the frame clock moves on, so that how soon a loaded machine wakes
    // the worker does not count as the updater's frames.
    int tickUntilIdle(cRankingUpdater& updater, uint32_t ms, int limit)
    {
        // Zero if the updater is idle already. Running into the limit is not reported here, so
        // callers check the state afterwards. With 16 ms and 2000 ticks the frame clock can move
        // 32 s, more than two deadlines of 15 s.
        int ticks = 0;
        while (!updater.isJobIdling() && ticks < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int waited = 0;
                 updater.job.getState() == cJobDesc::STATE_STOP_REQUESTED && waited < 2000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            advance(ms);
            updater.tick();
            ++ticks;
        }
        return ticks;
    }
    // The counter adds up over a whole test. SetUp makes a new machine and backup for each test,
    // so it starts from zero there.
    uint16_t overruns() const { return machine->getBookKeeping()->getNetError(cRankingUpdater::kOVERRUN_ERROR); }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    cJobThread queue;
    ScriptedRankingDB database;
    cTimer timer;
    cSequenceManager manager;
    uint32_t clock = 0;
};

using Links = cRankingUpdater::Links;
using U = cRankingUpdater;

// Filtering depends on its two arguments alone, so this needs neither the fixture nor a queue. A
// link that is down removes both kinds of its side: the full mask with {true, false} leaves
// kBOARD_NET. A link that is up adds nothing the mask did not ask for.
TEST(RankingUpdaterLinks, EachKindNeedsItsOwnSource)
{
    const struct
    {
        const char* name;
        uint32_t mask;
        Links links;
        uint32_t kept;
    } cases[] = {
        {"nothing reachable", U::kBOARD_ALL, {false, false}, 0},
        {"network only", U::kBOARD_ALL, {true, false}, U::kBOARD_NET},
        {"shop only", U::kBOARD_ALL, {false, true}, U::kBOARD_STORE},
        {"a subset of both", U::kBOARD_NET_CAR_BEST | U::kBOARD_STORE_TEN_BEST, {true, true},
         U::kBOARD_NET_CAR_BEST | U::kBOARD_STORE_TEN_BEST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::filterBoards(c.mask, c.links), c.kept);
    }
}

TEST_F(RankingUpdaterTest, RunsTheReachableKindsOneAfterTheOtherInBitOrder)
{
    const struct
    {
        const char* name;
        Links links;
        std::vector<std::string> order;
    } cases[] = {
        {"all four", {true, true}, {"net ten-best", "net car-best", "shop ten-best", "shop car-best"}},
        {"service authorised, shop link down", {true, false}, {"net ten-best", "net car-best"}},
        {"shop only", {false, true}, {"shop ten-best", "shop car-best"}},
    };
    // Static, because the lambda below has no captures and is called again after it was installed.
    static Links s_links;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_links = c.links;
        cRankingUpdater::setLinkSource([] { return s_links; });
        database.requests.clear();
        // A new updater for each case, so state and finished kinds do not carry over. The database
        // is shared, which is why its request list is cleared by hand.
        cRankingUpdater updater;
        updater.initialize();
        ASSERT_TRUE(updater.startJob(U::kBOARD_ALL, 15000));
        EXPECT_EQ(updater.state, U::STATE_RUNNING);
        // The deadline is a point on the frame clock and not a remaining time. Starting does not
        // move that clock, so the sum can be taken afterwards.
        EXPECT_EQ(updater.deadline, cTimer::now() + 15000);
        tickUntilIdle(updater, 16, 2000);
        EXPECT_EQ(updater.state, U::STATE_FINISHED);
        EXPECT_EQ(database.requests, c.order);
        // `done` collects the bits of the kinds that succeeded; kinds filtered out at the start
        // are missing from it.
        EXPECT_EQ(updater.done, U::filterBoards(U::kBOARD_ALL, c.links));
        EXPECT_EQ(updater.current, 0u);
        EXPECT_EQ(updater.deadline, 0);
    }
    EXPECT_EQ(overruns(), 0);
}

// Refusal is decided before anything is queued: the filter leaves an empty mask, startJob()
// returns false, and the state is still idle rather than finished.
TEST_F(RankingUpdaterTest, NothingReachableIsRefusedAndChangesNothing)
{
    cRankingUpdater::setLinkSource([] { return Links{false, false}; });
    cRankingUpdater updater;
    updater.initialize();
    EXPECT_FALSE(updater.startJob(U::kBOARD_ALL, 15000));
    EXPECT_EQ(updater.state, U::STATE_IDLE);
    EXPECT_TRUE(updater.isJobIdling());
    EXPECT_TRUE(database.requests.empty());
    EXPECT_EQ(overruns(), 0);
}

TEST_F(RankingUpdaterTest, AServerThatNeverAnswersCostsOneErrorAndOneDeadlinePerKind)
{
    cRankingUpdater::setLinkSource([] { return Links{true, true}; });
    database.answer = ScriptedRankingDB::ANSWER_NEVER;
    // Taken before the start, so that only the writes caused by the overruns are counted.
    const uint64_t writes = machine->getBackup()->getWriteCount();
    cRankingUpdater updater;
    updater.initialize();
    const uint32_t start = clock;
    ASSERT_TRUE(updater.startJob(U::kBOARD_NET, 20000));
    // One tick at the deadline itself is not an overrun yet.
    advance(20000);
    // The clock stands exactly on the deadline here. The job overruns only once the clock is past
    // it, with the first 100 ms tick of the loop below.
    updater.tick();
    EXPECT_EQ(updater.state, U::STATE_RUNNING);
    EXPECT_EQ(overruns(), 0);
    tickUntilIdle(updater, 100, 2000);
    EXPECT_EQ(updater.state, U::STATE_FINISHED);
    EXPECT_EQ(database.requests, (std::vector<std::string>{"net ten-best", "net car-best"}));
    EXPECT_EQ(overruns(), 2);
    // A kind that overran is given up and not marked as done, though the refresh as a whole still
    // finishes.
    EXPECT_EQ(updater.done, 0u);
    // Each error must reach the backup, so two overruns mean at least two writes.
    EXPECT_GE(machine->getBackup()->getWriteCount(), writes + 2);
    // Two deadlines and at most the few ticks each stop takes to come to rest.
    EXPECT_GE(clock - start, 40000u);
    EXPECT_LT(clock - start, 40000u + 2000u);
}

TEST_F(RankingUpdaterTest, StopJobBringsTheRunningJobToRestAndStartsNoOtherKind)
{
    cRankingUpdater::setLinkSource([] { return Links{true, true}; });
    database.answer = ScriptedRankingDB::ANSWER_NEVER;
    cRankingUpdater updater;
    updater.initialize();
    ASSERT_TRUE(updater.startJob(U::kBOARD_ALL, 15000));
    // With a server that never answers this tick finds the first job still open, so the refresh
    // stays on its first kind.
    updater.tick();
    EXPECT_FALSE(updater.startJob(U::kBOARD_ALL, 15000)) << "a refresh is running";
    EXPECT_EQ(database.requests.size(), 1u);
    updater.stopJob();
    // stopJob() only asks. The updater stays busy until later ticks find the job at rest, and
    // refuses a new start until then.
    EXPECT_EQ(updater.state, U::STATE_STOPPING);
    EXPECT_FALSE(updater.isJobIdling());
    EXPECT_FALSE(updater.startJob(U::kBOARD_ALL, 15000)) << "still stopping";
    tickUntilIdle(updater, 16, 2000);
    EXPECT_EQ(updater.state, U::STATE_FINISHED);
    EXPECT_FALSE(updater.job.isInFlight());
    // Still one request: the three remaining kinds of the mask were dropped with the stop.
    EXPECT_EQ(database.requests.size(), 1u);
    EXPECT_EQ(overruns(), 0) << "a stop is no overrun";
    // Finished accepts a new refresh.
    database.answer = ScriptedRankingDB::ANSWER_AT_ONCE;
    EXPECT_TRUE(updater.startJob(U::kBOARD_STORE_TEN_BEST, 15000));
    tickUntilIdle(updater, 16, 2000);
    // Only the kind of the new refresh is in `done`.
    EXPECT_EQ(updater.done, uint32_t(U::kBOARD_STORE_TEN_BEST));
}

TEST_F(RankingUpdaterTest, TerminateWaitsUntilTheQueueHasLetGo)
{
    cRankingUpdater::setLinkSource([] { return Links{false, true}; });
    database.answer = ScriptedRankingDB::ANSWER_NEVER;
    cRankingUpdater updater;
    updater.initialize();
    ASSERT_TRUE(updater.startJob(U::kBOARD_STORE, 15000));
    // Waits up to about a second of real time for the worker to take the job. Without it
    // terminate() might meet a job that is still queued, and the wait for a running one would go
    // untested.
    for (int i = 0; i < 1000 && updater.job.getState() != cJobDesc::STATE_RUNNING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(updater.job.getState(), cJobDesc::STATE_RUNNING);
    // No tick follows, so terminate() itself has to wait for the job. The job is part of the
    // updater, a local here, and the queue must not hold it once the updater is destroyed.
    updater.terminate();
    EXPECT_FALSE(updater.job.isInFlight());
    EXPECT_TRUE(updater.isJobIdling());
    // The mask held two shop kinds; the second is not started on the way out.
    EXPECT_EQ(database.requests.size(), 1u);
}

// Unlike a start with no link, this one is accepted. The kinds pass the filter, are skipped one
// after the other inside startJob(), and the updater is idle before the first tick with nothing
// done.
TEST_F(RankingUpdaterTest, WithoutAPlayerDatabaseEveryKindIsSkipped)
{
    cPlayerDB::_pInstance = nullptr;
    cRankingUpdater::setLinkSource([] { return Links{true, true}; });
    cRankingUpdater updater;
    updater.initialize();
    EXPECT_TRUE(updater.startJob(U::kBOARD_ALL, 15000));
    EXPECT_TRUE(updater.isJobIdling());
    EXPECT_EQ(updater.done, 0u);
}

// Stands above the scene and counts the ends reported to it. The test watches this count instead
// of the scene, which the manager removes once it has ended.
class RankTableParent : public cSequence
{
public:
    int ended = 0;
    void childTerminationHandler(long, long) override { ++ended; }
    void makeName() override { setName("RankTableParent"); }
};

TEST_F(RankingUpdaterTest, RankTableSceneRunsAllFourKindsWithTwentySecondsEach)
{
    struct Case
    {
        const char* name;
        Links links;
        ScriptedRankingDB::Answer answer;
        size_t requests;
        uint16_t overruns;
    };
    // The last two columns are the requests and the overruns. A silent shop costs two of each,
    // because the second kind is still tried after the first has run out.
    const Case cases[] = {
        {"no link: ends on its first update frame", {false, false}, ScriptedRankingDB::ANSWER_AT_ONCE, 0, 0},
        {"every kind answers", {true, true}, ScriptedRankingDB::ANSWER_AT_ONCE, 4, 0},
        {"the shop never answers", {false, true}, ScriptedRankingDB::ANSWER_NEVER, 2, 2},
    };
    static Links s_links;
    // All cases share one machine, so the error counter keeps growing and each case is judged by
    // the difference.
    uint16_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_links = c.links;
        cRankingUpdater::setLinkSource([] { return s_links; });
        database.answer = c.answer;
        database.requests.clear();
        auto* parent = new RankTableParent;
        // Registered at the top with -1; the scene then goes under this slot, which is how its end
        // reaches the parent's handler.
        const int32_t parentSlot = manager.regist(parent, -1);
        auto* scene = new seqUpdateRankTable;
        manager.regist(scene, parentSlot);
        int frames = 0;
        // The limit is 500 s of frame clock, far above the 40 s of the slowest case, so only a
        // scene that hangs reaches it.
        while (parent->ended == 0 && frames < 5000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            advance(100);
            manager.routine(false);
            ++frames;
        }
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(database.requests.size(), c.requests);
        EXPECT_EQ(overruns() - before, c.overruns);
        if (c.requests == 0) {
            EXPECT_LE(frames, 4) << "created, its first tick, its exit, removed";
        }
        if (c.overruns) {
            // At 100 ms a frame 20 s are 200 frames, and two kinds run out one after the other.
            EXPECT_GE(frames, 2 * 200) << "20 s per kind";
        }
        before = overruns();
        // The parent does not end by itself. It is ended and removed here, and the three passes
        // let the manager finish that before the next case registers a new pair.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
    }
}

} // namespace ranking_updater_test
