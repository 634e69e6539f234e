/*
 * Turns an edge list and the vertex infos of an edge geometry into quads of four vertices per
 * edge, and stores or reloads the result as a little-endian record. initialize looks up the ends
 * and opposite vertices of an edge, has packEdgeToPBCT2W4 build one vertex and writes it four
 * times with corners 0 to 3. initialize and deserialize both begin with destroy() and set the two
 * names last, so a failed call leaves the object empty.
 */
#include "render/characters/cEdgeVertexArray.h"

#include <cmath>
#include <cstring>

#include "core/morvane/ClassObject.h"
#include "engine/vertex/sVertexArray.h"
#include "render/characters/cEdgeList.h"
#include "render/characters/cEdgeRecordCursor.h"

using _sSerial::_sVertexArrayPBCT2W4;
using _sSerial::_sVertexPBCT2W4;

// The record format relies on this size: ten floats, the colour word, four texture coordinates and
// two weight words make 40 + 4 + 16 + 8 = 68 bytes.
static_assert(sizeof(_sVertexPBCT2W4) == cEdgeVertexArray::kVERTEX_BYTES, "quad vertex layout");

bool cEdgeVertexArray::packEdgeToPBCT2W4(uint16_t a, uint16_t b, uint16_t c, uint16_t d,
                                         const std::vector<cEdgeGeometry::VertexInfo>& infos,
                                         _sVertexPBCT2W4* out)
{
    // Checked before out is written, so a refused edge leaves the caller's vertex as it was.
    if (a >= infos.size() || b >= infos.size() || c >= infos.size() || d >= infos.size())
        return false;
    const cEdgeGeometry::VertexInfo& p = infos[a];
    const cEdgeGeometry::VertexInfo& q = infos[b];
    const cEdgeGeometry::VertexInfo& r = infos[c];
    const cEdgeGeometry::VertexInfo& s = infos[d];
    std::memset(out, 0, sizeof *out);
    out->position = {p.position[0], p.position[1], p.position[2]};
    out->normal = {q.position[0], q.position[1], q.position[2]};
    // S has no vector of its own: its z travels in the fourth tangent component and its x and y in
    // texCoord0.
    out->tangent = {r.position[0], r.position[1], r.position[2], s.position[2]};
    // Bytes 0 to 3 of each word are those of P, Q, R and S, in memory order. A weight word holds
    // weight A, weight B, matrix index A and matrix index B: the outline skins each point by
    // weight A and both indices (weight B is 1 - weight A), so byte 2 is kept rather than byte 1,
    // without which no point would know its first matrix.
    const uint8_t w0[4] = {p.weight[0], q.weight[0], r.weight[0], s.weight[0]};
    std::memcpy(&out->color, w0, 4);
    const uint8_t w2[4] = {p.weight[2], q.weight[2], r.weight[2], s.weight[2]};
    const uint8_t w3[4] = {p.weight[3], q.weight[3], r.weight[3], s.weight[3]};
    std::memcpy(&out->weight0, w2, 4);
    std::memcpy(&out->weight1, w3, 4);
    out->texCoord0 = {s.position[0], s.position[1]};
    // An open border: the second neighbour is the edge's own end (S = P).
    const bool border = std::fabs(s.position[0] - p.position[0]) < cEdgeGeometry::kWELD_EPSILON
                        && std::fabs(s.position[1] - p.position[1]) < cEdgeGeometry::kWELD_EPSILON
                        && std::fabs(s.position[2] - p.position[2]) < cEdgeGeometry::kWELD_EPSILON;
    // The corner stays 0 here; callers that need four distinct vertices number them afterwards.
    out->texCoord1 = {0.0f, border ? 1.0f : 0.0f};
    return true;
}

bool cEdgeVertexArray::initialize(const cEdgeGeometry* geometry, const cEdgeList* list)
{
    destroy();
    if (!geometry || !list || list->getEdgeNumber() > cEdgeList::kMAX_EDGES)
        return false;
    m_array = _sVertexArrayPBCT2W4::_create();
    if (!m_array)
        return false;
    const uint32_t n = list->getEdgeNumber();
    m_array->setVertexNumber(4ul * n);
    // An empty list is valid and gives an array of no vertices, so missing records count as a
    // failure only when n is above 0.
    if (n > 0 && !m_array->getRecords()) {
        destroy();
        return false;
    }
    _sVertexPBCT2W4* out = m_array->getRecords();
    const cEdgeList::Edge* edges = list->getEdgeArray();
    for (uint32_t e = 0; e < n; ++e) {
        // An edge with id 0x00070003 and the single opposite vertex 9 gives p = 7, q = 3, r = 9
        // and s = 7. S then lies on P, and packing sets the border flag to 1.
        const uint16_t p = uint16_t(edges[e].id >> 16), q = uint16_t(edges[e].id & 0xFFFF);
        const uint16_t r = edges[e].opposite[0];
        const uint16_t s = edges[e].oppositeNumber > 1 ? edges[e].opposite[1] : p;
        _sVertexPBCT2W4 v;
        if (!packEdgeToPBCT2W4(p, q, r, s, geometry->getVertexInfo(), &v)) {
            destroy();
            return false;
        }
        for (uint32_t k = 0; k < 4; ++k) {
            out[4 * e + k] = v;
            out[4 * e + k].texCoord1.x = float(k);
        }
    }
    m_geometryName = geometry->getName();
    m_listName = list->getName();
    return true;
}

