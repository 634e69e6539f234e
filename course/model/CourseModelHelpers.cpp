#include "course/model/CourseModelHelpers.h"

#include <cmath>
#include <cstring>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "render/cRenderer.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// The start of the box search: any real vertex replaces it.
constexpr float kBoxStart = 1.7014117e38f;

template <class T>
T* createObject()
{
    morvane::Object* made = T::_create();
    T* object = T::dynamicCast(made);
    if (!object && made)
        made->unlink();
    return object;
}

} // namespace

// ---- cMatrixArray ----

cMatrixArray::~cMatrixArray()
{
    for (_sMatrix34*& matrix : aMatrix) {
        delete matrix;
        matrix = nullptr;
    }
}

_sMatrix34* cMatrixArray::findOrAdd(const _sMatrix34& m)
{
    for (_sMatrix34* matrix : aMatrix)
        if (matrix && *matrix == m)
            return matrix;
    aMatrix.push_back(new _sMatrix34(m));
    return aMatrix.back();
}

// ---- Models ----

cCopyableModel::cCopyableModel(const cCopyableModel& source) : _sModel()
{
    initialize(source.getShapeHeader());
    entryWorldMatrix(source.getWorldMatrix());
}

cStandardModel::cStandardModel()
{
    entryWorldMatrix(&mWorld);
}

cStandardModel::cStandardModel(const cStandardModel& source) : _sStandardModel()
{
    entryWorldMatrix(&mWorld);
    initialize(source.getShapeHeader());
    setWorldMatrix(source.mWorld);
}

// ---- cUserResource ----

bool cUserResource::s_bNoMapLogged = false;

cUserResource::~cUserResource()
{
    release();
}

void cUserResource::release()
{
    if (pShapeHeader)
        pShapeHeader->unlink();
    pShapeHeader = nullptr;
    if (pDisplayList) {
        pDisplayList->terminate();
        pDisplayList->unlink();
    }
    pDisplayList = nullptr;
    if (pGeometry) {
        pGeometry->terminate();
        pGeometry->unlink();
    }
    pGeometry = nullptr;
}

void cUserResource::initialize(const std::vector<_sSerial::_sVertexP>& vertices,
                               const _sSerial::_sState* state)
{
    if (pGeometry || pDisplayList || pShapeHeader)
        return;
    size_t n = vertices.size();
    if (n > kMaxStripVertices) {
        cRenderer::outputDebugString("user resource: strip of %zu vertices cut at %zu\n", n,
                                     kMaxStripVertices);
        n = kMaxStripVertices;
    }
    std::vector<uint16_t> indices(n);
    for (size_t i = 0; i < n; ++i)
        indices[i] = uint16_t(i);
    initialize(state, vertices.data(), n, sizeof(_sSerial::_sVertexP),
               _sSerial::_sGeometry::kDESC_POSITION, indices);
}

void cUserResource::initialize(const _sSerial::_sState* state, const void* vertices,
                               unsigned long count, unsigned long stride,
                               unsigned long vertexDesc, const std::vector<uint16_t>& indices)
{
    if (pGeometry || pDisplayList || pShapeHeader)
        return;
    const unsigned long step = stride & ~3ul;
    if (step < 12 || count > 0xFFFFFFFFul / step)
        return;
    _sVector3d lo{kBoxStart, kBoxStart, kBoxStart}, hi{-kBoxStart, -kBoxStart, -kBoxStart};
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    for (unsigned long i = 0; bytes && i < count; ++i) {
        float p[3];
        std::memcpy(p, bytes + i * step, sizeof p);
        lo.set(std::fmin(lo.x, p[0]), std::fmin(lo.y, p[1]), std::fmin(lo.z, p[2]));
        hi.set(std::fmax(hi.x, p[0]), std::fmax(hi.y, p[1]), std::fmax(hi.z, p[2]));
    }
    // Empty: centre 0 and every extent -3.4028235e38, as the search's start values give.
    const _sVector3d centre = count ? (lo + hi) * 0.5f : _sVector3d{0.0f, 0.0f, 0.0f};
    const _sVector3d extent = hi - lo;

    pGeometry = createObject<_sSerial::_sGeometry>();
    pDisplayList = createObject<_sSerial::_sDisplayList>();
    pShapeHeader = createObject<_sSerial::_sShapeHeader>();
    if (!pGeometry || !pDisplayList || !pShapeHeader) {
        release();
        return;
    }
    // The engine's dynamic upload writes the caller's vertices straight into the new buffer; no
    // client-side copy is kept.
    pGeometry->vertexArray = nullptr;
    pGeometry->initialize(vertices, uint32_t(count), uint32_t(step), uint32_t(vertexDesc));

    const uint32_t n = uint32_t(indices.size());
    pDisplayList->geometry = pGeometry;
    pDisplayList->index.setArraySize(int(n));
    for (uint32_t i = 0; i < n; ++i)
        pDisplayList->index[int(i)] = indices[i];
    pDisplayList->displayListRef = nullptr;
    pDisplayList->polygonNumber = n;
    pDisplayList->createPrimitiveList(1);
    if (_sSerial::_sPrimitiveList* list = pDisplayList->primitiveList[0]) {
        list->primitiveType = 4; // triangle strip
        list->primitiveNumber = n >= 2 ? n - 2 : 0;
        list->indexStart = 0;
        list->indexNumber = n;
        list->startNumber = 0;
        // The largest index the strip names; the engine reads endNumber inclusively.
        list->endNumber = n ? n - 1 : 0;
        list->vertexNumber = n;
    }
    pDisplayList->initialize();

    if (pShapeHeader->shape.getSize() < 1)
        pShapeHeader->createShape(1);
    if (_sSerial::_sShape* shape = pShapeHeader->shape[0]) {
        shape->state = const_cast<_sSerial::_sState*>(state);
        shape->displayList = pDisplayList;
    }
    pShapeHeader->BSphere = {centre.x, centre.y, centre.z, 0.5f * extent.length()};
    pShapeHeader->BBoxCenter = centre;
    pShapeHeader->BBoxSize = extent;
    pShapeHeader->sortGroup = 0;
    pShapeHeader->initialize();
}

