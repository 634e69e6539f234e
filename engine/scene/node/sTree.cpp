/*
 * Builds a tree of scene nodes from a skeleton and keeps it ready to draw. initialize makes a node
 * for each bone present, links it below an earlier bone's node or at the top level, and enters it
 * into the name table and, for a model node, the model map. Per frame, update derives the world
 * matrices from the local ones, then the blend matrices and bounding spheres, which both read the
 * world matrices; addScene afterwards queues the models to draw. The tree owns its nodes and the
 * blend buffer its skinned models draw from, so the nodes are removed before the buffer is freed.
 */
#include "engine/scene/node/sTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"

_sTree::Hook _sTree::_fpPostInitialize = nullptr;
_sTree::Hook _sTree::_fpPreDestroy = nullptr;

namespace {

// The skinning palette the GL side uploads: a larger count from a file would only size a buffer
// whose tail no shader reads.
constexpr uint32_t kTreeBlendPalette = _sShaderConstant::kBLEND_MATRICES;

uint32_t treePaletteCount(const _sSerial::_sSkeleton* skeleton)
{
    return skeleton ? std::min(skeleton->blendBoneNumber, kTreeBlendPalette) : 0u;
}

const char* treeBoneName(const _sSerial::_sBone* bone)
{
    const char* text = bone ? bone->name.getText() : nullptr;
    return text ? text : "";
}

const char* treeNodeName(const _sNode* node)
{
    const char* text = node->name.getText();
    return text ? text : "";
}

_sSceneNode* treeAsSceneNode(_sNode* node)
{
    // The cast rests on the type bits, which the constructors add level by level, so no
    // dynamic_cast is needed.
    return node && node->isType(_sNode::kTYPE_SCENE_NODE) ? static_cast<_sSceneNode*>(node)
                                                          : nullptr;
}

_sModelNode* treeAsModelNode(_sNode* node)
{
    return node && node->isType(_sNode::kTYPE_MODEL_NODE) ? static_cast<_sModelNode*>(node)
                                                          : nullptr;
}

// The model of a skinned node draws with list; its count never exceeds what list holds.
void treeBindBlendList(_sModelNode* node, _sSerial::_sMatrix34* list, uint32_t count)
{
    if (!node || !node->isType(_sNode::kTYPE_VB_MODEL_NODE))
        return;
    auto* model = dynamic_cast<_sVertexBlendModel*>(node->getModel());
    if (model)
        model->setVertexBlendMtx(list, list ? count : 0u);
}

} // namespace

_sTree::~_sTree()
{
    // The hook runs while the nodes still exist. When destroy() came before, it has run once
    // already and now meets a tree without nodes, unless the tree was rebuilt.
    if (_fpPreDestroy)
        _fpPreDestroy(this);
    removeNode();
    freeBlendBuffer();
}

void _sTree::destroy()
{
    if (_fpPreDestroy)
        _fpPreDestroy(this);
    removeNode();
    freeBlendBuffer();
}

void _sTree::freeBlendBuffer()
{
    delete[] pVertexBlendBuffer;
    // Pointer and count are reset together, so a second call does nothing and clone sees an empty
    // destination.
    pVertexBlendBuffer = nullptr;
    ulVertexBlendNumber = 0;
}

void _sTree::collectForest(const _sNode* node, std::vector<_sNode*>* out) const
{
    out->clear();
    if (!node)
        return;
    // The forest ends where pre-order continues above the node's parent.
    const _sNode* end = node->getNextNodeAbove();
    for (_sNode* n = const_cast<_sNode*>(node); n && n != end; n = n->getNext())
        out->push_back(n);
}

void _sTree::removeNode(_sNode* node)
{
    if (!node)
        return;
    // Walked as a list, not recursively: a long bone chain from a file must not exhaust the
    // stack. Reverse pre-order destroys every node after all of its descendants.
    std::vector<_sNode*> forest;
    // The pointers are gathered first because next cannot be read from a deleted node. The forest
    // includes the following siblings of node, so they go as well.
    collectForest(node, &forest);
    for (auto it = forest.rbegin(); it != forest.rend(); ++it) {
        leaveNode(*it);
        delete *it;
    }
}

void _sTree::removeNode()
{
    removeNode(pRoot);
    pRoot = nullptr;
}

void _sTree::enterNode(_sNode* node)
{
    mNameTable.insert(treeNodeName(node), node);
    // emplace keeps the entry already there, so of two model nodes with one id the first entered
    // stays in the map.
    if (_sModelNode* m = treeAsModelNode(node))
        mModelMap.emplace(node->getID(), m);
}

