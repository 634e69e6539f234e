#pragma once
// _vlmRotateStep (2002): turns its leaf by a step every interval, the step fixed or a random
// multiple of it chosen once or at every interval. Not found by the program.
#include "layout/adaptor/ZrMatrix.h"
#include "ui/modules/VlmGameMom.h"

class _vlmRotateStep : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 2002; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kMODE = 0, kINTERVAL = 1, kANGLES = 2 };

    _vlmRotateStep(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    // Chooses the step angles by the mode; draws from the engine's Mersenne Twister.
    void CalcRotate();

    float intervalClock = 0.0f;
    ZrRotation accumulated{};
    ZrRotation stepAngles{};
    int32_t stepChosen = 0;
};
