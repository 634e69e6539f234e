#pragma once
// The layout generator: one layout object on a layout data holder of its own, placed at the
// identity at speed 1 and run on a timer of its own until Escape, so that a developer can try a
// layout object's behaviour without a screen around it. The holder stays empty (nothing loads),
// and the two texts it is made with are not read. It has no menu row: -d 25 starts it.
#include <cstdint>

#include "app/cSequence.h"

class cVeloData;
class cVeloObject;

class seqVeloGenerator : public cSequence
{
public:
    cVeloData* data = nullptr;     // owned
    cVeloObject* object = nullptr; // owned, on data
    int32_t timer = -1;
    int32_t elapsedMs = 0;
    int32_t previousElapsedMs = 0;
    float lastStep = 0.0f; // the last update's step, in 1/60-s frames

    seqVeloGenerator(char* first, char* second);
    ~seqVeloGenerator() override;
    seqVeloGenerator(const seqVeloGenerator&) = delete;
    seqVeloGenerator& operator=(const seqVeloGenerator&) = delete;

    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;
};
