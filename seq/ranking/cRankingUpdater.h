#pragma once
// The download of the four kinds of ranking tables into the backup: network ten-best and
// car-best, in-shop ten-best and car-best. Each requested kind whose source is reachable runs as
// one player-database job after the other, each with its own deadline; a job past its deadline
// is given up (one network error of type 4, backup saved) and the next kind still runs.
//
//     updater.initialize();
//     updater.startJob(cRankingUpdater::kBOARD_ALL, 15000);
//     per frame: updater.tick(); ... updater.stopJob(); ... updater.isJobIdling()
//     updater.terminate();   // before the owner goes away
//
// Threads: everything here runs on the main thread; the player database's worker writes the
// backup tables and the job's state word, which is all the updater reads of the job.
#include <cstdint>

#include "app/cJobDesc.h"

class cRankingUpdater
{
public:
    enum : uint32_t {
        kBOARD_NET_TEN_BEST = 1,
        kBOARD_NET_CAR_BEST = 2,
        kBOARD_STORE_TEN_BEST = 4,
        kBOARD_STORE_CAR_BEST = 8,
        kBOARD_NET = kBOARD_NET_TEN_BEST | kBOARD_NET_CAR_BEST,
        kBOARD_STORE = kBOARD_STORE_TEN_BEST | kBOARD_STORE_CAR_BEST,
        kBOARD_ALL = kBOARD_NET | kBOARD_STORE,
    };
    enum : int32_t { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_STOPPING = 2, STATE_FINISHED = 3 };
    // The bookkeeping's network-error type of an overrun job.
    static constexpr long kOVERRUN_ERROR = 4;

    // Which table sources are reachable; by default the network status monitor's answers.
    struct Links
    {
        bool network; // link up, shop confirmed, service authorised, database server alive
        bool store;   // link up, shop confirmed, in-shop link usable
    };
    typedef Links (*LinkSource)();
    static void setLinkSource(LinkSource source);
    static Links currentLinks();

    int32_t state = STATE_IDLE;
    uint32_t pending = 0; // kinds still to run
    uint32_t current = 0; // kind of the running job, 0 when none
    int32_t timeout = 0;  // ms given to each job
    int32_t deadline = 0; // frame clock, ms
    uint32_t done = 0;    // kinds whose job finished in time (of the last refresh)
    cJobDesc job;

    cRankingUpdater() = default;
    cRankingUpdater(const cRankingUpdater&) = delete;
    cRankingUpdater& operator=(const cRankingUpdater&) = delete;
    ~cRankingUpdater();

    void initialize();
    // Refused (false) while running or stopping, and when no requested kind is reachable (then
    // nothing changes). Else starts the first job.
    bool startJob(unsigned long boardMask, long timeoutMs);
    void tick();
    // Drops every pending kind; the next ticks bring the running job to rest and finish.
    void stopJob();
    // Idle or finished.
    bool isJobIdling() const;
    // Cancels or stops the job and waits until the job queue has released it, up to
    // cJobDesc::kSTOP_WAIT_MS and then a fatal diagnosis (a worker would write into freed memory).
    void terminate();

    // The kinds of mask whose source is up in links.
    static uint32_t filterBoards(uint32_t mask, const Links& links);
    // The job is not held by the job queue: idle, cancelled or done.
    static bool isAtRest(const cJobDesc& job);

private:
    void startCore();
    void settleJob();
};
