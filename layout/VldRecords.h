#pragma once
// Records of a layout's native data ("VLDA"), as they lie in the loaded chunk: fixed-width
// little-endian words, one static_assert per offset the runtime reads. Pointer fields are 32-bit
// offsets from the chunk's first byte (0 for null), reached only through ZrChunkRecord
// (layout/ZrChunk.h); words the runtime does not read keep their place as reserved fields.
//
// Each table is a count and a pointer to count pointer words, each of which points to a record:
//   trunk control -> branch controls -> leaf controls -> module lists -> modules -> parameters
#include <cstddef>
#include <cstdint>

// A timed message of a trunk.
struct _vldMessage
{
    float time;
    int32_t value[2];
};
static_assert(offsetof(_vldMessage, value) == 4);
static_assert(sizeof(_vldMessage) == 12);

// A trunk's control record (the body of a trunk block).
struct _vldTrunkControl
{
    uint32_t reserved0;
    uint32_t flags; // 0x01/0x02 screen test, 0x08/0x10 distance test, 0x20 debug, ...
    uint32_t reserved8;
    float xyRadius;    // screen test radius
    float farDistance; // squared distance limit; 0 or less: none
    float startDelay;
    float length; // negative: endless
    uint32_t messageNum;
    uint32_t messageTable; // -> messageNum pointers to _vldMessage, ordered by time
    uint32_t branchNum;
    uint32_t branchTable; // -> branchNum pointers to _vldBranchControl
};
static_assert(offsetof(_vldTrunkControl, flags) == 4);
static_assert(offsetof(_vldTrunkControl, xyRadius) == 12);
static_assert(offsetof(_vldTrunkControl, farDistance) == 16);
static_assert(offsetof(_vldTrunkControl, startDelay) == 20);
static_assert(offsetof(_vldTrunkControl, length) == 24);
static_assert(offsetof(_vldTrunkControl, messageNum) == 28);
static_assert(offsetof(_vldTrunkControl, messageTable) == 32);
static_assert(offsetof(_vldTrunkControl, branchNum) == 36);
static_assert(offsetof(_vldTrunkControl, branchTable) == 40);
static_assert(sizeof(_vldTrunkControl) == 44);

// What a branch does with a target branch when it ends.
struct _vldChainEntry
{
    uint32_t flags;        // 0x01 restart a living target, 0x02 hand over the matrix
    uint32_t keepRotation; // 0: the handed matrix keeps only its translation
    int32_t target;        // branch index
};
static_assert(offsetof(_vldChainEntry, keepRotation) == 4);
static_assert(offsetof(_vldChainEntry, target) == 8);
static_assert(sizeof(_vldChainEntry) == 12);

// A branch's control record.
struct _vldBranchControl
{
    uint32_t flags; // 0x01 starts with the trunk, 0x20 notify, 0x100 hierarchical, ...
    int32_t branchId;
    float radius;      // screen test sphere
    float farDistance; // squared; > 0 switches the test on
    float start;
    float end;              // < 0 endless
    int32_t coordinateMode; // 0 none, 2 another branch's top leaf, else a trunk model node
    int32_t coordinateBranch;
    int32_t nodeIndex;
    uint32_t keepNodeRotation;
    int32_t message[2];
    uint32_t chainNum;
    uint32_t chainTable; // -> chainNum pointers to _vldChainEntry
    int32_t sortGroup;
    int32_t repeatCount; // negative: endless; 0 and 1: once
    uint32_t leafNum;
    uint32_t leafTable; // -> leafNum pointers to _vldLeafControl
};
static_assert(offsetof(_vldBranchControl, branchId) == 4);
static_assert(offsetof(_vldBranchControl, radius) == 8);
static_assert(offsetof(_vldBranchControl, farDistance) == 12);
static_assert(offsetof(_vldBranchControl, start) == 16);
static_assert(offsetof(_vldBranchControl, end) == 20);
static_assert(offsetof(_vldBranchControl, coordinateMode) == 24);
static_assert(offsetof(_vldBranchControl, coordinateBranch) == 28);
static_assert(offsetof(_vldBranchControl, nodeIndex) == 32);
static_assert(offsetof(_vldBranchControl, keepNodeRotation) == 36);
static_assert(offsetof(_vldBranchControl, message) == 40);
static_assert(offsetof(_vldBranchControl, chainNum) == 48);
static_assert(offsetof(_vldBranchControl, chainTable) == 52);
static_assert(offsetof(_vldBranchControl, sortGroup) == 56);
static_assert(offsetof(_vldBranchControl, repeatCount) == 60);
static_assert(offsetof(_vldBranchControl, leafNum) == 64);
static_assert(offsetof(_vldBranchControl, leafTable) == 68);
static_assert(sizeof(_vldBranchControl) == 72);

