#pragma once
// The edges of one display list: per edge its id (cEdgeGeometry::getEdgeID of the welded ends)
// and the third vertex of each of at most two triangles that share it, so that the edge shader
// can tell silhouettes and open borders. Shared by display-list name in the edge database,
// reference-counted.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace _sSerial {
class _sDisplayList;
}

class cEdgeList
{
public:
    struct Edge
    {
        uint32_t id;
        uint16_t opposite[2];
        uint32_t oppositeNumber; // 0 to 2
    };
    // Stored bytes of one edge.
    static constexpr uint32_t kSTORED_EDGE_BYTES = 12;
    // Four quad vertices per edge must stay addressable by 16-bit indices.
    static constexpr uint32_t kMAX_EDGES = 16383;

    // Edge id to the opposite vertices met so far, in the order met.
    using EdgeMap = std::map<uint32_t, std::vector<uint16_t>>;

    cEdgeList() = default;
    cEdgeList(const cEdgeList&) = delete;
    cEdgeList& operator=(const cEdgeList&) = delete;

    // One edge per map entry in increasing id order.
    void initialize(const EdgeMap& map);
    void destroy();

    // The triangles of every primitive list (triangle lists and strips) of list, through the
    // bound indices. With onlyExisting an edge not yet in the map receives nothing.
    static void appendVertex(const _sSerial::_sDisplayList* list,
                             const std::vector<uint16_t>& bound, EdgeMap* map, bool onlyExisting);
    static void appendVertex(EdgeMap* map, uint32_t id, uint16_t vertex, bool onlyExisting);
    // A triangle with two equal indices has no edges.
    static void appendTriangle(EdgeMap* map, uint16_t a, uint16_t b, uint16_t c,
                               bool onlyExisting);
    // Hide edges leave the map; show edges with two or more neighbours keep their first only,
    // so they are drawn as open borders.
    static void applyEdgeFlag(const std::vector<uint32_t>& hide, const std::vector<uint32_t>& show,
                              EdgeMap* map);

    const char* getName() const { return m_name.c_str(); }
    void setName(const char* name) { m_name = name ? name : ""; }
    uint32_t getEdgeNumber() const { return uint32_t(m_edges.size()); }
    const Edge* getEdgeArray() const { return m_edges.data(); }

    void addRef() { ++m_references; }
    int32_t getReferenceNumber() const { return m_references; }
    int32_t release();

    uint64_t getSerializedSize() const
    {
        return 8 + uint64_t(m_name.size()) + uint64_t(kSTORED_EDGE_BYTES) * m_edges.size();
    }
    void serialize(uint8_t* buffer) const;
    // False, and left empty, when the counts do not fit the size exactly, an opposite count is
    // above 2, or there are more than kMAX_EDGES edges.
    bool deserialize(const uint8_t* buffer, uint32_t size);

private:
    int32_t m_references = 1;
    std::string m_name;
    std::vector<Edge> m_edges;
};
