/*
 * Builds vertex lists in one shared work buffer and queues them into a scene manager. Room is
 * taken by moving a used-bytes counter forward, so vertex data keeps its address until reset sets
 * the counter back and the room is handed out again. The static drawing operations copy or
 * generate vertices, move them by matrixCurrent, fill an attribute from the current-state
 * variables and pass a stack object to addPrimitive, which keeps the buffer pointer and an
 * attribute copy rather than the object. initializeWorkBuffer has to run first: without buffers a
 * request for room is refused and raises bBufferOverflow.
 */
#include "engine/scene/scene/sPrimitive.h"

#include <cstring>
#include <new>

#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sEngineHooks.h"

uint8_t* _sPrimitive::pVertexBuffer = nullptr;
uint32_t _sPrimitive::uVertexMaxSize = 0;
uint32_t _sPrimitive::uUsedVertexSize = 0;
_sAttribute* _sPrimitive::pAttributeBuffer = nullptr;
uint32_t _sPrimitive::uAttributeMaxNumber = 0;
uint32_t _sPrimitive::uUsedAttributeNumber = 0;
bool _sPrimitive::bBufferOverflow = false;
bool _sPrimitive::bBufferOverflowIgnore = false;

_sSerial::_sColor8 _sPrimitive::uColorCurrent{0xFFFFFFFFu};
_sSerial::_sMatrix34 _sPrimitive::matrixCurrent = _sSerial::_sMatrix34::unit;
bool _sPrimitive::bEnableAlphaBlendCurrent = false;
bool _sPrimitive::bEnablePunchThroughCurrent = false;
uint32_t _sPrimitive::ulThresholdNumberCurrent = 0;
_sSerial::_sTexture* _sPrimitive::pTextureCurrent = nullptr;
_sSceneManager* _sPrimitive::pSceneManagerCurrent = nullptr;
uint16_t _sPrimitive::usSortGroupCurrent = 0;
uint32_t _sPrimitive::uBlendModeCurrent = 0;

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace sprimitive {

// One row of the format table: a format flag and the bytes its element adds to a vertex.
struct Element
{
    uint32_t flag;
    uint32_t bytes;
};
// The vertex elements in the order they follow each other in a vertex.
constexpr Element kElements[] = {
    {_sPrimitive::kFORMAT_POSITION, 12}, {_sPrimitive::kFORMAT_NORMAL, 12},
    {_sPrimitive::kFORMAT_COLOR, 4},     {_sPrimitive::kFORMAT_EXTRA, 4},
    {_sPrimitive::kFORMAT_TEXCOORD0, 8}, {_sPrimitive::kFORMAT_TEXCOORD1, 8},
    {_sPrimitive::kFORMAT_TEXCOORD2, 8}, {_sPrimitive::kFORMAT_TEXCOORD3, 8},
};

// Billboard vertices: position, then the texture coordinates in the textured form.
constexpr uint32_t kBILLBOARD_FORMAT = _sPrimitive::kFORMAT_POSITION;
// 12 + 8 = 20 bytes per vertex, against 12 in the plain form. drawBillboards has to write exactly
// this much per corner, because its write pointer simply runs on.
constexpr uint32_t kBILLBOARD_TEX_FORMAT =
    _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_TEXCOORD0;
// The corners are written without an index list, so two of the four appear twice.
constexpr uint32_t kQUAD_VERTICES = 6;

// The frame loop, in the system layer, empties the work buffer after each draw phase.
[[maybe_unused]] const bool g_primitiveHookFilled = [] {
    // Runs while the statics of this file are initialised, so the hook is filled without a call
    // from elsewhere; the bool only gives the lambda something to initialise.
    g_engineHooks.pResetPrimitive = &_sPrimitive::reset;
    return true;
}();

// Positions p' = M (p, 1) of `count` vertices of `stride` bytes. memcpy: a vertex in the buffer
// is only 4-byte aligned and carries mixed element types.
void transformPositions(uint8_t* vertices, uint32_t count, uint32_t stride,
                        const _sSerial::_sMatrix34& matrix)
{
    for (uint32_t i = 0; i < count; ++i) {
        // The offset is computed in size_t so that index times stride does not wrap at 32 bits.
        uint8_t* at = vertices + size_t(i) * stride;
        _sSerial::_sVector3d p;
        std::memcpy(&p.x, at, sizeof(float));
        std::memcpy(&p.y, at + 4, sizeof(float));
        std::memcpy(&p.z, at + 8, sizeof(float));
        // All three coordinates are read before one is written back, since each result depends on
        // all of them.
        const _sSerial::_sVector3d q = matrix.transformPoint(p);
        std::memcpy(at, &q.x, sizeof(float));
        std::memcpy(at + 4, &q.y, sizeof(float));
        std::memcpy(at + 8, &q.z, sizeof(float));
    }
}

// Writes n floats and moves the caller's pointer past them, so successive calls lay out a vertex
// without computing offsets.
void putFloats(uint8_t*& at, const float* values, uint32_t n)
{
    std::memcpy(at, values, n * sizeof(float));
    at += n * sizeof(float);
}

// The attribute every static drawing operation takes from the current state.
void applyCurrentState(_sAttribute* attribute)
{
    attribute->Color = _sPrimitive::uColorCurrent;
    // The cast takes the value as it is: uBlendModeCurrent has to hold a BlendModeType value.
    attribute->BlendMode = _sAttribute::BlendModeType(_sPrimitive::uBlendModeCurrent);
    attribute->usSortGroup = _sPrimitive::usSortGroupCurrent;
    attribute->ulThreshold = _sPrimitive::ulThresholdNumberCurrent;
    attribute->isPunchThrough = _sPrimitive::bEnablePunchThroughCurrent;
    attribute->isAlphaBlend = _sPrimitive::bEnableAlphaBlendCurrent;
    // Without a current texture the attribute keeps the texture pointer it was constructed with.
    if (_sPrimitive::pTextureCurrent)
        attribute->pTexture = _sPrimitive::pTextureCurrent;
}

// Turns all records into one triangle list with one packet. `textured` chooses the vertex format
// at run time while the Record type decides at compile time whether texture coordinates are
// written, so the two have to agree or the vertices would not match their stride.
template <class Record>
void drawBillboards(const Record* billboards, uint32_t count, bool textured)
{
    _sSceneManager* manager = _sPrimitive::pSceneManagerCurrent;
    if (!manager || !billboards || count == 0)
        return;
    // More quads than a u32 vertex count can hold is refused like a request past the buffer.
    if (uint64_t(count) * kQUAD_VERTICES > UINT32_MAX) {
        // The largest count that passes is 715827882, giving 4294967292 vertices; one more would
        // wrap the 32-bit product below to 2.
        _sPrimitive::bBufferOverflow = true;
        return;
    }
    const uint32_t vertices = count * kQUAD_VERTICES;
    _sPrimitive primitive;
    if (!primitive.setup(_sSceneState::kPRIMITIVE_TRIANGLES,
                         textured ? kBILLBOARD_TEX_FORMAT : kBILLBOARD_FORMAT, vertices))
        return;

    const _sSerial::_sMatrix34 b = _sPrimitive::getBillboardMatrix(manager->getAttachedCamera());
    // The matrix is indexed row first, so these three values are column 0, and the next three
    // column 1.
    const _sSerial::_sVector3d right{b.m[0][0], b.m[1][0], b.m[2][0]};
    const _sSerial::_sVector3d up{b.m[0][1], b.m[1][1], b.m[2][1]};
    uint8_t* at = static_cast<uint8_t*>(primitive.getVertexList());
    for (uint32_t i = 0; i < count; ++i) {
        const Record& r = billboards[i];
        const _sSerial::_sVector3d c{r.x, r.y, r.z};
        // Half extents along the camera axes. With right (1,0,0), up (0,1,0), centre (10,5,0),
        // width 4 and height 2, the top right corner is (12,6,0) and the bottom left (8,4,0).
        const _sSerial::_sVector3d a = right * (r.width * 0.5f);
        const _sSerial::_sVector3d h = up * (r.height * 0.5f);
        const _sSerial::_sVector3d topRight = c + a + h, topLeft = c - a + h;
        const _sSerial::_sVector3d bottomLeft = c - a - h, bottomRight = c + a - h;
        // Both triangles run counter-clockwise when right points right and up points up.
        const _sSerial::_sVector3d* corners[kQUAD_VERTICES] = {
            &topRight, &topLeft, &bottomLeft, &bottomLeft, &bottomRight, &topRight};
        for (uint32_t k = 0; k < kQUAD_VERTICES; ++k) {
            putFloats(at, &corners[k]->x, 1);
            putFloats(at, &corners[k]->y, 1);
            putFloats(at, &corners[k]->z, 1);
            // Decided per instantiation, so the form for plain records never names the fields they
            // lack.
            if constexpr (requires { r.u0; }) {
                // (u right, v top), (u left, v top), (u left, v bottom) twice, (u right, v bottom),
                // (u right, v top): the corners above in order.
                const float uv[kQUAD_VERTICES][2] = {{r.u1, r.v0}, {r.u0, r.v0}, {r.u0, r.v1},
                                                     {r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}};
                putFloats(at, uv[k], 2);
            }
        }
    }
    // Applied to the finished corners, not to the centres: a rotation in matrixCurrent also turns
    // the quads out of the camera plane, and a scale changes their size.
    primitive.mulMatrix(&_sPrimitive::matrixCurrent);

    _sAttribute& attribute = primitive.attribute;
    applyCurrentState(&attribute);
    attribute.ulCullMode = _sAttribute::kCULL_NONE;
    // Makes addPrimitive take the depth from the view matrix. It reads the first vertex only, so
    // the whole batch sorts by the top right corner of the first billboard.
    attribute.ulMatrixMode = _sAttribute::kMATRIX_CAMERA;
    manager->addPrimitive(&primitive);
}

} // namespace sprimitive

