/*
 * Collects the vertices of one primitive at a time in a shared work buffer and queues the result
 * into a scene manager. begin resets the attribute and matrix and notes where the room starts, the
 * vertex calls and alloc extend one unbroken run of bytes, and end checks, transforms and queues
 * it. Because of that reset, the setters take effect only when called after begin. s_pBuilding is
 * shared by all instances, so beginning one primitive abandons another still in progress. Lack of
 * room while building drops the whole primitive.
 */
#include "app/cPrimitive.h"

#include <cstring>

#include "engine/render/gl/sSceneState.h"
#include "engine/scene/scene/sSceneManager.h"

cPrimitive* cPrimitive::pInstance = nullptr;
cPrimitive* cPrimitive::s_pBuilding = nullptr;
uint32_t cPrimitive::s_overflowCount = 0;

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace cprimitive {

constexpr uint32_t kPOSITION = _sPrimitive::kFORMAT_POSITION;
constexpr uint32_t kPOSITION_TEXCOORD =
    _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_TEXCOORD0;

struct KindRow
{
    uint32_t primitiveType; // _sSceneState::PRIMITIVE_TYPE
    uint32_t matrixMode;    // _sAttribute::MatrixMode
    uint32_t format;        // vertex components
};
// Indexed by cPrimitive::PRIMITIVETYPE.
constexpr KindRow kKinds[cPrimitive::kPRIMITIVE_TYPES] = {
    {_sSceneState::kPRIMITIVE_LINE_STRIP, _sAttribute::kMATRIX_CAMERA, kPOSITION},
    {_sSceneState::kPRIMITIVE_LINE_STRIP, _sAttribute::kMATRIX_2D_SCREEN, kPOSITION},
    {_sSceneState::kPRIMITIVE_TRIANGLE_STRIP, _sAttribute::kMATRIX_CAMERA, kPOSITION},
    {_sSceneState::kPRIMITIVE_TRIANGLE_STRIP, _sAttribute::kMATRIX_2D_SCREEN, kPOSITION},
    {_sSceneState::kPRIMITIVE_TRIANGLE_STRIP, _sAttribute::kMATRIX_CAMERA, kPOSITION_TEXCOORD},
    {_sSceneState::kPRIMITIVE_TRIANGLE_STRIP, _sAttribute::kMATRIX_2D_SCREEN, kPOSITION_TEXCOORD},
};

} // namespace cprimitive

cPrimitive::~cPrimitive()
{
    // Otherwise alloc or the next doPreparation would reach a deleted object through s_pBuilding.
    if (s_pBuilding == this)
        s_pBuilding = nullptr;
}

// ---- The shared instance ----

void cPrimitive::initialize()
{
    // Frees an earlier shared instance, so calling initialize twice does not leak one.
    terminate();
    pInstance = new cPrimitive;
    s_overflowCount = 0;
}

void cPrimitive::terminate()
{
    delete pInstance;
    pInstance = nullptr;
}

void cPrimitive::begin(PRIMITIVETYPE type)
{
    // Without a shared instance this and the setters below do nothing, so drawing code may run
    // before initialize or after terminate.
    if (pInstance)
        pInstance->doPreparation(type);
}

void cPrimitive::setColor(const _sSerial::_sColor8& color)
{
    if (pInstance)
        pInstance->attribute.Color = color;
}

void cPrimitive::setTexture(_sSerial::_sTexture* texture)
{
    if (pInstance)
        pInstance->attribute.pTexture = texture;
}

void cPrimitive::enableAlphaBlend(bool on)
{
    if (pInstance)
        pInstance->attribute.isAlphaBlend = on;
}

void cPrimitive::setBlendMode(_sAttribute::BlendModeType mode)
{
    if (pInstance)
        pInstance->attribute.BlendMode = mode;
}

void cPrimitive::setDepthBias(int8_t bias)
{
    if (pInstance)
        pInstance->attribute.scDepthBias = bias;
}

void cPrimitive::setSortGroup(uint16_t group)
{
    if (pInstance)
        pInstance->attribute.usSortGroup = group;
}

void cPrimitive::enablePunchThrough(bool on, uint32_t reference)
{
    if (!pInstance)
        return;
    pInstance->attribute.isPunchThrough = on;
    pInstance->attribute.ulThreshold = reference;
}

void cPrimitive::setMatrix(const _sSerial::_sMatrix34& matrix)
{
    if (!pInstance)
        return;
    // The multiplication waits for end, so the matrix also applies to vertices set before this
    // call, and the last one set wins.
    matrixCurrent = matrix;
    pInstance->isLocalMatrix = true;
}

