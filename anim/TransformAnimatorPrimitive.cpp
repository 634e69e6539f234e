/*
 * Plays baked records onto nodes: a pose is evaluated, filtered, finished and written as the local
 * matrix, and on a model node the matching colour and texture records follow. Matching by name
 * happens once, in the constructor, so an update only walks the two entry lists. Cloning points
 * another animator at the same records and at a new node, then looks up that node's model; the
 * records are shared, so the database must outlive every clone.
 */
#include "anim/TransformAnimatorPrimitive.h"

#include <cstring>

#include "anim/AnimDatabase.h"
#include "anim/SceneElementPropertyPrimitive.h"
#include "anim/SkeletonFilter.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sModel.h"

namespace pelo {

namespace {

// Null for a node that is not a model node, which leaves a model animator on it with the transform
// alone. The type test must precede the static_cast.
_sModel* modelOf(_sSceneNode* node)
{
    if (!node || !node->isType(_sNode::kTYPE_MODEL_NODE))
        return nullptr;
    return static_cast<_sModelNode*>(node)->getModel();
}

bool sameName(const morvane::String& a, const morvane::String& b)
{
    return std::strcmp(a.getText(), b.getText()) == 0;
}

} // namespace

// ---- TransformAnimatorPrimitive ----

TransformAnimatorPrimitive::TransformAnimatorPrimitive(const SceneNodePropertyPrimitive* primitive,
                                                       _sSceneNode* node)
    : _pPrimitive(primitive), _pNode(node)
{}

TransformAnimatorPrimitive::~TransformAnimatorPrimitive() = default;

bool TransformAnimatorPrimitive::hasAnim() const
{
    return _pPrimitive && _pPrimitive->hasAnim();
}

void TransformAnimatorPrimitive::update(float frame)
{
    update(frame, false, nullptr);
}

// Expects a primitive and, for a swapped pose, a node, since finishPose asks the node for its
// parent.
void TransformAnimatorPrimitive::evaluate(float frame, bool swapLR, const SkeletonFilter* filter,
                                          NodePose* pose) const
{
    pose->t = _pPrimitive->calcTranslation(frame, swapLR);
    if (filter)
        filter->filterTranslation(_pNode, &pose->t);
    pose->q = _pPrimitive->calcRotation(frame, swapLR);
    pose->s = _pPrimitive->calcScale(frame);
    finishPose(_pNode, swapLR, pose);
}

void TransformAnimatorPrimitive::update(float frame, bool swapLR, const SkeletonFilter* filter)
{
    // The node is null after a clone into a tree that gave no scene node; such an animator does
    // nothing.
    if (!_pPrimitive || !_pNode)
        return;
    NodePose pose;
    evaluate(frame, swapLR, filter, &pose);
    writePose(_pNode, pose);
}

void TransformAnimatorPrimitive::clone(TransformAnimatorPrimitive* target, _sTree* tree) const
{
    if (!target)
        return;
    // The lookup uses the source node's id, so it finds the counterpart only in a tree numbered
    // alike. No tree, no source node or a node of another type leaves the target with a null node.
    _sNode* node = tree && _pNode ? tree->getNode(_pNode->getID()) : nullptr;
    const bool scene = node && node->isType(_sNode::kTYPE_SCENE_NODE);
    target->_pPrimitive = _pPrimitive;
    target->_pNode = scene ? static_cast<_sSceneNode*>(node) : nullptr;
}

void TransformAnimatorPrimitive::clone(TransformAnimatorPrimitive* target, _sSceneNode* node) const
{
    if (!target)
        return;
    target->_pPrimitive = _pPrimitive;
    target->_pNode = node;
}

// ---- ModelAnimatorPrimitive ----

ModelAnimatorPrimitive::ModelAnimatorPrimitive(const SceneNodePropertyPrimitive* primitive,
                                               _sSceneNode* node, const AnimDatabase* database)
    : TransformAnimatorPrimitive(primitive, node), _pModel(modelOf(node))
{
    if (!_pModel || !primitive || !database)
        return;
    _pModel->enableFilterColor(true);
    // A record colours the node of its name (the entry's name, so a swapped animation keeps
    // its records with its entries) at a material or texture index its model has.
    const uint32_t colors = _pModel->getColorTableSize();
    const auto& materialRecords = database->_materialColorPrimitiveVector;
    for (int i = 0; i < materialRecords.getSize(); ++i) {
        const MaterialColorPropertyPrimitive& record = materialRecords[i];
        // With a colour table of 3, index 2 is kept and 3 is dropped. Several records may match
        // one index; the last in the vector is then written last. The entry keeps a pointer to the
        // record, so the vector must not be reallocated while the animator lives.
        if (sameName(record._name, primitive->_name) && record._materialIndex < colors)
            _materials.push_back({&record, int32_t(record._materialIndex)});
    }
    const uint32_t uvs = _pModel->getUVTableSize();
    const auto& textureRecords = database->_texturePrimitiveVector;
    for (int i = 0; i < textureRecords.getSize(); ++i) {
        const TexturePropertyPrimitive& record = textureRecords[i];
        if (sameName(record._name, primitive->_name) && record._textureIndex < uvs)
            _textures.push_back({&record, int32_t(record._textureIndex)});
    }
}

ModelAnimatorPrimitive::~ModelAnimatorPrimitive() = default;

void ModelAnimatorPrimitive::update(float frame, bool swapLR, const SkeletonFilter* filter)
{
    TransformAnimatorPrimitive::update(frame, swapLR, filter);
    if (!_pModel)
        return;
    for (const MaterialEntry& entry : _materials) {
        _pModel->setDiffuseColorByHandler(colorFromVector(entry.record->calcColor(frame)),
                                          entry.handler);
    }
    for (const TextureEntry& entry : _textures) {
        _sSerial::_sVector2d offset{0.0f, 0.0f};
        entry.record->calcOffset(frame, offset.x, offset.y);
        _pModel->setUVOffsetByHandler(offset, entry.handler);
    }
}

void ModelAnimatorPrimitive::copyTablesTo(TransformAnimatorPrimitive* target) const
{
    // A null target, or one that is not a model animator, fails the cast and keeps just what the
    // base clone gave it.
    auto* model = dynamic_cast<ModelAnimatorPrimitive*>(target);
    if (!model)
        return;
    // Reads the node the base clone has just set, so both clone forms must call that first.
    model->_pModel = modelOf(model->_pNode);
    if (!model->_pModel) {
        // A target used before may still hold entries for its former model.
        model->_materials.clear();
        model->_textures.clear();
        return;
    }
    model->_pModel->enableFilterColor(true);
    model->_materials = _materials;
    model->_textures = _textures;
}

void ModelAnimatorPrimitive::clone(TransformAnimatorPrimitive* target, _sTree* tree) const
{
    TransformAnimatorPrimitive::clone(target, tree);
    copyTablesTo(target);
}

void ModelAnimatorPrimitive::clone(TransformAnimatorPrimitive* target, _sSceneNode* node) const
{
    TransformAnimatorPrimitive::clone(target, node);
    copyTablesTo(target);
}

} // namespace pelo
