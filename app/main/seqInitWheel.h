#pragma once
// The steering wheel's boot step: runs the force feedback's start-up (initPolling with the
// milliseconds since the step began) until the device reports it done, blinking
// "Initializing Kickback..." on the debug text overlay meanwhile. It has no time limit of its
// own: the device ends its start-up script whatever the board does. Without a force-feedback
// device there is nothing to start and the step ends on its first tick.
#include <cstdint>

#include "app/cSequence.h"

class seqInitWheel : public cSequence
{
public:
    int32_t timerHandle = -1; // slot in the game clock's timer table, -1 when none
    int32_t elapsed = 0;      // milliseconds since the step began, as of the last tick
    int32_t startTime = 0;    // game clock at the start, for a step that got no timer slot

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The text shows while bit 9 or 10 of the elapsed time is set: hidden 512 ms in every 2048.
    static bool isTextShown(int32_t elapsedMs) { return (elapsedMs & 0x600) != 0; }
};
