/*
 * Overwrites an animated translation in place with that of the bone's default matrix; roots, nodes
 * without a bone and the other mode keep the curves' value.
 */
#include "anim/SkeletonFilter.h"

#include "engine/database/sBone.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/node/sNode.h"

namespace pelo {

SkeletonFilter::~SkeletonFilter() = default;

void SkeletonFilter::filterTranslation(const _sSceneNode* node, _sSerial::_sVector3d* t) const
{
    if (_eMode != kMODE_BIND_TRANSLATION || !node || !t || !node->getParent())
        return;
    const _sSerial::_sBone* bone = node->getBone();
    if (bone)
        *t = bone->mtxDefault.getTranslation();
}

} // namespace pelo
