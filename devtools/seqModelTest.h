#pragma once
// Loads two primitive test models, one a tick, and draws them under a free viewer camera or a
// fixed default camera (gas and brake switch), with the frame clock and a timer of its own that
// End pauses and resumes. Escape ends it once both models are loaded.
#include <cstdint>

#include "app/cSequence.h"

class cModelObject;

class seqModelTest : public cSequence
{
public:
    enum : int32_t { STATE_LOADING = 0, STATE_RUNNING = 1 };
    static constexpr int kMODELS = 2;
    static const char* const aszModelList[kMODELS];
    static constexpr uint32_t kKEY_ESCAPE = 0x10;

    int32_t timerSlot = -1;
    int32_t pauseCount = 0;
    cModelObject* models[kMODELS] = {nullptr, nullptr};
    int32_t nextModel = 0;
    int32_t viewerCameraSlot = -1;
    int32_t defaultCameraSlot = -1;

    ~seqModelTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    // The loading step of state 0 and the Escape step of state 1.
    void tickInitialize();
    void tickModelTest();

private:
    void deleteModels();
};
