#pragma once
// The GPU quads of one edge list over one edge geometry: four PBCT2W4 vertices per edge, alike
// but for the corner float, carrying the edge's ends, opposite vertices and weight bytes, so that
// the edge shader tests the silhouette and extrudes the strip on its own. Shared in the edge
// database by the pair of names; users take deep clones.
#include <cstdint>
#include <string>
#include <vector>

#include "render/characters/cEdgeGeometry.h"

namespace _sSerial {
class _sVertexArrayPBCT2W4;
struct _sVertexPBCT2W4;
} // namespace _sSerial
class cEdgeList;

class cEdgeVertexArray
{
public:
    static constexpr uint32_t kVERTEX_BYTES = 68;
    static constexpr uint32_t kVERTEX_DESC = 0x1E6F;

    cEdgeVertexArray() = default;
    ~cEdgeVertexArray() { destroy(); }
    cEdgeVertexArray(const cEdgeVertexArray&) = delete;
    cEdgeVertexArray& operator=(const cEdgeVertexArray&) = delete;

    // False when the list names a vertex beyond the geometry's infos, or the array cannot be
    // made.
    bool initialize(const cEdgeGeometry* geometry, const cEdgeList* list);
    void destroy();

    // One quad vertex for ends a (the larger) and b, opposites c and d; corner 0. False (out
    // untouched) when an index lies beyond the infos.
    static bool packEdgeToPBCT2W4(uint16_t a, uint16_t b, uint16_t c, uint16_t d,
                                  const std::vector<cEdgeGeometry::VertexInfo>& infos,
                                  _sSerial::_sVertexPBCT2W4* out);

    // A deep clone the caller owns (unlink it); null without an array.
    _sSerial::_sVertexArrayPBCT2W4* getClonedVertexArray() const;
    _sSerial::_sVertexArrayPBCT2W4* getVertexArray() const { return m_array; }
    const char* getEdgeGeometryName() const { return m_geometryName.c_str(); }
    const char* getEdgeListName() const { return m_listName.c_str(); }
    uint32_t getVertexNumber() const;

    uint64_t getSerializedSize() const;
    void serialize(uint8_t* buffer) const;
    // False, and left empty, when the counts do not fit the size exactly or the vertex count is
    // not a whole number of quads of at most cEdgeList::kMAX_EDGES edges.
    bool deserialize(const uint8_t* buffer, uint32_t size);

private:
    std::string m_geometryName;
    std::string m_listName;
    _sSerial::_sVertexArrayPBCT2W4* m_array = nullptr;
};
