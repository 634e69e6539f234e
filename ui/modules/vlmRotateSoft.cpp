/*
 * Maps a value from the record onto three angles and turns the leaf by them. ExecCallingNow
 * refreshes the stored rotation, and Exec applies it to the matrix only while the module is
 * active.
 */
#include "ui/modules/vlmRotateSoft.h"

#include <cmath>

#include "layout/adaptor/ZrUtility.h"

_vlkMomBase* _vlmRotateSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmRotateSoft>(trunk, branch, leaf);
}

_vlmRotateSoft::_vlmRotateSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                               _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{}

void _vlmRotateSoft::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmRotateSoft::ExecCallingNow(ZrMatrix*, float)
{
    const VlkMomParamView& p = param();
    // With a range of nearly zero width the value itself serves as the fraction, which avoids a
    // division by zero: 0.5 between 0 and 90 degrees gives 45. Otherwise, over a range of 0 to
    // 200, a value of 50 gives 22.5. Nothing clamps the result.
    const float span = p.f32(kRANGE_END) - p.f32(kRANGE_START);
    const float value = p.f32(kVALUE);
    int32_t angle[3];
    for (uint32_t k = 0; k < 3; ++k) {
        const float s = p.f32(kSTART + k), e = p.f32(kEND + k);
        // The value is not offset by the range start.
        const float degrees =
            std::fabs(span) < kVLM_EPSILON ? s + (e - s) * value : s + (e - s) / span * value;
        angle[k] = _vlkTruncS32(degrees * kVLK_DEGREE_TO_ANGLE);
    }
    rotation.x = angle[0];
    rotation.y = angle[1];
    rotation.z = angle[2];
}

void _vlmRotateSoft::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmRotateSoft::Exec(ZrMatrix* matrix, float)
{
    if (isActive() && matrix)
        ZrMatrixRotate(matrix, &rotation, nullptr);
}
