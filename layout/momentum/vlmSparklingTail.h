#pragma once
// Module 105: a trail of sparkling particles behind a moving point. Every frame it samples the
// world position of a node of the branch's coordinate model (or the leaf matrix's translation),
// keeps the last 2, 3 or 5 positions, and strews a random number of particles along the path
// between the newest two: a straight line, a quadratic Bezier curve through the newest three, or
// a key spline through all five. The particles then live as the particle-vertex billboards do
// (VlmParticlePool), in world space.
//
// Parameter block (words): 0 interpolation (0 line, 1 Bezier, 2 spline), 1 start delay, 2 and 3
// the particles a frame (min, max), 4 node (negative: the leaf matrix), 5 to 7 the offset from
// it, 8 to 12 width, height and keep-aspect, 13 to 15 scale keys (on, list, loop), 16 leaf
// colour, 17 blend mode, 18 particles, 19 and 20 the emission limit, 21 and 22 the angle range, 23 the
// velocity rotation, 24 velocity mode (1: a random direction), 25 to 30 its ranges, 31 and 32
// the speed range, 33 to 38 acceleration, 39 and 40 deletion, 41 and 42 colour keys, 43 to 52
// the pattern animation.
//
// Bounds: an unknown interpolation fails; particleNum <= 0 fails; the pool holds at most
// kMAX_PARTICLES (one primitive run); a maximum below the minimum emits the minimum (>= 0).
// Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmParticlePool.h"

class _vlmSparklingTail : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 53;
    static constexpr uint32_t kMAX_PARTICLES = 4266;
    static constexpr uint32_t kMAX_HISTORY = 5;
    static uint32_t GetId() { return 105; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmSparklingTail(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmSparklingTail() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    VlmParticleSpec readSpec() const;
    // The sampled position of this frame.
    void _GetNodeWorldPos(TzVector* result, const ZrMatrix* matrix) const;
    // Particles a frame for a step of at least 0.0001.
    uint32_t drawCount() const;

    VlmParticlePool pool;
    OvTexture* texture = nullptr;
    uint32_t blendMode = 3;
    uint32_t historyLength = 0;
    uint32_t historyFilled = 0;
    TzVector history[kMAX_HISTORY] = {};
    float keyTimes[kMAX_HISTORY] = {};
    ZrInterpolationKBSpline::Key pointKeys[kMAX_HISTORY] = {};
    ZrInterpolationKBSpline pointSpline;
    ZrInterpolationBezierAD3Point bezier;
    float emitElapsed = 0.0f;
    uint32_t zeroStepDone = 0;
};

// A stand-alone interpolator of the same unit (the module does not use it): four values move
// from their start to their end as an element number runs from startElement to endElement.
// Each call counts the step of the call before it, so the values trail the elements by a step.
class _ElementCtrl
{
public:
    int32_t active = 0; // 1 while interpolating
    float startValue[4] = {};
    float endValue[4] = {};
    float currentValue[4] = {};
    float deltaValue[4] = {};
    int32_t startElement = 0;
    int32_t endElement = 0;
    int32_t span = 0; // endElement - startElement
    float remaining = 0.0f; // elements still to go
    float lastStep = 0.0f;  // the step of the previous call

    // Starts at startValue; active only over a positive span.
    void _InitElement();
    // Past endElement the values end there and the controller stops; at or before startElement
    // nothing moves.
    void _CalcCurElemnt(int32_t element, float step);
};
