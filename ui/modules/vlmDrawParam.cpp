/*
 * Files an enabled draw parameter under the module's leaf in the execution step and withdraws it
 * when the module is destroyed.
 */
#include "ui/modules/vlmDrawParam.h"

#include "ui/layout/cVeloGlobalSpace.h"

_vlkMomBase* _vlmDrawParam::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmDrawParam>(trunk, branch, leaf);
}

_vlmDrawParam::_vlmDrawParam(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                             _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS)
{}

_vlmDrawParam::~_vlmDrawParam()
{
    cVeloGlobalSpace::removeDrawParam(_pLeafStatus);
}

void _vlmDrawParam::ExecCallingNow(ZrMatrix*, float)
{
    sDrawParam p;
    // Filed whatever word 0 says; that flag is reported only through _isVisible.
    p.flag = 1;
    p.value = param().s32(1);
    cVeloGlobalSpace::addDrawParam(_pLeafStatus, p);
}

bool _vlmDrawParam::_isVisible() const
{
    return param().s32(0) != 0;
}
