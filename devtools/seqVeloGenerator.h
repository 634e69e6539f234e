#pragma once
// The layout generator: one layout object on a layout data holder of its own, placed at the
// identity at speed 1 and run on a timer of its own until Escape, so that a developer can watch
// one trunk of a layout without a screen around it. -d 25 STEM TRUNK starts it on the game's
// layout STEM (its language folder's; letters, digits and '_' only) and trunk TRUNK (0 when not
// given). Without a stem, or with one refused or missing, the holder stays empty and nothing
// plays.
#include <cstdint>
#include <string>

#include "app/cSequence.h"

class cResourceStorage;
class cVeloData;
class cVeloObject;

class seqVeloGenerator : public cSequence
{
public:
    static constexpr long kMAX_TRUNK = 255;

    cVeloData* data = nullptr;     // owned; its data instance is the storage's
    cVeloObject* object = nullptr; // owned, on data
    cResourceStorage* storage = nullptr;
    std::string stem;
    long trunk = 0;
    int32_t timer = -1;
    int32_t elapsedMs = 0;
    int32_t previousElapsedMs = 0;
    float lastStep = 0.0f; // the last update's step, in 1/60-s frames

    // Either text may be null.
    seqVeloGenerator(char* layoutStem, char* trunkIndex);
    ~seqVeloGenerator() override;
    seqVeloGenerator(const seqVeloGenerator&) = delete;
    seqVeloGenerator& operator=(const seqVeloGenerator&) = delete;

    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // A stem the generator takes: 1 to 64 letters, digits or '_' (no folder, no path).
    static bool isStem(const char* text);
    // A trunk index of 0 to kMAX_TRUNK in decimal; false for anything else.
    static bool readTrunk(const char* text, long* out);
};
