/*
 * Shifts the environment's current sort group by an offset from the record at draw time.
 */
#include "ui/modules/vlmSortGroupOffset.h"

#include "layout/adaptor/OvEnv.h"

_vlkMomBase* _vlmSortGroupOffset::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                        _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmSortGroupOffset>(trunk, branch, leaf);
}

_vlmSortGroupOffset::_vlmSortGroupOffset(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                         _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kDRAWS)
{}

void _vlmSortGroupOffset::DrawCallingNow(ZrMatrix*, float)
{
    // The offset is relative: group 5 with an offset of 2 becomes 7. Without an environment
    // nothing happens.
    if (g_pEnv)
        g_pEnv->SetSortGroup(uint32_t(g_pEnv->GetSortGroup()) + param().u32(0));
}
