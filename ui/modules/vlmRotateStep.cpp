/*
 * Adds a turn to a running total each time an interval has passed and applies that total to the
 * leaf. ExecCallingNow runs the clock and asks CalcRotate for the step angles; Exec only reads the
 * total.
 */
#include "ui/modules/vlmRotateStep.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/ZrUtility.h"

_vlkMomBase* _vlmRotateStep::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmRotateStep>(trunk, branch, leaf);
}

_vlmRotateStep::_vlmRotateStep(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                               _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, 0)
{}

void _vlmRotateStep::CalcRotate()
{
    const VlkMomParamView& p = param();
    const int32_t mode = p.s32(kMODE);
    int32_t* out[3] = {&stepAngles.x, &stepAngles.y, &stepAngles.z};
    if (mode == 1 && stepChosen) {
        // Chosen once: kept.
    } else if (mode == 1 || mode == 2) {
        for (uint32_t k = 0; k < 3; ++k) {
            const float angle = p.f32(kANGLES + k);
            // The negated test also catches a NaN angle, and it keeps a zero angle out of the
            // division below.
            if (!(std::fabs(angle) >= kVLM_EPSILON)) {
                *out[k] = 0;
                continue;
            }
            // Multiples of the step from none to a whole turn; a count that wraps to 0 in 16
            // bits has no multiple to draw from.
            const uint16_t n = uint16_t(_vlkTruncS32(360.0f / angle) + 1);
            // Takes one draw for each axis with an angle, in x, y, z order; a zero axis takes
            // none.
            const uint32_t k16 = _sRandom::getRandMT_U32() & 0xFFFFu;
            // An angle of 90 gives n = 5, so the multiple is 0 to 4 and the step 0 to 360 degrees.
            const uint32_t multiple = n != 0 ? k16 % n : 0;
            *out[k] = _vlkTruncS32(angle * float(multiple) * kVLK_DEGREE_TO_ANGLE);
        }
    } else {
        for (uint32_t k = 0; k < 3; ++k)
            *out[k] = _vlkTruncS32(p.f32(kANGLES + k) * kVLK_DEGREE_TO_ANGLE);
    }
    stepChosen = 1;
}

void _vlmRotateStep::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmRotateStep::ExecCallingNow(ZrMatrix*, float step)
{
    intervalClock += step;
    // The clock must pass the interval, not just reach it, and the excess is dropped: steps of 4
    // against an interval of 10 fire at 12, then start again from 0.
    if (intervalClock > param().f32(kINTERVAL)) {
        intervalClock = 0.0f;
        CalcRotate();
        accumulated.x = _vlkWrapAdd(accumulated.x, stepAngles.x);
        accumulated.y = _vlkWrapAdd(accumulated.y, stepAngles.y);
        accumulated.z = _vlkWrapAdd(accumulated.z, stepAngles.z);
    }
}

// The module is not deactivated here, so Exec goes on applying the total reached so far.
void _vlmRotateStep::ExecCallingAfter(ZrMatrix*, float) {}

void _vlmRotateStep::Exec(ZrMatrix* matrix, float)
{
    if (isActive() && matrix)
        ZrMatrixRotate(matrix, &accumulated, nullptr);
}
