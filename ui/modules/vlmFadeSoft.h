#pragma once
// _vlmFadeSoft (2033): fades the leaf colour's alpha in (mode word 0) or out (any other), after a
// delay, along a curve, optionally scaling and turning the leaf while it fades. The program
// switches the mode word of the record.
#include "ui/modules/VlmGameMom.h"

class _vlmFadeSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 33;
    static uint32_t GetId() { return 2033; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kMODE = 0, kIN_TIME = 1, kOUT_TIME = 2, kIN_DELAY = 3, kOUT_DELAY = 4, kCURVE = 5,
        kIN_TRANSFORM = 6, kIN_START_SCALE = 7, kIN_END_SCALE = 10, kIN_START_ROT = 13,
        kIN_END_ROT = 16, kOUT_TRANSFORM = 19, kOUT_START_SCALE = 20, kOUT_END_SCALE = 23,
        kOUT_START_ROT = 26, kOUT_END_ROT = 29, kRESTART_ON_SWITCH = 32,
    };

    _vlmFadeSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    void FadeReset();
    // The record's curve at clock t of a fade of time T; a time below 2^-23 gives the end (1).
    float FadeTransit(float t, float T) const;

    float savedRed = 1.0f, savedGreen = 1.0f, savedBlue = 1.0f, fadeValue = 0.0f;
    float inDelay = 0.0f, outDelay = 0.0f, inTime = 0.0f, outTime = 0.0f, clock = 0.0f;
    float inStartScale[3] = {}, inStartRot[3] = {}, outStartScale[3] = {}, outStartRot[3] = {};
    float inEndScale[3] = {}, inEndRot[3] = {}, outEndScale[3] = {}, outEndRot[3] = {};
    int32_t lastMode = 0;
};