sPolyStrip3D::~sPolyStrip3D()
{
    if (pState)
        pState->unlink();
    pState = nullptr;
}

// ---- Sort states ----

bool cSortStateDB::sSortState::operator<(const sSortState& b) const
{
    if (iPixels0 != b.iPixels0)
        return iPixels0 < b.iPixels0;
    if (int c = strTexture0.compare(b.strTexture0))
        return c < 0;
    if (iPixels1 != b.iPixels1)
        return iPixels1 < b.iPixels1;
    if (int c = strTexture1.compare(b.strTexture1))
        return c < 0;
    return strShaderName.compare(b.strShaderName) < 0;
}

bool cSortStateDB::sSortState::sameNames(const sSortState& b) const
{
    return strShaderName == b.strShaderName && strTexture0 == b.strTexture0 &&
           strTexture1 == b.strTexture1;
}

cSortStateDB::sSortState cSortStateDB::make(const _sSerial::_sState* state)
{
    sSortState key;
    if (!state)
        return key;
    key.strShaderName = state->shaderName.getText();
    const int textures = state->texture.getSize();
    for (int t = 0; t < textures && t < 2; ++t) {
        const _sSerial::_sTexture* texture = state->texture[t];
        if (!texture)
            continue;
        (t == 0 ? key.strTexture0 : key.strTexture1) = texture->name.getText();
        (t == 0 ? key.iPixels0 : key.iPixels1) = int32_t(texture->width) * texture->height;
    }
    return key;
}

sShapeHeaderArray::~sShapeHeaderArray()
{
    for (_sSerial::_sShapeHeader* header : aShapeHeader)
        if (header)
            header->unlink();
    setSortState.clear();
    aShapeHeader.clear();
}

uint32_t sShapeHeaderArray::rankOf(const cSortStateDB::sSortState& key) const
{
    uint32_t rank = 0;
    for (const cSortStateDB::sSortState& entry : setSortState) {
        if (entry.sameNames(key))
            return rank;
        ++rank;
    }
    return rank;
}

// ---- Quads ----

cQuards::cQuards(const _sSerial::_sState* state, unsigned long quadCount, unsigned short sortGroup)
    : pState(state)
{
    const unsigned long q = quadCount < kMaxQuads ? quadCount : kMaxQuads;
    aVertex.assign(4 * q, _sSerial::_sVertexPCT{});
    std::vector<uint16_t> indices;
    indices.reserve(6 * q);
    for (unsigned long k = 0; k < q; ++k) {
        const uint16_t b = uint16_t(4 * k);
        for (uint16_t i : {b, b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 3)})
            indices.push_back(i);
    }
    static_assert(sizeof(_sSerial::_sVertexPCT) == 24);
    resource.initialize(state, aVertex.data(), 4 * q, 24, 0x29, indices);
    // The strip names 4q vertices through 6q indices: its range is that of the vertices.
    if (resource.pDisplayList && resource.pDisplayList->primitiveList.getSize() > 0)
        if (_sSerial::_sPrimitiveList* list = resource.pDisplayList->primitiveList[0]) {
            list->endNumber = q ? uint32_t(4 * q - 1) : 0;
            list->vertexNumber = uint32_t(4 * q);
        }
    model.initialize(resource.pShapeHeader);
    model.setWorldMatrix(_sMatrix34::unit);
    model.setSortGroup(sortGroup);
    iVertexCapacity = int32_t(4 * q);
    aVertex.reserve(4 * q);
}

cQuardsPack::~cQuardsPack()
{
    for (auto& [state, quads] : mapQuards)
        delete quads;
    mapQuards.clear();
    mapShapeAttr.clear();
}

// ---- Placement ----

_sMatrix34 inverseDefaultMatrix(const _sMatrix34& m)
{
    if (m == _sMatrix34::unit)
        return m;
    _sMatrix34 inverse;
    inverse.setInverse(m);
    return inverse;
}
