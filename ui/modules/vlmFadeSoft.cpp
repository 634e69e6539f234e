/*
 * Drives one leaf's alpha with a clock that runs up to the in time or down from the out time.
 * ExecCalling1st captures the leaf's colour and the record's times, ExecCallingNow turns delay and
 * clock into fadeValue and a matrix change, and Exec writes the captured red, green and blue with
 * fadeValue to the leaf. Mode, curve and transform switches are read at each update, the two times
 * only at the first call.
 */
#include "ui/modules/vlmFadeSoft.h"

#include "layout/adaptor/OvAttribute.h"
#include "layout/VlkStatus.h"

namespace {
constexpr float kDegree = 3.14159265358979f / 180.0f;
}

_vlkMomBase* _vlmFadeSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmFadeSoft>(trunk, branch, leaf);
}

_vlmFadeSoft::_vlmFadeSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{}

// Transform angles are turned from degrees to radians here, so 90 is kept as about 1.571.
void _vlmFadeSoft::FadeReset()
{
    const VlkMomParamView& p = param();
    inDelay = p.f32(kIN_DELAY);
    outDelay = p.f32(kOUT_DELAY);
    for (uint32_t k = 0; k < 3; ++k) {
        inStartScale[k] = p.f32(kIN_START_SCALE + k);
        inEndScale[k] = p.f32(kIN_END_SCALE + k);
        inStartRot[k] = p.f32(kIN_START_ROT + k) * kDegree;
        inEndRot[k] = p.f32(kIN_END_ROT + k) * kDegree;
        outStartScale[k] = p.f32(kOUT_START_SCALE + k);
        outEndScale[k] = p.f32(kOUT_END_SCALE + k);
        outStartRot[k] = p.f32(kOUT_START_ROT + k) * kDegree;
        outEndRot[k] = p.f32(kOUT_END_ROT + k) * kDegree;
    }
    if (p.s32(kMODE) == 0) {
        clock = 0.0f;
        fadeValue = 0.0f;
    } else {
        // Needs outTime loaded beforehand, as ExecCalling1st does. fadeValue is left alone, so the
        // leaf keeps its present alpha until the out delay has passed.
        clock = outTime;
    }
}

// For t = 1 and T = 4, curve 1 gives 0.0625, curve 2 gives 1 - 0.75 * 0.75 = 0.4375, and any other
// curve 0.25.
float _vlmFadeSoft::FadeTransit(float t, float T) const
{
    if (std::fabs(T) < kVLM_EPSILON)
        return 1.0f;
    const float s = t / T;
    switch (param().s32(kCURVE)) {
    case 1:
        return s * s;
    case 2: {
        const float r = (T - t) / T;
        return 1.0f - r * r;
    }
    default:
        return s;
    }
}

void _vlmFadeSoft::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
    const OvColorReal& c = leafColor();
    savedRed = c.r;
    savedGreen = c.g;
    savedBlue = c.b;
    fadeValue = c.a;
    const VlkMomParamView& p = param();
    inDelay = p.f32(kIN_DELAY);
    outDelay = p.f32(kOUT_DELAY);
    inTime = p.f32(kIN_TIME);
    outTime = p.f32(kOUT_TIME);
    lastMode = p.s32(kMODE);
    FadeReset();
}

void _vlmFadeSoft::ExecCallingNow(ZrMatrix* matrix, float step)
{
    const VlkMomParamView& p = param();
    const int32_t mode = p.s32(kMODE);
    // Without the restart word a switch keeps the clock: a fade-in left at clock 4 fades out from
    // 4, not from outTime.
    if (mode != lastMode && p.s32(kRESTART_ON_SWITCH) != 0)
        FadeReset();
    float scale[3] = {1.0f, 1.0f, 1.0f}, rot[3] = {0.0f, 0.0f, 0.0f};
    if (mode == 0) {
        inDelay -= step;
        // The step that uses up the delay counts in full: with a delay of 3 and steps of 2, the
        // second step ends the delay and moves the clock by 2.
        if (!(inDelay > 0.0f)) {
            inDelay = 0.0f;
            clock += step;
            if (clock > inTime)
                clock = inTime;
            // A fade time of zero ends at once.
            fadeValue = std::fabs(inTime) < kVLM_EPSILON ? 1.0f : FadeTransit(clock, inTime);
            if (p.s32(kIN_TRANSFORM) != 0)
                for (int k = 0; k < 3; ++k) {
                    scale[k] = inStartScale[k] + (inEndScale[k] - inStartScale[k]) * fadeValue;
                    rot[k] = inStartRot[k] + (inEndRot[k] - inStartRot[k]) * fadeValue;
                }
        }
    } else {
        outDelay -= step;
        if (!(outDelay > 0.0f)) {
            outDelay = 0.0f;
            clock -= step;
            if (clock < 0.0f)
                clock = 0.0f;
            fadeValue = std::fabs(outTime) < kVLM_EPSILON ? 0.0f : FadeTransit(clock, outTime);
            if (p.s32(kOUT_TRANSFORM) != 0) {
                // fadeValue falls from 1 to 0 here, so its complement is the weight that leads
                // from the start to the end transform.
                const float f = 1.0f - fadeValue;
                for (int k = 0; k < 3; ++k) {
                    scale[k] = outStartScale[k] + (outEndScale[k] - outStartScale[k]) * f;
                    rot[k] = outStartRot[k] + (outEndRot[k] - outStartRot[k]) * f;
                }
            }
        }
    }
    // Scale and rotations do not commute, so this order (scale, then axes 1, 0, 2) is part of the
    // result. During a delay, or with the transform word 0, the values are still the identity.
    if (matrix) {
        mulScale(matrix, scale[0], scale[1], scale[2]);
        mulRotate(matrix, 1, rot[1]);
        mulRotate(matrix, 0, rot[0]);
        mulRotate(matrix, 2, rot[2]);
    }
    lastMode = mode;
}

void _vlmFadeSoft::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmFadeSoft::Exec(ZrMatrix*, float)
{
    if (!isActive() || !_pLeafStatus)
        return;
    // Red, green and blue come from the first call, so a change made to them since then is
    // overwritten.
    _pLeafStatus->color = {savedRed, savedGreen, savedBlue, fadeValue};
}