void _sPrimitive::initializeWorkBuffer(uint32_t vertexBytes, uint32_t attributeNumber)
{
    terminateWorkBuffer();
    pVertexBuffer = new (std::nothrow) uint8_t[vertexBytes];
    pAttributeBuffer = new (std::nothrow) _sAttribute[attributeNumber];
    // The buffers are kept as a pair: when one allocation fails, terminateWorkBuffer frees the
    // other, and delete[] accepts the null one.
    if (pVertexBuffer && pAttributeBuffer) {
        uVertexMaxSize = vertexBytes;
        uAttributeMaxNumber = attributeNumber;
    } else {
        terminateWorkBuffer();
    }
    uUsedVertexSize = 0;
    uUsedAttributeNumber = 0;
    bBufferOverflow = false;
    // This also clears pSceneManagerCurrent, so the manager has to be set after this call or the
    // static drawing operations queue nothing.
    resetCurrentState();
}

void _sPrimitive::terminateWorkBuffer()
{
    // Queued packets point into both buffers, so they have to be drawn or dropped before the
    // buffers go.
    delete[] pVertexBuffer;
    delete[] pAttributeBuffer;
    pVertexBuffer = nullptr;
    pAttributeBuffer = nullptr;
    uVertexMaxSize = 0;
    uAttributeMaxNumber = 0;
    uUsedVertexSize = 0;
    uUsedAttributeNumber = 0;
}

