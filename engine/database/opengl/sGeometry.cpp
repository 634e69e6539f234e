// Puts a geometry's vertices into one GL vertex buffer, either static from its own vertex array or
// dynamic from caller memory. Both initialize forms check sizes first, then delete the old buffer
// through terminate and store the new name in vertexBufferObjectID, so a refusal leaves an
// existing buffer in place.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/opengl/sGeometry.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/vertex/sVertexArray.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sGeometry)

void _sGeometry::postCreate()
{
    vertexBufferObjectID = 0;
    flag = 0;
    vertexDeclaration = nullptr;
}

bool _sGeometry::initialize()
{
    // Returns ahead of the layout check and of terminate, so the sizes go unchecked and a buffer
    // already held stays.
    if (flag & kFLAG_NO_BUFFER)
        return true;
    // Checked before any GL object exists, so a refusal leaves nothing behind.
    if (!isLayoutWithinData())
        return false;
    terminate();
    const void* data = vertexArray ? vertexArray->getBuffer() : nullptr;
    glGenBuffersARB(1, &vertexBufferObjectID);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBufferObjectID);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(vertexSize), data,
                    GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return true;
}

bool _sGeometry::initialize(const void* vertexData, uint32_t number, uint32_t stride, uint32_t desc)
{
    // Multiplied in 64 bits: 100000 vertices of 50000 bytes make 5000000000 and are refused, where
    // 32 bits would wrap to 705032704. The fields are still unchanged at that point.
    const uint64_t bytes = static_cast<uint64_t>(number) * stride;
    if (bytes > UINT32_MAX)
        return false;
    vertexNumber = number;
    strideSize = stride;
    vertexDesc = desc;
    vertexSize = static_cast<uint32_t>(bytes);
    terminate();
    glGenBuffersARB(1, &vertexBufferObjectID);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBufferObjectID);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(vertexSize), vertexData,
                    GL_DYNAMIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return true;
}

void _sGeometry::terminate()
{
    if (vertexBufferObjectID == 0)
        return;
    glDeleteBuffersARB(1, &vertexBufferObjectID);
    vertexBufferObjectID = 0;
}

} // namespace _sSerial
