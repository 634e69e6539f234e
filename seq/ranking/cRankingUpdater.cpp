#include "seq/ranking/cRankingUpdater.h"

#include <chrono>
#include <thread>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "net/cNetStatMonitor.h"

namespace {

cRankingUpdater::Links monitorLinks()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (!monitor)
        return {false, false};
    return {monitor->isQuarnetAuthorized(), monitor->isStoreLinkUsable()};
}

cRankingUpdater::LinkSource s_linkSource = &monitorLinks;

// A bound on terminate's wait: the job checks its stop request between boards, so a wait longer
// than this means a worker is stuck.
constexpr int kTERMINATE_WAIT_MS = 5000;

} // namespace

void cRankingUpdater::setLinkSource(LinkSource source)
{
    s_linkSource = source ? source : &monitorLinks;
}

cRankingUpdater::Links cRankingUpdater::currentLinks()
{
    return s_linkSource();
}

uint32_t cRankingUpdater::filterBoards(uint32_t mask, const Links& links)
{
    uint32_t kept = 0;
    if (links.serviceAuthorized)
        kept |= mask & kBOARD_NET;
    if (links.storeLinkUsable)
        kept |= mask & kBOARD_STORE;
    return kept;
}

cRankingUpdater::~cRankingUpdater()
{
    terminate();
}

void cRankingUpdater::initialize()
{
    boards = 0;
    done.store(0);
    deadline = 0;
    started = false;
    timedOut = false;
}

bool cRankingUpdater::startJob(unsigned long boardMask, long deadlineMs)
{
    if (!isJobIdling())
        return false;
    const uint32_t kept = filterBoards(uint32_t(boardMask & kBOARD_ALL), currentLinks());
    cJobThread* queue = cJobThread::_pInstance;
    if (kept == 0 || !queue)
        return false;
    job.reset();
    boards = kept;
    done.store(0);
    timedOut = false;
    deadline = cTimer::now() + int32_t(deadlineMs);
    job.callback = &cRankingUpdater::run;
    job.userData = this;
    if (queue->addJob(&job) == 0)
        return false;
    started = true;
    return true;
}

void cRankingUpdater::tick()
{
    if (!started || isJobIdling())
        return;
    if (int32_t(cTimer::now() - deadline) > 0) {
        timedOut = true;
        stopJob();
    }
}

void cRankingUpdater::stopJob()
{
    if (isJobIdling())
        return;
    cJobThread* queue = cJobThread::_pInstance;
    if (!queue)
        return;
    if (!queue->cancelJob(&job))
        queue->terminateJob(&job);
}

bool cRankingUpdater::isJobIdling() const
{
    const int32_t s = job.state.load(std::memory_order_acquire);
    return s == cJobDesc::STATE_IDLE || s == cJobDesc::STATE_DONE
           || s == cJobDesc::STATE_CANCELLED;
}

void cRankingUpdater::terminate()
{
    stopJob();
    for (int waited = 0; !isJobIdling() && waited < kTERMINATE_WAIT_MS; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    started = false;
}

int32_t cRankingUpdater::run(cJobDesc* job)
{
    auto* self = static_cast<cRankingUpdater*>(job->userData);
    for (uint32_t board = 1; board <= kBOARD_STORE_CAR_BEST; board <<= 1) {
        if (job->state.load(std::memory_order_acquire) == cJobDesc::STATE_STOP_REQUESTED)
            break;
        if (self->boards & board)
            self->done.fetch_or(board);
    }
    return 0;
}