void _sPrimitive::reset()
{
    // Without buffers nothing is changed, so an overflow flag raised by a refused request stays
    // set.
    if (uVertexMaxSize == 0 && uAttributeMaxNumber == 0)
        return;
    uUsedVertexSize = 0;
    uUsedAttributeNumber = 0;
    bBufferOverflow = false;
}

void _sPrimitive::resetCurrentState()
{
    uColorCurrent = _sSerial::_sColor8{0xFFFFFFFFu};
    matrixCurrent = _sSerial::_sMatrix34::unit;
    bEnableAlphaBlendCurrent = false;
    bEnablePunchThroughCurrent = false;
    pTextureCurrent = nullptr;
    pSceneManagerCurrent = nullptr;
    usSortGroupCurrent = 0;
    uBlendModeCurrent = 0;
}

// Sums the table rows whose flag is set. Position, colour and one texture coordinate set (0x1 |
// 0x8 | 0x20) give 12 + 4 + 8 = 24 bytes; bits without a row add nothing.
uint32_t _sPrimitive::getVertexSize(uint32_t flags)
{
    uint32_t bytes = 0;
    for (const sprimitive::Element& e : sprimitive::kElements)
        if (flags & e.flag)
            bytes += e.bytes;
    return bytes;
}

void* _sPrimitive::takeVertexRoom(uint32_t flags, uint32_t count)
{
    return takeRoom(getVertexSize(flags), count);
}

void* _sPrimitive::takeRoom(uint32_t vertexBytes, uint32_t count)
{
    // 64-bit: a large count times the vertex size must not wrap into a small request.
    const uint64_t need = uint64_t(vertexBytes) * count;
    // With 1000 bytes in all and 960 used, two 24-byte vertices need 48 and are refused. The
    // counter stays at 960, so a later request for one vertex still fits.
    if (!pVertexBuffer || uint64_t(uUsedVertexSize) + need > uVertexMaxSize) {
        bBufferOverflow = true;
        return nullptr;
    }
    void* room = pVertexBuffer + uUsedVertexSize;
    // The cast loses nothing, because need is at most uVertexMaxSize here. A need of 0 succeeds
    // and leaves the counter where it is.
    uUsedVertexSize += uint32_t(need);
    return room;
}

_sPrimitive::_sPrimitive() : pVertexList(nullptr), ulPrimitiveType(0), ulVertexNumber(0), ulFlag(0)
{}

