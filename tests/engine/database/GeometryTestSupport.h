#pragma once
// Geometries for the geometry tests, with and without GL.

#include "engine/database/opengl/sGeometry.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

namespace geometrytest {

inline _sSerial::_sGeometry* newGeometry()
{
    return enginetest::create<_sSerial::_sGeometry>();
}

// A geometry over a filled PnCT array (32-byte records) with matching fields.
inline _sSerial::_sGeometry* newPnCTGeometry(unsigned vertices)
{
    _sSerial::_sGeometry* g = newGeometry();
    if (!g)
        return nullptr;
    g->vertexArray = vertextest::createFilled("PnCT", vertices);
    g->vertexDesc = 0x2029;
    g->vertexNumber = vertices;
    g->strideSize = 32;
    g->vertexSize = vertices * 32;
    return g;
}

} // namespace geometrytest
