#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sPolyVertex.h"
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
constexpr GLuint kATTRIB_TEXCOORD1 = 9;
constexpr size_t kPOSITION_BYTES = 3 * sizeof(float);
constexpr size_t kCOLOR_BYTES = sizeof(uint32_t);
constexpr size_t kTEXCOORD_BYTES = 2 * sizeof(float);

// How one member of a poly vertex reaches GL.
enum PolyElementKind : uint8_t {
    kELEMENT_COLOR,     // bytes r, g, b, a
    kELEMENT_TEXCOORD,  // the single-unit texture coordinate
    kELEMENT_TEXCOORD0, // unit 0 by the multitexture call
    kELEMENT_TEXCOORD1, // unit 1 by the multitexture call
};

struct PolyElement
{
    PolyElementKind kind;
    uint8_t offset;
};

struct PolyLayoutRow
{
    uint8_t stride;
    uint8_t elements;
    PolyElement element[3]; // in emission order; the position, which emits the vertex, follows
};

// By _sRender::PolyLayout.
const PolyLayoutRow kPolyLayouts[] = {
    {sizeof(_sPolyVertexP), 0, {}},
    {sizeof(_sPolyVertexPC), 1, {{kELEMENT_COLOR, offsetof(_sPolyVertexPC, r)}}},
    {sizeof(_sPolyVertexPT), 1, {{kELEMENT_TEXCOORD, offsetof(_sPolyVertexPT, u)}}},
    {sizeof(_sPolyVertexPCT),
     2,
     {{kELEMENT_COLOR, offsetof(_sPolyVertexPCT, r)},
      {kELEMENT_TEXCOORD, offsetof(_sPolyVertexPCT, u)}}},
    // PT2: the first pair feeds unit 0.
    {sizeof(_sPolyVertexPT2),
     2,
     {{kELEMENT_TEXCOORD0, offsetof(_sPolyVertexPT2, u0)},
      {kELEMENT_TEXCOORD1, offsetof(_sPolyVertexPT2, u1)}}},
    // PCT2: the first pair feeds unit 1, the second unit 0.
    {sizeof(_sPolyVertexPCT2),
     3,
     {{kELEMENT_COLOR, offsetof(_sPolyVertexPCT2, r)},
      {kELEMENT_TEXCOORD1, offsetof(_sPolyVertexPCT2, u0)},
      {kELEMENT_TEXCOORD0, offsetof(_sPolyVertexPCT2, u1)}}},
};

// Each member goes out as the conventional attribute and, where the driver has programs, also as
// the generic one the default programs read.
void emitPolyElement(const PolyElement& element, const uint8_t* vertex, bool generic,
                     bool multitexture)
{
    const uint8_t* at = vertex + element.offset;
    if (element.kind == kELEMENT_COLOR) {
        glColor4ubv(at);
        // The programs take a 0xAARRGGBB word's bytes (b, g, r, a) and swizzle them .zyxw; the
        // bytes in that order give them r, g, b, a.
        if (generic)
            glVertexAttrib4NubARB(kATTRIB_COLOR, at[2], at[1], at[0], at[3]);
        return;
    }
    float uv[2];
    std::memcpy(uv, at, sizeof(uv));
    if (element.kind == kELEMENT_TEXCOORD1) {
        // Without multitexturing there is no unit 1 to feed.
        if (multitexture)
            glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, uv);
    } else if (element.kind == kELEMENT_TEXCOORD0 && multitexture) {
        glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, uv);
    } else {
        glTexCoord2fv(uv);
    }
    if (generic)
        glVertexAttrib2fvARB(
            element.kind == kELEMENT_TEXCOORD1 ? kATTRIB_TEXCOORD1 : kATTRIB_TEXCOORD0, uv);
}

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

bool _sRender::isPolyDrawable(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const void* vertices)
{
    // A type past the table has no GL primitive; reading the table there would overrun it.
    if (unsigned(type) >= std::size(g_PrimitiveTypeList))
        return false;
    return count == 0 || vertices != nullptr;
}

void _sRender::emitPolyVertices(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                                const void* vertices, PolyLayout layout)
{
    using namespace srenderprimitive;
    static_assert(std::size(kPolyLayouts) == kPOLY_PCT2 + 1, "one row per poly-vertex type");
    const PolyLayoutRow& row = kPolyLayouts[layout];
    const bool generic = ko::g_glh_helper.bVertexProgram || ko::g_glh_helper.bVertexShader;
    const bool multitexture = ko::g_glh_helper.bMultitexture;

    const uint8_t* at = static_cast<const uint8_t*>(vertices);
    glBegin(g_PrimitiveTypeList[type]);
    for (unsigned long i = 0; i < count; ++i, at += row.stride) {
        for (uint8_t e = 0; e < row.elements; ++e)
            emitPolyElement(row.element[e], at, generic, multitexture);
        float position[3];
        std::memcpy(position, at, sizeof(position));
        glVertex3fv(position);
    }
    glEnd();
}
