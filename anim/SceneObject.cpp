/*
 * Holds the skeleton trees of one scene object and the animations that pose them, and drives both
 * once per frame. Animations sit in a table by id, with a name map beside it; the playing map and
 * the two blend lists point at animations without owning them, so destroying one must clear its
 * entries there first. A frame steps the playing animations, then mixes the blended ones into the
 * nodes, then updates the trees. Blend entries serve one frame and have to be added again for the
 * next.
 */
#include "anim/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "anim/AnimDatabase.h"
#include "anim/TransformAnimator.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"

namespace pelo {

namespace {

// The searches a matching table can be filled with.
enum SEARCH { kSEARCH_POSITION, kSEARCH_NAME, kSEARCH_SWAP_LR };

// A new animation in storage of its own, as the copy needs it (Animation::clone constructs in
// place).
Animation* allocateAnimation()
{
    // Raw memory: until Animation::clone has constructed an object here, it must not be used or
    // deleted as an Animation.
    return static_cast<Animation*>(::operator new(sizeof(Animation)));
}

} // namespace

SceneObject::SceneObject(_sSceneManager* manager, _sSerial::_sSceneDatabase* database, bool culling,
                         uint32_t skeletonIndex, uint32_t resourceTableSize, uint32_t blendNumber,
                         uint32_t perBoneBlendNumber)
    : _pSceneManager(manager), _pSceneDatabase(database), _resources(resourceTableSize),
      _bCulling(culling)
{
    _blendList.reserve(blendNumber);
    _perBoneList.reserve(perBoneBlendNumber);
    // Without a database the object has no trees, but its resource table already has its size and
    // can take animations.
    if (!database)
        return;
    const int skeletons = database->skeleton.getSize();
    for (int i = 0; i < skeletons; ++i) {
        // An index beyond the skeletons builds no tree. Tree numbers count the trees built, not
        // the skeletons: with skeletonIndex 2 the single tree is tree 0.
        if (skeletonIndex != kALL_SKELETONS && uint32_t(i) != skeletonIndex)
            continue;
        auto* tree = new _sTree;
        tree->initialize(manager, database, database->skeleton[i]);
        tree->setEnableCulling(culling);
        _trees.push_back(tree);
    }
}

SceneObject::~SceneObject()
{
    destroy();
}

void SceneObject::destroy()
{
    // The animations go while the trees they pose still exist. Everything is left empty, so the
    // destructor can follow an explicit call; the resource table has no slots afterwards, and
    // addResource then returns null.
    destroyAllAnimation();
    _resources.clear();
    _nameMap.clear();
    _blendList.clear();
    _perBoneList.clear();
    _perBoneClosed = 0;
    for (_sTree* tree : _trees) {
        tree->destroy();
        delete tree;
    }
    _trees.clear();
}

// ---- Resources ----

void SceneObject::destroyAnimation(Resource* resource)
{
    Animation* animation = resource->animation;
    if (!animation)
        return;
    // Id 0 asks for removal by pointer, so a different animation playing under the same id stays
    // in the map.
    removePlayingAnimation(animation, 0);
    // The blend lists hold plain pointers, which the next runBlending would follow into the
    // deleted animation.
    removeBlendEntries(animation);
    delete animation;
    // The slot keeps its database and its name entry; a lookup by name then reaches the slot and
    // gives null.
    resource->animation = nullptr;
}

Animation* SceneObject::setResource(unsigned long id, AnimDatabase* database, Animation* animation)
{
    Resource& resource = _resources[id];
    // The old entry is sought by id, not by name, because the name may belong to another slot. A
    // slot has at most one entry, so the search can stop at the first.
    if (resource.database)
        for (auto it = _nameMap.begin(); it != _nameMap.end(); ++it)
            if (it->second == id) {
                _nameMap.erase(it);
                break;
            }
    resource.database = database;
    resource.animation = animation;
    // emplace does not replace: of two databases with one name, the one added first keeps it.
    // Added at id 5 and then at id 3, the name leads to 5.
    _nameMap.emplace(database->getName(), uint16_t(id));
    return animation;
}

// Fills slot id with a new animation, owned by this object. On a null return the slot is left as
// it was.
Animation* SceneObject::addResource(AnimDatabase* database, unsigned long id, bool byName,
                                    bool swapLR)
{
    // Ids are 16-bit keys of the playing map, and index the table.
    if (!database || id >= _resources.size() || id > 0xFFFF)
        return nullptr;
    // The old animation goes before the new one is made, so that nothing of it (its playing
    // entry, its blend entry) outlives it.
    destroyAnimation(&_resources[id]);
    return setResource(id, database, new Animation(this, database, uint16_t(id), byName, swapLR));
}

Animation* SceneObject::addResourceWithTable(AnimDatabase* database,
                                             const Animation::MatchingTableElement* table,
                                             unsigned long id, bool swapLR)
{
    if (!database || id >= _resources.size() || id > 0xFFFF)
        return nullptr;
    // The same order as in addResource: the old animation has left the playing map and blend lists
    // before its successor is constructed.
    destroyAnimation(&_resources[id]);
    return setResource(id, database, new Animation(this, database, uint16_t(id), table, swapLR));
}

std::vector<Animation::MatchingTableElement>
SceneObject::matchingTable(const AnimDatabase* database, int search) const
{
    std::vector<Animation::MatchingTableElement> table;
    if (!database)
        return table;
    const int records = database->_sceneNodePrimitiveVector.getSize();
    // Every record adds one element, bound or not, so element j of the table belongs to record j.
    for (int j = 0; j < records; ++j) {
        const SceneNodePropertyPrimitive* record = &database->_sceneNodePrimitiveVector[j];
        unsigned long tree = 0;
        _sNode* node = nullptr;
        if (search == kSEARCH_POSITION)
            node = Animation::searchSceneNode(this, unsigned(j), record, &tree);
        else if (search == kSEARCH_NAME)
            node = Animation::searchSceneNodeByName(this, record, &tree);
        else
            node = Animation::searchSceneNodeSwapLR(this, record, &tree);
        // The table binds by unique name within the tree: a node sharing its name with another
        // in that tree would not be found again, so it is left unbound here already.
        const char* name = node ? node->name.getText() : nullptr;
        // If two nodes of a tree are called "hand", getNodeByName gives one of them; a record
        // matched to the other gets a null name.
        if (node && getTree(uint32_t(tree))->getNodeByName(name) != node)
            name = nullptr;
        table.push_back({name, uint32_t(tree)});
    }
    return table;
}

std::vector<Animation::MatchingTableElement>
SceneObject::createMatchingTable(const AnimDatabase* database) const
{
    return matchingTable(database, kSEARCH_POSITION);
}

std::vector<Animation::MatchingTableElement>
SceneObject::createMatchingTableByName(const AnimDatabase* database) const
{
    return matchingTable(database, kSEARCH_NAME);
}

std::vector<Animation::MatchingTableElement>
SceneObject::createMatchingTableSwapLR(const AnimDatabase* database) const
{
    return matchingTable(database, kSEARCH_SWAP_LR);
}

Animation* SceneObject::getAnimation(unsigned long id) const
{
    return id < _resources.size() ? _resources[id].animation : nullptr;
}

AnimDatabase* SceneObject::getResource(unsigned long id) const
{
    return id < _resources.size() ? _resources[id].database : nullptr;
}

Animation* SceneObject::getAnimationByName(const char* name) const
{
    if (!name)
        return nullptr;
    const auto found = _nameMap.find(name);
    // Going through getAnimation repeats the range check and gives null for a slot whose animation
    // was destroyed.
    return found == _nameMap.end() ? nullptr : getAnimation(found->second);
}

// ---- Playing map ----

void SceneObject::addPlayingAnimation(Animation* animation)
{
    if (!animation)
        return;
    // One animation plays per id: adding the same one again changes nothing, and another with that
    // id takes its place.
    _playingMap[animation->_id] = animation;
}

void SceneObject::removePlayingAnimation(Animation* animation, unsigned long id)
{
    // Since 0 selects removal by pointer, an animation whose own id is 0 can be removed only that
    // way.
    if (id == 0) {
        // By the animation's own id, and only its own entry: an animation that another of the
        // same id replaced must not take that one out of the map when it stops.
        if (!animation)
            return;
        const auto found = _playingMap.find(animation->_id);
        if (found != _playingMap.end() && found->second == animation)
            _playingMap.erase(found);
        return;
    }
    // With an id given, the entry goes whatever animation it holds; the pointer is not looked at.
    _playingMap.erase(uint16_t(id));
}

// ---- Blending ----

void SceneObject::addAnimBlend(Animation* animation, float weight)
{
    if (!animation)
        return;
    // Weights are taken as they come and are not expected to add up to 1; runBlending drops the
    // useless ones and divides by the total.
    _blendList.push_back({animation, weight});
    animation->_state = Animation::kSTATE_BLEND;
}

void SceneObject::addAnimBlend(Animation* animation, float weight, float extra,
                               unsigned short bone)
{
    if (!animation)
        return;
    // The entry is open at first and takes no part in blending until endAnimBlendSettingPerBone
    // closes it.
    _perBoneList.push_back({animation, weight, extra, bone});
    animation->_state = Animation::kSTATE_BLEND;
}

void SceneObject::endAnimBlendSettingPerBone()
{
    // Closes all entries added so far. With 3 closed and 2 added later, the next blend uses the
    // first 3 and keeps the 2.
    _perBoneClosed = _perBoneList.size();
}

void SceneObject::removeBlendEntries(const Animation* animation)
{
    std::erase_if(_blendList, [animation](const BlendEntry& e) { return e.animation == animation; });
    // The closed entries stay ahead of the open ones.
    size_t kept = 0;
    size_t closed = 0;
    // Compacts in place, which works because kept never passes i. Removing A from A, B, A, B with
    // 3 closed leaves B, B with 1 closed.
    for (size_t i = 0; i < _perBoneList.size(); ++i) {
        if (_perBoneList[i].animation == animation)
            continue;
        if (i < _perBoneClosed)
            ++closed;
        _perBoneList[kept++] = _perBoneList[i];
    }
    _perBoneList.resize(kept);
    _perBoneClosed = closed;
}

namespace {

// The weighted sums of the poses one node receives from the blended animations.
struct BlendSum
{
    _sSerial::_sVector3d t{0.0f, 0.0f, 0.0f};
    // All zeros, not the unit quaternion: it is a sum, and its dot product with the first rotation
    // is 0, which puts that rotation on the positive side.
    _sSerial::_sQuaternion q{0.0f, 0.0f, 0.0f, 0.0f};
    _sSerial::_sVector3d s{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
};

// What one animation gives the mix: a weight at every node, and weights at single bones.
struct BlendContext
{
    // Both pointers lead to locals of runBlending, so a context is good just for the evaluatePoses
    // call it is passed to.
    std::map<_sSceneNode*, BlendSum>* sums;
    float whole;
    const std::vector<std::pair<uint16_t, float>>* bones;
};

// Called back by evaluatePoses for a node and its pose; adds the pose to the node's sum, weighted
// by what the animation gives that node.
void addPose(_sSceneNode* node, const NodePose& pose, void* context)
{
    auto* blend = static_cast<BlendContext*>(context);
    // Bone weights come on top of the whole weight: with 0.5 overall and 0.25 for bone 7, node 7
    // gets 0.75 and the others 0.5. With bone weights alone, the other nodes get 0 and are left
    // out.
    float w = blend->whole;
    for (const auto& [bone, weight] : *blend->bones)
        if (node->getID() == bone)
            w += weight;
    // Written so that NaN returns too. It stands before the map access, so a node enters sums only
    // with a positive weight, which the division in runBlending relies on.
    if (!(w > 0.0f))
        return;
    BlendSum& sum = (*blend->sums)[node];
    // Rotations are summed on the side of the first one received: q and -q are one rotation,
    // and a sum across the sides would cancel.
    const float side = sum.q.dot(pose.q) < 0.0f ? -w : w;
    sum.t += pose.t * w;
    sum.s += pose.s * w;
    sum.q = {sum.q.x + pose.q.x * side, sum.q.y + pose.q.y * side, sum.q.z + pose.q.z * side,
             sum.q.w + pose.q.w * side};
    sum.weight += w;
}

} // namespace

void SceneObject::runBlending()
{
    // Open per-bone entries alone do not start a blend; they stay for a later frame.
    if (_blendList.empty() && _perBoneClosed == 0)
        return;
    // Each blended animation is evaluated and steps once, however many entries name it.
    std::vector<Animation*> animations;
    const auto note = [&animations](Animation* a) {
        if (std::find(animations.begin(), animations.end(), a) == animations.end())
            animations.push_back(a);
    };
    for (const BlendEntry& entry : _blendList)
        note(entry.animation);
    for (size_t i = 0; i < _perBoneClosed; ++i)
        note(_perBoneList[i].animation);

    std::map<_sSceneNode*, BlendSum> sums;
    std::vector<std::pair<uint16_t, float>> bones;
    for (Animation* animation : animations) {
        // A weight of 0 or less (or NaN) adds nothing; the animation still moves on.
        float whole = 0.0f;
        // Several entries for one animation add up: 0.3 and 0.2 make 0.5, while a further -0.1 is
        // ignored, not subtracted.
        for (const BlendEntry& entry : _blendList)
            if (entry.animation == animation && entry.weight > 0.0f)
                whole += entry.weight;
        bones.clear();
        for (size_t i = 0; i < _perBoneClosed; ++i) {
            const PerBoneEntry& entry = _perBoneList[i];
            if (entry.animation == animation && entry.weight > 0.0f)
                bones.emplace_back(entry.bone, entry.weight);
        }
        if (whole > 0.0f || !bones.empty()) {
            BlendContext context{&sums, whole, &bones};
            animation->evaluatePoses(addPose, &context);
            animation->updateCustomParameterSet();
        }
        // Stepped after the evaluation, so the mix shows the frame the animation stood at before
        // this update.
        animation->updateFrame();
    }
    for (auto& [node, sum] : sums) {
        NodePose pose;
        // Dividing by the weights received at this node makes them relative: 1 and 3 count as a
        // quarter and three quarters, and a lone 0.2 gives the full pose.
        const float inverse = 1.0f / sum.weight;
        pose.t = sum.t * inverse;
        pose.s = sum.s * inverse;
        // The rotation sum is not divided by the weight, since scaling it to unit length does the
        // same job. Opposing rotations can cancel to length 0, which would divide by zero, hence
        // the unit quaternion.
        const float length = std::sqrt(sum.q.dot(sum.q));
        pose.q = length > 0.0f ? _sSerial::_sQuaternion{sum.q.x / length, sum.q.y / length,
                                                        sum.q.z / length, sum.q.w / length}
                               : _sSerial::_sQuaternion::unit;
        // Written once per node, after all animations have been summed; nodes that received no
        // weight keep their transform.
        writePose(node, pose);
    }
    _blendList.clear();
    // Entries still open move to the front and wait for the next closing call.
    _perBoneList.erase(_perBoneList.begin(), _perBoneList.begin() + long(_perBoneClosed));
    _perBoneClosed = 0;
}

// ---- Per frame ----

void SceneObject::update()
{
    // Background database loads register on the main thread; this is its per-frame chance.
    AnimDatabase::collectLoads();
    for (auto it = _playingMap.begin(); it != _playingMap.end();) {
        Animation* animation = it->second;
        // The call may take its own entry out of the map.
        ++it;
        // The iterator already stands on the following entry, so the call must not take that one
        // out of the map.
        animation->update();
    }
    // After the playing animations, so the blend has the last word on nodes both write, and before
    // the trees, so that they update from the finished poses.
    runBlending();
    for (_sTree* tree : _trees)
        tree->update();
}

void SceneObject::update(float frame)
{
    // Sets the playing animations to a given frame and nothing more: blend entries stay queued,
    // and the trees are not updated.
    for (auto it = _playingMap.begin(); it != _playingMap.end();) {
        Animation* animation = it->second;
        ++it;
        animation->update(frame);
    }
}

void SceneObject::updateAnimationState()
{
    for (auto it = _playingMap.begin(); it != _playingMap.end();) {
        Animation* animation = it->second;
        ++it;
        animation->updateFrame();
        animation->updateState();
    }
}

void SceneObject::toWorldMatrix()
{
    for (_sTree* tree : _trees)
        tree->updateWorldMatrix();
}

void SceneObject::addScene()
{
    for (_sTree* tree : _trees)
        tree->addScene(_pSceneManager);
}

// ---- Bulk operations ----

void SceneObject::startAnimation(Animation::PLAY_MODE mode, float frame)
{
    // Walks the resource table, not the playing map, so it reaches animations that are not
    // playing, and changes to that map do not disturb the loop.
    for (Resource& resource : _resources)
        if (resource.animation)
            resource.animation->start(mode, frame);
}

void SceneObject::stopAnimation(float frame)
{
    for (Resource& resource : _resources)
        if (resource.animation)
            resource.animation->stop(frame);
}

void SceneObject::restartAnimation()
{
    for (Resource& resource : _resources)
        if (resource.animation)
            resource.animation->restart();
}

void SceneObject::suspendAnimation()
{
    for (Resource& resource : _resources)
        if (resource.animation)
            resource.animation->suspend();
}

void SceneObject::setAnimationSpeed(float speed)
{
    for (Resource& resource : _resources)
        if (resource.animation)
            resource.animation->_speed = speed;
}

void SceneObject::destroyAllAnimation()
{
    for (Resource& resource : _resources)
        destroyAnimation(&resource);
    // destroyAnimation has already removed the entries of this object's own animations; this drops
    // whatever else was added.
    _playingMap.clear();
    _blendList.clear();
    _perBoneList.clear();
    _perBoneClosed = 0;
}

// ---- Copy ----

SceneObject* SceneObject::clone() const
{
    auto* copy = new SceneObject;
    copy->_pSceneManager = _pSceneManager;
    copy->_pSceneDatabase = _pSceneDatabase;
    copy->_pSkeletonFilter = _pSkeletonFilter;
    copy->_bIncludeEndFrame = _bIncludeEndFrame;
    copy->_bCulling = _bCulling;
    // Capacity is carried over, but not the pending entries, which point at the source's
    // animations.
    copy->_blendList.reserve(_blendList.capacity());
    copy->_perBoneList.reserve(_perBoneList.capacity());
    // The names lead to ids, not pointers, so the map holds for the copy as it stands.
    copy->_nameMap = _nameMap;
    // The trees are copied first, so the copy already has its nodes when Animation::clone is
    // handed it.
    for (const _sTree* tree : _trees) {
        auto* made = new _sTree;
        tree->clone(made);
        made->setEnableCulling(tree->isEnableCulling());
        made->mRootMatrix = tree->mRootMatrix;
        copy->_trees.push_back(made);
    }
    copy->_resources.resize(_resources.size());
    for (size_t id = 0; id < _resources.size(); ++id) {
        const Resource& resource = _resources[id];
        // The database is shared with the source; the animation below is a separate one.
        copy->_resources[id].database = resource.database;
        if (!resource.animation)
            continue;
        Animation* animation = allocateAnimation();
        resource.animation->clone(animation, copy);
        copy->_resources[id].animation = animation;
        // The playing map holds pointers, so it is rebuilt from the new animations. One in the
        // blend state is not entered and needs its own addAnimBlend on the copy.
        if (animation->_state == Animation::kSTATE_PLAY)
            copy->addPlayingAnimation(animation);
    }
    return copy;
}

} // namespace pelo
