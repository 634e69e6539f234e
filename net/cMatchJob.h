#pragma once
// What both match interfaces keep of their matching job: the descriptor, the pause between two
// passes, the mutex the job holds for each pass (the game thread's reads and sends take it too),
// and the job's own words: queued, result (each interface's own values, 0 none), deadline and
// retries.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/cJobDesc.h"

class cMatchJob
{
public:
    cJobDesc matchJob;
    // The pass pause of the job; benchmarks set 0.
    int32_t nPassSleepMs = 5;

protected:
    std::mutex _jobMutex;
    std::atomic<int32_t> _nResult{0};
    bool _bJobQueued = false;
    uint32_t _nDeadline = 0;
    int32_t _nRetries = 0;
};
