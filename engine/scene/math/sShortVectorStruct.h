#pragma once

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// Packed vectors of signed 16-bit components, embedded in vertex records.
struct _sShortVectorStruct2d
{
    int16_t x, y;
};

// A 3-component type with four members: w keeps the record at 8 bytes and is stored and
// streamed like the others.
struct _sShortVectorStruct3d
{
    int16_t x, y, z, w;
};

struct _sShortVectorStruct4d
{
    int16_t x, y, z, w;
};

static_assert(sizeof(_sShortVectorStruct2d) == 4);
static_assert(sizeof(_sShortVectorStruct3d) == 8);
static_assert(sizeof(_sShortVectorStruct4d) == 8);

// Stream forms: every member in order (the fourth of the 3d form too) through the operator's
// 16-bit operation, so the byte order is the operator's. Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const _sShortVectorStruct2d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sShortVectorStruct2d& v);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const _sShortVectorStruct3d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sShortVectorStruct3d& v);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const _sShortVectorStruct4d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sShortVectorStruct4d& v);

} // namespace _sSerial