// `vertices` has to hold getVertexSize(flags) x count readable bytes. The matrix is applied to the
// copy in the work buffer, so the caller's array is unchanged, and it comes after fill because
// mulMatrix reads the format and count stored there.
_sPrimitive::_sPrimitive(uint32_t type, uint32_t flags, uint32_t count, const void* vertices,
                         const _sSerial::_sMatrix34* matrix)
    : _sPrimitive()
{
    if (!fill(type, flags, count))
        return;
    if (vertices)
        std::memcpy(pVertexList, vertices, size_t(getVertexSize(flags)) * count);
    mulMatrix(matrix);
}

_sPrimitive::~_sPrimitive() = default;

bool _sPrimitive::fill(uint32_t type, uint32_t flags, uint32_t count)
{
    return place(type, flags, count, true);
}

// The one path by which an object gets room. A refusal leaves its fields as they were; on an
// object already filled, success points it at new room while the old room stays used until reset.
bool _sPrimitive::place(uint32_t type, uint32_t flags, uint32_t count, bool clear)
{
    const uint32_t vertexBytes = getVertexSize(flags);
    void* room = takeRoom(vertexBytes, count);
    if (!room)
        return false;
    // After a reset the room still holds the bytes of earlier primitives.
    if (clear)
        std::memset(room, 0, size_t(vertexBytes) * count);
    pVertexList = room;
    ulPrimitiveType = type;
    ulVertexNumber = count;
    // mulMatrix derives the vertex stride from this value, so it has to keep describing the data
    // in the room.
    attribute.ulVertexFormat = flags;
    attribute.updateShader(flags);
    return true;
}

bool _sPrimitive::setup(uint32_t type, uint32_t flags, uint32_t count)
{
    return fill(type, flags, count);
}

bool _sPrimitive::setupUncleared(uint32_t type, uint32_t flags, uint32_t count)
{
    return place(type, flags, count, false);
}

void _sPrimitive::mulMatrix(const _sSerial::_sMatrix34* matrix)
{
    // Without a position the first three floats of a vertex are something else, or lie past a
    // vertex smaller than 12 bytes.
    if (!matrix || !pVertexList || !(attribute.ulVertexFormat & kFORMAT_POSITION))
        return;
    // Works in place: a second call transforms the already transformed positions.
    sprimitive::transformPositions(static_cast<uint8_t*>(pVertexList), ulVertexNumber,
                                   getVertexSize(attribute.ulVertexFormat), *matrix);
}

_sAttribute* _sPrimitive::entryAttribute() const
{
    if (!pAttributeBuffer || uUsedAttributeNumber >= uAttributeMaxNumber) {
        bBufferOverflow = true;
        return nullptr;
    }
    _sAttribute* copy = &pAttributeBuffer[uUsedAttributeNumber++];
    *copy = attribute;
    // The slot is separate from the primitive, so the caller can change or destroy the primitive
    // while the queued packet keeps its attribute.
    return copy;
}

void _sPrimitive::drawPrimitive(const void* vertices, uint32_t count, uint32_t matrixMode,
                                uint32_t primitiveType, uint32_t flags)
{
    _sSceneManager* manager = pSceneManagerCurrent;
    if (!manager || !vertices || count == 0)
        return;
    _sPrimitive primitive(primitiveType, flags, count, vertices, &matrixCurrent);
    // A null list means that the constructor got no room; the overflow flag is already set.
    if (!primitive.getVertexList())
        return;
    _sAttribute& attribute = primitive.attribute;
    sprimitive::applyCurrentState(&attribute);
    attribute.ulMatrixMode = matrixMode;
    attribute.ulCullMode = matrixMode == _sAttribute::kMATRIX_CAMERA ? _sAttribute::kCULL_NONE
                                                                     : _sAttribute::kCULL_FRONT;
    manager->addPrimitive(&primitive);
}

_sSerial::_sMatrix34 _sPrimitive::getBillboardMatrix(const _sCamera* camera)
{
    _sSerial::_sMatrix34 billboard = _sSerial::_sMatrix34::unit;
    if (camera)
        billboard.setInverseRotation(camera->mView);
    return billboard;
}

void _sPrimitive::drawPolyTexBillboard3D(const _sSerial::_sBillboardVertexPT* billboards,
                                         uint32_t count)
{
    sprimitive::drawBillboards(billboards, count, true);
}

void _sPrimitive::drawPolyBillboard3D(const _sSerial::_sBillboardVertexP* billboards,
                                      uint32_t count)
{
    sprimitive::drawBillboards(billboards, count, false);
}
