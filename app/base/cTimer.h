#pragma once
// The game clock and its table of 16 timers. The application moves the frame clock once per
// frame; the game clock ("now") is the frame time minus a base offset, frozen while the
// operator's debug pause is on, so that it is continuous over a pause and starts at 0.
//
// The frame time comes from a monotonic source in milliseconds truncated to 32 bits; every
// difference of it is taken unsigned, so the wrap after 49.7 days costs nothing.
#include <cstdint>

#include "app/base/tPointerManager.h"
#include "app/base/tSingletonSupport.h"

struct sTimerData
{
    int32_t start;    // game clock at creation
    int32_t elapsed;  // game clock minus start as of the last update
    int32_t stopTime; // game clock at which the timer was stopped
    bool stopped;
};

class cTimer : public tPointerManager<sTimerData, 4>, public tSingletonSupport<cTimer>
{
public:
    static int32_t _nFrameTime;  // frame clock of the current frame (milliseconds, 32 bits)
    static uint32_t _nFrameHost; // the host clock when the current frame began, stepped or not
    static int32_t _nPrev;       // frame clock of the previous frame
    static int32_t _nBaseOffset; // subtracted from the frame time to give the game clock
    static int32_t _nPauseTime;  // game clock frozen at the moment of pausing
    static bool _bIsPaused;
    static int32_t _nCounter; // timers created minus timers deleted, failed creations included

    // Starts the game clock at 0 on the current frame time.
    cTimer();

    // ---- Frame clock (static; the application's frame and the debug keys) ----
    // The host's frame clock now.
    static uint32_t readClock();
    // Moves the frame clock to the host clock, or to a given value (tests step the clock).
    static void advanceFrame();
    static void advanceFrame(uint32_t frameTime);
    // The game clock.
    static int32_t now();
    // The host milliseconds since the current frame began: how stale the frame clock is now.
    static int32_t msIntoFrame();
    static void pause();
    static void resume();

    // ---- Timers ----
    // A new timer starting now; its slot, or -1 when all 16 run (the counter still rises).
    int32_t createTimer();
    // Brings elapsed up to date and returns it; 0 for an empty or invalid slot.
    int32_t updateTimer(int32_t slot);
    // Updates the timer, then stops it at the game clock.
    void stopTimer(int32_t slot);
    void deleteTimer(int32_t slot);
    // The record of a slot, or null.
    sTimerData* getTimer(int32_t slot) const { return get(slot); }
};
