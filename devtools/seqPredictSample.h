#pragma once
// A noisy 3D trajectory of 64 points and its cubic B-spline fit (knots every 16 samples), one fit
// per coordinate, drawn red and yellow: the smoothing the replay editor applies to driver
// inputs, watched on a curve in space. Space draws a new trajectory; Escape ends it.
#include <cstdint>

#include "app/base/cWavelet.h"
#include "app/cSequence.h"

class seqPredictSample : public cSequence
{
public:
    static constexpr int32_t kSAMPLES = 64;
    static constexpr int32_t kSUPPORT = 16;
    static constexpr uint32_t kKEY_TAB = 0x200;
    static constexpr uint32_t kKEY_SPACE = 0x40;
    static constexpr float kNOISE = 0.4f; // the noise spans -0.2 to 0.2
    // The 3D pass the curves go into.
    static constexpr uint32_t kSCENE_MANAGER = 12;

    typedef void (seqPredictSample::*Operation)();
    struct ModeDef
    {
        Operation init;
        Operation term;
        Operation tick;
        Operation draw;
    };
    static const ModeDef modeDefTbl[1];

    int32_t cameraSlot = -1;
    int32_t mode = 0;
    float* samples = nullptr; // kSAMPLES points of x, y, z
    cWavelet xWavelet;
    cWavelet yWavelet;
    cWavelet zWavelet;
    // The smooth curve as last drawn: kSAMPLES points of x, y, z.
    float smooth[kSAMPLES * 3] = {};

    ~seqPredictSample() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    void initWavelet();
    void initWavelet_createSample();
    void tickWavelet();
    void drawWavelet();
    void termWavelet();
    // The twelve coefficients' trajectory with noise from the random source: point i of 64.
    static void trajectory(const float (&c)[12], float* out);
};
