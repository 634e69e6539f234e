#pragma once
// Exercises the frame-clock timers and the job queue from the keyboard: End pauses and resumes a
// timer, V queues a sleeping job from a pool of 1000, C cancels the last one out, Delete cancels
// or stops it, BackSpace leaves. The timer's and the jobs' states show on the overlay.
#include <cstdint>

#include "app/cSequence.h"

class cJobDesc;

class seqSample : public cSequence
{
public:
    static constexpr int32_t kJOBS = 1000;
    static constexpr uint32_t kKEY_V = 0x200000;
    static constexpr uint32_t kKEY_C = 0x100000;
    static constexpr uint32_t kKEY_DELETE = 0x2000;
    // A job sleeps this many seconds, checking its stop request before each.
    static constexpr int kJOB_SECONDS = 5;

    int32_t timer = -1;
    int32_t toggleCount = 0;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    // The jobs' pool and how many of it are out; both outlive every sample.
    static cJobDesc* job(int32_t index);
    static int32_t jobCount();
    static int32_t tempThread(cJobDesc* job);
    // Tests shorten the one-second sleeps.
    static void setSleepMs(int32_t ms);
};