void _sTree::leaveNode(_sNode* node)
{
    mNameTable.erase(treeNodeName(node), node);
    if (!treeAsModelNode(node))
        return;
    auto it = mModelMap.find(node->getID());
    // With a shared id the map may hold the other node, whose entry has to stay.
    if (it != mModelMap.end() && it->second == node)
        mModelMap.erase(it);
}

void _sTree::linkTopLevel(_sNode* node)
{
    if (!pRoot) {
        // A null parent also ends the thread behind the first node. Later top-level nodes join its
        // sibling chain, which makes pRoot the start of the whole tree.
        node->setParent(nullptr);
        pRoot = node;
        return;
    }
    pRoot->addSibling(node);
}

// ---- Building ----

_sSceneNode* _sTree::createSceneNode(_sSerial::_sSceneDatabase* database,
                                     _sSerial::_sSkeleton* skeleton, _sSerial::_sBone* bone,
                                     unsigned long id, _sSerial::_sMatrix34* blendBuffer)
{
    if (!bone)
        return nullptr;
    // The shape header decides the kind: none gives a plain scene node, one with the vertex blend
    // flag a skinned node, and one without that flag an ordinary model node.
    _sSceneNode* node = nullptr;
    _sSerial::_sShapeHeader* header = bone->shapeHeader;
    if (!header) {
        node = new _sSceneNode(id, bone, _sNode::kFLAG_DEFAULT);
    } else if (header->flag & _sSerial::_sShapeHeader::kFLAG_VERTEX_BLEND) {
        auto* vb = new _sVBModelNode(id, bone, _sNode::kFLAG_DEFAULT);
        vb->createModel(database, skeleton, bone, blendBuffer);
        // The node gives the model the skeleton's own count; the buffer holds at most the
        // palette, and blend indices past it must be skipped rather than written.
        treeBindBlendList(vb, blendBuffer, treePaletteCount(skeleton));
        node = vb;
    } else {
        auto* m = new _sModelNode(id, bone, _sNode::kFLAG_DEFAULT);
        m->createModel(database, skeleton, bone);
        node = m;
    }
    // The matrices are copied, so moving the node leaves the bone as it was. The world matrix
    // stays at unit until updateWorldMatrix runs.
    node->setLocalMatrix(&bone->mtxLocal);
    node->setDefaultMatrix(&bone->mtxDefault);
    node->setBlendIndex(bone->blendIndex);
    node->name.set(treeBoneName(bone));
    return node;
}

_sSceneNode* _sTree::createSceneNode(unsigned long databaseIndex, unsigned long skeletonIndex,
                                     unsigned long boneIndex, unsigned long id,
                                     _sSerial::_sMatrix34* blendBuffer)
{
    // Checked before the cast to 32 bits: where unsigned long has 64 bits, 4294967297 would
    // otherwise turn into index 1.
    if (databaseIndex > UINT32_MAX)
        return nullptr;
    _sSerial::_sSceneDatabase* database =
        _sSerial::_sSceneDatabase::get(static_cast<uint32_t>(databaseIndex));
    if (!database || skeletonIndex >= static_cast<unsigned long>(database->skeleton.getSize()))
        return nullptr;
    _sSerial::_sSkeleton* skeleton = database->skeleton[static_cast<int>(skeletonIndex)];
    if (!skeleton || boneIndex >= static_cast<unsigned long>(skeleton->bone.getSize()))
        return nullptr;
    return createSceneNode(database, skeleton, skeleton->bone[static_cast<int>(boneIndex)], id,
                           blendBuffer);
}

_sSceneNode* _sTree::createOwnNode(_sSerial::_sSkeleton* skeleton, _sSerial::_sBone* bone)
{
    _sSceneNode* node = createSceneNode(nullptr, skeleton, bone, ulNextID, pVertexBlendBuffer);
    // A bone of another skeleton may count more blend matrices than this tree's buffer holds.
    if (node)
        treeBindBlendList(treeAsModelNode(node), pVertexBlendBuffer,
                          std::min(treePaletteCount(skeleton), ulVertexBlendNumber));
    return node;
}

void _sTree::initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database)
{
    _sSerial::_sSkeleton* skeleton = nullptr;
    if (database && database->skeleton.getSize() > 0)
        skeleton = database->skeleton[0];
    initialize(manager, database, skeleton);
}

