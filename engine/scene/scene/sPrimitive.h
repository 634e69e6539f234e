#pragma once
// Immediate primitives: vertex lists made up by code each frame (lines, sprites, particles, text
// quads, billboards). Their vertices take room in one engine-wide work buffer, handed out strictly
// in order and recycled all at once by reset after the frame's draw phase; each queued primitive
// gets a copy of its render attribute in a second buffer of the same lifetime. The static drawing
// operations build and queue a primitive in one call from the current-state variables. Main
// thread only; all state is static and unsynchronised.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sAttribute.h"

class _sCamera;
class _sSceneManager;
namespace _sSerial {
class _sTexture;

// A camera-facing quad: centre, then its size in world units.
struct _sBillboardVertexP
{
    float x, y, z;
    float width, height;
};
// The same with the texture rectangle: u of the left edge, v of the top, u of the right, v of the
// bottom.
struct _sBillboardVertexPT
{
    float x, y, z;
    float width, height;
    float u0, v0, u1, v1;
};
} // namespace _sSerial

class _sPrimitive
{
public:
    // Vertex format flags; a vertex holds the elements of the set flags in this order.
    enum : uint32_t {
        kFORMAT_POSITION = 0x1,   // three f32
        kFORMAT_NORMAL = 0x2,     // three f32
        kFORMAT_COLOR = 0x8,      // one 0xAARRGGBB word
        kFORMAT_EXTRA = 0x10,     // one further 32-bit element
        kFORMAT_TEXCOORD0 = 0x20, // two f32 each set
        kFORMAT_TEXCOORD1 = 0x40,
        kFORMAT_TEXCOORD2 = 0x80,
        kFORMAT_TEXCOORD3 = 0x100,
    };

    // Work buffer. Capacities 0 until initializeWorkBuffer.
    static uint8_t* pVertexBuffer;
    static uint32_t uVertexMaxSize; // bytes
    static uint32_t uUsedVertexSize;
    static _sAttribute* pAttributeBuffer;
    static uint32_t uAttributeMaxNumber;
    static uint32_t uUsedAttributeNumber;
    // Set when vertex room or an attribute slot was refused this frame.
    static bool bBufferOverflow;
    // The callers' own switch; the room check never reads it.
    static bool bBufferOverflowIgnore;

    // Current state of the static drawing operations; callers write these directly.
    static _sSerial::_sColor8 uColorCurrent;
    static _sSerial::_sMatrix34 matrixCurrent;
    static bool bEnableAlphaBlendCurrent;
    static bool bEnablePunchThroughCurrent;
    static uint32_t ulThresholdNumberCurrent;
    static _sSerial::_sTexture* pTextureCurrent;
    static _sSceneManager* pSceneManagerCurrent; // where the static drawing operations queue
    static uint16_t usSortGroupCurrent;
    static uint32_t uBlendModeCurrent;

    // Per-frame buffers: vertex bytes and attribute slots. Frees buffers made earlier first. A
    // failed allocation leaves both capacities 0, so every later request is refused.
    static void initializeWorkBuffer(uint32_t vertexBytes, uint32_t attributeNumber);
    static void terminateWorkBuffer();
    // Hands both buffers out from the start again and clears the overflow flag (after the draw
    // phase, once per frame).
    static void reset();
    // Colour white, matrix identity, no blending, punch-through, texture or manager, group 0,
    // blend row 0; the threshold keeps its value.
    static void resetCurrentState();

    static uint32_t getVertexSize(uint32_t flags);
    static void setBufferOverflowIgnore(bool ignore) { bBufferOverflowIgnore = ignore; }
    static bool getBufferOverflowIgnore() { return bBufferOverflowIgnore; }
    static bool getBufferOverflow() { return bBufferOverflow; }
    static uint32_t getVertexMaxSize() { return uVertexMaxSize; }
    static uint32_t getUsedVertexSize() { return uUsedVertexSize; }
    static uint32_t getAttributeMaxNumber() { return uAttributeMaxNumber; }
    static uint32_t getUsedAttributeNumber() { return uUsedAttributeNumber; }

    // Builds a primitive of `count` vertices in the given format from `vertices`, positions
    // transformed by matrixCurrent, with the attribute from the current state, and queues it into
    // pSceneManagerCurrent. Nothing is queued without a manager, without vertices or room.
    static void drawPrimitive(const void* vertices, uint32_t count, uint32_t matrixMode,
                              uint32_t primitiveType, uint32_t flags);
    // The camera's right axis in column 0 and its up axis in column 1 (world space): the inverse of
    // the view's linear part. The identity for no camera or a singular view.
    static _sSerial::_sMatrix34 getBillboardMatrix(const _sCamera* camera);
    // Quads facing the camera of pSceneManagerCurrent, two triangles each, queued as one
    // primitive.
    static void drawPolyTexBillboard3D(const _sSerial::_sBillboardVertexPT* billboards,
                                       uint32_t count);
    static void drawPolyBillboard3D(const _sSerial::_sBillboardVertexP* billboards, uint32_t count);

    _sPrimitive();
    // Takes room for `count` vertices and copies them from `vertices` (room left zeroed when it is
    // null), positions transformed by `matrix` when it is not null. Without room the primitive has
    // no vertex data.
    _sPrimitive(uint32_t type, uint32_t flags, uint32_t count, const void* vertices,
                const _sSerial::_sMatrix34* matrix);
    virtual ~_sPrimitive();

    // Takes room without copying (zeroed); false when it was refused.
    bool setup(uint32_t type, uint32_t flags, uint32_t count);
    // As setup, for a caller that writes every byte of every vertex before the primitive is
    // queued: the room is left as the buffer holds it, not cleared first.
    bool setupUncleared(uint32_t type, uint32_t flags, uint32_t count);
    // Positions of every vertex p' = matrix x (p, 1); nothing without a matrix, vertex data or a
    // position in the format.
    void mulMatrix(const _sSerial::_sMatrix34* matrix);
    // The attribute copied into the next slot of the attribute buffer; null (and the overflow flag
    // set) when the buffer is full.
    _sAttribute* entryAttribute() const;
    // Detaches the vertex data so that the object can be refilled; the data stays in the buffer
    // until reset.
    void terminate() { pVertexList = nullptr; }

    void* getVertexList() const { return pVertexList; }
    uint32_t getVertexNumber() const { return ulVertexNumber; }
    uint32_t getPrimitiveType() const { return ulPrimitiveType; }
    void setFlag(uint32_t flag) { ulFlag = flag; }
    uint32_t getFlag() const { return ulFlag; }

    void* pVertexList; // in the work buffer; null when none or detached
    _sAttribute attribute;
    uint32_t ulPrimitiveType; // _sSceneState::PRIMITIVE_TYPE
    uint32_t ulVertexNumber;
    uint32_t ulFlag; // the owner's; stored and returned only

private:
    // Room for count vertices of the format, or null (overflow flag set).
    static void* takeVertexRoom(uint32_t flags, uint32_t count);
    // Room of count vertices of vertexBytes each, or null (overflow flag set).
    static void* takeRoom(uint32_t vertexBytes, uint32_t count);
    bool fill(uint32_t type, uint32_t flags, uint32_t count);
    // The room taken and the primitive set to it; cleared when clear is set.
    bool place(uint32_t type, uint32_t flags, uint32_t count, bool clear);
};