// A resource reference of a leaf control's lists: an index into the data instance's resource
// slots, -1 for none.
struct _vldResourceRef
{
    int32_t index;
};
static_assert(sizeof(_vldResourceRef) == 4);

// Resource lists of a leaf control, in the order the resource check walks them.
enum VldResourceList : uint32_t {
    VLD_RESOURCE_LIST_A,
    VLD_RESOURCE_LIST_B,
    VLD_RESOURCE_LIST_C,
    VLD_RESOURCE_LIST_D,
    VLD_RESOURCE_LIST_NUM
};

struct _vldResourceList
{
    uint32_t num;
    uint32_t table; // -> num pointers to _vldResourceRef
};
static_assert(sizeof(_vldResourceList) == 8);

// A leaf's control record.
struct _vldLeafControl
{
    uint32_t flags; // 0x01 message, 0x02 no own drawing, ..., 0x100 blend, 0x200 hang
    int32_t leafId;
    uint32_t keepRotation;
    float lifeMin; // < 0 endless
    float lifeMax; // < 0 exactly the minimum
    float start;
    uint32_t reserved18;
    float interval;
    float limit;       // < 0 no limit
    float probability; // near band, percent
    float nearMin;
    float nearMax;
    float nearDistance; // squared
    float farDistance;  // squared
    float farProbability;
    float farMin;
    float farMax;
    int32_t message[2];
    float screenRadius;
    float nearClip; // squared; > 0 on
    float farClip;  // squared; > 0 on
    uint32_t blendMode;
    uint32_t childCoordinateMode;
    uint32_t childKeepRotation;
    int32_t childNodeIndex;
    uint32_t target;   // leaf control index whose model new leaves hang on
    uint32_t drawMode; // 0 normal, 1 volume, 2 volume effector
    float quad[4];     // left, bottom, right, top
    uint32_t kind;     // 0 to 9
    _vldResourceList list[VLD_RESOURCE_LIST_NUM];
    uint32_t attributeFlags; // ORed into the attribute flags at draw
    uint32_t reservedA8[3];
    uint32_t momListNum;
    uint32_t momListTable; // -> momListNum pointers to _vldMomList
};
static_assert(offsetof(_vldLeafControl, leafId) == 4);
static_assert(offsetof(_vldLeafControl, keepRotation) == 8);
static_assert(offsetof(_vldLeafControl, lifeMin) == 12);
static_assert(offsetof(_vldLeafControl, lifeMax) == 16);
static_assert(offsetof(_vldLeafControl, start) == 0x14);
static_assert(offsetof(_vldLeafControl, interval) == 0x1C);
static_assert(offsetof(_vldLeafControl, limit) == 0x20);
static_assert(offsetof(_vldLeafControl, probability) == 0x24);
static_assert(offsetof(_vldLeafControl, nearMin) == 0x28);
static_assert(offsetof(_vldLeafControl, nearMax) == 0x2C);
static_assert(offsetof(_vldLeafControl, nearDistance) == 0x30);
static_assert(offsetof(_vldLeafControl, farDistance) == 0x34);
static_assert(offsetof(_vldLeafControl, farProbability) == 0x38);
static_assert(offsetof(_vldLeafControl, farMin) == 0x3C);
static_assert(offsetof(_vldLeafControl, farMax) == 0x40);
static_assert(offsetof(_vldLeafControl, message) == 0x44);
static_assert(offsetof(_vldLeafControl, screenRadius) == 0x4C);
static_assert(offsetof(_vldLeafControl, nearClip) == 0x50);
static_assert(offsetof(_vldLeafControl, farClip) == 0x54);
static_assert(offsetof(_vldLeafControl, blendMode) == 0x58);
static_assert(offsetof(_vldLeafControl, childCoordinateMode) == 0x5C);
static_assert(offsetof(_vldLeafControl, childKeepRotation) == 0x60);
static_assert(offsetof(_vldLeafControl, childNodeIndex) == 0x64);
static_assert(offsetof(_vldLeafControl, target) == 0x68);
static_assert(offsetof(_vldLeafControl, drawMode) == 0x6C);
static_assert(offsetof(_vldLeafControl, quad) == 0x70);
static_assert(offsetof(_vldLeafControl, kind) == 128);
static_assert(offsetof(_vldLeafControl, list) == 132);
static_assert(offsetof(_vldLeafControl, list) + 1 * sizeof(_vldResourceList) == 140);
static_assert(offsetof(_vldLeafControl, list) + 2 * sizeof(_vldResourceList) == 148);
static_assert(offsetof(_vldLeafControl, list) + 3 * sizeof(_vldResourceList) == 156);
static_assert(offsetof(_vldLeafControl, attributeFlags) == 0xA4);
static_assert(offsetof(_vldLeafControl, momListNum) == 180);
static_assert(offsetof(_vldLeafControl, momListTable) == 184);
static_assert(sizeof(_vldLeafControl) == 188);

