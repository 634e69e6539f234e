/*
 * Completes the shared layer drawing with the step that queues each finished layer: handOver adds
 * the helper's primitive to the scene manager and then terminates it.
 */
#include "ui/modules/vlmLayerDraw.h"

#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "ui/modules/cMomPrimitive.h"

_vlkMomBase* _vlmLayerDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmLayerDraw>(trunk, branch, leaf);
}

_vlmLayerDraw::_vlmLayerDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                             _vlkLeafStatus* leaf)
    : cVlmLayerDraw(trunk, branch, leaf, false)
{}

void _vlmLayerDraw::handOver(uint32_t, cMomPrimitive* helper, _sSerial::_sTexture*,
                             const uint32_t*, const _sSerial::_sMatrix34&)
{
    if (_sSceneManager* scene = envScene())
        scene->addPrimitive(helper->primitive);
    // Runs after the hand-over, and also when there is no scene manager to take the primitive.
    helper->primitive->terminate();
}
