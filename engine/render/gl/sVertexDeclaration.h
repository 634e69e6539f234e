#pragma once
// Vertex declarations: a caller's list of vertex elements with the vertex stride, and its GL form,
// one attribute slot per vertex-program input, from which _sRender points the attribute arrays of
// geometry that carries a declaration. Built only by their users.
#include <cstdint>

#include "engine/render/gl/sGpuProgram.h"

// One vertex element; a list ends with an element whose offset is kDECL_END. Type and usage codes
// follow the common vertex-declaration numbering (see the tables in the .cpp).
struct KOVERTEXDECL
{
    uint32_t offset;
    uint32_t type;
    uint32_t method; // not read
    uint32_t usage;
};

class _sVertexDeclarationBase
{
public:
    enum : uint32_t { kDECL_END = 0xFFFFFFFF };

    _sVertexDeclarationBase();
    // Keeps the element array (not copied: it must outlive the base and every declaration made
    // from it) and counts the elements before the end marker.
    _sVertexDeclarationBase(const char* name, const KOVERTEXDECL* elements, unsigned long stride);

    const char* getName() const { return strName; }
    const KOVERTEXDECL* getDeclArray() const { return pDecl; }
    unsigned long getStrideSize() const { return ulStride; }
    unsigned long getElementNum() const { return ulElementNum; }
    void destroy() { pDecl = nullptr; }

private:
    char strName[_sGpuProgram::kNAME_BYTES];
    const KOVERTEXDECL* pDecl;
    uint32_t ulStride;
    uint32_t ulElementNum;
};

class _sVertexDeclaration
{
public:
    enum { kSLOTS = 16 };
    enum : uint32_t { kSLOT_EMPTY = 0xFFFFFFFF };

    // Slot i serves vertex input i (_sVertexInput); slots 11 to 15 stay empty.
    struct Slot
    {
        uint32_t offset; // kSLOT_EMPTY: no element
        int32_t componentNum;
        int32_t glType;
        uint8_t normalized;
    };

    _sVertexDeclaration();
    explicit _sVertexDeclaration(const _sVertexDeclarationBase* base);

    const char* getName() const { return strName; }
    const Slot* getDeclArray() const { return aSlot; }
    unsigned long getElementNum() const { return pBase ? pBase->getElementNum() : 0; }
    unsigned long getStrideSize() const { return pBase ? pBase->getStrideSize() : 0; }
    void destroy() {}

private:
    char strName[_sGpuProgram::kNAME_BYTES];
    Slot aSlot[kSLOTS];
    const _sVertexDeclarationBase* pBase;
};
