/*
 * Creates a module with flag word 0 and no overridden calls, so all its behaviour is that of the
 * cVlmGameMom base.
 */
#include "ui/modules/vlmBackgroundColor.h"

_vlkMomBase* _vlmBackgroundColor::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                        _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmBackgroundColor>(trunk, branch, leaf);
}

_vlmBackgroundColor::_vlmBackgroundColor(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                         _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, 0)
{}
