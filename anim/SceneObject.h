#pragma once
// A scene object: the node trees of one scene database (one _sTree per skeleton, or for one given
// skeleton) on a scene manager, and the animations played on them. Animation databases are added
// as resources under ids below the resource-table size; each resource gets its animation, bound
// to the trees. Every frame update() plays the animations in the playing map in id order, mixes
// the animations handed to the blending, and updates the trees; addScene queues the trees'
// models on the scene manager.
//
// Constructor arguments beyond the manager, database and skeleton: culling switches the trees'
// frustum culling on; blendNumber is the room reserved for the blend list (it grows past it when
// more are entered); perBoneBlendNumber is the same for the per-bone blend entries. The
// scene object owns its trees and animations, not the databases (they stay registered while it
// lives), nor its skeleton filter. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "anim/Animation.h"

class _sSceneManager;
class _sTree;
namespace _sSerial {
class _sSceneDatabase;
}

namespace pelo {

class AnimDatabase;
class SkeletonFilter;

class SceneObject
{
public:
    // Every skeleton of the database.
    static constexpr uint32_t kALL_SKELETONS = 0xFFFFFFFFu;

    using PlayingMap = std::map<uint16_t, Animation*>;

    SceneObject(_sSceneManager* manager, _sSerial::_sSceneDatabase* database, bool culling,
                uint32_t skeletonIndex, uint32_t resourceTableSize, uint32_t blendNumber,
                uint32_t perBoneBlendNumber);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Destroys the animations, resources, name map and trees; the object is empty afterwards.
    void destroy();

    // ---- Resources ----
    // Adds database as resource id and builds its animation (by position, or by name; left-right
    // swapped when asked), replacing the resource held under id. Null, and nothing changed, for
    // a null database or an id at or above the resource-table size.
    Animation* addResource(AnimDatabase* database, unsigned long id, bool byName, bool swapLR);
    // The same with a matching table of one element per node record of database.
    Animation* addResourceWithTable(AnimDatabase* database,
                                    const Animation::MatchingTableElement* table, unsigned long id,
                                    bool swapLR);
    // Matching tables for the node records of database, from the three node searches; the names
    // point into the trees' nodes and stay valid while the trees do.
    std::vector<Animation::MatchingTableElement>
    createMatchingTable(const AnimDatabase* database) const;
    std::vector<Animation::MatchingTableElement>
    createMatchingTableByName(const AnimDatabase* database) const;
    std::vector<Animation::MatchingTableElement>
    createMatchingTableSwapLR(const AnimDatabase* database) const;

    Animation* getAnimation(unsigned long id) const;
    AnimDatabase* getResource(unsigned long id) const;
    // The animation of the resource whose database has that name; null when none.
    Animation* getAnimationByName(const char* name) const;
    uint32_t getResourceTableSize() const { return uint32_t(_resources.size()); }

    // ---- Playing map ----
    void addPlayingAnimation(Animation* animation);
    // The entry of id, or of the animation's id when id is 0.
    void removePlayingAnimation(Animation* animation, unsigned long id);
    const PlayingMap& getPlayingMap() const { return _playingMap; }

    // ---- Blending ----
    // Enters animation with its weight into this frame's blend list and puts it in the blend
    // state. The list is consumed by the next update(), so callers enter their blend every frame.
    void addAnimBlend(Animation* animation, float weight);
    // The per-bone form: the animation's pose enters the blend at one bone only (the node whose
    // id is bone, in every tree), with weight, beside what the whole-animation entries give that
    // node. The entries of one setting wait until endAnimBlendSettingPerBone closes it, so that
    // a half-made setting never mixes; an update mixes the closed entries and consumes them.
    // `extra` is kept with the entry; the mix does not read it.
    void addAnimBlend(Animation* animation, float weight, float extra, unsigned short bone);
    void endAnimBlendSettingPerBone();
    uint32_t getBlendNumber() const { return uint32_t(_blendList.size()); }
    // Per-bone entries closed and waiting for the update, and entered since the last close.
    uint32_t getPerBoneBlendNumber() const { return uint32_t(_perBoneClosed); }
    uint32_t getOpenPerBoneBlendNumber() const
    {
        return uint32_t(_perBoneList.size() - _perBoneClosed);
    }

    // ---- Per frame ----
    // Plays the playing animations in id order, then the blending, then updates the trees.
    void update();
    // Evaluates every playing animation at frame.
    void update(float frame);
    // For each playing animation in id order its frame step, then its end check.
    void updateAnimationState();
    // The trees' world matrices.
    void toWorldMatrix();
    // Queues the trees' models on the scene manager.
    void addScene();

    // ---- On every animation of the resource table, in id order ----
    void startAnimation(Animation::PLAY_MODE mode, float frame);
    void stopAnimation(float frame);
    // Resumes the suspended ones only.
    void restartAnimation();
    void suspendAnimation();
    void setAnimationSpeed(float speed);
    // Destroys every animation; the resources stay.
    void destroyAllAnimation();

    // ---- Copy ----
    // A new scene object on the same manager and database with copies of the trees and of the
    // animations, the copies that were playing entered in its playing map.
    SceneObject* clone() const;

    // ---- State read by the animations ----
    _sSceneManager* getSceneManager() const { return _pSceneManager; }
    _sSerial::_sSceneDatabase* getSceneDatabase() const { return _pSceneDatabase; }
    uint32_t getTreeNumber() const { return uint32_t(_trees.size()); }
    _sTree* getTree(uint32_t index) const
    {
        return index < _trees.size() ? _trees[index] : nullptr;
    }
    _sTree* const* getTreeTable() const { return _trees.data(); }
    const SkeletonFilter* getSkeletonFilter() const { return _pSkeletonFilter; }
    void setSkeletonFilter(const SkeletonFilter* filter) { _pSkeletonFilter = filter; }

    // The play range of the animations reaches _endFrame instead of _endFrame - 1.
    bool _bIncludeEndFrame = false;

private:
    struct Resource
    {
        AnimDatabase* database = nullptr;
        Animation* animation = nullptr;
    };
    struct BlendEntry
    {
        Animation* animation;
        float weight;
    };
    struct PerBoneEntry
    {
        Animation* animation;
        float weight;
        float extra;
        uint16_t bone;
    };

    SceneObject() = default;
    Animation* setResource(unsigned long id, AnimDatabase* database, Animation* animation);
    void destroyAnimation(Resource* resource);
    void runBlending();
    void removeBlendEntries(const Animation* animation);
    std::vector<Animation::MatchingTableElement> matchingTable(const AnimDatabase* database,
                                                               int search) const;

    _sSceneManager* _pSceneManager = nullptr;
    _sSerial::_sSceneDatabase* _pSceneDatabase = nullptr;
    std::vector<_sTree*> _trees;
    const SkeletonFilter* _pSkeletonFilter = nullptr;
    std::vector<Resource> _resources;
    std::map<std::string, uint16_t> _nameMap;
    PlayingMap _playingMap;
    std::vector<BlendEntry> _blendList;
    // The closed settings first (_perBoneClosed entries), then the open one.
    std::vector<PerBoneEntry> _perBoneList;
    size_t _perBoneClosed = 0;
    bool _bCulling = false;
};

} // namespace pelo
