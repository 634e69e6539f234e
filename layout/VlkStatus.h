#pragma once
// The status records of a playing layout: the trunk's, each branch's and each leaf's, and the two
// small records the branch hands around (a textured-quad batch entry and a leaf's set-up). Every
// module receives the three status records and sees the runtime only through them, so their
// fields are plain public data named as the modules use them. Main thread only.
#include <cstdint>

#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/ZrMatrix.h"

class OvObject3D;
class OvTexture;
class VlkDataInst;
class VlkLightServer;
class VlkMomServer;
class _vlkBranch;
class _vlkLeaf;
class _vlkMomBase;
class _vlkSprite;
struct _vldBranchControl;
struct _vldLeafControl;

// kind 0 a timed trunk message, 1 a branch was made, 2 a batch of leaves was made, 3 a module's
// notice. `a` is pointer-wide: a node notice passes a matrix's address there; every other
// message passes its 32-bit value widened.
typedef void (*VlkMessageCallBack)(uint32_t kind, float time, intptr_t a, int32_t b);

// Kept inside the trunk; its address identifies the trunk to the modules (and to the text tables'
// per-trunk user data).
struct _vlkTrunkStatus
{
    ZrMatrix coordMatrix; // identity at construction
    VlkDataInst* dataInst = nullptr;
    VlkLightServer* lightServer = nullptr;
    VlkMomServer* momServer = nullptr; // the registry the leaves build their chains from
    OvObject3D* coordObject = nullptr;
    _vlkSprite* coordSprite = nullptr; // setting one of the two clears the other
    VlkMessageCallBack messageCallBack = nullptr;
    float baseStep = 0.0f;    // the step of modules whose record asks for a fixed step
    float frameStep = 0.0f;   // this frame's step, never negative
    uint32_t liveLeaves = 0;  // leaves made by the trunk's branches and not yet deleted
    uint32_t colorEnable = 0; // non-zero: leaves apply their colour at every draw
    OvColorReal color = {1.0f, 1.0f, 1.0f, 1.0f}; // copied into each leaf's colour every exec
    uint32_t multiplyMatrix = 0; // non-zero: leaves draw relative to the current matrix
    uint32_t diagnosticDraw = 0; // 0 or 1: modules may draw their debug pictures
    uint8_t cameraId = 0;        // index into the camera-to-scene-manager table

    _vlkTrunkStatus() { ZrMatrixInit(&coordMatrix); }
};

// One textured-quad leaf of a branch's batch this frame.
struct _vlkPrimitiveControl
{
    _vlkLeaf* leaf;
    float key; // squared distance from the camera when the leaf was drawn
};

struct _vlkBranchStatus
{
    // Bits of state.
    enum : uint32_t {
        kSTATE_OUT_SCREEN = 0x01,
        kSTATE_OUT_DISTANCE = 0x02,
        kSTATE_BASE_MATRIX = 0x04,    // a base matrix was given at construction
        kSTATE_MAKE_REPEAT = 0x08,    // repeated making allowed
        kSTATE_MOMLIST_CHANGE = 0x20, // a module-list change is pending
    };

    ZrMatrix coordMatrix;       // the parent matrix of the first-level leaves
    float time = 0.0f;          // branch clock
    int32_t repeatCount = 0;    // negative endless, else counting down from >= 2
    uint32_t keepAttribute = 0; // 0 or 1
    uint32_t attributeBit = 0;  // 0 or 1
    OvObject3D* coordObject = nullptr;
    _vlkSprite* coordSprite = nullptr;
    uint32_t primitiveCount = 0;    // textured-quad leaves this frame
    uint32_t primitiveCapacity = 0; // entries of primitiveList, a multiple of 32
    _vlkPrimitiveControl* primitiveList = nullptr;
    _vlkTrunkStatus* trunkStatus = nullptr;
    VlkDataInst* dataInst = nullptr;
    _vldBranchControl* branchData = nullptr; // the branch record in the native data
    _vlkBranch** branchTable = nullptr;      // the trunk's, one slot per branch record
    _vlkLeaf** leafTable = nullptr;          // one list head per leaf control
    uint32_t reserved = 0;                   // 0 at construction and restart; nothing reads it
    uint32_t state = 0;                      // kSTATE_*
    float startTimer = 0.0f;
    float* makeTimer = nullptr;    // one per leaf control
    uint32_t* madeFirst = nullptr; // one per leaf control
    uint32_t leafControlNum = 0;
    int32_t momlistLeafControl = 0; // of the pending module-list change
    int32_t momlistId = 0;
    int8_t* modelIndex = nullptr; // one per leaf control: choices for new leaves
    int8_t* textureIndex = nullptr;

