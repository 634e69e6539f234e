#pragma once
// A draw packet: one queued piece of a scene manager's pass (a run of a model's shapes, an
// immediate primitive or a callback) with the 64-bit key the pass is sorted by. Packets come from
// one pool shared by every manager; the pool is rewound once per frame after the draw phase, so a
// packet is never given back on its own. Main thread only.
//
// Key layout, from the most significant bit:
//   63-60 kind = 3 x layer + pass (pass 0 opaque, 1 punch-through, 2 transparent; layer 0 holds
//         3D models and primitives, layer 1 the 2D primitives)
//   59-44 sort group
//   43-0  transparent kinds: bits 43-17 (1 - d) x 2^27, bits 16-0 state id
//         other kinds:       bits 43-27 state id, bits 26-0 d x 2^27
// with d the normalised depth, clamped so that both depth fields fit 27 bits.
#include <cstdint>

class _sModel;
class _sAttribute;

struct scenePacket
{
    enum : uint32_t { kTYPE_MODEL = 1, kTYPE_CALLBACK = 2, kTYPE_PRIMITIVE = 3 };
    // Shared by all managers together for one frame.
    enum : uint32_t { kPOOL_PACKETS = 4096 };

    typedef void (*CallbackProc)(void* data);

    uint32_t type;
    uint64_t key;
    uint16_t ignore; // 0 when queued; a non-zero packet is skipped when the list is executed

    // Each payload has a field of its own rather than sharing storage by type: pointers are 64-bit
    // here and a reader of the wrong kind then sees a null, never a reinterpreted value.
    _sModel* pModel;          // model packet
    uint16_t usFirstShape;    // model packet: first shape index of the run
    uint16_t usShapeCount;    // model packet: shapes in the run
    CallbackProc pCallback;   // callback packet
    void* pCallbackData;      // callback packet: the user data
    void* pVertexData;        // primitive packet: vertices in the primitive work buffer
    _sAttribute* pAttribute;  // primitive packet: the frame's copy of its attribute
    uint16_t usPrimitiveType; // primitive packet: _sSceneState::PRIMITIVE_TYPE
    uint32_t ulVertexCount;   // primitive packet: not narrowed, a large list keeps all its vertices
    float fDepth;             // model and primitive packets: the normalised depth of the key

    static scenePacket packet_list[kPOOL_PACKETS];
    // The next packet to hand out; packet_list + kPOOL_PACKETS once the pool is used up.
    static scenePacket* pPacketData;

    // The next pool packet, cleared; null when the pool is used up for this frame.
    static scenePacket* take();
    // Hands the pool out from its first packet again (_sScene::initializePacket).
    static void rewind();
    // Packets handed out since the last rewind.
    static uint32_t getUsedNumber();
};

// Sorts list[lower..upper] (inclusive) ascending by unsigned key, stable: packets with equal keys
// keep their order in the list, which is their queueing order, so a frame draws them the same way
// whatever else it queued. Nothing when upper <= lower or lower is negative. Main thread only, as
// the pool: the merges go through one static buffer, nothing is allocated.
void QuickSort(scenePacket** list, int32_t lower, int32_t upper);
