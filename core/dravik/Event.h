#pragma once
// An event with a latched or a pulsed signal; waits are in milliseconds, -1 meaning no limit.
#include <cstdint>

#include "core/dravik/CriticalSection.h"
#include "core/dravik/platform/linux/Condition.h"
#include "core/morvane/NonCopyable.h"

namespace dravik {

class Event : public morvane::NonCopyable
{
public:
    // A latched event stays signalled until reset(); a pulse event never records a signal, its
    // set() only releases one thread that waits at that moment.
    explicit Event(bool pulse);
    virtual ~Event();

    // Latched: records the signal and releases every waiter. Pulse: releases at most one waiter.
    void set();
    void reset();
    bool isSignal() const;
    bool isPulse() const { return pulse; }

    // True when the event was signalled, or a set() came while waiting (even if a reset()
    // followed it); false when `ms` ran out first. 0 tests without blocking; a limit below -1 is
    // taken as 0. A wake-up of the platform's condition without a set() does not end the wait.
    bool wait(long ms);

    // Threads inside wait() at this moment.
    int32_t getWaiterCount() const;

private:
    bool signalArrived(uint64_t generationAtStart) const;

    platform::Condition condition;
    bool signalled;
    const bool pulse;
    // Guards every field here and is the mutex the condition waits with.
    mutable CriticalSection lock;
    // Threads inside wait(), and pulses sent to them but not yet taken. At most one pulse per
    // waiter is ever outstanding, so no pulse outlives the waiters it was meant for.
    int32_t waiting;
    int32_t pulses;
    // Counts the set() calls that released waiters, so that a waiter tells a real signal from a
    // spurious wake-up (even when a reset() came before it ran), and a pulse that came before a
    // wait began from one that came during it.
    uint64_t generation;
};

} // namespace dravik
