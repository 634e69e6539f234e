/*
 * Copies the vertices of a geometry into a compact form and welds those at one position, so that
 * edges can be compared by index. initialize extracts the infos and then binds each vertex to its
 * representative; the bound table is what edge lists translate their indices through. Flag edges
 * are matched by position and stored as ids over the same bound indices, which is why they can be
 * looked up directly in an edge map. A stored record restores all of this without the source
 * geometry.
 */
#include "render/characters/cEdgeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/database/opengl/sGeometry.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/vertex/sVertexArray.h"
#include "render/characters/cEdgeFlag.h"
#include "render/characters/cEdgeRecordCursor.h"
#include "render/characters/cFaceModel.h"

namespace {

using _sSerial::_sGeometry;

float squaredDistance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

uint8_t* cEdgeGeometry::getVertexData(const _sGeometry* geometry)
{
    return geometry && geometry->vertexArray
               ? static_cast<uint8_t*>(geometry->vertexArray->getBuffer())
               : nullptr;
}

// Adds up the elements in the order they lie in a vertex. Position, full normal, colour and one
// texture set give 12 + 12 + 4 + 8 = 36. Where both the full and the short form of an element are
// flagged, the full one counts.
uint32_t cEdgeGeometry::getWeightOffset(uint32_t desc)
{
    uint32_t offset = 0;
    if (desc & _sGeometry::kDESC_POSITION)
        offset += 12;
    if (desc & _sGeometry::kDESC_NORMAL)
        offset += 12;
    else if (desc & _sGeometry::kDESC_NORMAL_SHORT)
        offset += 8;
    if (desc & _sGeometry::kDESC_TANGENT)
        offset += 16;
    else if (desc & _sGeometry::kDESC_TANGENT_SHORT)
        offset += 8;
    if (desc & _sGeometry::kDESC_COLOR)
        offset += 4;
    for (uint32_t set : {_sGeometry::kDESC_TEXCOORD0, _sGeometry::kDESC_TEXCOORD1,
                         _sGeometry::kDESC_TEXCOORD2, _sGeometry::kDESC_TEXCOORD3}) {
        if (desc & set)
            offset += 8;
    }
    return offset;
}

// A geometry of no vertices passes with any stride, since no vertex will be read, but it still
// needs a data pointer.
bool cEdgeGeometry::isReadable(const _sGeometry* geometry)
{
    return geometry && getVertexData(geometry) && geometry->isLayoutWithinData()
           && (geometry->vertexNumber == 0
               || geometry->strideSize >= _sGeometry::getDescribedVertexBytes(geometry->vertexDesc));
}

// The limit applies to the squared distance: points 0.0003 apart give 0.00000009 and are one,
// points 0.0004 apart give 0.00000016 and are two.
bool cEdgeGeometry::isSamePosition(const float* a, const float* b)
{
    return squaredDistance(a, b) < kWELD_EPSILON;
}

bool cEdgeGeometry::extractVertexInfo(const _sGeometry* geometry, std::vector<VertexInfo>* out)
{
    out->clear();
    if (!isReadable(geometry) || geometry->vertexNumber > kMAX_VERTICES)
        return false;
    const uint8_t* data = getVertexData(geometry);
    const uint32_t desc = geometry->vertexDesc;
    const uint32_t weightAt = getWeightOffset(desc);
    // A weight word that the stride does not hold is read as none.
    const bool weights = (desc & 0x600u) != 0 && weightAt + 4 <= geometry->strideSize;
    out->resize(geometry->vertexNumber);
    for (uint32_t i = 0; i < geometry->vertexNumber; ++i) {
        VertexInfo& info = (*out)[i];
        // Zeroed first, because the position and either pair of weight bytes are filled only when
        // the description has them.
        std::memset(&info, 0, sizeof info);
        const uint8_t* vertex = data + uint64_t(i) * geometry->strideSize;
        if (desc & _sGeometry::kDESC_POSITION)
            std::memcpy(info.position, vertex, sizeof info.position);
        // Fits 16 bits because larger geometries were refused above.
        info.index = uint16_t(i);
        // Each bit covers one half of the weight word: 0x200 the first two bytes, 0x400 the last
        // two. With only one of them set, the other pair stays zero.
        if (weights && (desc & 0x200u)) {
            info.weight[0] = vertex[weightAt];
            info.weight[1] = vertex[weightAt + 1];
        }
        if (weights && (desc & 0x400u)) {
            info.weight[2] = vertex[weightAt + 2];
            info.weight[3] = vertex[weightAt + 3];
        }
    }
    return true;
}

// Vertices 0, 3 and 7 at one position all get 7, so triangles using different copies give equal
// edge ids. Each vertex is compared with its candidates directly, not through a chain: with
// vertices 0, 1 and 2 at x = 0, 0.0003 and 0.0006, 0 binds to 1, and 1 binds to 2.
void cEdgeGeometry::bindVertexIndex(const std::vector<VertexInfo>& infos,
                                    const _sSerial::_sVectorStruct3d* ignore,
                                    uint32_t ignoreNumber, std::vector<uint16_t>* out)
{
    const uint32_t n = uint32_t(std::min<size_t>(infos.size(), kMAX_VERTICES));
    out->assign(n, 0);
    // Sorted by x, the candidates of a vertex lie in a window around it; the highest index
    // within the squared distance is the same as the plain downward search from n - 1 finds.
    std::vector<uint16_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = uint16_t(i);
    std::sort(order.begin(), order.end(), [&infos](uint16_t a, uint16_t b) {
        return infos[a].position[0] < infos[b].position[0];
    });
    // About 0.000345. Once x alone differs by more than this, the vertices further along the
    // sorted order are out of range too, so either scan can stop there.
    const float reach = std::sqrt(kWELD_EPSILON);
    for (uint32_t k = 0; k < n; ++k) {
        const uint16_t i = order[k];
        const float* p = infos[i].position;
        bool kept = false;
        for (uint32_t e = 0; e < ignoreNumber && !kept; ++e) {
            const float q[3] = {ignore[e].x, ignore[e].y, ignore[e].z};
            kept = isSamePosition(p, q);
        }
        // Only a higher index replaces it, so a lone vertex, or one the face keeps apart, stands
        // for itself.
        uint16_t best = i;
        if (!kept) {
            for (uint32_t m = k; m-- > 0;) {
                const float* q = infos[order[m]].position;
                if (p[0] - q[0] > reach)
                    break;
                if (order[m] > best && isSamePosition(p, q))
                    best = order[m];
            }
            for (uint32_t m = k + 1; m < n; ++m) {
                const float* q = infos[order[m]].position;
                if (q[0] - p[0] > reach)
                    break;
                if (order[m] > best && isSamePosition(p, q))
                    best = order[m];
            }
        }
        (*out)[i] = best;
    }
}

// The name is set only after extraction succeeds, so a failed geometry stays nameless. The
// reference count is not touched, here or in destroy(). The face allocates the ignore array and
// this method frees it; without a face it stays null, which delete[] accepts.
bool cEdgeGeometry::initialize(const _sGeometry* geometry, const cFaceModel* face)
{
    destroy();
    if (!geometry || !(geometry->vertexDesc & _sGeometry::kDESC_POSITION)
        || !extractVertexInfo(geometry, &m_infos)) {
        m_infos.clear();
        return false;
    }
    setName(geometry->name.getText());
    _sSerial::_sVectorStruct3d* ignore = nullptr;
    const uint32_t ignoreNumber = face ? face->createIgnoreCombineVertecies(&ignore) : 0;
    bindVertexIndex(m_infos, ignore, ignoreNumber, &m_bound);
    delete[] ignore;
    return true;
}

void cEdgeGeometry::destroy()
{
    m_name.clear();
    m_infos.clear();
    m_bound.clear();
    m_show.clear();
    m_hide.clear();
    m_registered.clear();
}

// Empties the object at 0 but does not free it; cEdgeDatabase deletes it when it sees the 0
// returned.
int32_t cEdgeGeometry::release()
{
    if (--m_references == 0)
        destroy();
    return m_references;
}

void cEdgeGeometry::appendUnique(std::vector<uint32_t>* ids, uint32_t id)
{
    if (std::find(ids->begin(), ids->end(), id) == ids->end())
        ids->push_back(id);
}

void cEdgeGeometry::registerEdge(uint32_t id)
{
    appendUnique(&m_registered, id);
}

bool cEdgeGeometry::isRegisteredEdge(uint32_t id) const
{
    return std::find(m_registered.begin(), m_registered.end(), id) != m_registered.end();
}

// Ids are made from bound indices, because the edge map is keyed by them. If one end matches
// vertex 3, welded to 7, and the other matches vertex 5, bound to itself, the id is (7 << 16) | 5
// = 458757. An edge with an unmatched end is skipped.
void cEdgeGeometry::appendEdgeFlag(const cEdgeFlag* flag)
{
    if (!flag)
        return;
    const std::vector<_sSerial::_sVectorStruct3d>& positions = flag->getVertexArray();
    // Per flag position the bound index of the first vertex there; -1 when none matches.
    std::vector<int32_t> matched(positions.size(), -1);
    for (size_t p = 0; p < positions.size(); ++p) {
        const float q[3] = {positions[p].x, positions[p].y, positions[p].z};
        // Both sizes are tested because a loaded record stores the two counts separately, and the
        // bound table may be the shorter.
        for (size_t v = 0; v < m_infos.size() && v < m_bound.size(); ++v) {
            if (isSamePosition(m_infos[v].position, q)) {
                matched[p] = m_bound[v];
                break;
            }
        }
    }
    auto apply = [&matched](const std::vector<cEdgeFlag::Edge>& edges, std::vector<uint32_t>* ids) {
        for (const cEdgeFlag::Edge& e : edges) {
            if (e.a >= matched.size() || e.b >= matched.size() || matched[e.a] < 0
                || matched[e.b] < 0)
                continue;
            appendUnique(ids, getEdgeID(uint16_t(matched[e.a]), uint16_t(matched[e.b])));
        }
    };
    apply(flag->getShowEdge(), &m_show);
    apply(flag->getHideEdge(), &m_hide);
}

// Only positions change: the bound indices, and the edge ids made from them, stay those of the
// earlier welding. If the geometry has fewer vertices than there are infos, the remaining infos
// keep their old positions.
void cEdgeGeometry::updateVertexPos(const _sGeometry* geometry)
{
    if (!isReadable(geometry) || !(geometry->vertexDesc & _sGeometry::kDESC_POSITION))
        return;
    const uint8_t* data = getVertexData(geometry);
    const size_t n = std::min<size_t>(m_infos.size(), geometry->vertexNumber);
    for (size_t i = 0; i < n; ++i)
        std::memcpy(m_infos[i].position, data + i * geometry->strideSize,
                    sizeof m_infos[i].position);
}

// Must agree byte for byte with serialize, whose buffer is sized by it. A 4-letter name, 2
// vertices with 2 bound indices and 1 show edge take 24 + 4 + 36 + 4 + 4 = 72 bytes.
uint64_t cEdgeGeometry::getSerializedSize() const
{
    // Six u32 words: the name length and five counts.
    return 24 + uint64_t(m_name.size()) + uint64_t(kSTORED_INFO_BYTES) * m_infos.size()
           + 2 * uint64_t(m_bound.size())
           + 4 * uint64_t(m_show.size() + m_hide.size() + m_registered.size());
}

void cEdgeGeometry::serialize(uint8_t* buffer) const
{
    cEdgeRecordWriter w(buffer);
    w.text(m_name);
    w.u32(uint32_t(m_infos.size()));
    // Written field by field: 12 + 2 + 4 = 18 bytes, without the padding that float alignment adds
    // to the struct in memory.
    for (const VertexInfo& info : m_infos) {
        for (float f : info.position)
            w.f32(f);
        w.u16(info.index);
        w.bytes(info.weight, 4);
    }
    w.u32(uint32_t(m_bound.size()));
    for (uint16_t b : m_bound)
        w.u16(b);
    for (const std::vector<uint32_t>* ids : {&m_show, &m_hide, &m_registered}) {
        w.u32(uint32_t(ids->size()));
        for (uint32_t id : *ids)
            w.u32(id);
    }
}

// Bound indices are checked against the vertex count because later code uses them to index the
// infos. Reading goes on after a bad value and the verdict falls once at the end, where the partly
// filled arrays are emptied. The name is taken over only on success.
bool cEdgeGeometry::deserialize(const uint8_t* buffer, uint32_t size)
{
    destroy();
    cEdgeRecordReader r(buffer, size);
    std::string name;
    r.text(&name);
    const uint32_t n = r.count(kSTORED_INFO_BYTES);
    bool ok = r.ok() && n <= kMAX_VERTICES;
    if (ok) {
        m_infos.resize(n);
        for (VertexInfo& info : m_infos) {
            for (float& f : info.position)
                f = r.f32();
            info.index = r.u16();
            for (uint8_t& b : info.weight)
                b = r.u8();
        }
        const uint32_t bound = r.count(2);
        m_bound.resize(bound);
        for (uint16_t& b : m_bound) {
            b = r.u16();
            ok = ok && b < n;
        }
        for (std::vector<uint32_t>* ids : {&m_show, &m_hide, &m_registered}) {
            ids->resize(r.count(4));
            for (uint32_t& id : *ids)
                id = r.u32();
        }
    }
    // The record's stated size must be exactly what its counts give.
    if (!ok || !r.ok() || r.left() != 0) {
        destroy();
        return false;
    }
    m_name = name;
    return true;
}