void _sTree::initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database,
                        _sSerial::_sSkeleton* skeleton)
{
    // The map goes first, so leaveNode finds no entries in it while the old nodes are removed;
    // their names are still taken out one by one.
    mModelMap.clear();
    pSceneManager = manager;
    pSceneDatabase = database;
    ulNextID = 0;
    removeNode();
    // A tree built before leaves no buffer behind.
    freeBlendBuffer();
    const int count = skeleton ? skeleton->bone.getSize() : 0;
    // The old tree is gone by now and manager and database are set, but the flags are not reset
    // and the hook is not called.
    if (count <= 0)
        return;

    ulFlags = 0;
    ulVertexBlendNumber = treePaletteCount(skeleton);
    if (ulVertexBlendNumber != 0)
        pVertexBlendBuffer = new _sSerial::_sMatrix34[ulVertexBlendNumber];
    if (skeleton->blendBoneNumber > ulVertexBlendNumber)
        std::printf("[_sTree] skeleton \"%s\" counts %u blend matrices, the palette holds %u\n",
                    skeleton->name.getText() ? skeleton->name.getText() : "",
                    skeleton->blendBoneNumber, ulVertexBlendNumber);

    // Nodes by bone position: ids are positions, and the parent of a bone must be built already.
    std::vector<_sNode*> built(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        _sSerial::_sBone* bone = skeleton->bone[i];
        // An empty list entry makes no node but keeps its id, so later ids stay positions.
        _sSceneNode* node = bone ? createOwnNode(skeleton, bone) : nullptr;
        // With the list bone, null, bone the nodes get ids 0 and 2, and ulNextID ends at 3.
        ++ulNextID;
        if (!node)
            continue;
        built[static_cast<size_t>(i)] = node;
        enterNode(node);
        const int32_t parent = bone->parentIndex;
        if (parent == -1) {
            linkTopLevel(node);
            continue;
        }
        // Demanding an earlier position keeps the index inside built and rules out circles: bone 3
        // with parent 5 becomes a top-level node.
        if (parent < 0 || parent >= i || !built[static_cast<size_t>(parent)]) {
            std::printf("[_sTree] bone %d \"%s\": parent index %d names no earlier bone, made a "
                        "top-level node\n",
                        i, treeBoneName(bone), static_cast<int>(parent));
            linkTopLevel(node);
            continue;
        }
        built[static_cast<size_t>(parent)]->addChild(node);
    }

    // Has to be set before the world matrices are computed, as nodes without a parent are
    // multiplied by it.
    mRootMatrix = _sSerial::_sMatrix34::unit;
    updateWorldMatrix();
    updateVertexBlendMatrix();
    updateBSphere(pRoot);
    if (_fpPostInitialize)
        _fpPostInitialize(this);
}

// ---- Per frame ----

void _sTree::update()
{
    updateWorldMatrix();
    updateVertexBlendMatrix();
    updateBSphere(pRoot);
    if (!isEnableCulling() || !pSceneManager)
        return;
    if (_sCamera* camera = pSceneManager->getAttachedCamera())
        camera->updateViewFrustum();
}

void _sTree::updateWorldMatrix()
{
    // Pre-order reaches a parent before its children, so the parent's world matrix is already new.
    // With a parent at x = 10 and a local offset of 2, both unrotated and unscaled, the node lands
    // at x = 12.
    for (_sNode* n = pRoot; n; n = n->getNext()) {
        _sSceneNode* node = treeAsSceneNode(n);
        if (!node)
            continue;
        // No parent, or one that is a plain _sNode, makes the root matrix the base.
        const _sSceneNode* parent = treeAsSceneNode(n->getParent());
        // The world matrix is written in place: the models of model nodes draw from its address.
        node->getWorldMatrixPtr()->setMul(parent ? parent->getWorldMatrix() : mRootMatrix,
                                          node->getLocalMatrix());
    }
}

void _sTree::updateVertexBlendMatrix()
{
    for (const auto& [id, node] : mModelMap) {
        if (!node->isType(_sNode::kTYPE_VB_MODEL_NODE))
            continue;
        // The skinned models built here draw from the tree's one buffer, so it is filled once,
        // relative to the world matrix of the skinned node with the lowest id.
        static_cast<_sVBModelNode*>(node)->setVertexBlendMatrix(pRoot);
        return;
    }
}

