#include "core/dravik/Event.h"

namespace dravik {

Event::Event(bool pulseEvent)
    : signalled(false), pulse(pulseEvent), waiting(0), pulses(0), generation(0)
{}

Event::~Event() {}

void Event::set()
{
    CriticalLock guard(&lock);
    if (!pulse) {
        signalled = true;
        ++generation;
        condition.broadcast();
        return;
    }
    // Every thread inside wait() now is entitled to a pulse, and at most one more is handed out.
    // All are woken because the platform might otherwise wake only a later arrival, which may
    // not take it.
    if (waiting > pulses) {
        ++pulses;
        ++generation;
        condition.broadcast();
    }
}

void Event::reset()
{
    CriticalLock guard(&lock);
    signalled = false;
}

bool Event::isSignal() const
{
    CriticalLock guard(&lock);
    return signalled;
}

int32_t Event::getWaiterCount() const
{
    CriticalLock guard(&lock);
    return waiting;
}

bool Event::signalArrived(uint64_t generationAtStart) const
{
    // A pulse sent before this wait began belongs to the threads that were waiting then.
    if (pulse)
        return pulses > 0 && generation != generationAtStart;
    return signalled || generation != generationAtStart;
}

bool Event::wait(long ms)
{
    if (ms < -1)
        ms = 0;
    CriticalLock guard(&lock);
    if (!pulse && signalled)
        return true;
    if (ms == 0)
        return false;

    const platform::Deadline deadline = platform::Condition::deadlineAfter(ms);
    const uint64_t generationAtStart = generation;
    ++waiting;
    // The condition can wake without a set(); only the state says whether a signal came.
    bool arrived = signalArrived(generationAtStart);
    while (!arrived) {
        const int32_t levels = lock.suspendForWait();
        bool inTime = true;
        if (ms == -1)
            condition.wait(lock.platformLock);
        else
            inTime = condition.waitUntil(lock.platformLock, deadline);
        lock.resumeAfterWait(levels);
        arrived = signalArrived(generationAtStart);
        if (!inTime)
            break;
    }
    if (arrived && pulse)
        --pulses;
    --waiting;
    return arrived;
}

} // namespace dravik