void cPrimitive::setVertex(float x, float y, float z)
{
    setVertex(x, y, z, 0.0f, 0.0f);
}

void cPrimitive::setVertex(float x, float y, float z, float u, float v)
{
    if (!pInstance)
        return;
    const Vertex vertex{x, y, z, u, v};
    pInstance->appendVertices(&vertex, 1);
}

void cPrimitive::setRectangle(float x0, float y0, float x1, float y1, float z)
{
    // Sharing the textured form works because appendVertices cuts each vertex to the kind's
    // stride; a textured kind gets the 0 to 1 coordinates from this call too.
    setRectanglePT(x0, y0, x1, y1, z);
}

void cPrimitive::setRectanglePT(float x0, float y0, float x1, float y1, float z)
{
    if (!pInstance)
        return;
    // Row by row rather than around the outline: a strip forms triangles from corners 0, 1, 2 and
    // 1, 2, 3, which here meet along one diagonal and fill the rectangle.
    const Vertex corners[4] = {
        {x0, y0, z, 0.0f, 0.0f},
        {x1, y0, z, 1.0f, 0.0f},
        {x0, y1, z, 0.0f, 1.0f},
        {x1, y1, z, 1.0f, 1.0f},
    };
    pInstance->appendVertices(corners, 4);
}

void* cPrimitive::alloc(uint32_t bytes)
{
    // Rounds up in 64 bits: 5 becomes 8, 8 stays 8, and a request near UINT32_MAX grows past it,
    // to be refused below, instead of wrapping to 0.
    const uint64_t rounded = (uint64_t(bytes) + 3u) & ~uint64_t(3u);
    if (s_pBuilding) {
        // The drop was counted when it happened, so further requests fail without raising the
        // overflow count again.
        if (s_pBuilding->m_dropped)
            return nullptr;
        if (rounded > UINT32_MAX) {
            s_pBuilding->drop();
            return nullptr;
        }
        return s_pBuilding->takeRoom(uint32_t(rounded));
    }
    // With nothing being built there is no primitive to drop; a refusal is only flagged and
    // counted.
    if (!pVertexBuffer || uint64_t(uUsedVertexSize) + rounded > uVertexMaxSize) {
        bBufferOverflow = true;
        ++s_overflowCount;
        return nullptr;
    }
    uint8_t* room = pVertexBuffer + uUsedVertexSize;
    uUsedVertexSize += uint32_t(rounded);
    return room;
}

_sPrimitive* cPrimitive::end(_sSceneManager* manager)
{
    return pInstance ? pInstance->addToScene(manager) : nullptr;
}

void cPrimitive::drawAxis(const _sSerial::_sMatrix34& matrix, float length, _sSceneManager* manager)
{
    struct Axis
    {
        _sSerial::_sVector3d tip;
        _sSerial::_sColor8 color;
    };
    const Axis axes[3] = {
        {{length, 0.0f, 0.0f}, _sSerial::_sColor8::red},
        {{0.0f, length, 0.0f}, _sSerial::_sColor8::green},
        {{0.0f, 0.0f, length}, _sSerial::_sColor8::blue},
    };
    // Colour belongs to the whole primitive, so each axis needs its own. begin resets colour and
    // matrix, hence both are set again every time.
    for (const Axis& axis : axes) {
        begin(kPRIMITIVE_LINE);
        setColor(axis.color);
        setMatrix(matrix);
        setVertex(0.0f, 0.0f, 0.0f);
        setVertex(axis.tip.x, axis.tip.y, axis.tip.z);
        end(manager);
    }
}

// ---- Member forms ----

