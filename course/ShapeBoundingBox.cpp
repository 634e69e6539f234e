#include "course/ShapeBoundingBox.h"

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/vertex/sVertexArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using _sSerial::_sMatrix34;
using _sSerial::_sShape;
using _sSerial::_sShapeHeader;
using _sSerial::_sVector3d;

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace shapebox {

// Start values of an accumulation: any vertex widens them (half the largest float, so that the
// centre of an untouched box stays finite).
constexpr float kFAR = 1.7014117e38f;
constexpr int kTURNS = 4;
// Turn k is +kTURN_STEP * (k + 1) radians about y.
constexpr float kTURN_STEP = 0.314f;

_sMatrix34 rotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return _sMatrix34{{{c, 0.0f, s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, 0.0f}}};
}

struct Turns
{
    _sMatrix34 forward[kTURNS];
    _sMatrix34 back[kTURNS];
};

// Made once, on first use; the initialisation of a function's static is guarded.
const Turns& turns()
{
    static const Turns table = [] {
        Turns t;
        for (int k = 0; k < kTURNS; ++k) {
            const float angle = kTURN_STEP * float(k + 1);
            t.forward[k] = rotationY(angle);
            t.back[k] = rotationY(-angle);
        }
        return t;
    }();
    return table;
}

// One accumulation over every non-null shape of the header; false when no vertex was met.
bool accumulate(const _sShapeHeader* header, const _sMatrix34* matrix, _sVector3d& max,
                _sVector3d& min)
{
    max = {-kFAR, -kFAR, -kFAR};
    min = {kFAR, kFAR, kFAR};
    if (!header)
        return false;
    for (int i = 0; i < header->shape.getSize(); ++i) {
        if (const _sShape* shape = header->shape[i])
            recalcBoundaryMaxMin(shape, max, min, matrix);
    }
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

_sVector3d mid(const _sVector3d& min, const _sVector3d& max)
{
    return (min + max) * 0.5f;
}

} // namespace shapebox

void recalcBoundaryMaxMin(const _sShape* shape, _sVector3d& max, _sVector3d& min,
                          const _sMatrix34* matrix)
{
    if (!shape || !shape->displayList)
        return;
    const _sSerial::_sDisplayList* list = shape->displayList;
    const _sSerial::_sGeometry* geometry = list->geometry;
    if (list->primitiveList.getSize() == 0 || !geometry || !geometry->vertexArray)
        return;
    const uint64_t stride = geometry->strideSize & ~3u;
    const auto* data = static_cast<const uint8_t*>(geometry->vertexArray->getBuffer());
    // Only vertices whose position lies inside the array's records are read.
    const uint64_t bytes = geometry->getVertexArrayBytes();
    if (!data || stride < 12 || bytes < 12)
        return;
    const uint64_t held = (bytes - 12) / stride + 1;
    for (int p = 0; p < list->primitiveList.getSize(); ++p) {
        const _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
        if (!primitive)
            continue;
        const uint64_t last = std::min<uint64_t>(primitive->endNumber, held - 1);
        for (uint64_t v = primitive->startNumber; v <= last; ++v) {
            float xyz[3];
            std::memcpy(xyz, data + v * stride, sizeof xyz);
            _sVector3d position{xyz[0], xyz[1], xyz[2]};
            if (matrix)
                position = matrix->transformPoint(position);
            min = {std::min(min.x, position.x), std::min(min.y, position.y),
                   std::min(min.z, position.z)};
            max = {std::max(max.x, position.x), std::max(max.y, position.y),
                   std::max(max.z, position.z)};
        }
    }
}

cCullingCamera::sAABBox createAABB(const _sShapeHeader* header, const _sMatrix34& matrix)
{
    _sVector3d max;
    _sVector3d min;
    if (!shapebox::accumulate(header, nullptr, max, min))
        return {matrix.getTranslation(), _sVector3d::zero};
    const cCullingCamera::sBBox local(shapebox::mid(min, max), max - min);
    using shapebox::kFAR;
    _sVector3d worldMin{kFAR, kFAR, kFAR};
    _sVector3d worldMax{-kFAR, -kFAR, -kFAR};
    for (const _sVector3d& corner : local.avCorner) {
        const _sVector3d p = matrix.transformPoint(corner);
        worldMin = {std::min(worldMin.x, p.x), std::min(worldMin.y, p.y),
                    std::min(worldMin.z, p.z)};
        worldMax = {std::max(worldMax.x, p.x), std::max(worldMax.y, p.y),
                    std::max(worldMax.z, p.z)};
    }
    return {shapebox::mid(worldMin, worldMax), worldMax - worldMin};
}

cCullingCamera::sBBox createBBox(const _sShapeHeader* header, const _sMatrix34& matrix)
{
    const shapebox::Turns& t = shapebox::turns();
    cCullingCamera::sBBox result(matrix.getTranslation(), _sVector3d::zero);
    float best = 3.4028235e38f;
    bool found = false;
    for (int k = 0; k < shapebox::kTURNS; ++k) {
        _sVector3d max;
        _sVector3d min;
        if (!shapebox::accumulate(header, &t.forward[k], max, min))
            break; // every turn meets the same vertices
        const _sVector3d s = max - min;
        const float volume = s.x * s.y * s.z;
        // Strictly less: among equal volumes the smallest turn stays. The first turn is taken
        // whatever its volume (a flat model has volume 0, a huge one may overflow to infinity).
        if (found && !(volume < best))
            continue;
        found = true;
        best = volume;
        const cCullingCamera::sBBox turned(shapebox::mid(min, max), s);
        for (int c = 0; c < 8; ++c)
            result.avCorner[c] = t.back[k].transformPoint(turned.avCorner[c]);
    }
    if (!found)
        return result;
    for (_sVector3d& corner : result.avCorner)
        corner = matrix.transformPoint(corner);
    return result;
}
