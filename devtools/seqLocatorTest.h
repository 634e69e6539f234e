#pragma once
// A frame for testing a node tree under a free viewer camera in camera channel 0, with the
// momentum test's timer lines. The tree is created empty, so only the texts show. BackSpace ends
// it.
#include <cstdint>

#include "app/cSequence.h"

class _sTree;

class seqLocatorTest : public cSequence
{
public:
    static constexpr int kOBJECTS = 5;

    int32_t timerSlot = -1;
    int32_t endCount = 0;
    // Owned object trees, deleted at exit when set; nothing in this program fills them.
    _sTree* objects[kOBJECTS] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t cameraSlot = -1;
    _sTree* tree = nullptr;

    ~seqLocatorTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
};
