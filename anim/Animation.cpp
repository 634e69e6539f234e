/*
 * Binds the nodes of a scene object's trees to the entries of an animation database and poses them
 * frame by frame. Set-up fills one table of animators, from the scene-node properties or, when
 * there are none, from the baked records, and adds node-to-animator maps, camera animators and
 * custom parameter sets by name. An update then evaluates the current frame, settles the play
 * state and only then advances the frame. The tables own their animators and the maps only point
 * at them. The database is held by a plain pointer, so it has to stay registered while an
 * animation uses it.
 */
#include "anim/Animation.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "anim/AnimDatabase.h"
#include "anim/CameraAnimator.h"
#include "anim/CameraProperty.h"
#include "anim/CustomParameter.h"
#include "anim/CustomParameterSet.h"
#include "anim/Environment.h"
#include "anim/ModelNodeProperty.h"
#include "anim/SceneElementPropertyPrimitive.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneObject.h"
#include "anim/TransformAnimator.h"
#include "anim/TransformAnimatorPrimitive.h"
#include "engine/database/sBone.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

using _sSerial::_sMatrix34;

namespace pelo {

namespace {

// Null for a null node and for a node of another type, so a failed search can be passed straight
// through to the bind functions, which ignore null.
_sSceneNode* asSceneNode(_sNode* node)
{
    return node && node->isType(_sNode::kTYPE_SCENE_NODE) ? static_cast<_sSceneNode*>(node)
                                                          : nullptr;
}

// A count of a stored vector; a damaged negative size counts as none.
uint32_t countOf(int size)
{
    return size > 0 ? uint32_t(size) : 0u;
}

} // namespace

// ---- Construction and set-up ----

Animation::Animation(SceneObject* sceneObject, AnimDatabase* database, uint16_t id, bool byName,
                     bool swapLR)
{
    initialize(sceneObject, database, id, byName, swapLR, nullptr);
}

// The table is indexed by record number, so it needs an element for each baked record of the
// database. It is consulted only when the database has no scene-node properties.
Animation::Animation(SceneObject* sceneObject, AnimDatabase* database, uint16_t id,
                     const MatchingTableElement* table, bool swapLR)
{
    initialize(sceneObject, database, id, false, swapLR, table);
}

Animation::~Animation()
{
    release();
}

// Set-up and default pose are separate steps because clone needs the first without the second.
void Animation::initialize(SceneObject* sceneObject, AnimDatabase* database, uint16_t id,
                           bool byName, bool swapLR, const MatchingTableElement* table)
{
    setUp(sceneObject, database, id, byName, swapLR, table);
    setDefaultData();
}

// Builds the tables and maps without touching a node's pose. Without a database or a scene object
// it still leaves a valid, stopped animation that has no node animators.
void Animation::setUp(SceneObject* sceneObject, AnimDatabase* database, uint16_t id, bool byName,
                      bool swapLR, const MatchingTableElement* table)
{
    // Frees what an earlier set-up allocated; the pointers below are overwritten without a further
    // look.
    release();
    _pDatabase = database;
    _id = id;
    _currentFrame = 0.0f;
    _speed = 1.0f;
    _frameNumber = database ? uint16_t(database->getFrameNumber()) : 0;
    _state = kSTATE_STOP;
    _playMode = kPLAY_MODE_LOOP;
    _pSceneObject = sceneObject;
    _bSwapLR = swapLR;
    _bByName = byName;
    _bOutOfRange = false;
    _lastTime = 0;
    _bCameraEnable = true;
    _pAnimatorMap = new AnimatorMap;
    _pPrimitiveAnimatorMap = new PrimitiveAnimatorMap;

    const uint32_t properties =
        database ? countOf(database->_sceneNodePropertyVector.getSize()) : 0;
    const uint32_t primitives =
        database ? countOf(database->_sceneNodePrimitiveVector.getSize()) : 0;
    // Properties win over records: with 20 properties and 40 records the entry count is 20 and the
    // records are not bound. Each later entry index refers to whichever list was chosen here.
    _entryNumber = properties ? properties : primitives;
    const uint32_t trees = sceneObject ? sceneObject->getTreeNumber() : 0;

    if (properties) {
        // Positional and swapped bindings may bind a property once per tree.
        const bool perTree = swapLR || !byName;
        // With 20 properties and 3 trees this gives 60 slots for a positional or swapped binding
        // and 20 for one by name. A scene object without trees still counts as one tree.
        _animatorCapacity = perTree ? _entryNumber * (trees > 1 ? trees : 1) : _entryNumber;
        _ppAnimator = new TransformAnimator*[_animatorCapacity]();
        _animatorNumber =
            swapLR ? initializeTransformAnimatorSwapLR() : initializeTransformAnimator(byName);
    } else if (primitives) {
        // A record binds to at most one node whichever way it is matched, so one slot per record
        // is enough even with several trees.
        _animatorCapacity = _entryNumber;
        _ppPrimitiveAnimator = new TransformAnimatorPrimitive*[_animatorCapacity]();
        // A matching table takes precedence over the swap when choosing nodes; _bSwapLR is still
        // passed to the animators at each update.
        if (table)
            _animatorNumber = initializeTransformAnimatorFromMatchingTable(table);
        else if (swapLR)
            _animatorNumber = initializeTransformAnimatorSwapLRFromPrimitive();
        else
            _animatorNumber = initializeTransformAnimatorFromPrimitive(byName);
    }

    _cameraNumber = database ? countOf(database->_cameraPropertyVector.getSize()) : 0;
    if (_cameraNumber) {
        _ppCameraAnimator = new CameraAnimator*[_cameraNumber]();
        // May be smaller than _cameraNumber, which counts the database's properties; loops over
        // the camera table run to the number made here.
        _cameraAnimatorNumber = initializeCameraAnimator();
    }

    const int sets = database ? database->_customParameterSetVector.getSize() : 0;
    if (sets > 0) {
        _pCustomParameterSetMap = new CustomParameterSetMap;
        for (int i = 0; i < sets; ++i) {
            CustomParameterSetProperty* property = database->_customParameterSetVector[i];
            if (!property)
                continue;
            const char* name = property->_name.getText();
            // The first set of a name keeps it; later ones are not made at all.
            if (_pCustomParameterSetMap->count(name) == 0)
                _pCustomParameterSetMap->emplace(name, new CustomParameterSet(property));
        }
    }

    // The range starts as the whole animation. For 30 frames it is 0 to 30, where 29 is the last
    // frame played unless the scene object includes the end frame.
    _startFrame = 0.0f;
    _endFrame = float(_frameNumber);
}

// Frees what set-up or clone allocated and clears the pointers and counts, so that a second call
// finds nothing to free. The database is only forgotten, not released.
void Animation::release()
{
    // The two node maps hold plain pointers into the animator tables, so deleting a map frees no
    // animator; the tables do that below.
    delete _pAnimatorMap;
    _pAnimatorMap = nullptr;
    delete _pPrimitiveAnimatorMap;
    _pPrimitiveAnimatorMap = nullptr;
    if (_pCustomParameterSetMap) {
        // This map, unlike the node maps, owns its values.
        for (auto& entry : *_pCustomParameterSetMap)
            delete entry.second;
        delete _pCustomParameterSetMap;
        _pCustomParameterSetMap = nullptr;
    }
    if (_ppCameraAnimator) {
        for (uint32_t i = 0; i < _cameraAnimatorNumber; ++i) {
            delete _ppCameraAnimator[i];
            _ppCameraAnimator[i] = nullptr;
        }
        delete[] _ppCameraAnimator;
        _ppCameraAnimator = nullptr;
    }
    // At most one of the two tables exists, and _animatorNumber counts the filled slots of that
    // one.
    if (_ppAnimator) {
        for (uint32_t i = 0; i < _animatorNumber; ++i)
            delete _ppAnimator[i];
        delete[] _ppAnimator;
    } else if (_ppPrimitiveAnimator) {
        for (uint32_t i = 0; i < _animatorNumber; ++i)
            delete _ppPrimitiveAnimator[i];
        delete[] _ppPrimitiveAnimator;
    }
    _ppAnimator = nullptr;
    _ppPrimitiveAnimator = nullptr;
    _animatorNumber = 0;
    _animatorCapacity = 0;
    _cameraAnimatorNumber = 0;
    _pDatabase = nullptr;
}

// ---- Node searches ----

void Animation::swapName(const char* name, char* out)
{
    // The caller's buffer must hold kSWAP_NAME_SIZE characters. "Arm_R" becomes "Arm_L" and the
    // reverse; "Arm_r", "ArmR" and a single letter are copied unchanged, and a null name gives an
    // empty string.
    const size_t length = name ? std::strlen(name) : 0;
    const size_t kept = length < kSWAP_NAME_SIZE ? length : kSWAP_NAME_SIZE - 1;
    if (kept)
        std::memcpy(out, name, kept);
    out[kept] = '\0';
    // Only the full name's suffix swaps; a name cut by the buffer is searched as it is cut.
    if (kept != length || length < 2 || out[length - 2] != '_')
        return;
    if (out[length - 1] == 'R')
        out[length - 1] = 'L';
    else if (out[length - 1] == 'L')
        out[length - 1] = 'R';
}

// Finds the node that is number n, from 0, among those of this name, counted through the trees in
// order. If tree 0 has two nodes called "Hand" and tree 1 has one, n = 2 returns the one in tree 1
// and sets treeIndex to 1.
_sNode* Animation::searchNodeByName(const SceneObject* sceneObject, const char* name,
                                    unsigned long n, unsigned long* treeIndex)
{
    const uint32_t trees = sceneObject ? sceneObject->getTreeNumber() : 0;
    unsigned long counted = 0;
    for (uint32_t t = 0; t < trees; ++t) {
        _sTree* tree = sceneObject->getTree(t);
        // k restarts in each tree while counted runs on across them; a null result means this tree
        // has no further node of the name.
        for (unsigned long k = 0;; ++k) {
            _sNode* node = tree->getNodeByName(name, k);
            if (!node)
                break;
            if (counted++ == n) {
                if (treeIndex)
                    *treeIndex = t;
                return node;
            }
        }
    }
    // Not found is reported as the number of trees, one past the last valid index.
    if (treeIndex)
        *treeIndex = trees;
    return nullptr;
}

// The index counts scene nodes only, in list order and on through the trees. This is the same
// numbering that a positional binding of records uses.
_sNode* Animation::searchSceneNode(const SceneObject* sceneObject, unsigned long index,
                                   const SceneNodePropertyPrimitive*, unsigned long* treeIndex)
{
    const uint32_t trees = sceneObject ? sceneObject->getTreeNumber() : 0;
    unsigned long counted = 0;
    for (uint32_t t = 0; t < trees; ++t)
        for (_sNode* node = sceneObject->getTree(t)->getRoot(); node; node = node->getNext()) {
            if (!node->isType(_sNode::kTYPE_SCENE_NODE))
                continue;
            if (counted++ == index) {
                if (treeIndex)
                    *treeIndex = t;
                return node;
            }
        }
    if (treeIndex)
        *treeIndex = trees;
    return nullptr;
}

// The record's _sameNameIndex selects among nodes that share its name, counted over all trees
// rather than within one.
_sNode* Animation::searchSceneNodeByName(const SceneObject* sceneObject,
                                         const SceneNodePropertyPrimitive* primitive,
                                         unsigned long* treeIndex)
{
    if (!primitive) {
        if (treeIndex)
            *treeIndex = sceneObject ? sceneObject->getTreeNumber() : 0;
        return nullptr;
    }
    return searchNodeByName(sceneObject, primitive->_name.getText(), primitive->_sameNameIndex,
                            treeIndex);
}

_sNode* Animation::searchSceneNodeSwapLR(const SceneObject* sceneObject,
                                         const SceneNodePropertyPrimitive* primitive,
                                         unsigned long* treeIndex)
{
    // Here treeIndex is left unwritten, so a caller that reads it after a null result should set
    // it beforehand.
    if (!sceneObject || sceneObject->getTreeNumber() == 0)
        return nullptr;
    if (!primitive) {
        if (treeIndex)
            *treeIndex = sceneObject->getTreeNumber();
        return nullptr;
    }
    char swapped[kSWAP_NAME_SIZE];
    swapName(primitive->_name.getText(), swapped);
    return searchNodeByName(sceneObject, swapped, primitive->_sameNameIndex, treeIndex);
}

// ---- Binding ----

void Animation::bindProperty(uint32_t index, _sSceneNode* node, bool swapped)
{
    SceneNodeProperty* property = _pDatabase->_sceneNodePropertyVector[int(index)];
    // The table never overflows: it has a slot for every binding the set-up can make, and a
    // binding past it (not reachable) is dropped rather than written outside.
    if (!property || !node || _animatorNumber >= _animatorCapacity)
        return;
    // A swapped binding drops the model part: even a model node property then drives just the
    // transform of its node.
    ModelNodeProperty* model = swapped ? nullptr : ModelNodeProperty::dynamicCast(property);
    TransformAnimator* animator = nullptr;
    // A model node property on a node without a model drives the transform alone.
    if (model && node->isType(_sNode::kTYPE_MODEL_NODE))
        animator = new ModelAnimator(model, static_cast<_sModelNode*>(node));
    else
        animator = new TransformAnimator(property, node);
    _ppAnimator[_animatorNumber++] = animator;
    // emplace keeps an existing entry, so if two properties bind the same node, both animators are
    // in the table and get updated, but getAnimator returns the one bound first.
    _pAnimatorMap->emplace(node, animator);
}

// With plainOnly a model node gets a transform animator as well; the matching table asks for that.
void Animation::bindPrimitive(uint32_t index, _sSceneNode* node, bool plainOnly)
{
    if (!node || _animatorNumber >= _animatorCapacity)
        return;
    // This points into the database's own array, not at a copy, which is one reason why the
    // database must outlive the animator.
    const SceneNodePropertyPrimitive* primitive =
        &_pDatabase->_sceneNodePrimitiveVector[int(index)];
    TransformAnimatorPrimitive* animator = nullptr;
    if (!plainOnly && node->isType(_sNode::kTYPE_MODEL_NODE))
        animator = new ModelAnimatorPrimitive(primitive, node, _pDatabase);
    else
        animator = new TransformAnimatorPrimitive(primitive, node);
    _ppPrimitiveAnimator[_animatorNumber++] = animator;
    _pPrimitiveAnimatorMap->emplace(node, animator);
}

uint32_t Animation::initializeTransformAnimator(bool byName)
{
    // bindProperty uses the counter as its next free slot, so it has to start at zero. The caller
    // stores the returned value back into the same field.
    _animatorNumber = 0;
    if (!_pSceneObject || !_ppAnimator)
        return 0;
    const uint32_t trees = _pSceneObject->getTreeNumber();
    if (!byName) {
        for (uint32_t t = 0; t < trees; ++t) {
            // The position restarts in each tree, so the first property goes to the root of every
            // tree. It also counts nodes that are not scene nodes: in a list of scene node, other
            // node, scene node, the last one gets property 2 and property 1 stays unbound.
            uint32_t position = 0;
            for (_sNode* node = _pSceneObject->getTree(t)->getRoot();
                 node && position < _entryNumber; node = node->getNext(), ++position)
                bindProperty(position, asSceneNode(node), false);
        }
        return _animatorNumber;
    }
    for (uint32_t i = 0; i < _entryNumber; ++i) {
        const SceneNodeProperty* property = _pDatabase->_sceneNodePropertyVector[int(i)];
        if (!property)
            continue;
        // By name a property binds one node at most, wherever in the trees it is found. A failed
        // search gives null, which bindProperty skips.
        _sNode* node = searchNodeByName(_pSceneObject, property->_name.getText(),
                                        property->_sameNameIndex, nullptr);
        bindProperty(i, asSceneNode(node), false);
    }
    return _animatorNumber;
}

uint32_t Animation::initializeTransformAnimatorSwapLR()
{
    _animatorNumber = 0;
    if (!_pSceneObject || !_ppAnimator)
        return 0;
    const uint32_t trees = _pSceneObject->getTreeNumber();
    char swapped[kSWAP_NAME_SIZE];
    // The swapped name is looked up in each tree separately, so one property can bind a node in
    // several trees. This is why the capacity was multiplied by the number of trees.
    for (uint32_t t = 0; t < trees; ++t) {
        _sTree* tree = _pSceneObject->getTree(t);
        for (uint32_t i = 0; i < _entryNumber; ++i) {
            const SceneNodeProperty* property = _pDatabase->_sceneNodePropertyVector[int(i)];
            if (!property)
                continue;
            swapName(property->_name.getText(), swapped);
            bindProperty(i, asSceneNode(tree->getNodeByName(swapped)), true);
        }
    }
    return _animatorNumber;
}

uint32_t Animation::initializeTransformAnimatorFromPrimitive(bool byName)
{
    _animatorNumber = 0;
    if (!_pSceneObject || !_ppPrimitiveAnimator)
        return 0;
    if (!byName) {
        // Unlike the property binding, the record index runs on from tree to tree and counts scene
        // nodes only. With 10 scene nodes in the first tree, record 10 goes to the first scene
        // node of the second.
        uint32_t j = 0;
        const uint32_t trees = _pSceneObject->getTreeNumber();
        for (uint32_t t = 0; t < trees && j < _entryNumber; ++t)
            for (_sNode* node = _pSceneObject->getTree(t)->getRoot(); node && j < _entryNumber;
                 node = node->getNext())
                if (_sSceneNode* scene = asSceneNode(node))
                    bindPrimitive(j++, scene, false);
        return _animatorNumber;
    }
    for (uint32_t j = 0; j < _entryNumber; ++j) {
        _sNode* node = searchSceneNodeByName(
            _pSceneObject, &_pDatabase->_sceneNodePrimitiveVector[int(j)], nullptr);
        bindPrimitive(j, asSceneNode(node), false);
    }
    return _animatorNumber;
}

uint32_t Animation::initializeTransformAnimatorSwapLRFromPrimitive()
{
    _animatorNumber = 0;
    if (!_pSceneObject || !_ppPrimitiveAnimator)
        return 0;
    // One search over all trees per record, so at most one node is bound even when several trees
    // contain the swapped name.
    for (uint32_t j = 0; j < _entryNumber; ++j) {
        _sNode* node = searchSceneNodeSwapLR(
            _pSceneObject, &_pDatabase->_sceneNodePrimitiveVector[int(j)], nullptr);
        bindPrimitive(j, asSceneNode(node), false);
    }
    return _animatorNumber;
}

uint32_t Animation::initializeTransformAnimatorFromMatchingTable(const MatchingTableElement* table)
{
    _animatorNumber = 0;
    if (!_pSceneObject || !_ppPrimitiveAnimator || !table)
        return 0;
    const uint32_t trees = _pSceneObject->getTreeNumber();
    for (uint32_t j = 0; j < _entryNumber; ++j) {
        // Element j belongs to record j. An element without a name, or with a tree index this
        // scene object does not have, leaves its record unbound.
        const MatchingTableElement& element = table[j];
        if (!element.name || element.treeIndex >= trees)
            continue;
        _sNode* node = _pSceneObject->getTree(element.treeIndex)->getNodeByName(element.name);
        bindPrimitive(j, asSceneNode(node), true);
    }
    return _animatorNumber;
}

uint32_t Animation::initializeCameraAnimator()
{
    if (!_ppCameraAnimator || !_pDatabase)
        return 0;
    _sSceneManager* manager = _pSceneObject ? _pSceneObject->getSceneManager() : nullptr;
    uint32_t made = 0;
    for (uint32_t i = 0; i < _cameraNumber; ++i) {
        CameraProperty* property = _pDatabase->_cameraPropertyVector[int(i)];
        _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
        // Without a camera to drive (no manager, none attached) or a property, no animator.
        if (property && camera)
            _ppCameraAnimator[made++] = new CameraAnimator(property, camera);
    }
    return made;
}

// ---- Default pose ----

void Animation::setRootDefault(_sSceneNode* root) const
{
    // The matrix is copied first, so the half turn about Y for a swapped animation never reaches
    // the bone's stored default.
    const _sSerial::_sBone* bone = root->getBone();
    // A node made by game code has no bone; its own default matrix stands in.
    _sMatrix34 m = bone ? bone->mtxDefault : root->getDefaultMatrix();
    if (_bSwapLR) {
        _sMatrix34 turn;
        turn.setRotationY(std::numbers::pi_v<float>);
        m.setMul(m, turn);
    }
    root->setLocalMatrix(&m);
}

void Animation::setDefaultData()
{
    // The pose is taken at frame 0, not at _startFrame, and ignores _bCameraEnable. Roots are
    // reset before the animators run, so an animator bound to a root has the last word.
    for (uint32_t i = 0; i < _cameraAnimatorNumber; ++i)
        _ppCameraAnimator[i]->update(0.0f);
    const uint32_t trees = _pSceneObject ? _pSceneObject->getTreeNumber() : 0;
    for (uint32_t t = 0; t < trees; ++t)
        if (_sSceneNode* root = asSceneNode(_pSceneObject->getTree(t)->getRoot()))
            setRootDefault(root);
    const SkeletonFilter* filter = _pSceneObject ? _pSceneObject->getSkeletonFilter() : nullptr;
    for (uint32_t i = 0; i < _animatorNumber; ++i) {
        if (_ppAnimator)
            _ppAnimator[i]->update(0.0f, _bSwapLR, filter);
        else if (_ppPrimitiveAnimator)
            _ppPrimitiveAnimator[i]->update(0.0f, _bSwapLR, filter);
    }
}

void Animation::setDefaultData(_sNode* node)
{
    if (!node)
        return;
    _sSceneNode* scene = asSceneNode(node);
    // A node without a parent is treated as a root and first gets the root's default matrix, in
    // the same order as in the reset of the whole scene object.
    if (scene && !node->getParent())
        setRootDefault(scene);
    const SkeletonFilter* filter = _pSceneObject ? _pSceneObject->getSkeletonFilter() : nullptr;
    if (TransformAnimator* animator = getAnimator(node)) {
        animator->update(0.0f, _bSwapLR, filter);
        return;
    }
    // Also for animations set up from records (whose property map exists but stays empty), so
    // that their nodes are reset as well as their roots.
    if (TransformAnimatorPrimitive* animator = getPrimitiveAnimator(node))
        animator->update(0.0f, _bSwapLR, filter);
}

void Animation::setDefaultData(const char* name, unsigned long treeIndex)
{
    // A tree index out of range or a name that is not found does nothing.
    _sTree* tree = _pSceneObject && treeIndex < _pSceneObject->getTreeNumber()
                       ? _pSceneObject->getTree(uint32_t(treeIndex))
                       : nullptr;
    if (tree && name)
        setDefaultData(tree->getNodeByName(name));
}

void Animation::setDefaultData(unsigned long nodeId, unsigned long treeIndex)
{
    _sTree* tree = _pSceneObject && treeIndex < _pSceneObject->getTreeNumber()
                       ? _pSceneObject->getTree(uint32_t(treeIndex))
                       : nullptr;
    if (tree)
        setDefaultData(tree->getNode(nodeId));
}

// ---- Queries ----

TransformAnimator* Animation::getAnimator(_sNode* node) const
{
    if (!_pAnimatorMap)
        return nullptr;
    const auto found = _pAnimatorMap->find(node);
    return found == _pAnimatorMap->end() ? nullptr : found->second;
}

TransformAnimatorPrimitive* Animation::getPrimitiveAnimator(_sNode* node) const
{
    // Animators made from records are found only here; getAnimator knows those made from
    // properties.
    if (!_pPrimitiveAnimatorMap)
        return nullptr;
    const auto found = _pPrimitiveAnimatorMap->find(node);
    return found == _pPrimitiveAnimatorMap->end() ? nullptr : found->second;
}

CustomParameterSet* Animation::getCustomParameterSet(const std::string& name) const
{
    if (!_pCustomParameterSetMap)
        return nullptr;
    const auto found = _pCustomParameterSetMap->find(name);
    return found == _pCustomParameterSetMap->end() ? nullptr : found->second;
}

// ---- Copy ----

void Animation::copyPlaybackState(const Animation& source)
{
    // Must run after setUp, which resets these fields to those of a stopped animation. Copying
    // _state does not enter the copy in its scene object's list of playing animations.
    _currentFrame = source._currentFrame;
    _speed = source._speed;
    _frameNumber = source._frameNumber;
    _state = source._state;
    _playMode = source._playMode;
    _bCameraEnable = source._bCameraEnable;
    _bOutOfRange = source._bOutOfRange;
    _bSwapLR = source._bSwapLR;
    _bByName = source._bByName;
    _lastTime = source._lastTime;
    _startFrame = source._startFrame;
    _endFrame = source._endFrame;
    _id = source._id;
}

// The target is raw storage of at least the size of an Animation: the copy is constructed in
// place, and an object already living there would not be destroyed first.
void Animation::clone(Animation* target, SceneObject* sceneObject) const
{
    if (!target)
        return;
    if (_ppAnimator) {
        // Property animators are bound by searching the trees, which the copy repeats on its
        // own scene object; then it takes this animation's playback state. No default pose: like
        // a copy from records it leaves the nodes and the shared camera as they are.
        Animation* copy = new (target) Animation;
        copy->setUp(sceneObject, _pDatabase, _id, _bByName, _bSwapLR, nullptr);
        copy->copyPlaybackState(*this);
        return;
    }
    Animation* copy = new (target) Animation;
    copy->copyPlaybackState(*this);
    copy->_pDatabase = _pDatabase;
    copy->_pSceneObject = sceneObject;
    copy->_entryNumber = _entryNumber;
    copy->_cameraNumber = _cameraNumber;
    copy->_pPrimitiveAnimatorMap = new PrimitiveAnimatorMap;
    // The copy can bind no more nodes than this animation did, so its bound count suffices as
    // capacity.
    copy->_animatorCapacity = _animatorNumber;
    copy->_ppPrimitiveAnimator =
        new TransformAnimatorPrimitive*[_animatorNumber ? _animatorNumber : 1]();

    const uint32_t trees = sceneObject ? sceneObject->getTreeNumber() : 0;
    const uint32_t ownTrees = _pSceneObject ? _pSceneObject->getTreeNumber() : 0;
    _sNode* previous = trees == 1 ? sceneObject->getTree(0)->getRoot() : nullptr;
    // Without a tree to bind to no node animators are made, but cameras and custom parameter sets
    // are still copied below.
    for (uint32_t i = 0; trees && i < _animatorNumber; ++i) {
        const TransformAnimatorPrimitive* source = _ppPrimitiveAnimator[i];
        const _sSceneNode* node = source ? source->getNode() : nullptr;
        if (!node)
            continue;
        TransformAnimatorPrimitive* made = nullptr;
        if (trees == 1) {
            // One pass over the list from where the previous slot's node was found: nodes are
            // bound in list order, so the next one is usually right after it.
            _sTree* tree = sceneObject->getTree(0);
            _sNode* found = nullptr;
            _sNode* start = previous ? previous : tree->getRoot();
            // The search wraps from the end of the list to the root and stops when it is back at
            // its start. With nodes 0 to 4 and a start at 3 it visits 3, 4, 0, 1, 2, so a node
            // before the start is found too.
            for (_sNode* n = start; n;) {
                if (n->getID() == node->getID()) {
                    found = n;
                    break;
                }
                n = n->getNext() ? n->getNext() : tree->getRoot();
                if (n == start)
                    break;
            }
            _sSceneNode* scene = asSceneNode(found);
            if (!scene)
                continue;
            previous = found;
            made = scene->isType(_sNode::kTYPE_MODEL_NODE)
                       ? new ModelAnimatorPrimitive(nullptr, nullptr, nullptr)
                       : new TransformAnimatorPrimitive(nullptr, nullptr);
            source->clone(made, scene);
        } else {
            uint32_t t = 0;
            // Ids may repeat between trees, so the source node's tree is found by comparing the
            // node itself, not just its id. The copy then binds within the tree of the same index.
            while (t < trees && t < ownTrees
                   && _pSceneObject->getTree(t)->getNode(node->getID()) != node)
                ++t;
            if (t >= trees || t >= ownTrees)
                continue;
            made = node->isType(_sNode::kTYPE_MODEL_NODE)
                       ? new ModelAnimatorPrimitive(nullptr, nullptr, nullptr)
                       : new TransformAnimatorPrimitive(nullptr, nullptr);
            source->clone(made, sceneObject->getTree(t));
            // A null node after the clone means there is nothing to drive in that tree, so the
            // animator is dropped instead of leaving a useless slot.
            if (!made->getNode()) {
                delete made;
                continue;
            }
        }
        // Skipped nodes leave no gap, so the copy's count may be lower than the source's and its
        // filled slots remain contiguous.
        copy->_ppPrimitiveAnimator[copy->_animatorNumber++] = made;
        (*copy->_pPrimitiveAnimatorMap)[made->getNode()] = made;
    }

    if (_cameraAnimatorNumber) {
        copy->_ppCameraAnimator = new CameraAnimator*[_cameraAnimatorNumber]();
        for (uint32_t i = 0; i < _cameraAnimatorNumber; ++i) {
            copy->_ppCameraAnimator[i] = new CameraAnimator(nullptr, nullptr);
            _ppCameraAnimator[i]->clone(copy->_ppCameraAnimator[i]);
        }
        copy->_cameraAnimatorNumber = _cameraAnimatorNumber;
    }
    if (_pCustomParameterSetMap) {
        copy->_pCustomParameterSetMap = new CustomParameterSetMap;
        for (const auto& [name, set] : *_pCustomParameterSetMap) {
            // The set is cloned into raw memory on which no constructor has run here. The copy's
            // release later deletes it like a set made by setUp.
            auto* storage =
                static_cast<CustomParameterSet*>(::operator new(sizeof(CustomParameterSet)));
            set->clone(storage);
            CustomParameterSet*& slot = (*copy->_pCustomParameterSetMap)[name];
            delete slot;
            slot = storage;
        }
    }
}

// ---- Playback ----

bool Animation::includeEndFrame() const
{
    return _pSceneObject && _pSceneObject->_bIncludeEndFrame;
}

void Animation::removeFromPlaying()
{
    if (_pSceneObject)
        _pSceneObject->removePlayingAnimation(this, 0);
}

void Animation::addToPlaying()
{
    if (_pSceneObject)
        _pSceneObject->addPlayingAnimation(this);
}

// Brings the current frame back into the range and records whether it had left it. A wrapped loop
// also sets _bOutOfRange, and the flag stays until a later call finds the frame in range.
void Animation::applyRangeRule()
{
    const bool include = includeEndFrame();
    // For a range of 0 to 30 last is 29, and limit is 30 with the end frame included, otherwise
    // 29.
    const float last = _endFrame - 1.0f;
    const float limit = include ? _endFrame : last;
    if (_currentFrame > last) {
        if (_playMode == kPLAY_MODE_LOOP) {
            const float over = _currentFrame - last;
            // With the end frame included, a loop may play on between last and the end: 29.5 stays
            // as it is, while 30 has gone a full frame past last and wraps to 0.
            if (!(include && over < 1.0f)) {
                // With the range 0 to 30, frame 30 becomes 0 and 30.25 becomes 0.25. Without the
                // end frame, 29.5 would give -0.5, which is below the start, so the distance past
                // last is used instead and gives 0.5.
                _currentFrame = _currentFrame - (last + 1.0f) + _startFrame;
                if (_currentFrame < _startFrame)
                    _currentFrame = over + _startFrame;
            }
        }
        _bOutOfRange = true;
        // Holds an animation that does not loop at its final frame. It also catches a loop that
        // jumped too far, since one range length is subtracted at most: 100 becomes 70 and then
        // limit.
        if (limit < _currentFrame)
            _currentFrame = limit;
        return;
    }
    // Reached with a negative speed, for example. A loop re-enters from the top, so with limit 29
    // and start 0 frame -0.5 becomes 28.5; in other modes the frame stays below the start, where
    // updateState stops a one-time play.
    if (_currentFrame < _startFrame) {
        if (_playMode == kPLAY_MODE_LOOP)
            _currentFrame = limit + (_currentFrame - _startFrame);
        _bOutOfRange = true;
        return;
    }
    _bOutOfRange = false;
}

void Animation::start(PLAY_MODE mode, float frame)
{
    if (mode != kPLAY_MODE_KEEP)
        _playMode = uint8_t(mode);
    _state = kSTATE_PLAY;
    // Exact compare: only 0 itself stands for the start of the range (a NaN is kept).
    _currentFrame = frame == 0.0f ? _startFrame : frame;
    // Time is counted from now on; otherwise the first timed step would include everything since
    // the last one.
    _lastTime = _sSystem::getFrameTime();
    // Shows the pose of frame 0 for the moment; the chosen start frame is evaluated by the next
    // update.
    setDefaultData();
    addToPlaying();
}

// The frame is stored as given, without the range rule, and nothing is evaluated, so the nodes
// keep their last pose.
void Animation::stop(float frame)
{
    _currentFrame = frame;
    _state = kSTATE_STOP;
    removeFromPlaying();
}

void Animation::suspend()
{
    _state = kSTATE_SUSPEND;
    removeFromPlaying();
}

void Animation::restart()
{
    // Only a suspended animation resumes; a stopped one needs start. _currentFrame was left alone,
    // so play goes on where it paused.
    if (_state != kSTATE_SUSPEND)
        return;
    _state = kSTATE_PLAY;
    // Keeps the length of the pause out of the next timed step.
    _lastTime = _sSystem::getFrameTime();
    addToPlaying();
}

void Animation::setCurrentFrame(float frame)
{
    // Moves the frame without evaluating it; the nodes follow at the next update. In a loop over 0
    // to 30 without the end frame, setting 30 gives 0.
    _currentFrame = frame;
    applyRangeRule();
}

void Animation::evaluate(float frame)
{
    // A disabled camera or one without animation is left alone here, whereas setDefaultData
    // updates each camera animator.
    for (uint32_t i = 0; i < _cameraAnimatorNumber; ++i)
        if (_bCameraEnable && _ppCameraAnimator[i]->hasAnim())
            _ppCameraAnimator[i]->update(frame);
    const SkeletonFilter* filter = _pSceneObject ? _pSceneObject->getSkeletonFilter() : nullptr;
    for (uint32_t i = 0; i < _animatorNumber; ++i) {
        if (_ppAnimator)
            _ppAnimator[i]->update(frame, _bSwapLR, filter);
        else
            _ppPrimitiveAnimator[i]->update(frame, _bSwapLR, filter);
    }
    // Reads _currentFrame rather than the parameter, so a caller has to make the two equal first,
    // as both update methods do.
    updateCustomParameterSet();
}

void Animation::evaluatePoses(PoseSink sink, void* context) const
{
    const SkeletonFilter* filter = _pSceneObject ? _pSceneObject->getSkeletonFilter() : nullptr;
    // One pose object is reused for all nodes, so a sink that needs a pose after it returns has to
    // copy it.
    NodePose pose;
    for (uint32_t i = 0; i < _animatorNumber; ++i) {
        if (_ppAnimator && _ppAnimator[i]->getNode() && _ppAnimator[i]->getProperty()) {
            _ppAnimator[i]->evaluate(_currentFrame, _bSwapLR, filter, &pose);
            sink(_ppAnimator[i]->getNode(), pose, context);
        } else if (_ppPrimitiveAnimator && _ppPrimitiveAnimator[i]->getNode()
                   && _ppPrimitiveAnimator[i]->getPrimitive()) {
            _ppPrimitiveAnimator[i]->evaluate(_currentFrame, _bSwapLR, filter, &pose);
            sink(_ppPrimitiveAnimator[i]->getNode(), pose, context);
        }
    }
}

void Animation::updateCustomParameterSet()
{
    if (!_pCustomParameterSetMap)
        return;
    // Sets merely receive the frame here; no parameter is computed at this point.
    for (auto& entry : *_pCustomParameterSetMap)
        entry.second->_frame = _currentFrame;
}

void Animation::update()
{
    // The current frame is shown before it advances, so the first update after start shows the
    // start frame. A one-time play of 30 frames evaluates frame 29, is then stopped by updateState
    // and stays at 29.
    const float frame = _currentFrame;
    if (_state == kSTATE_PLAY)
        evaluate(frame);
    updateState();
    // Checked again because updateState may just have stopped the animation, whose frame must then
    // not advance.
    if (_state == kSTATE_PLAY)
        updateFrame();
}

void Animation::update(float frame)
{
    // For a caller that supplies the frames itself: no range rule, no advance and no stop at the
    // end, but the animation must be playing.
    if (_state != kSTATE_PLAY)
        return;
    _currentFrame = frame;
    evaluate(frame);
}

void Animation::updateFrame()
{
    if (_state != kSTATE_PLAY && _state != kSTATE_BLEND)
        return;
    const uint32_t now = _sSystem::getFrameTime();
    // A blending animation moves by a fixed step per call even when the update mode is timed.
    if (Environment::_updateMode != 0 && _state != kSTATE_BLEND) {
        // The unsigned difference still gives the time passed across a wrap of the millisecond
        // counter; a clock that went backwards (a difference of more than half the range)
        // counts as no time instead of a step of weeks.
        uint32_t elapsed = now - _lastTime;
        if (elapsed > 0x80000000u)
            elapsed = 0;
        // At 60 frames per second and speed 1, 16 ms advance the frame by 0.96; a negative speed
        // runs backwards.
        _currentFrame =
            float(elapsed) / 1000.0f * float(Environment::_framePerSecond) * _speed + _currentFrame;
    } else {
        _currentFrame = _currentFrame + _speed;
    }
    // Recorded in both modes, so that a change to timed updates does not count the time spent in
    // fixed steps.
    _lastTime = now;
    applyRangeRule();
}

void Animation::updateState()
{
    if (_playMode == kPLAY_MODE_ONCE) {
        const float end = includeEndFrame() ? _endFrame : _endFrame - 1.0f;
        // The second test ends a one-time play that runs backwards past its start.
        if (_currentFrame >= end || _currentFrame < _startFrame) {
            _state = kSTATE_STOP;
            removeFromPlaying();
        }
    }
    // Blending does not outlast this call: the animation becomes suspended and can be resumed by
    // restart. Either branch takes it out of the scene object's playing list, so a loop over that
    // list must expect entries to vanish during an update.
    if (_state == kSTATE_BLEND) {
        _state = kSTATE_SUSPEND;
        removeFromPlaying();
    }
}

} // namespace pelo
