/*
 * Overwrites the leaf matrix's translation with three floats from the record while the module is
 * active. The first step activates it, and the step after hands the decision to end to
 * deactivateUnlessKept.
 */
#include "ui/modules/vlmPositionSoft.h"

_vlkMomBase* _vlmPositionSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPositionSoft>(trunk, branch, leaf);
}

_vlmPositionSoft::_vlmPositionSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{}

void _vlmPositionSoft::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmPositionSoft::ExecCallingNow(ZrMatrix*, float) {}

void _vlmPositionSoft::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmPositionSoft::Exec(ZrMatrix* matrix, float)
{
    if (!isActive() || !matrix)
        return;
    // Only the fourth column changes, so rotation and scale stay. The record is read afresh on
    // each call, so a rewritten position takes effect at the next one.
    matrix->m[0][3] = param().f32(0);
    matrix->m[1][3] = param().f32(1);
    matrix->m[2][3] = param().f32(2);
}
