#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace srenderprimitive {

// The layouts drawVerticesUP knows, by description value.
enum : unsigned long {
    kDESC_P = 0x1,
    kDESC_PC = 0x9,
    kDESC_PT = 0x21,
    kDESC_PCT = 0x29,
};
// Generic attributes the default programs read their colour and first coordinate set from; the
// driver need not alias them with the conventional colour and texture coordinate.
constexpr GLuint kATTRIB_COLOR = 3;
constexpr GLuint kATTRIB_TEXCOORD0 = 8;
constexpr size_t kPOSITION_BYTES = 3 * sizeof(float);
constexpr size_t kCOLOR_BYTES = sizeof(uint32_t);
constexpr size_t kTEXCOORD_BYTES = 2 * sizeof(float);

} // namespace srenderprimitive

void _sRender::drawVerticesUP(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const void* vertices, unsigned long desc)
{
    using namespace srenderprimitive;
    if (desc != kDESC_P && desc != kDESC_PC && desc != kDESC_PT && desc != kDESC_PCT)
        return;
    // A type past the table has no GL primitive; reading the table there would overrun it.
    if (unsigned(type) >= sizeof(g_PrimitiveTypeList) / sizeof(g_PrimitiveTypeList[0]))
        return;
    if (count != 0 && !vertices)
        return;
    const bool hasColor = (desc & 0x8) != 0;
    const bool hasTexCoord = (desc & 0x20) != 0;
    const size_t stride =
        kPOSITION_BYTES + (hasColor ? kCOLOR_BYTES : 0) + (hasTexCoord ? kTEXCOORD_BYTES : 0);
    const bool generic = ko::g_glh_helper.bVertexProgram || ko::g_glh_helper.bVertexShader;

    const uint8_t* at = static_cast<const uint8_t*>(vertices);
    glBegin(g_PrimitiveTypeList[type]);
    for (unsigned long i = 0; i < count; ++i, at += stride) {
        // Elements in memory: position, colour, coordinates; emitted with the position last,
        // since the position is what emits the vertex.
        const uint8_t* element = at + kPOSITION_BYTES;
        if (hasColor) {
            uint32_t argb;
            std::memcpy(&argb, element, sizeof(argb));
            glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
            // The programs take the word's bytes in memory order and swizzle them themselves.
            if (generic)
                glVertexAttrib4NubvARB(kATTRIB_COLOR, element);
            element += kCOLOR_BYTES;
        }
        if (hasTexCoord) {
            float uv[2];
            std::memcpy(uv, element, sizeof(uv));
            glTexCoord2fv(uv);
            if (generic)
                glVertexAttrib2fvARB(kATTRIB_TEXCOORD0, uv);
        }
        float position[3];
        std::memcpy(position, at, sizeof(position));
        glVertex3fv(position);
    }
    glEnd();
}
