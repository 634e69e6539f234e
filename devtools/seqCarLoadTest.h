#pragma once
// The car load test: the model file of every part of the first car loaded as a model object of
// its own and all shown at once, as their files place them, under a free viewer camera; so a
// developer sees whether each part file loads and where it sits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/cSequence.h"

class cModelObject;

class seqCarLoadTest : public cSequence
{
public:
    int32_t timer = -1;
    std::vector<cModelObject*> partModels; // one per part with a model file, in list order
    long viewerCameraSlot = -1;

    seqCarLoadTest() = default;
    ~seqCarLoadTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    // Part models whose file loaded.
    size_t loadedModels() const;
};
