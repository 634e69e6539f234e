/*
 * Downloads the requested ranking tables one after another through a single job descriptor.
 * startJob puts the reachable kinds in pending, and startCore hands the next one to the player
 * database. tick watches that job and its deadline and calls startCore again once the job is done
 * or at rest, until pending is empty. Since the descriptor is reused, a new request may go out
 * only after the job queue has let go of the previous one.
 */
#include "seq/ranking/cRankingUpdater.h"

#include <chrono>
#include <thread>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "net/cNetStatMonitor.h"
#include "player/cPlayerDB.h"

namespace {

// The network answer includes the shop answer, so network is never true while store is false.
// Without a monitor both are false and startJob refuses.
cRankingUpdater::Links monitorLinks()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (!monitor)
        return {false, false};
    const bool shop = monitor->isLinkUp() && !monitor->bStoreNotConfirmed.load()
                      && monitor->isStoreLinkUsable();
    return {shop && monitor->isQuarnetAuthorized() && monitor->bDBServerAlive.load(), shop};
}

cRankingUpdater::LinkSource s_linkSource = &monitorLinks;

// The player-database request of each kind, in the order the kinds run.
struct Kind
{
    uint32_t bit;
    int32_t (cPlayerDB::*request)(cJobDesc*);
    const char* name;
};
// startCore scans from the top, so the order here is the order of the downloads.
constexpr Kind kTABLE_KINDS[] = {
    {cRankingUpdater::kBOARD_NET_TEN_BEST, &cPlayerDB::updateTenBestRecord, "network ten-best"},
    {cRankingUpdater::kBOARD_NET_CAR_BEST, &cPlayerDB::updateCarBestRecord, "network car-best"},
    {cRankingUpdater::kBOARD_STORE_TEN_BEST, &cPlayerDB::updateLocalTenBestRecord, "in-shop ten-best"},
    {cRankingUpdater::kBOARD_STORE_CAR_BEST, &cPlayerDB::updateLocalCarBestRecord, "in-shop car-best"},
};

} // namespace

void cRankingUpdater::setLinkSource(LinkSource source)
{
    s_linkSource = source ? source : &monitorLinks;
}

cRankingUpdater::Links cRankingUpdater::currentLinks()
{
    return s_linkSource();
}

// With mask 15 and only the store link up, 15 & 12 keeps 12, the two in-shop kinds.
uint32_t cRankingUpdater::filterBoards(uint32_t mask, const Links& links)
{
    uint32_t kept = 0;
    if (links.network)
        kept |= mask & kBOARD_NET;
    if (links.store)
        kept |= mask & kBOARD_STORE;
    return kept;
}

bool cRankingUpdater::isAtRest(const cJobDesc& job)
{
    return !job.isInFlight();
}

cRankingUpdater::~cRankingUpdater()
{
    terminate();
}

void cRankingUpdater::initialize()
{
    state = STATE_IDLE;
    pending = 0;
    current = 0;
    timeout = 0;
    deadline = 0;
    done = 0;
    job.reset();
    job.callback = nullptr;
    job.userExtra = 0;
}

bool cRankingUpdater::startJob(unsigned long boardMask, long timeoutMs)
{
    if (state == STATE_RUNNING || state == STATE_STOPPING)
        return false;
    // Cutting the mask to the known bits guarantees that startCore finds a table entry for
    // whatever is left in pending; it dereferences that entry unchecked.
    const uint32_t kept = filterBoards(uint32_t(boardMask & kBOARD_ALL), currentLinks());
    if (kept == 0)
        return false;
    pending = kept;
    current = 0;
    done = 0;
    timeout = int32_t(timeoutMs);
    startCore();
    return true;
}

void cRankingUpdater::startCore()
{
    cPlayerDB* database = cPlayerDB::_pInstance;
    while (pending != 0) {
        job.reset();
        // Each kind gets the full timeout afresh, counted from its own start.
        deadline = cTimer::now() + timeout;
        state = STATE_RUNNING;
        const Kind* kind = nullptr;
        for (const Kind& k : kTABLE_KINDS)
            if (!kind && (pending & k.bit))
                kind = &k;
        current = kind->bit;
        if (database) {
            (database->*kind->request)(&job);
            return;
        }
        // Without a player database no table can arrive: the kind is skipped, as a refused job.
        nuvo::Platform::printf("[cRankingUpdater] no player database; %s table skipped\n", kind->name);
        // Clearing the bit is what ends the loop when there is no database: the state goes
        // straight to finished, with done left as it was.
        pending &= ~kind->bit;
    }
    state = STATE_FINISHED;
    current = 0;
    deadline = 0;
}

// Asks for cancellation first and for termination only if the queue refuses that. It does not
// wait; callers repeat it or poll until the job is at rest.
void cRankingUpdater::settleJob()
{
    cJobThread* queue = cJobThread::_pInstance;
    if (!queue || isAtRest(job))
        return;
    if (!queue->cancelJob(&job))
        queue->terminateJob(&job);
}

void cRankingUpdater::tick()
{
    switch (state) {
    case STATE_RUNNING:
        // The signed difference keeps the test right when the clock wraps. With a start at 5000
        // and a timeout of 15000, the job is still in time at 20000 and overdue at 20001.
        if (int32_t(deadline - cTimer::now()) < 0) {
            // The log says which kind ran out, since the book-keeping counts only that one did.
            for (const Kind& k : kTABLE_KINDS)
                if (current == k.bit)
                    nuvo::Platform::printf("[cRankingUpdater] %s table: no answer within %d ms\n",
                                           k.name, int(timeout));
            // The kind is dropped before the job stops, so it is not tried again when startCore
            // resumes with the others.
            pending &= ~current;
            current = 0;
            if (cSystem* services = cSystem::_pInstance) {
                if (cBookKeeping* record = services->getBookKeeping())
                    record->incNetError(kOVERRUN_ERROR);
                if (cBackup* backup = services->getBackup())
                    backup->update();
            }
            state = STATE_STOPPING;
        }
        // If the job turns out done in the very tick its deadline passed, current is already 0:
        // the kind stays out of done, and startCore replaces the stopping state at once.
        if (job.getState() == cJobDesc::STATE_DONE) {
            done |= current;
            pending &= ~current;
            current = 0;
            startCore();
        }
        break;
    case STATE_STOPPING:
        if (isAtRest(job))
            startCore();
        else
            settleJob();
        break;
    default:
        break;
    }
}

// With pending empty, the startCore call that follows the job's release finds nothing to run and
// sets the finished state.
void cRankingUpdater::stopJob()
{
    pending = 0;
    current = 0;
    if (state == STATE_RUNNING)
        state = STATE_STOPPING;
}

bool cRankingUpdater::isJobIdling() const
{
    return state == STATE_IDLE || state == STATE_FINISHED;
}

// Blocks the calling thread, polling every millisecond, because the descriptor is a member and
// must outlive the queue's use of it.
void cRankingUpdater::terminate()
{
    pending = 0;
    current = 0;
    if (!isAtRest(job)) {
        settleJob();
        const auto start = std::chrono::steady_clock::now();
        while (!isAtRest(job)) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited > std::chrono::milliseconds(cJobDesc::kSTOP_WAIT_MS)) {
                nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                          "cRankingUpdater : ranking job %p not released %ld ms "
                                          "after its stop request.\n",
                                          static_cast<void*>(&job), long(cJobDesc::kSTOP_WAIT_MS));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // An updater that never started stays idle.
    if (state != STATE_IDLE)
        state = STATE_FINISHED;
}