void _sTree::updateBSphere(const _sNode* node)
{
    // vScratch is a member, so its storage is reused from call to call. Starting below the root
    // refreshes the forest of node but not its ancestors.
    collectForest(node, &vScratch);
    // Reverse pre-order: every child's sphere is final before its parent merges it.
    for (auto it = vScratch.rbegin(); it != vScratch.rend(); ++it) {
        _sSceneNode* n = treeAsSceneNode(*it);
        if (!n)
            continue;
        _sSerial::_sVector4d sphere{0.0f, 0.0f, 0.0f, 0.0f};
        const _sModelNode* m = treeAsModelNode(n);
        const _sModel* model = m ? m->getModel() : nullptr;
        const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
        // Without a model or header the sphere starts empty, and the children alone shape it.
        if (header) {
            const _sSerial::_sVector4d& local = header->BSphere;
            const _sSerial::_sVector3d c =
                n->getWorldMatrix().transformPoint({local.x, local.y, local.z});
            // A skinned shape moves away from its node's origin as its bones move.
            const float r = n->isType(_sNode::kTYPE_VB_MODEL_NODE) ? local.w * 2.0f : local.w;
            sphere = {c.x, c.y, c.z, r};
        }
        for (_sNode* k = n->getChild(); k; k = k->getSibling()) {
            const _sSceneNode* child = treeAsSceneNode(k);
            // An excluded child has its own sphere computed but adds nothing here.
            if (child && !(child->getFlags() & _sNode::kFLAG_EXCLUDE))
                _sSceneNode::mergeBSphere(&sphere, &child->getBSphere());
        }
        n->setBSphere(sphere);
    }
}

void _sTree::setDefaultData()
{
    for (_sNode* n = pRoot; n; n = n->getNext())
        if (_sSceneNode* node = treeAsSceneNode(n))
            node->setLocalMatrix(&node->getDefaultMatrix());
    // Blend matrices and spheres keep their old values until the next update().
    updateWorldMatrix();
}

_sTree* _sTree::setEnableCulling(bool on)
{
    ulFlags = on ? (ulFlags | kFLAG_CULLING) : (ulFlags & ~uint32_t(kFLAG_CULLING));
    return this;
}

// ---- Drawing ----

void _sTree::addScene(_sSceneManager* manager) const
{
    // The argument chooses who gets the models; the camera for culling still comes from the tree's
    // own manager.
    _sSceneManager* target = manager ? manager : pSceneManager;
    if (!target)
        return;
    const _sCamera* camera =
        isEnableCulling() && pSceneManager ? pSceneManager->getAttachedCamera() : nullptr;
    for (const auto& [id, node] : mModelMap) {
        if (node->getFlags() & _sNode::kFLAG_EXCLUDE)
            continue;
        // Without a camera nothing is culled. Otherwise the test uses the sphere left by the last
        // updateBSphere, so a node moved since then is judged by its old place.
        if (camera && !camera->isVisible(&node->getBSphere()))
            continue;
        if (node->getDrawSwitch() != 0 && node->getModel())
            target->addModel(node->getModel());
    }
}

// ---- Lookups ----

_sNode* _sTree::getNode(unsigned long id) const
{
    // On shared ids the first node in pre-order wins, which need not be the one held in mModelMap.
    for (_sNode* n = pRoot; n; n = n->getNext())
        if (n->getID() == id)
            return n;
    return nullptr;
}

_sSerial::_sMatrix34* _sTree::getNodeWorldMatrix(unsigned long id) const
{
    _sSceneNode* node = treeAsSceneNode(getNode(id));
    // Points into the node, so it is valid as long as the node lives; the next updateWorldMatrix
    // overwrites what is written there.
    return node ? node->getWorldMatrixPtr() : nullptr;
}

_sSerial::_sMatrix34* _sTree::getNodeLocalMatrix(unsigned long id) const
{
    _sSceneNode* node = treeAsSceneNode(getNode(id));
    // Written through setLocalMatrix by owners that want flag bit 0; a direct write is theirs.
    return node ? const_cast<_sSerial::_sMatrix34*>(&node->getLocalMatrix()) : nullptr;
}

_sNode* _sTree::getNodeByName(const char* name)
{
    return name ? mNameTable.findOnly(name) : nullptr;
}

_sNode* _sTree::getNodeByName(const char* name, unsigned long index)
{
    return name ? mNameTable.find(name, index) : nullptr;
}

