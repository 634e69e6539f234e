// What the geometry does without a GL call.
#include "core/morvane/ClassObject.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/vertex/sVertex.h"
#include "engine/vertex/sVertexArray.h"

#include <cstring>

namespace _sSerial {

namespace {

// Element bytes in description order; a row counts when every bit of its mask is set.
struct DescElement
{
    uint32_t mask;
    uint32_t bytes;
};

const DescElement kDescElements[] = {
    {_sGeometry::kDESC_POSITION, 12},     {_sGeometry::kDESC_NORMAL, 12},
    {_sGeometry::kDESC_NORMAL_SHORT, 8},  {_sGeometry::kDESC_TANGENT, 16},
    {_sGeometry::kDESC_TANGENT_SHORT, 8}, {_sGeometry::kDESC_COLOR, 4},
    {_sGeometry::kDESC_TEXCOORD0, 8},     {_sGeometry::kDESC_TEXCOORD1, 8},
    {_sGeometry::kDESC_TEXCOORD2, 8},     {_sGeometry::kDESC_TEXCOORD3, 8},
    {_sGeometry::kDESC_WEIGHT0, 4},       {_sGeometry::kDESC_WEIGHT1, 4},
};

constexpr const char kVertexArrayPrefix[] = "_sSerial::_sVertexArray";

} // namespace

uint32_t _sGeometry::getDescribedVertexBytes(uint32_t desc)
{
    uint32_t bytes = 0;
    for (const DescElement& element : kDescElements) {
        if ((desc & element.mask) == element.mask)
            bytes += element.bytes;
    }
    return bytes;
}

uint64_t _sGeometry::getVertexArrayBytes() const
{
    if (!vertexArray || !vertexArray->getRTTI())
        return 0;
    // The record size belongs to the concrete class, whose name ends in its vertex code.
    const char* className = vertexArray->getRTTI()->getClassName();
    const size_t prefix = sizeof(kVertexArrayPrefix) - 1;
    if (!className || std::strncmp(className, kVertexArrayPrefix, prefix) != 0)
        return 0;
    const sVertexFormatInfo* format = findVertexFormatInfo(className + prefix);
    if (!format || format->recordSize <= 0)
        return 0;
    return static_cast<uint64_t>(vertexArray->getVertexNumber())
           * static_cast<uint64_t>(format->recordSize);
}

bool _sGeometry::isLayoutWithinData() const
{
    // The upload reads vertexSize bytes from the vertex array.
    if (vertexSize > getVertexArrayBytes())
        return false;
    if (vertexNumber == 0)
        return true;
    // Drawing reads each element of vertex n at n * strideSize from the buffer's start.
    const uint64_t lastVertex = static_cast<uint64_t>(vertexNumber - 1) * strideSize;
    return lastVertex + getDescribedVertexBytes(vertexDesc) <= vertexSize;
}

void _sGeometry::deleteVertexArray()
{
    if (vertexArray)
        vertexArray->setVertexNumber(0);
}

} // namespace _sSerial
