/*
 * Builds small meshes straight in memory, so that a test can state its positions and indices
 * inline. makeGeometry fills the vertices, makeList lays one primitive run over them, and
 * positionOf reads a position back once the code under test has written to it. The three share the
 * PNTW2 record layout: positionOf casts without checking the descriptor, so it is valid only for a
 * geometry whose vertex array has that type. The caller unlinks whatever the two makers return.
 */
#pragma once
// Scene pieces for the character tests, built in memory: skinned geometries (PNTW2) over given
// positions and display lists over given indices. Each is released with unlink().
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/vertex/sVertexArray.h"

namespace chartest {

using Position = std::array<float, 3>;

constexpr uint32_t kPNTW2_DESC = 0x623; // position, float normal, one texture set, weight word

// Vertex i at positions[i], normal (0, 0, 1), texture (i, 0), weight word `weight`.
inline _sSerial::_sGeometry* makeGeometry(const std::string& name,
                                          const std::vector<Position>& positions,
                                          uint32_t weight = 0x00010203u)
{
    auto* g = _sSerial::_sGeometry::_create();
    auto* a = _sSerial::_sVertexArrayPNTW2::_create();
    a->setVertexNumber(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        _sSerial::_sVertexPNTW2& v = a->getRecords()[i];
        // Fields not assigned below stay zero, so the vertices are the same on every run.
        std::memset(&v, 0, sizeof v);
        v.position = {positions[i][0], positions[i][1], positions[i][2]};
        v.normal = {0.0f, 0.0f, 1.0f};
        v.texCoord0 = {float(i), 0.0f};
        // Stored as one word, so on a little-endian machine the low byte comes first in memory:
        // the default 0x00010203 reads back as bytes 3, 2, 1, 0.
        v.weight0 = weight;
    }
    g->vertexArray = a;
    g->vertexDesc = kPNTW2_DESC;
    g->vertexNumber = uint32_t(positions.size());
    g->strideSize = sizeof(_sSerial::_sVertexPNTW2);
    g->vertexSize = g->vertexNumber * g->strideSize;
    g->name.set(name.c_str());
    return g;
}

inline _sSerial::_sDisplayList* makeList(const std::string& name, _sSerial::_sGeometry* geometry,
                                         const std::vector<uint16_t>& indices,
                                         uint32_t type = _sSerial::_sPrimitiveList::kTRIANGLES)
{
    auto* list = _sSerial::_sDisplayList::_create();
    list->geometry = geometry;
    list->index.setArraySize(int(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        list->index[int(i)] = indices[i];
    list->createPrimitiveList(1);
    _sSerial::_sPrimitiveList* p = list->primitiveList[0];
    p->primitiveType = type;
    p->indexStart = 0;
    p->indexNumber = uint32_t(indices.size());
    // Six indices make two separate triangles. Any other type is counted like a strip, so four
    // indices give two; the test for two indices keeps the unsigned subtraction from wrapping.
    p->primitiveNumber = type == _sSerial::_sPrimitiveList::kTRIANGLES
                             ? uint32_t(indices.size() / 3)
                             : uint32_t(indices.size() >= 2 ? indices.size() - 2 : 0);
    list->name.set(name.c_str());
    return list;
}

inline const float* positionOf(const _sSerial::_sGeometry* g, uint32_t i)
{
    return &static_cast<_sSerial::_sVertexArrayPNTW2*>(g->vertexArray)->getRecords()[i].position.x;
}

} // namespace chartest
