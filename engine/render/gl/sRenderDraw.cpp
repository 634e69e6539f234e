#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sRender.h"

#include <cstdint>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sVertexDeclaration.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/gl/sViewport.h"

namespace {

// One interleaved element of a vertex description. Elements lie in the order of this table; the
// offset advances past every element whose bits are all set, whether or not the program reads it.
struct DrawDescElement
{
    uint32_t bits; // all of them must be set
    int slot;      // _sVertexInput
    GLint components;
    GLenum type;
    GLboolean normalized;
    uint32_t bytes;
};

const DrawDescElement kDrawDescElements[] = {
    {0x0001, kVERTEX_INPUT_POSITION, 3, GL_FLOAT, GL_FALSE, 12},
    {0x0002, kVERTEX_INPUT_NORMAL, 3, GL_FLOAT, GL_FALSE, 12},
    {0x2000, kVERTEX_INPUT_NORMAL, 3, GL_SHORT, GL_TRUE, 8}, // three shorts and a pad
    {0x0004, kVERTEX_INPUT_TANGENT, 4, GL_FLOAT, GL_FALSE, 16},
    {0x4000, kVERTEX_INPUT_TANGENT, 4, GL_SHORT, GL_TRUE, 8},
    {0x0008, kVERTEX_INPUT_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
    {0x0020, kVERTEX_INPUT_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, 8},
    {0x0040, kVERTEX_INPUT_TEXCOORD1, 2, GL_FLOAT, GL_FALSE, 8},
    {0x0080, kVERTEX_INPUT_TEXCOORD2, 2, GL_FLOAT, GL_FALSE, 8},
    {0x0100, kVERTEX_INPUT_TEXCOORD3, 2, GL_FLOAT, GL_FALSE, 8},
    {0x0600, kVERTEX_INPUT_WEIGHT0, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
    {0x1800, kVERTEX_INPUT_WEIGHT1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
};

// The mask has one bit per generic attribute; an index a program reports beyond it (or a
// negative one) is never bound, so that the clean-up can always disable what was enabled.
constexpr int32_t kDRAW_MASK_BITS = 32;

// `base` is a client array or, with a vertex buffer bound, null, the offsets then counting from
// the buffer's start: the sum is formed as an address, since an offset added to a null pointer is
// undefined behaviour.
void drawBindAttribute(int32_t index, GLint components, GLenum type, GLboolean normalized,
                       GLsizei stride, const void* base, uintptr_t offset)
{
    if (index < 0 || index >= kDRAW_MASK_BITS)
        return;
    const auto* pointer = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
    glVertexAttribPointerARB(GLuint(index), components, type, normalized, stride, pointer);
    glEnableVertexAttribArrayARB(GLuint(index));
    _sRender::bk_index_mask |= 1u << index;
}

} // namespace

void _sRender::setSetVertexElementCallBack(SetVertexElementCallbackProc proc, void* data)
{
    pSetVertexElementCallbackProc = proc;
    pSetVertexElementCallbackData = data;
}

void _sRender::setVertexAttr(const _sVertexAttribute* attribute, unsigned long desc,
                             unsigned long stride, void* base)
{
    bk_index_mask = 0;
    if (!attribute)
        return;
    uint32_t offset = 0;
    for (const DrawDescElement& e : kDrawDescElements) {
        if ((desc & e.bits) != e.bits)
            continue;
        drawBindAttribute(attribute->entry[e.slot].index, e.components, e.type, e.normalized,
                          GLsizei(stride), base, offset);
        offset += e.bytes;
    }
}

void _sRender::setVertexAttr(const _sVertexDeclaration* declaration,
                             const _sVertexAttribute* attribute, void* base)
{
    bk_index_mask = 0;
    if (!declaration || !attribute)
        return;
    const GLsizei stride = GLsizei(declaration->getStrideSize());
    const _sVertexDeclaration::Slot* slots = declaration->getDeclArray();
    for (int slot = 0; slot < kVERTEX_INPUTS; ++slot) {
        const _sVertexDeclaration::Slot& s = slots[slot];
        if (attribute->entry[slot].index == -1 || s.offset == _sVertexDeclaration::kSLOT_EMPTY)
            continue;
        drawBindAttribute(attribute->entry[slot].index, s.componentNum, GLenum(s.glType),
                          s.normalized ? GL_TRUE : GL_FALSE, stride, base, s.offset);
    }
}

void _sRender::unsetVertexAttr()
{
    for (int32_t index = 0; index < kDRAW_MASK_BITS; ++index) {
        if (bk_index_mask & (1u << index))
            glDisableVertexAttribArrayARB(GLuint(index));
    }
    bk_index_mask = 0;
}

void _sRender::setViewport(const _sViewport* viewport)
{
    if (!viewport)
        return;
    setViewportTopLeft(viewport->x, viewport->y, viewport->width, viewport->height,
                       viewport->targetHeight < 0 ? -1 : long(viewport->targetHeight));
}

void _sRender::getViewport(_sViewport* viewport)
{
    if (!viewport)
        return;
    viewport->x = uint32_t(bk_viewportX);
    viewport->y = uint32_t(bk_viewportY);
    viewport->width = bk_viewportWidth;
    viewport->height = bk_viewportHeight;
}

void _sRender::drawModel(const _sModel*) {}

void _sRender::setVertexBuffer(_sSerial::_sGeometry*) {}