unsigned long _sTree::getNodeNumber(_sNode::TYPE_ID mask) const
{
    // One shared bit is enough: kTYPE_NODE counts the whole tree, and kTYPE_SCENE_NODE includes
    // the model nodes.
    unsigned long count = 0;
    for (const _sNode* n = pRoot; n; n = n->getNext())
        if (n->getTypeMask() & mask)
            ++count;
    return count;
}

// ---- Settings ----

namespace {

// The setters below store nothing in the tree: a setting goes to the models held now, and a model
// set on a node later does not get it.
template <class F>
void treeForEachModel(const std::map<unsigned long, _sModelNode*>& map, F f)
{
    for (const auto& [id, node] : map)
        if (_sModel* model = node->getModel())
            f(model);
}

} // namespace

void _sTree::setTransparency(float t)
{
    treeForEachModel(mModelMap, [t](_sModel* m) { m->setTransparency(t); });
}

void _sTree::setBlendMode(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                          _sSceneState::BLEND_FACTOR dst)
{
    treeForEachModel(mModelMap, [=](_sModel* m) {
        m->setBlendMode(mode);
        m->setBlendFactorSrc(src);
        m->setBlendFactorDst(dst);
    });
}

void _sTree::setEnableForcedBlendMode(bool on)
{
    treeForEachModel(mModelMap, [on](_sModel* m) { m->enableForcedBlendMode(on); });
}

void _sTree::setSortGroup(unsigned short group)
{
    treeForEachModel(mModelMap, [group](_sModel* m) { m->setSortGroup(group); });
}

void _sTree::enableFilterColor(bool on)
{
    treeForEachModel(mModelMap, [on](_sModel* m) { m->enableFilterColor(on); });
}

void _sTree::setFilterColor(_sSerial::_sColor8 color)
{
    treeForEachModel(mModelMap, [&color](_sModel* m) { m->setFilterColor(color); });
}

void _sTree::enableForcedAlpha(bool on)
{
    treeForEachModel(mModelMap, [on](_sModel* m) { m->enableForcedAlpha(on); });
}

void _sTree::setUVOffset(const _sSerial::_sVector2d& offset, unsigned char set)
{
    treeForEachModel(mModelMap, [&offset, set](_sModel* m) { m->setUVOffset(offset, set); });
}

// ---- Copying ----

void _sTree::copyModelWorldMatrix(_sTree* other)
{
    if (!other)
        return;
    // Models are paired by their order in the maps, not by id: ids {0, 3} against {1, 5} pair 0
    // with 1 and 3 with 5. Surplus entries of the longer map are left alone.
    auto mine = mModelMap.begin();
    auto theirs = other->mModelMap.begin();
    for (; mine != mModelMap.end() && theirs != other->mModelMap.end(); ++mine, ++theirs) {
        _sModelNode* to = mine->second;
        const _sModelNode* from = theirs->second;
        _sModel* toModel = to->getModel();
        if (!toModel || !from->getModel())
            continue;
        toModel->setWorldMatrix(from->getWorldMatrix());
        auto* toVB = dynamic_cast<_sVertexBlendModel*>(toModel);
        const auto* fromVB = dynamic_cast<const _sVertexBlendModel*>(from->getModel());
        if (!toVB || !fromVB || !to->isType(_sNode::kTYPE_VB_MODEL_NODE)
            || !from->isType(_sNode::kTYPE_VB_MODEL_NODE))
            continue;
        _sSerial::_sMatrix34* dst = toVB->getVertexBlendMtxList();
        const _sSerial::_sMatrix34* src = fromVB->getVertexBlendMtxList();
        // The same list on both sides needs no copy, and std::copy must not start writing inside
        // its own source.
        if (!dst || !src || dst == src)
            continue;
        // Only as many as both lists hold: the other tree's skeleton may count more.
        const uint32_t n =
            std::min(fromVB->getVertexBlendMtxNumber(), toVB->getVertexBlendMtxNumber());
        std::copy(src, src + n, dst);
    }
}

