/*
 * Turns a stored node entry into a local matrix in two stages: evaluate fills a NodePose from the
 * property, the filter and finishPose, and writePose composes it onto the node. Blending can thus
 * take poses without touching the node. For model nodes the constructor picks the colour entries
 * worth driving once, and each update runs the transform first, then those entries.
 */
#include "anim/TransformAnimator.h"

#include <cmath>
#include <numbers>

#include "anim/ModelNodeProperty.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SkeletonFilter.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sModel.h"

using _sSerial::_sMatrix34;
using _sSerial::_sQuaternion;

namespace pelo {

namespace {

uint8_t channelByte(float v)
{
    // Written as a negated test so that NaN, which fails the comparison, gives 0 too; converting
    // it below would be undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(v * 255.0f + 0.5f);
}

} // namespace

_sSerial::_sColor8 colorFromVector(const _sSerial::_sVector4d& c)
{
    return {channelByte(c.x), channelByte(c.y), channelByte(c.z), channelByte(c.w)};
}

_sQuaternion swapRootTurn()
{
    // Half the angle of the turn, in single precision like the default pose's matrix turn.
    const float half = std::numbers::pi_v<float> * 0.5f;
    return {0.0f, std::sin(half), 0.0f, std::cos(half)};
}

// The turn comes before the sign test because it changes w. An unrotated root takes about (0, 1,
// 0, -4.4e-8), since single-precision pi/2 lies just above the true value, and is then negated to
// (0, -1, 0, 4.4e-8).
void finishPose(const _sSceneNode* node, bool swapLR, NodePose* pose)
{
    if (swapLR && !node->getParent())
        pose->q = pose->q * swapRootTurn();
    if (pose->q.w < 0.0f)
        pose->q = {-pose->q.x, -pose->q.y, -pose->q.z, -pose->q.w};
}

void writePose(_sSceneNode* node, const NodePose& pose)
{
    _sMatrix34 m;
    m.setTransform(pose.t, pose.q, pose.s);
    node->setLocalMatrix(&m);
}

// ---- TransformAnimator ----

TransformAnimator::TransformAnimator(SceneNodeProperty* property, _sSceneNode* node)
    : _pProperty(property), _pNode(node)
{}

TransformAnimator::~TransformAnimator() = default;

bool TransformAnimator::hasAnim() const
{
    return _pProperty && _pProperty->_bHasAnim;
}

// Goes through the virtual overload, so a ModelAnimator called this way updates its colours too.
void TransformAnimator::update(float frame)
{
    update(frame, false, nullptr);
}

// Needs a property and a node; update checks both first. The filter receives the translation
// already swapped, and scale takes no swap.
void TransformAnimator::evaluate(float frame, bool swapLR, const SkeletonFilter* filter,
                                 NodePose* pose) const
{
    pose->t = _pProperty->calcTranslation(frame, swapLR);
    if (filter)
        filter->filterTranslation(_pNode, &pose->t);
    pose->q = _pProperty->calcRotation(frame, swapLR);
    pose->s = _pProperty->calcScale(frame);
    finishPose(_pNode, swapLR, pose);
}

void TransformAnimator::update(float frame, bool swapLR, const SkeletonFilter* filter)
{
    if (!_pProperty || !_pNode)
        return;
    NodePose pose;
    evaluate(frame, swapLR, filter, &pose);
    writePose(_pNode, pose);
}

// ---- ModelAnimator ----

ModelAnimator::ModelAnimator(ModelNodeProperty* property, _sModelNode* node)
    : TransformAnimator(property, node), _pModel(node ? node->getModel() : nullptr)
{
    if (!_pModel || !property)
        return;
    _pModel->enableFilterColor(true);
    // Only entries that name a material of the model and carry at least one colour curve drive
    // it; the curve slots are checked here once, against the real length of the curve list.
    const int names = property->_shaderNameVec.getSize();
    for (int i = 0; i < names; ++i) {
        const int32_t handler = _pModel->getColorHandler(property->_shaderNameVec[i].getText());
        if (handler < 0)
            continue;
        // One curve among the four channels is enough; entry 2 looks at kCOLOR_SLOT + 8 to
        // kCOLOR_SLOT + 11.
        bool animated = false;
        for (unsigned k = 0; k < 4; ++k)
            animated = animated
                       || property->getCurve(ModelNodeProperty::kCOLOR_SLOT + 4 * unsigned(i) + k);
        if (animated)
            _colorEntries.push_back({uint32_t(i), handler});
    }
}

ModelAnimator::~ModelAnimator() = default;

void ModelAnimator::update(float frame, bool swapLR, const SkeletonFilter* filter)
{
    TransformAnimator::update(frame, swapLR, filter);
    if (!_pModel || _colorEntries.empty())
        return;
    // The cast holds because the constructor takes a ModelNodeProperty, and a non-empty entry list
    // means it was not null.
    const auto* property = static_cast<const ModelNodeProperty*>(_pProperty);
    for (const ColorEntry& entry : _colorEntries) {
        _sSerial::_sVector4d c;
        property->calcDiffuseColor(c, frame, entry.index);
        _pModel->setDiffuseColorByHandler(colorFromVector(c), entry.handler);
    }
}

} // namespace pelo
