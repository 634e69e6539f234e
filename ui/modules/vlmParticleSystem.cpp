/*
 * Makes the 2041 module; its behaviour is all in cVlmParticleEmitter, run as the twin.
 */
#include "ui/modules/vlmParticleSystem.h"

_vlkMomBase* _vlmParticleSystem::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmParticleSystem>(trunk, branch, leaf);
}