void cEdgeVertexArray::destroy()
{
    m_geometryName.clear();
    m_listName.clear();
    if (m_array)
        m_array->unlink();
    m_array = nullptr;
}

_sVertexArrayPBCT2W4* cEdgeVertexArray::getClonedVertexArray() const
{
    if (!m_array)
        return nullptr;
    return static_cast<_sVertexArrayPBCT2W4*>(morvane::ClassObject::clone(m_array, true));
}

uint32_t cEdgeVertexArray::getVertexNumber() const
{
    return m_array ? uint32_t(m_array->getVertexNumber()) : 0;
}

uint64_t cEdgeVertexArray::getSerializedSize() const
{
    // The 12 bytes are the two text lengths and the vertex count. Names of 5 and 7 characters with
    // two edges (8 vertices) take 12 + 5 + 7 + 8 * 68 = 568 bytes.
    return 12 + uint64_t(m_geometryName.size()) + m_listName.size()
           + uint64_t(kVERTEX_BYTES) * getVertexNumber();
}

void cEdgeVertexArray::serialize(uint8_t* buffer) const
{
    // The writer does not check for space, so buffer must hold getSerializedSize() bytes, and any
    // change to the fields written here must be matched there and in deserialize.
    cEdgeRecordWriter w(buffer);
    w.text(m_geometryName);
    w.text(m_listName);
    const uint32_t n = getVertexNumber();
    w.u32(n);
    // The stored quad is the record's memory image, field by field in little-endian order.
    const _sVertexPBCT2W4* v = n ? m_array->getRecords() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        // Position, normal and tangent: the record's first ten floats.
        float f[10];
        std::memcpy(f, &v[i], sizeof f);
        for (float x : f)
            w.f32(x);
        w.u32(v[i].color);
        w.f32(v[i].texCoord0.x);
        w.f32(v[i].texCoord0.y);
        w.f32(v[i].texCoord1.x);
        w.f32(v[i].texCoord1.y);
        w.u32(v[i].weight0);
        w.u32(v[i].weight1);
    }
}

bool cEdgeVertexArray::deserialize(const uint8_t* buffer, uint32_t size)
{
    destroy();
    cEdgeRecordReader r(buffer, size);
    std::string geometryName, listName;
    r.text(&geometryName);
    r.text(&listName);
    // A failed read makes the later ones fail too, so one ok() below covers both names and the
    // count. count() also refuses an n whose vertices would not fit in the bytes left, before
    // anything is allocated from it.
    const uint32_t n = r.count(kVERTEX_BYTES);
    // The bytes left must match exactly, so trailing data is refused as well as a short record.
    // The quad limit allows at most 4 * 16383 = 65532 vertices.
    if (!r.ok() || n % 4 != 0 || n / 4 > cEdgeList::kMAX_EDGES || r.left() != uint64_t(n) * kVERTEX_BYTES)
        return false;
    m_array = _sVertexArrayPBCT2W4::_create();
    if (!m_array)
        return false;
    m_array->setVertexNumber(n);
    _sVertexPBCT2W4* v = m_array->getRecords();
    if (n > 0 && !v) {
        destroy();
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        float f[10];
        for (float& x : f)
            x = r.f32();
        // Fills position, normal and tangent at once, the counterpart of the ten-float copy in
        // serialize.
        std::memcpy(&v[i], f, sizeof f);
        v[i].color = r.u32();
        v[i].texCoord0.x = r.f32();
        v[i].texCoord0.y = r.f32();
        v[i].texCoord1.x = r.f32();
        v[i].texCoord1.y = r.f32();
        v[i].weight0 = r.u32();
        v[i].weight1 = r.u32();
    }
    m_geometryName = geometryName;
    m_listName = listName;
    return true;
}