// One module list of a leaf.
struct _vldMomList
{
    uint32_t reserved0;
    int32_t listId;
    uint32_t matrixMode;   // 0 none, non-zero a module-list matrix, 2 also the model node's
    uint32_t keepRotation; // 0 resets the matrix's rotation part
    int32_t nodeIndex;
    uint32_t momNum;
    uint32_t momTable; // -> momNum pointers to _vldMom
};
static_assert(offsetof(_vldMomList, listId) == 4);
static_assert(offsetof(_vldMomList, matrixMode) == 8);
static_assert(offsetof(_vldMomList, keepRotation) == 12);
static_assert(offsetof(_vldMomList, nodeIndex) == 16);
static_assert(offsetof(_vldMomList, momNum) == 20);
static_assert(offsetof(_vldMomList, momTable) == 24);
static_assert(sizeof(_vldMomList) == 28);

// Module record flag bits.
constexpr uint32_t VLD_MOM_AFTER_CALLS = 0x01;
constexpr uint32_t VLD_MOM_KEEP_AFFECTION = 0x02;
constexpr uint32_t VLD_MOM_FIXED_STEP = 0x04;
constexpr uint32_t VLD_MOM_DEBUG = 0x08;

// One module's data record.
struct _vldMom
{
    uint32_t flags;  // VLD_MOM_*
    uint32_t typeId; // key of the module registry
    int32_t controlId;
    float start;       // calling window, local time
    float end;         // negative: endless
    uint32_t paramNum; // 32-bit words of the parameter block
    uint32_t param;    // -> the parameter block (_vldMomParam), paramNum words
};
static_assert(offsetof(_vldMom, typeId) == 4);
static_assert(offsetof(_vldMom, controlId) == 8);
static_assert(offsetof(_vldMom, start) == 12);
static_assert(offsetof(_vldMom, end) == 16);
static_assert(offsetof(_vldMom, paramNum) == 20);
static_assert(offsetof(_vldMom, param) == 24);
static_assert(sizeof(_vldMom) == 28);

// A module's parameter block: its layout is the module's own. It is read as paramNum native
// 32-bit words through ZrChunkRecord<uint32_t>(chunk, mom->param, mom->paramNum).
struct _vldMomParam;
