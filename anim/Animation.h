#pragma once
// One animation database played on one scene object. Set-up binds the database's node entries
// (scene-node properties, or else the baked node records) to engine nodes of the scene object's
// trees, by position, by name with occurrence index, by matching table or left-right swapped,
// and makes one animator per bound entry, one camera animator per camera property and one
// custom parameter set per stored set. Playback keeps the state and play mode, moves the frame
// by frame or time steps inside the play range, and evaluates every animator at the frame.
//
// Counts are kept in 32 bits: the animator tables are sized from the full property and record
// counts of the database, never from their low 8 or 16 bits, so a database with more entries
// than those bits can name still binds every entry inside its table; only _frameNumber keeps
// the low 16 bits of the stored frame count. Main thread only; clone reads only the source and
// writes only the target and its new objects.
#include <cstdint>
#include <map>
#include <string>

class _sNode;
class _sSceneNode;

namespace pelo {

class AnimDatabase;
class SceneObject;
class SceneNodePropertyPrimitive;
class TransformAnimator;
class TransformAnimatorPrimitive;
class CameraAnimator;
class CustomParameterSet;
struct NodePose;

class Animation
{
public:
    enum PLAY_MODE : uint32_t {
        kPLAY_MODE_KEEP = 0, // start only: keep the current mode
        kPLAY_MODE_ONCE = 1, // held at the end, stopped by the next update
        kPLAY_MODE_LOOP = 2, // wraps to the other end of the range
    };
    enum STATE : uint8_t {
        kSTATE_STOP = 0,
        kSTATE_PLAY = 1,
        kSTATE_SUSPEND = 2,
        kSTATE_BLEND = 3, // driven by the scene object's blending; suspended by the next check
    };

    // One element per node record of the database (index = record index).
    struct MatchingTableElement
    {
        const char* name;   // the node to bind, or null to leave the record unbound
        uint32_t treeIndex; // the scene object's tree that holds it
    };

    using CustomParameterSetMap = std::map<std::string, CustomParameterSet*>;
    using AnimatorMap = std::map<const _sNode*, TransformAnimator*>;
    using PrimitiveAnimatorMap = std::map<const _sNode*, TransformAnimatorPrimitive*>;

    Animation(SceneObject* sceneObject, AnimDatabase* database, uint16_t id, bool byName,
              bool swapLR);
    Animation(SceneObject* sceneObject, AnimDatabase* database, uint16_t id,
              const MatchingTableElement* table, bool swapLR);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void initialize(SceneObject* sceneObject, AnimDatabase* database, uint16_t id, bool byName,
                    bool swapLR, const MatchingTableElement* table);

    // ---- Node searches (for matching tables); each writes the tree index (see the source) ----
    static _sNode* searchSceneNode(const SceneObject* sceneObject, unsigned long index,
                                   const SceneNodePropertyPrimitive* primitive,
                                   unsigned long* treeIndex);
    static _sNode* searchSceneNodeByName(const SceneObject* sceneObject,
                                         const SceneNodePropertyPrimitive* primitive,
                                         unsigned long* treeIndex);
    static _sNode* searchSceneNodeSwapLR(const SceneObject* sceneObject,
                                         const SceneNodePropertyPrimitive* primitive,
                                         unsigned long* treeIndex);
    // The n-th node named name counted over the trees in order; null when fewer exist.
    static _sNode* searchNodeByName(const SceneObject* sceneObject, const char* name,
                                    unsigned long n, unsigned long* treeIndex);
    // A name ending in "_R" becomes "_L" and the reverse (upper case only); others are copied
    // unchanged. out holds kSWAP_NAME_SIZE bytes; longer names are cut there.
    static void swapName(const char* name, char* out);
    enum : uint32_t { kSWAP_NAME_SIZE = 128 };