void _sTree::clone(_sTree* destination) const
{
    if (!destination || destination == this)
        return;
    // Filling a tree that still has nodes or a buffer would lose them, as the tree is their owner.
    if (destination->pRoot || destination->pVertexBlendBuffer) {
        std::printf("[_sTree] clone refused: the destination tree is not empty\n");
        return;
    }
    destination->mNameTable.clear();
    destination->mModelMap.clear();
    destination->pSceneManager = pSceneManager;
    destination->pSceneDatabase = pSceneDatabase;
    destination->ulNextID = ulNextID;
    destination->ulVertexBlendNumber = ulVertexBlendNumber;
    if (ulVertexBlendNumber != 0 && pVertexBlendBuffer) {
        destination->pVertexBlendBuffer = new _sSerial::_sMatrix34[ulVertexBlendNumber];
        std::copy(pVertexBlendBuffer, pVertexBlendBuffer + ulVertexBlendNumber,
                  destination->pVertexBlendBuffer);
    } else {
        // A count without a buffer would let the new models reckon with matrices that do not
        // exist.
        destination->ulVertexBlendNumber = 0;
    }

    // Parents by node, not by id: nodes that game code linked in may share an id.
    std::unordered_map<const _sNode*, _sNode*> made;
    // Pre-order has a parent's copy in made before the children ask for it, and appending in this
    // order keeps the order of siblings.
    for (_sNode* q = pRoot; q; q = q->getNext()) {
        _sNode* d = nullptr;
        const _sSceneNode* qs = treeAsSceneNode(q);
        _sSerial::_sBone* bone = qs ? qs->getBone() : nullptr;
        // Tested before the scene node case, since a model node carries that type bit as well.
        if (const _sModelNode* qm = treeAsModelNode(q)) {
            // A node made by game code has no bone: its model's header stands in.
            _sSerial::_sShapeHeader* header =
                bone ? static_cast<_sSerial::_sShapeHeader*>(bone->shapeHeader)
                     : (qm->getModel() ? qm->getModel()->getShapeHeader() : nullptr);
            _sModelNode* dm = nullptr;
            _sModel* model = nullptr;
            if (q->isType(_sNode::kTYPE_VB_MODEL_NODE)) {
                dm = new _sVBModelNode(q->getID(), bone, q->getFlags());
                auto* vb = new _sVertexBlendModel;
                // Bound to the destination's own buffer, so later updates of the two trees do not
                // write into each other's matrices.
                vb->setVertexBlendMtx(destination->pVertexBlendBuffer,
                                      destination->ulVertexBlendNumber);
                model = vb;
            } else {
                dm = new _sModelNode(q->getID(), bone, q->getFlags());
                model = new _sModel;
            }
            dm->setModel(model);
            if (header)
                model->initialize(header);
            dm->setDrawSwitch(qm->getDrawSwitch());
            destination->mModelMap.emplace(q->getID(), dm);
            d = dm;
        } else if (qs) {
            d = new _sSceneNode(q->getID(), bone, q->getFlags());
        } else {
            d = new _sNode(q->getID(), q->getFlags());
        }
        if (_sSceneNode* ds = treeAsSceneNode(d)) {
            // With sphere, world matrix and blend buffer taken over, the copy can be queued for
            // drawing before its first update().
            ds->setBSphere(qs->getBSphere());
            ds->setBlendIndex(qs->getBlendIndex());
            ds->setLocalMatrix(&qs->getLocalMatrix());
            ds->setWorldMatrix(&qs->getWorldMatrix());
            ds->setDefaultMatrix(&qs->getDefaultMatrix());
        }
        // Repeated after the matrix setters because these switch kFLAG_MATRIX_SET on, which the
        // source may not have.
        d->setFlags(q->getFlags());
        // A node with a bone gets the bone's name, even when the source node was renamed. The name
        // must be set before the insert, which uses it as the key.
        d->name.set(bone ? treeBoneName(bone) : treeNodeName(q));
        destination->mNameTable.insert(treeNodeName(d), d);
        made.emplace(q, d);

        // A parent that the walk did not meet, like no parent at all, makes a top-level node.
        auto parent = made.find(q->getParent());
        if (q->getParent() && parent != made.end())
            parent->second->addChild(d);
        else
            destination->linkTopLevel(d);
    }
    destination->mRootMatrix = mRootMatrix;
    destination->ulFlags = ulFlags;
    if (_fpPostInitialize)
        _fpPostInitialize(destination);
}

// ---- Diagnostics ----

void _sTree::reportRoot()
{
    char buffer[256];
    unsigned long index = 0;
    for (_sNode* n = pRoot; n; n = n->getNext()) {
        size_t depth = 0;
        // The cap at 255 leaves one byte of the 256 for the terminator. A node two levels down
        // gets two tabs, and index counts the nodes in pre-order from 0.
        for (const _sNode* p = n->getParent(); p && depth < sizeof buffer - 1; p = p->getParent())
            ++depth;
        std::memset(buffer, '\t', depth);
        buffer[depth] = '\0';
        n->putConsole(buffer, index++);
    }
}
