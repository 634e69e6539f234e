#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sVertexDeclaration.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sVertexShader.h"

namespace vertex_declaration {
namespace {

// Element usage codes that have a slot; blend weights and texture coordinates take consecutive
// slots for their first, second, ... element.
struct UsageRow
{
    uint32_t usage;
    int firstSlot;
    int slots;
};
constexpr UsageRow kUSAGES[] = {
    {0, kVERTEX_INPUT_POSITION, 1},  // position
    {1, kVERTEX_INPUT_WEIGHT0, 2},   // blend weight
    {3, kVERTEX_INPUT_NORMAL, 1},    // normal
    {5, kVERTEX_INPUT_TEXCOORD0, 4}, // texture coordinates
    {6, kVERTEX_INPUT_TANGENT, 1},   // tangent
    {7, kVERTEX_INPUT_BINORMAL, 1},  // binormal
    {10, kVERTEX_INPUT_COLOR, 1},    // colour
};

// Element type code -> component count, GL type, normalised; codes 13, 14 and past 16 have none.
struct TypeRow
{
    bool known;
    int32_t componentNum;
    int32_t glType;
    uint8_t normalized;
};
constexpr TypeRow kTYPES[] = {
    {true, 1, GL_FLOAT, 0},          // 0 one float
    {true, 2, GL_FLOAT, 0},          // 1 two floats
    {true, 3, GL_FLOAT, 0},          // 2 three floats
    {true, 4, GL_FLOAT, 0},          // 3 four floats
    {true, 4, GL_UNSIGNED_BYTE, 1},  // 4 packed 8-bit colour
    {true, 4, GL_UNSIGNED_BYTE, 0},  // 5 four unsigned bytes
    {true, 2, GL_SHORT, 0},          // 6 two signed 16-bit
    {true, 4, GL_SHORT, 0},          // 7 four signed 16-bit
    {true, 4, GL_UNSIGNED_BYTE, 1},  // 8 four unsigned bytes, normalised
    {true, 2, GL_SHORT, 1},          // 9 two signed 16-bit, normalised
    {true, 4, GL_SHORT, 1},          // 10 four signed 16-bit, normalised
    {true, 2, GL_UNSIGNED_SHORT, 1}, // 11 two unsigned 16-bit, normalised
    {true, 4, GL_UNSIGNED_SHORT, 1}, // 12 four unsigned 16-bit, normalised
    {false, 0, 0, 0},                // 13
    {false, 0, 0, 0},                // 14
    {true, 2, GL_HALF_FLOAT_ARB, 0}, // 15 two 16-bit floats
    {true, 4, GL_HALF_FLOAT_ARB, 0}, // 16 four 16-bit floats
};
constexpr uint32_t kTYPE_CODES = sizeof(kTYPES) / sizeof(kTYPES[0]);

} // namespace
} // namespace vertex_declaration

_sVertexDeclarationBase::_sVertexDeclarationBase() : pDecl(nullptr), ulStride(0), ulElementNum(0)
{
    _sGpuProgram::copyName(strName, "UNNAME");
}

_sVertexDeclarationBase::_sVertexDeclarationBase(const char* name, const KOVERTEXDECL* elements,
                                                 unsigned long stride)
    : pDecl(elements), ulStride(uint32_t(stride)), ulElementNum(0)
{
    _sGpuProgram::copyName(strName, name);
    if (elements)
        while (elements[ulElementNum].offset != kDECL_END)
            ++ulElementNum;
}

_sVertexDeclaration::_sVertexDeclaration() : pBase(nullptr)
{
    _sGpuProgram::copyName(strName, "UNNAME");
    for (Slot& slot : aSlot)
        slot = Slot{kSLOT_EMPTY, 0, 0, 0};
}

_sVertexDeclaration::_sVertexDeclaration(const _sVertexDeclarationBase* base) : pBase(base)
{
    using namespace vertex_declaration;
    strName[0] = '\0';
    for (Slot& slot : aSlot)
        slot = Slot{kSLOT_EMPTY, 0, 0, 0};
    if (!base || !base->getDeclArray())
        return;

    // Elements with a usage that has no slot, or past the slots of their usage, are ignored.
    int used[sizeof(kUSAGES) / sizeof(kUSAGES[0])] = {};
    const KOVERTEXDECL* elements = base->getDeclArray();
    for (unsigned long e = 0; e < base->getElementNum(); ++e) {
        const KOVERTEXDECL& element = elements[e];
        int slotIndex = -1;
        for (std::size_t u = 0; u < sizeof(kUSAGES) / sizeof(kUSAGES[0]); ++u) {
            if (kUSAGES[u].usage != element.usage)
                continue;
            if (used[u] < kUSAGES[u].slots)
                slotIndex = kUSAGES[u].firstSlot + used[u]++;
            break;
        }
        if (slotIndex < 0)
            continue;

        Slot& slot = aSlot[slotIndex];
        slot.offset = element.offset;
        if (element.type >= kTYPE_CODES || !kTYPES[element.type].known)
            continue; // only the offset: count, type and flag keep their earlier values
        slot.componentNum = kTYPES[element.type].componentNum;
        slot.glType = kTYPES[element.type].glType;
        slot.normalized = kTYPES[element.type].normalized;
    }
}
