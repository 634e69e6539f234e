#pragma once
// The background download of the ranking boards: a job on the job queue that works through the
// boards asked for, up to a deadline. Only boards whose connection is up are kept: the network
// boards need the network service authorised, the in-shop ones the in-shop link usable. The
// boards' contents are not fetched yet; the job walks them, stopping at a stop request or the
// deadline, and records which ones it went through.
//
//     updater.initialize();
//     updater.startJob(cRankingUpdater::kBOARD_ALL, 15000);
//     per tick: updater.tick(); ... updater.stopJob(); ... updater.isJobIdling()
//     updater.terminate();
//
// Threads: start, stop, tick and terminate run on the main thread; the job on a worker, which
// writes only the done mask and the job's state.
#include <atomic>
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

    // Which connections are up; by default the network status monitor's answers.
    struct Links
    {
        bool serviceAuthorized;
        bool storeLinkUsable;
    };
    typedef Links (*LinkSource)();
    static void setLinkSource(LinkSource source);
    static Links currentLinks();

    uint32_t boards = 0;            // the boards of the running or last job
    std::atomic<uint32_t> done{0};  // the boards the job went through
    int32_t deadline = 0;           // frame clock, ms
    bool started = false;
    bool timedOut = false;
    cJobDesc job;

    cRankingUpdater() = default;
    cRankingUpdater(const cRankingUpdater&) = delete;
    cRankingUpdater& operator=(const cRankingUpdater&) = delete;
    ~cRankingUpdater();

    void initialize();
    // Queues the download of the boards whose connection is up. False when none is left, when a
    // job is still in flight or when there is no job queue: the updater then stays idle.
    bool startJob(unsigned long boardMask, long deadlineMs);
    // Past the deadline a running job is asked to stop.
    void tick();
    void stopJob();
    // True when no job is queued or running.
    bool isJobIdling() const;
    // Cancels the job and waits until it is idle.
    void terminate();

    // The boards of mask whose connection is up in links.
    static uint32_t filterBoards(uint32_t mask, const Links& links);

private:
    static int32_t run(cJobDesc* job);
};
