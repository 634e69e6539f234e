// The stream forms of the math value types. Every member goes through the operator's element
// operation of its own width, so byte order (and the zeroed value of a short read) are the
// operator's; the readers read the same elements in the same order.

#include "core/morvane/PrimitiveOperator.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sShortVectorStruct.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

using morvane::PrimitiveOperator;

namespace _sSerial {

namespace {

// N is deduced from the array reference, so the element count always matches the declared array; a
// bare pointer would not compile here.
template <int N>
PrimitiveOperator& writeFloats(PrimitiveOperator& op, const float (&values)[N])
{
    for (const float& v : values)
        op << v;
    return op;
}

// Overwrites the array in place, first element to last, with no check between elements; the caller
// gets only the operator back, no success flag.
template <int N>
PrimitiveOperator& readFloats(PrimitiveOperator& op, float (&values)[N])
{
    for (float& v : values)
        op >> v;
    return op;
}

// A matrix travels row after row.
template <int ROWS, int COLUMNS>
PrimitiveOperator& writeRows(PrimitiveOperator& op, const float (&rows)[ROWS][COLUMNS])
{
    for (const auto& row : rows)
        writeFloats(op, row);
    return op;
}

// ROWS and COLUMNS come from the matrix member itself, so one template serves both the 3x4 and the
// 4x4 layout.
template <int ROWS, int COLUMNS>
PrimitiveOperator& readRows(PrimitiveOperator& op, float (&rows)[ROWS][COLUMNS])
{
    for (auto& row : rows)
        readFloats(op, row);
    return op;
}

} // namespace

// The chain runs left to right, so x precedes y in the stream. This order is the data format:
// changing it here means changing the reader below too, and data already written would load with
// swapped members.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVectorStruct2d& v)
{
    return op << v.x << v.y;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVectorStruct2d& v)
{
    return op >> v.x >> v.y;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVector2d& v)
{
    // The cast picks the overload for the base struct; without it this operator would call itself
    // without end.
    return op << static_cast<const _sVectorStruct2d&>(v);
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVector2d& v)
{
    // Casting to a reference, not a value, makes the base reader fill the members of v itself.
    return op >> static_cast<_sVectorStruct2d&>(v);
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVectorStruct3d& v)
{
    return op << v.x << v.y << v.z;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVectorStruct3d& v)
{
    return op >> v.x >> v.y >> v.z;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVector3d& v)
{
    return op << static_cast<const _sVectorStruct3d&>(v);
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVector3d& v)
{
    return op >> static_cast<_sVectorStruct3d&>(v);
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVectorStruct4d& v)
{
    return op << v.x << v.y << v.z << v.w;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVectorStruct4d& v)
{
    return op >> v.x >> v.y >> v.z >> v.w;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sVector4d& v)
{
    return op << static_cast<const _sVectorStruct4d&>(v);
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sVector4d& v)
{
    return op >> static_cast<_sVectorStruct4d&>(v);
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sShortVectorStruct2d& v)
{
    return op << v.x << v.y;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sShortVectorStruct2d& v)
{
    return op >> v.x >> v.y;
}

// Four elements, not three: w travels as well, which gives the 8 bytes registered for this type.
// Leaving it out would shift everything that follows in the stream.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sShortVectorStruct3d& v)
{
    return op << v.x << v.y << v.z << v.w;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sShortVectorStruct3d& v)
{
    return op >> v.x >> v.y >> v.z >> v.w;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sShortVectorStruct4d& v)
{
    return op << v.x << v.y << v.z << v.w;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sShortVectorStruct4d& v)
{
    return op >> v.x >> v.y >> v.z >> v.w;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sQuaternion& v)
{
    return op << v.x << v.y << v.z << v.w;
}

// The components are stored as read, with no normalisation.
PrimitiveOperator& operator>>(PrimitiveOperator& op, _sQuaternion& v)
{
    return op >> v.x >> v.y >> v.z >> v.w;
}

// Held as 0xAARRGGBB, travels as R, G, B, A.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sColor8& v)
{
    // Example: 0x80FF4020 goes out as FF, 40, 20, 80.
    const unsigned char r = v.getR(), g = v.getG(), b = v.getB(), a = v.getA();
    return op << r << g << b << a;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sColor8& v)
{
    // The channels are packed into one integer and have no addresses of their own, so the bytes
    // are read into locals first.
    unsigned char r = 0, g = 0, b = 0, a = 0;
    op >> r >> g >> b >> a;
    // Example: bytes 10, 20, 30, 40 (hex) become 0x40102030.
    v = _sColor8(r, g, b, a);
    return op;
}

// Twelve floats, 48 bytes; the translation components are the last float of each row, so they are
// the 4th, 8th and 12th written.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sMatrix34& v)
{
    return writeRows(op, v.m);
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, _sMatrix34& v)
{
    return readRows(op, v.m);
}

// Sixteen floats, 64 bytes, so this form and the 48-byte one of _sMatrix34 cannot be read in place
// of each other.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const _sMatrix44& v)
{
    return writeRows(op, v.m);
}

// Row 3 is taken from the stream like the others, not reset to (0, 0, 0, 1), so projections
// survive the round trip.
PrimitiveOperator& operator>>(PrimitiveOperator& op, _sMatrix44& v)
{
    return readRows(op, v.m);
}

} // namespace _sSerial
