/*
 * Creates the emitter and sets its line density: the switch and the density land in the record,
 * the limit stays with this one module.
 */
#include "ui/modules/vlmCustomParticle.h"

_vlkMomBase* _vlmCustomParticle::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmCustomParticle>(trunk, branch, leaf);
}

void _vlmCustomParticle::setEnableLineDensity(bool on, float density, long maxCount)
{
    param().setU32(kLINE_ON, on ? 1u : 0u);
    param().setF32(kLINE_DENSITY, density);
    _lineLimit = int32_t(maxCount);
}
