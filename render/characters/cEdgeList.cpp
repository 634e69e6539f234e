/*
 * Turns triangles into edges, each with the vertices opposite it in the triangles that share it.
 * The triangles are gathered in a map keyed by edge id, flags then trim that map, and initialize
 * flattens it into the array that is drawn from and stored. Ids and opposites are bound indices of
 * the edge geometry, so a list is meaningful only together with the geometry it was built on.
 */
#include "render/characters/cEdgeList.h"

#include <algorithm>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeRecordCursor.h"

// At most two opposites are kept: {9} becomes 9, 0 with number 1, and {9, 4, 6} becomes 9, 4 with
// number 2. The number, not the 0, tells whether a slot is used. The name is left as it was.
void cEdgeList::initialize(const EdgeMap& map)
{
    m_edges.clear();
    m_edges.reserve(map.size());
    for (const auto& [id, opposites] : map) {
        Edge e{};
        e.id = id;
        e.opposite[0] = opposites.empty() ? 0 : opposites[0];
        e.opposite[1] = opposites.size() >= 2 ? opposites[1] : 0;
        e.oppositeNumber = uint32_t(std::min<size_t>(opposites.size(), 2));
        m_edges.push_back(e);
    }
}

void cEdgeList::destroy()
{
    m_name.clear();
    m_edges.clear();
}

int32_t cEdgeList::release()
{
    if (--m_references == 0)
        destroy();
    return m_references;
}

// An opposite vertex is recorded once per edge, so a triangle listed twice does not make a border
// edge look shared by two.
void cEdgeList::appendVertex(EdgeMap* map, uint32_t id, uint16_t vertex, bool onlyExisting)
{
    auto it = map->find(id);
    if (it == map->end()) {
        if (onlyExisting)
            return;
        it = map->emplace(id, std::vector<uint16_t>()).first;
    }
    if (std::find(it->second.begin(), it->second.end(), vertex) == it->second.end())
        it->second.push_back(vertex);
}

// Triangles with two equal corners have no area and are dropped; strips contain them as joints,
// and welding can collapse others. Corner order does not matter, as getEdgeID gives one id for
// both directions.
void cEdgeList::appendTriangle(EdgeMap* map, uint16_t a, uint16_t b, uint16_t c, bool onlyExisting)
{
    if (a == b || b == c || a == c)
        return;
    appendVertex(map, cEdgeGeometry::getEdgeID(a, b), c, onlyExisting);
    appendVertex(map, cEdgeGeometry::getEdgeID(b, c), a, onlyExisting);
    appendVertex(map, cEdgeGeometry::getEdgeID(a, c), b, onlyExisting);
}

// Primitives come from the list itself but indices from the end of its chain. Each index goes
// through the bound table before it reaches the map, which joins edges across split vertices.
void cEdgeList::appendVertex(const _sSerial::_sDisplayList* list,
                             const std::vector<uint16_t>& bound, EdgeMap* map, bool onlyExisting)
{
    if (!list)
        return;
    const _sSerial::_sDisplayList* source = list->getChainEnd();
    if (!source)
        return;
    const uint64_t indexCount = source->index.getSize() > 0 ? uint64_t(source->index.getSize()) : 0;
    // An index outside the array or the bound table drops its triangle.
    auto fetch = [&](uint64_t at, uint16_t* out) {
        if (at >= indexCount)
            return false;
        const uint16_t v = source->index[int32_t(at)];
        if (v >= bound.size())
            return false;
        *out = bound[v];
        return true;
    };
    for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
        const _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
        if (!primitive)
            continue;
        const uint32_t type = primitive->primitiveType;
        if (type != _sSerial::_sPrimitiveList::kTRIANGLES
            && type != _sSerial::_sPrimitiveList::kTRIANGLE_STRIP)
            continue;
        const uint64_t step = type == _sSerial::_sPrimitiveList::kTRIANGLES ? 3 : 1;
        // Triangles past the index array end the list: no more than it holds are walked.
        const uint64_t most = indexCount / step + 1;
        // Keeps an oversized primitiveNumber from stretching the loop. With 12 indices as separate
        // triangles, most is 5, one more than the 4 that fit, and the fetch stops the fifth.
        const uint64_t triangles = std::min<uint64_t>(primitive->primitiveNumber, most);
        for (uint64_t k = 0; k < triangles; ++k) {
            const uint64_t at = uint64_t(primitive->indexStart) + step * k;
            uint16_t a, b, c;
            if (!fetch(at, &a) || !fetch(at + 1, &b) || !fetch(at + 2, &c))
                break;
            appendTriangle(map, a, b, c, onlyExisting);
        }
    }
}

// A shown edge is cut to its first opposite, {9, 4} becoming {9}, so that it looks like an open
// border. Hiding runs first, so an edge in both arrays is gone before show looks for it; show adds
// no edge the triangles did not give.
void cEdgeList::applyEdgeFlag(const std::vector<uint32_t>& hide, const std::vector<uint32_t>& show,
                              EdgeMap* map)
{
    for (uint32_t id : hide)
        map->erase(id);
    for (uint32_t id : show) {
        auto it = map->find(id);
        if (it != map->end() && it->second.size() >= 2)
            it->second.erase(it->second.begin() + 1, it->second.end());
    }
}

void cEdgeList::serialize(uint8_t* buffer) const
{
    cEdgeRecordWriter w(buffer);
    w.text(m_name);
    w.u32(uint32_t(m_edges.size()));
    for (const Edge& e : m_edges) {
        w.u32(e.id);
        w.u16(e.opposite[0]);
        w.u16(e.opposite[1]);
        w.u32(e.oppositeNumber);
    }
}

// Vertex indices are not checked here, since the record does not hold its geometry's vertex count;
// cEdgeDatabase::isConsistent compares them where a quad array names both. An opposite count above
// 2 is refused because an edge has two slots.
bool cEdgeList::deserialize(const uint8_t* buffer, uint32_t size)
{
    destroy();
    cEdgeRecordReader r(buffer, size);
    std::string name;
    r.text(&name);
    const uint32_t n = r.count(kSTORED_EDGE_BYTES);
    bool ok = r.ok() && n <= kMAX_EDGES;
    if (ok) {
        m_edges.resize(n);
        for (Edge& e : m_edges) {
            e.id = r.u32();
            e.opposite[0] = r.u16();
            e.opposite[1] = r.u16();
            e.oppositeNumber = r.u32();
            ok = ok && e.oppositeNumber <= 2;
        }
    }
    if (!ok || !r.ok() || r.left() != 0) {
        destroy();
        return false;
    }
    m_name = name;
    return true;
}
