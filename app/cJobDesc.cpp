#include "app/cJobDesc.h"

#include <chrono>
#include <thread>

#include "app/cJobThread.h"
#include "core/nuvoset/Platform.h"

namespace {

std::atomic<long> g_stopWaitMs{cJobDesc::kSTOP_WAIT_MS};

} // namespace

cJobDesc::~cJobDesc()
{
    int32_t current = getState();
    if (current == STATE_QUEUED && queue != nullptr) {
        // Either it leaves the queue now, or a worker has taken it and it reads running.
        queue->cancelJob(this);
        current = getState();
    }
    if (current != STATE_RUNNING && current != STATE_STOP_REQUESTED)
        return;

    int32_t expected = STATE_RUNNING;
    state.compare_exchange_strong(expected, STATE_STOP_REQUESTED, std::memory_order_acq_rel);
    const long limit = g_stopWaitMs.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    while (isInFlight()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                      "cJobDesc : job %p still running %ld ms after its stop "
                                      "request; its worker would write into freed memory.\n",
                                      static_cast<void*>(this), limit);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool cJobDesc::isInFlight() const
{
    const int32_t current = getState();
    return current == STATE_QUEUED || current == STATE_RUNNING || current == STATE_STOP_REQUESTED;
}

bool cJobDesc::reset()
{
    if (isInFlight())
        return false;
    state.store(STATE_IDLE, std::memory_order_release);
    return true;
}

void cJobDesc::setStopWaitLimit(long ms)
{
    g_stopWaitMs.store(ms < 0 ? 0 : ms);
}
