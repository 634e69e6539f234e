#pragma once
// The layout runtime's matrix library: free functions on 4x4 float matrices, row-major, acting on
// column vectors from the left; element [r][c] is row r, column c, the translation sits in
// m[0][3], m[1][3], m[2][3] (elements 3, 7 and 11). The game outside the layout calls it too, so
// its conventions are fixed.
//
// Conventions of every operation whose last matrix (or vector) argument is a source or null:
// a source is copied whole into the result first and the operation then works on the result;
// null works on the result in place; result and source may be the same object.
//
// Building operations multiply onto the right (M' = M*X): the operation applied last acts first
// on a point. Angles are signed 32-bit counts of 1/65536 turn, radians = angle * 2pi/65536 in
// single precision, sine and cosine from the C library, never a table, never masked.
#include <cstdint>

#include "engine/scene/math/sMatrix44.h"
#include "layout/adaptor/ZrVector.h"

// The same objects as the engine's matrices, so the engine's matrix stack and cameras hand them
// to the library without a copy or a cast.
using ZrMatrix = _sSerial::_sMatrix44;
// Rows 0 to 2 of a ZrMatrix, in the form of the engine's 3x4 operations.
using ZrMatrix34 = _sSerial::_sMatrix34;

// 2pi/65536 in single precision: one angle unit in radians, as the rotations turn it.
inline constexpr float kZrAngleToRadian = 9.5873802e-5f;

// Set-up and copying.
void ZrMatrixInit(ZrMatrix* matrix);                              // identity
void ZrMatrixSet(ZrMatrix* matrix, const float* values);          // 16 floats, element order
ZrMatrix* ZrMatrixCopy(ZrMatrix* result, const ZrMatrix* source); // nothing when equal
void ZrMatrixTranspose(ZrMatrix* result, const ZrMatrix* source = nullptr);
// Rows 0 to 2 (translation included); row 3 of result stays.
void ZrMatrixGetRotate(ZrMatrix* result, const ZrMatrix* source);
// Linear part and row 3 to the identity, translation kept.
void ZrMatrixUnitRotate(ZrMatrix* result, const ZrMatrix* source = nullptr);
// Translation to 0, the rest kept.
void ZrMatrixUnitTranslate(ZrMatrix* result, const ZrMatrix* source = nullptr);

// Translation and axes. An index other than 0, 1 or 2 writes nothing.
void ZrMatrixGetTranslate(TzVector* result, const ZrMatrix* matrix); // w = 0
void ZrMatrixSetTranslate(ZrMatrix* matrix, const TzVector* translation);
void ZrMatrixSetTranslate(ZrMatrix* matrix, const ZrMatrix* source);
void ZrMatrixGetRotateRow(TzVector* result, const ZrMatrix* matrix, uint32_t index);    // w = 0
void ZrMatrixGetRotateColumn(TzVector* result, const ZrMatrix* matrix, uint32_t index); // w = 0
void ZrMatrixSetRotateRow(ZrMatrix* matrix, uint32_t index, const TzVector* row);
void ZrMatrixSetRotateColumn(ZrMatrix* matrix, uint32_t index, const TzVector* column);

// Products and transforms. ZrMatrixMul: result = a*b, or with b null result = result*a; the
// right operand is read whole first, so the result may be either operand.
void ZrMatrixMul(ZrMatrix* result, const ZrMatrix* a, const ZrMatrix* b = nullptr);
// Inverse of an affine matrix; a linear part with |det| <= _sMath::EPSILON (or not a number)
// inverts to the identity, with the negated translation. Row 3 becomes (0, 0, 0, 1).
void ZrMatrixInvert(ZrMatrix* result, const ZrMatrix* source = nullptr);
// Linear part * point + translation (null point: result in place); w untouched, row 3 unused.
void ZrMatrixCalcPoint(TzVector* result, const ZrMatrix* matrix, const TzVector* point = nullptr);
// Linear part * direction, no translation.
void ZrMatrixCalcVector(TzVector* result, const ZrMatrix* matrix,
                        const TzVector* direction = nullptr);
// The same over count vectors; count <= 0 does nothing.
void ZrMatrixCalcPoints(TzVector* results, const ZrMatrix* matrix, int32_t count,
                        const TzVector* points = nullptr);
void ZrMatrixCalcVectors(TzVector* results, const ZrMatrix* matrix, int32_t count,
                         const TzVector* directions = nullptr);

// Building operations: M' = M*X. The translate and scale forms return result.
ZrMatrix* ZrMatrixTranslate(ZrMatrix* result, const TzVector* translation,
                            const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixTranslateXYZ(ZrMatrix* result, float x, float y, float z,
                               const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixTranslateX(ZrMatrix* result, float x, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixTranslateY(ZrMatrix* result, float y, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixTranslateZ(ZrMatrix* result, float z, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixScale(ZrMatrix* result, const TzVector* scale, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixScaleXYZ(ZrMatrix* result, float x, float y, float z,
                           const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixScaleX(ZrMatrix* result, float x, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixScaleY(ZrMatrix* result, float y, const ZrMatrix* source = nullptr);
ZrMatrix* ZrMatrixScaleZ(ZrMatrix* result, float z, const ZrMatrix* source = nullptr);
// Right-handed: a positive quarter turn about z takes +x to +y, about x +y to +z, about y +z
// to +x.
void ZrMatrixRotateX(ZrMatrix* result, int32_t angle, const ZrMatrix* source = nullptr);
void ZrMatrixRotateY(ZrMatrix* result, int32_t angle, const ZrMatrix* source = nullptr);
void ZrMatrixRotateZ(ZrMatrix* result, int32_t angle, const ZrMatrix* source = nullptr);
// M*Rz*Ry*Rx: a point turns about x first, then y, then z. Rounded to float between the steps.
void ZrMatrixRotate(ZrMatrix* result, const ZrRotation* rotation, const ZrMatrix* source = nullptr);
void ZrMatrixRotateXYZ(ZrMatrix* result, int32_t x, int32_t y, int32_t z,
                       const ZrMatrix* source = nullptr);
// M*Rx*Ry*Rz, the reverse order: a point turns about z first, then y, then x.
void ZrMatrixRotateZXY(ZrMatrix* result, int32_t x, int32_t y, int32_t z,
                       const ZrMatrix* source = nullptr);
