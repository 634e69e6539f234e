#pragma once
// Transform animators write a scene node's local matrix from one stored node entry: translation
// (through the scene object's skeleton filter when there is one), rotation and scale at a frame,
// played left-right swapped when asked (a root node then also turns 180 degrees about Y).
//
// TransformAnimator and ModelAnimator evaluate scene-node properties; the primitive forms
// evaluate the database's baked records. The model forms also drive the materials of the node's
// model: ModelAnimator from the property's colour curves, ModelAnimatorPrimitive from the
// database's material-colour and texture records. Every animator keeps its entry and node and
// owns neither. Main thread only; the primitive clones read only their source and write only
// their target.
#include <cstdint>
#include <vector>

#include "anim/Animator.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
struct _sColor8;
struct _sVector4d;
} // namespace _sSerial
class _sSceneNode;
class _sModelNode;
class _sModel;

namespace pelo {

class SceneNodeProperty;
class ModelNodeProperty;
class SkeletonFilter;

// The local transform of one node at one frame: the matrix is T * R(q) * S.
struct NodePose
{
    _sSerial::_sVector3d t;
    _sSerial::_sQuaternion q;
    _sSerial::_sVector3d s;
};

// The half turn about Y that a swapped animation gives each root, applied before its own
// rotation.
_sSerial::_sQuaternion swapRootTurn();
// The last steps every transform animator shares: swapped roots take the turn, and the rotation
// is negated when its w is negative (q and -q are one rotation).
void finishPose(const _sSceneNode* node, bool swapLR, NodePose* pose);
// Sets the node's local matrix to T * R(q) * S of pose.
void writePose(_sSceneNode* node, const NodePose& pose);
// A colour of 0..1 channels (red, green, blue, alpha) as the model's colour tables keep it;
// channels outside are clamped, NaN gives 0.
_sSerial::_sColor8 colorFromVector(const _sSerial::_sVector4d& c);

class TransformAnimator : public Animator
{
public:
    TransformAnimator(SceneNodeProperty* property, _sSceneNode* node);
    ~TransformAnimator() override;

    // update(frame, false, no filter).
    void update(float frame) override;
    bool hasAnim() const override;
    // Evaluates the pose and sets it as the node's local matrix.
    virtual void update(float frame, bool swapLR, const SkeletonFilter* filter);
    // The pose update writes, without writing it (blending mixes several).
    void evaluate(float frame, bool swapLR, const SkeletonFilter* filter, NodePose* pose) const;

    SceneNodeProperty* getProperty() const { return _pProperty; }
    _sSceneNode* getNode() const { return _pNode; }

protected:
    SceneNodeProperty* _pProperty;
    _sSceneNode* _pNode;
};

class ModelAnimator : public TransformAnimator
{
public:
    // Switches the model's filter colour on.
    ModelAnimator(ModelNodeProperty* property, _sModelNode* node);
    ~ModelAnimator() override;

    // The transform, then each colour entry whose four curve slots exist into the diffuse
    // colour of the model's material of that shader name.
    void update(float frame, bool swapLR, const SkeletonFilter* filter) override;
    using TransformAnimator::update;

    _sModel* getModel() const { return _pModel; }
    // Colour entries that drive a material of the model.
    uint32_t getColorEntryNumber() const { return uint32_t(_colorEntries.size()); }

private:
    struct ColorEntry
    {
        uint32_t index;  // colour entry of the property
        int32_t handler; // the model's colour handler
    };

    _sModel* _pModel;
    std::vector<ColorEntry> _colorEntries;
};

} // namespace pelo
