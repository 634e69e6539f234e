#pragma once
// The vertices of the drawPrimitive family of _sRender: plain records, members tightly packed in
// declaration order, positions and texture coordinates 32-bit floats. A colour is four bytes red,
// green, blue, alpha in memory order (not a 0xAARRGGBB word).
#include <cstddef>
#include <cstdint>

struct _sPolyVertexP
{
    float x, y, z;
};

struct _sPolyVertexPC
{
    float x, y, z;
    uint8_t r, g, b, a;
};

struct _sPolyVertexPT
{
    float x, y, z;
    float u, v;
};

struct _sPolyVertexPCT
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

// Two coordinate pairs: which texture unit each pair feeds depends on the overload of
// drawPrimitive (see sRender.h).
struct _sPolyVertexPT2
{
    float x, y, z;
    float u0, v0;
    float u1, v1;
};

struct _sPolyVertexPCT2
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u0, v0;
    float u1, v1;
};

// Callers fill arrays of these from packed data: no padding anywhere.
static_assert(sizeof(_sPolyVertexP) == 12);
static_assert(sizeof(_sPolyVertexPC) == 16 && offsetof(_sPolyVertexPC, r) == 12
              && offsetof(_sPolyVertexPC, a) == 15);
static_assert(sizeof(_sPolyVertexPT) == 20 && offsetof(_sPolyVertexPT, u) == 12);
static_assert(sizeof(_sPolyVertexPCT) == 24 && offsetof(_sPolyVertexPCT, r) == 12
              && offsetof(_sPolyVertexPCT, u) == 16);
static_assert(sizeof(_sPolyVertexPT2) == 28 && offsetof(_sPolyVertexPT2, u0) == 12
              && offsetof(_sPolyVertexPT2, u1) == 20);
static_assert(sizeof(_sPolyVertexPCT2) == 32 && offsetof(_sPolyVertexPCT2, r) == 12
              && offsetof(_sPolyVertexPCT2, u0) == 16 && offsetof(_sPolyVertexPCT2, u1) == 24);