void cPrimitive::doPreparation(PRIMITIVETYPE type)
{
    // An earlier primitive left unfinished is abandoned, its room given back where possible.
    if (s_pBuilding && s_pBuilding != this)
        s_pBuilding->releaseRoom();
    else if (s_pBuilding == this)
        releaseRoom();
    s_pBuilding = this;

    matrixCurrent = _sSerial::_sMatrix34::unit;
    isLocalMatrix = false;
    m_dropped = false;
    // The run starts empty at the used end of the buffer, read only after releaseRoom above may
    // have moved that end back.
    m_start = m_end = uUsedVertexSize;
    pVertexList = pVertexBuffer ? pVertexBuffer + uUsedVertexSize : nullptr;
    ulVertexNumber = 0;
    attribute.initialize();

    // An unknown kind builds nothing; it is the caller's error, not a lack of room.
    if (type >= kPRIMITIVE_TYPES) {
        kind = kPRIMITIVE_LINE;
        // The primitive stays current but dropped, so vertex calls and alloc are refused until
        // end, and the overflow count is unchanged.
        m_dropped = true;
        pVertexList = nullptr;
        return;
    }
    kind = type;
    const cprimitive::KindRow& row = cprimitive::kKinds[type];
    ulPrimitiveType = row.primitiveType;
    // getStride derives the vertex size from this format, so it must be set before the first
    // vertex is appended.
    attribute.ulVertexFormat = row.format;
    attribute.updateShader(row.format);
    attribute.ulMatrixMode = row.matrixMode;
    attribute.ulCullMode = _sAttribute::kCULL_NONE;
}

void cPrimitive::multMatrix()
{
    if (isLocalMatrix)
        mulMatrix(&matrixCurrent);
}

_sPrimitive* cPrimitive::addToScene(_sSceneManager* manager)
{
    if (s_pBuilding != this)
        return nullptr;
    // Cleared before the checks, so every way out leaves no primitive in progress.
    s_pBuilding = nullptr;
    if (m_dropped)
        return nullptr;
    // A count set by hand after alloc must not reach past the bytes the primitive holds.
    if (uint64_t(ulVertexNumber) * getStride() > m_end - m_start) {
        // For example, a count of 5 with 12-byte positions needs 60 bytes; if only 48 were taken,
        // the primitive is dropped.
        drop();
        return nullptr;
    }
    // Having nothing to queue is not an overflow: the room goes back and the count stays as it
    // was.
    if (!manager || ulVertexNumber == 0) {
        releaseRoom();
        pVertexList = nullptr;
        return nullptr;
    }
    // Has to come before addPrimitive, after which the vertices may belong to the manager.
    multMatrix();
    manager->addPrimitive(this);
    // The manager takes the vertices over (and detaches them) only when it queued them.
    if (pVertexList) {
        releaseRoom();
        ++s_overflowCount;
        pVertexList = nullptr;
        return nullptr;
    }
    return this;
}

// ---- Room ----

uint32_t cPrimitive::getStride() const
{
    return getVertexSize(attribute.ulVertexFormat);
}

uint8_t* cPrimitive::takeRoom(uint32_t bytes)
{
    // Something else took room since the last vertex: the primitive's bytes would no longer be
    // one run, so it cannot go on.
    if (uUsedVertexSize != m_end || !pVertexBuffer
        || uint64_t(uUsedVertexSize) + bytes > uVertexMaxSize) {
        drop();
        return nullptr;
    }
    uint8_t* room = pVertexBuffer + uUsedVertexSize;
    uUsedVertexSize += bytes;
    // m_end equal to the used size is the mark by which the next call knows that nothing else took
    // room in between.
    m_end = uUsedVertexSize;
    return room;
}

void cPrimitive::appendVertices(const Vertex* vertices, uint32_t count)
{
    // Vertices outside begin and end, or after a drop, are ignored, so callers need not check each
    // call.
    if (s_pBuilding != this || m_dropped)
        return;
    const uint32_t stride = getStride();
    // The room is requested for all vertices at once, so a rectangle is stored whole or not at
    // all. The copy takes the first stride bytes of each Vertex, which is why x, y and z lead that
    // struct.
    uint8_t* at = takeRoom(stride * count);
    if (!at)
        return;
    // memcpy: vertices in the buffer are packed floats with no stronger alignment than 4.
    for (uint32_t i = 0; i < count; ++i, at += stride)
        std::memcpy(at, &vertices[i], stride);
    ulVertexNumber += count;
}

// s_pBuilding is left set, so the remaining calls for this primitive meet m_dropped and do nothing
// until end.
void cPrimitive::drop()
{
    releaseRoom();
    m_dropped = true;
    pVertexList = nullptr;
    ulVertexNumber = 0;
    bBufferOverflow = true;
    ++s_overflowCount;
}

void cPrimitive::releaseRoom()
{
    // Room can go back only from the end of the buffer. With a run of 100 to 160 and 160 used, the
    // used size returns to 100; if a later taker raised it to 200, it stays there. The run is
    // empty afterwards, so a second call changes nothing.
    if (uUsedVertexSize == m_end && m_end >= m_start)
        uUsedVertexSize = m_start;
    m_end = m_start;
}
