/*
 * Scene nodes that own one model each and tie it to their world matrix. Created and supplied
 * models both pass through takeModel, which links the matrix and deletes the model held before.
 * The vertex-blend variant also gives its model a matrix list, which setVertexBlendMatrix fills
 * from the current world matrices of the bone nodes, so those must be up to date before the call.
 */
#include "engine/scene/node/sModelNode.h"

#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sModel.h"

_sModelNode::_sModelNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags)
    : _sSceneNode(id, bone, flags)
{
    addType(kTYPE_MODEL_NODE);
}

_sModelNode::~_sModelNode()
{
    delete _pModel;
}

void _sModelNode::destroy()
{
    // Clearing the pointer keeps the destructor, or a second destroy, from deleting the model
    // twice.
    delete _pModel;
    _pModel = nullptr;
}

const char* _sModelNode::getType() const
{
    return "_sModelNode";
}

const char* _sModelNode::putConsole(char*, unsigned long)
{
    return getType();
}

void _sModelNode::createModel(_sSerial::_sSceneDatabase*, const _sSerial::_sSkeleton*,
                              const _sSerial::_sBone* bone)
{
    _sModel* m = new _sModel;
    // Ownership and the world matrix link are in place before initialize runs; without a bone the
    // model is kept but not initialised here.
    takeModel(m);
    if (bone)
        m->initialize(bone->shapeHeader);
}

void _sModelNode::setModel(_sModel* m)
{
    takeModel(m);
}

// Takes ownership of m; null just releases the held model.
void _sModelNode::takeModel(_sModel* m)
{
    if (m)
        m->entryWorldMatrix(getWorldMatrixPtr());
    // The same model again must not be destroyed under its new owner.
    if (m == _pModel)
        return;
    delete _pModel;
    _pModel = m;
}

_sVBModelNode::_sVBModelNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags)
    : _sModelNode(id, bone, flags)
{
    addType(kTYPE_VB_MODEL_NODE);
}

_sVBModelNode::~_sVBModelNode() = default;

const char* _sVBModelNode::getType() const
{
    return "_sModelNode";
}

const char* _sVBModelNode::putConsole(char*, unsigned long)
{
    return getType();
}

void _sVBModelNode::createModel(_sSerial::_sSceneDatabase* database,
                                const _sSerial::_sSkeleton* skeleton, const _sSerial::_sBone* bone)
{
    // No list is passed, and setVertexBlendMatrix does nothing for a model without one.
    createModel(database, skeleton, bone, nullptr);
}

void _sVBModelNode::createModel(_sSerial::_sSceneDatabase*, const _sSerial::_sSkeleton* skeleton,
                                const _sSerial::_sBone* bone, _sSerial::_sMatrix34* list)
{
    _sVertexBlendModel* m = new _sVertexBlendModel;
    m->setVertexBlendMtx(list, skeleton ? skeleton->blendBoneNumber : 0);
    takeModel(m);
    if (bone)
        m->initialize(bone->shapeHeader);
}

void _sVBModelNode::setModel(_sModel* m)
{
    auto* next = dynamic_cast<_sVertexBlendModel*>(m);
    auto* held = dynamic_cast<_sVertexBlendModel*>(getModel());
    // The new model inherits the held one's matrix list and count. This has to precede takeModel,
    // which deletes the held model.
    if (next && held && next != held)
        next->setVertexBlendMtx(held->getVertexBlendMtxList(), held->getVertexBlendMtxNumber());
    takeModel(m);
}

void _sVBModelNode::setVertexBlendMatrix(_sNode* first)
{
    auto* model = dynamic_cast<_sVertexBlendModel*>(getModel());
    if (!model || !model->getVertexBlendMtxList())
        return;
    _sSerial::_sMatrix34* list = model->getVertexBlendMtxList();
    const uint32_t count = model->getVertexBlendMtxNumber();

    // A singular linear part inverts as the identity, leaving the pure translation by -t.
    _sSerial::_sMatrix34 inverse;
    inverse.setInverse(getWorldMatrix());
    // Follows the getNext chain from first without descending into children; a null first writes
    // nothing.
    for (_sNode* n = first; n; n = n->getNext()) {
        if (!n->isType(kTYPE_SCENE_NODE))
            continue;
        const auto* bone = static_cast<const _sSceneNode*>(n);
        const int32_t i = bone->getBlendIndex();
        // The sign test comes first because the cast would turn -1 into a huge value. With a count
        // of 4, index 3 is written while -1 and 4 are skipped.
        if (i < 0 || static_cast<uint32_t>(i) >= count)
            continue;
        _sSerial::_sMatrix34& out = list[i];
        out.setMul(inverse, bone->getWorldMatrix());
        // The entry ends up as inverse * bone world * bone default, relative to this node. The
        // destination is also the left operand, so setMul must tolerate that overlap.
        out.setMul(out, bone->getDefaultMatrix());
    }
}
