#pragma once
// The longest frame of a battle race, on the race clock: a cabinet's own long frame is the
// peer's silence on the other side, and the race's end logs it so that a broken-off race
// tells which cabinet stalled. Each frame of a second or more is kept with the processor time
// the game's thread and the whole process had in it, which tells a frame that computed from one
// that waited (for a lock, the disk, or a processor the machine did not give it).
#include <sys/resource.h>

#include <cstdint>
#include <ctime>

#include "core/nuvoset/Platform.h"

namespace battle {

struct FrameGaps
{
    static constexpr int32_t kREPORT_MS = 1000;
    static constexpr int32_t kMAX_REPORTS = 8;
    struct Long
    {
        int32_t gap = 0;     // ms
        int32_t at = 0;      // the race clock at its end
        int32_t thread = 0;  // the game thread's processor time in it, ms
        int32_t process = 0; // the process's, ms
    };

    bool started = false;
    int32_t previous = 0;
    int32_t longest = 0; // ms
    int32_t at = 0;      // the race clock at the frame that ended it
    int32_t frames = 0;
    int64_t threadUs = 0;
    int64_t processUs = 0;
    Long reports[kMAX_REPORTS];
    int32_t reported = 0;

    static int64_t threadCpuUs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    }
    static int64_t processCpuUs()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (int64_t(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec
               + u.ru_stime.tv_usec;
    }

    void tick(int32_t raceClock)
    {
        const int64_t threadNow = threadCpuUs();
        const int64_t processNow = processCpuUs();
        if (started) {
            const int32_t gap = int32_t(uint32_t(raceClock) - uint32_t(previous));
            if (gap > longest) {
                longest = gap;
                at = raceClock;
            }
            if (gap >= kREPORT_MS && reported < kMAX_REPORTS)
                reports[reported++] = {gap, raceClock, int32_t((threadNow - threadUs) / 1000),
                                       int32_t((processNow - processUs) / 1000)};
        }
        started = true;
        previous = raceClock;
        threadUs = threadNow;
        processUs = processNow;
        ++frames;
    }
    // The race's own length comes first, so that the moment a long frame ended is not taken for
    // the race's end.
    void log(const char* sequence, int32_t startTime) const
    {
        nuvo::Platform::printf("[%s] %d racing frames over %d ms of race time; the longest, %d ms, "
                               "ended %d ms into the race\n",
                               sequence, int(frames), int(previous - startTime), int(longest),
                               int(at - startTime));
        for (int32_t i = 0; i < reported; ++i)
            nuvo::Platform::printf("[%s] a racing frame of %d ms ended %d ms into the race: the "
                                   "game thread ran %d ms of it, the process %d ms\n",
                                   sequence, int(reports[i].gap), int(reports[i].at - startTime),
                                   int(reports[i].thread), int(reports[i].process));
    }
};

} // namespace battle
