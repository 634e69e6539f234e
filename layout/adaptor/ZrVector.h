#pragma once
// The layout runtime's vector, rotation and quaternion values and the few operations on vectors
// alone. Plain values on the caller's memory: no state, no allocation, no errors.
#include <cstdint>

// Four floats; the library reads only x, y and z. Arrays of vectors have a 16-byte stride.
struct TzVector
{
    float x, y, z, w;
};
static_assert(sizeof(TzVector) == 16);

// Angles about x, y and z in signed 32-bit counts of 1/65536 turn, never masked: values beyond
// a turn act through the periodicity of sine and cosine only.
struct ZrRotation
{
    int32_t x, y, z;
};
static_assert(sizeof(ZrRotation) == 12);

// Vector part first, scalar last: a turn by t about the unit axis a is (a sin(t/2), cos(t/2)).
struct ZrQuaternion
{
    float x, y, z, w;
};
static_assert(sizeof(ZrQuaternion) == 16);

// Normalises x, y and z of source (null: of result in place). A squared length below
// _sMath::EPSILON gives (1, 0, 0) and keeps w; otherwise a separate source sets w to 0.
void ZrVectorUnit(TzVector* result, const TzVector* source = nullptr);

// normal = (b - a) x (c - a), not normalised, w untouched: a, b, c run counter-clockwise seen
// from the side it points to, and its length is twice the triangle's area.
void ZrCollisionGetPlaneNormal2(TzVector* normal, const TzVector* a, const TzVector* b,
                                const TzVector* c);
// The same for triangle[0], [1] and [2].
void ZrCollisionGetPlaneNormal(TzVector* normal, const TzVector* triangle);