    // ---- Binding steps: each fills the table in use from slot 0 and returns the count ----
    uint32_t initializeTransformAnimator(bool byName);
    uint32_t initializeTransformAnimatorSwapLR();
    uint32_t initializeTransformAnimatorFromPrimitive(bool byName);
    uint32_t initializeTransformAnimatorSwapLRFromPrimitive();
    uint32_t initializeTransformAnimatorFromMatchingTable(const MatchingTableElement* table);
    uint32_t initializeCameraAnimator();

    // ---- Default pose ----
    void setDefaultData();
    void setDefaultData(_sNode* node);
    void setDefaultData(const char* name, unsigned long treeIndex);
    void setDefaultData(unsigned long nodeId, unsigned long treeIndex);

    // ---- Queries ----
    TransformAnimator* getAnimator(_sNode* node) const;
    TransformAnimatorPrimitive* getPrimitiveAnimator(_sNode* node) const;
    // The set of that stored name; null when none.
    CustomParameterSet* getCustomParameterSet(const std::string& name) const;
    // True when the animation drives at least one camera.
    bool isCameraAnimation() const { return _cameraAnimatorNumber != 0; }

    // ---- Copy ----
    // Makes target (storage of an animation, not constructed) a copy played on sceneObject.
    // Animations driven by properties are set up again on sceneObject with the same binding and
    // then take this one's playback state.
    void clone(Animation* target, SceneObject* sceneObject) const;

    // ---- Playback ----
    void start(PLAY_MODE mode, float frame);
    void stop(float frame);
    void suspend();
    void restart();
    void setCurrentFrame(float frame);
    void update();
    void update(float frame);
    void updateFrame();
    void updateState();
    void updateCustomParameterSet();

    // The pose each animator of the table in use gives its node at the current frame, for the
    // scene object's blending: fn(node, pose, context) once per animator in slot order.
    using PoseSink = void (*)(_sSceneNode* node, const NodePose& pose, void* context);
    void evaluatePoses(PoseSink sink, void* context) const;

    // ---- Fields ----
    float _currentFrame = 0.0f;
    float _speed = 1.0f;
    uint16_t _frameNumber = 0; // the low 16 bits of the database's frame count
    uint8_t _state = kSTATE_STOP;
    uint8_t _playMode = kPLAY_MODE_LOOP;
    AnimDatabase* _pDatabase = nullptr;
    SceneObject* _pSceneObject = nullptr;
    TransformAnimator** _ppAnimator = nullptr;
    TransformAnimatorPrimitive** _ppPrimitiveAnimator = nullptr;
    uint32_t _entryNumber = 0;
    uint32_t _animatorNumber = 0;
    // Slots of the table in use; more than _entryNumber when one property may bind once per
    // tree (positional and swapped property bindings).
    uint32_t _animatorCapacity = 0;
    CameraAnimator** _ppCameraAnimator = nullptr;
    uint32_t _cameraNumber = 0;
    uint32_t _cameraAnimatorNumber = 0;
    bool _bCameraEnable = true;
    bool _bOutOfRange = false;
    bool _bSwapLR = false;
    // The binding asked for at set-up, so that a copy of a property animation binds alike.
    bool _bByName = false;
    CustomParameterSetMap* _pCustomParameterSetMap = nullptr;
    uint32_t _lastTime = 0;
    float _startFrame = 0.0f;
    float _endFrame = 0.0f;
    AnimatorMap* _pAnimatorMap = nullptr;
    PrimitiveAnimatorMap* _pPrimitiveAnimatorMap = nullptr;
    uint16_t _id = 0;

private:
    Animation() = default;

    // initialize without the default pose.
    void setUp(SceneObject* sceneObject, AnimDatabase* database, uint16_t id, bool byName,
               bool swapLR, const MatchingTableElement* table);
    void release();
    void bindProperty(uint32_t index, _sSceneNode* node, bool swapped);
    void bindPrimitive(uint32_t index, _sSceneNode* node, bool plainOnly);
    void setRootDefault(_sSceneNode* root) const;
    void evaluate(float frame);
    void applyRangeRule();
    bool includeEndFrame() const;
    void removeFromPlaying();
    void addToPlaying();
    void copyPlaybackState(const Animation& source);
};

} // namespace pelo
