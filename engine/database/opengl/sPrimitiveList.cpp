// Registers the draw-range record for reflection and translates its stored primitive type into the
// GL mode for a draw call.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/opengl/sPrimitiveList.h"

#include <GL/gl.h>

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sPrimitiveList)

namespace {

// Indexed by primitiveType; the renderer's g_PrimitiveTypeList holds the same modes.
const uint32_t kModeOfType[_sPrimitiveList::kPRIMITIVE_TYPE_COUNT] = {
    GL_POINTS,         // 0
    GL_LINES,          // 1
    GL_LINE_STRIP,     // 2
    GL_TRIANGLES,      // 3
    GL_TRIANGLE_STRIP, // 4
    GL_TRIANGLE_FAN,   // 5
    GL_QUADS,          // 6
    GL_LINE_LOOP,      // 7
    GL_QUAD_STRIP,     // 8
};

} // namespace

bool _sPrimitiveList::getGLMode(uint32_t type, uint32_t* mode)
{
    // The value is unsigned, so this one test bounds the index: 8 yields GL_QUAD_STRIP, 9 is
    // refused.
    if (type >= kPRIMITIVE_TYPE_COUNT)
        return false;
    // A null mode leaves just the validity check.
    if (mode)
        *mode = kModeOfType[type];
    return true;
}

} // namespace _sSerial