    _vlkBranchStatus() { ZrMatrixInit(&coordMatrix); }
};

// The leaf's record of everything its modules read and write.
struct _vlkLeafStatus
{
    // Bits of flags.
    enum : uint16_t {
        kFLAG_LEAF_ATTRIBUTE = 0x01, // turned into attribute bit 23 at draw
        kFLAG_COLOR_CHANGED = 0x02,  // apply color at draw
        kFLAG_DETACHED = 0x04,       // the leaf stops following its parent coordinate
        kFLAG_RESERVED = 0x08,
        kFLAG_LOCAL_RATE = 0x10, // localTimeRate in use
    };
    // Bits of controlFlags.
    enum : uint16_t {
        kCONTROL_OUT_SCREEN = 0x01,
        kCONTROL_OUT_DISTANCE = 0x02,
        kCONTROL_SKIP_CLIP = 0x04,  // the leaf was made or restarted this frame
        kCONTROL_CHILD_MADE = 0x08, // the first child batch was made
    };
    // Leaf kinds.
    enum : uint32_t {
        kKIND_MODEL = 0,
        kKIND_FONT = 4,
        kKIND_CAMERA = 5,
        kKIND_PLAIN = 7,
        kKIND_QUAD = 8,
    };

    OvColorReal color = {1.0f, 1.0f, 1.0f, 1.0f};
    OvColorReal subColor = {0.0f, 0.0f, 0.0f, 0.0f};
    OvObject3D* object = nullptr; // model instance of a kind-0 leaf
    uint32_t motionFrame = 0;
    _vlkSprite* sprite = nullptr;
    uint32_t kind = 0;            // the control's kind, or "OSFT" for a bound font
    void* resource = nullptr;     // the control's resource list, or the font resource
    OvTexture* texture = nullptr; // own texture of a kind-8 leaf
    int32_t textureSurface = 0;
    float uvRect[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0, u1, v1
    int32_t reserved = -1;                      // nothing reads it
    float localTimeRate = 1.0f;
    int16_t makeCount = 0; // leaves of the batch this one was made in
    int16_t makeIndex = 0; // 0 .. makeCount - 1
    uint16_t flags = 0;    // kFLAG_*
    _vldLeafControl* leafControl = nullptr;
    _vlkLeaf* prev = nullptr;
    _vlkLeaf* next = nullptr;
    _vlkLeaf* parent = nullptr;
    _vlkLeaf* child = nullptr;
    float time = 0.0f;      // since the leaf was made
    float makeTimer = 0.0f; // towards the next batch of children
    uint32_t leafControlIndex = 0;
    _vlkTrunkStatus* trunkStatus = nullptr;
    _vlkBranchStatus* branchStatus = nullptr;
    VlkDataInst* dataInst = nullptr;
    float lifeTime = -1.0f;             // clock value at which the leaf finishes; -1 endless
    _vlkMomBase* momChain = nullptr;    // first module; each module's next links the rest
    ZrMatrix* mlsMatrix = nullptr;      // made on first use
    ZrMatrix* coordMatrixPtr = nullptr; // made on first use
    ZrMatrix* detachedMatrix = nullptr;
    int16_t momlistId = -1;    // -1: the control's first list
    uint16_t controlFlags = 0; // kCONTROL_*

    // The texture a module draws its leaf with: the sprite object's for a kind-4 leaf, the
    // leaf's own for kind 8, else null.
    OvTexture* GetTexturePtr() const;
};

// Batch data the branch hands to a new leaf.
struct _vlkLeafSetup
{
    uint32_t makeNum = 1;
    uint32_t makeIndex = 0;
    uint32_t leafControlIndex = 0;
    int8_t modelIndex = 0;
    int8_t textureIndex = 0;
};
