#pragma once
// A frame for timing tests: the frame clock and a timer of its own, which End pauses and
// resumes, under a free viewer camera. BackSpace or Escape ends it.
#include <cstdint>

#include "app/cSequence.h"

class seqMomentumTest : public cSequence
{
public:
    int32_t timerSlot = -1;
    int32_t endCount = 0;
    int32_t cameraSlot = -1;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
};
