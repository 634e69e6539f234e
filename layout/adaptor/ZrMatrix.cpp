#include "layout/adaptor/ZrMatrix.h"

#include <cmath>
#include <cstring>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrixRows.h"

namespace {

// The source convention: a non-null source is copied whole into the result first.
inline ZrMatrix& zrPrepare(ZrMatrix* result, const ZrMatrix* source)
{
    if (source && source != result)
        *result = *source;
    return *result;
}

inline float zrRadians(int32_t angle)
{
    return static_cast<float>(angle) * kZrAngleToRadian;
}

// Rotations change two columns of all four rows; both old values are read before either is
// written. With (c, s) the columns p and q become p' = c p + s q, q' = c q - s p.
inline void zrTurnColumns(ZrMatrix& m, int p, int q, float c, float s)
{
    for (int r = 0; r < 4; ++r) {
        const float a = m.m[r][p], b = m.m[r][q];
        m.m[r][p] = c * a + s * b;
        m.m[r][q] = -s * a + c * b;
    }
}

// About x: col1' = c col1 + s col2, col2' = -s col1 + c col2.
inline void zrRotateX(ZrMatrix& m, int32_t angle)
{
    const float t = zrRadians(angle);
    zrTurnColumns(m, 1, 2, std::cos(t), std::sin(t));
}

// About y: col0' = c col0 - s col2, col2' = s col0 + c col2 (the pair taken as (2, 0)).
inline void zrRotateY(ZrMatrix& m, int32_t angle)
{
    const float t = zrRadians(angle);
    zrTurnColumns(m, 2, 0, std::cos(t), std::sin(t));
}

// About z: col0' = c col0 + s col1, col1' = -s col0 + c col1.
inline void zrRotateZ(ZrMatrix& m, int32_t angle)
{
    const float t = zrRadians(angle);
    zrTurnColumns(m, 0, 1, std::cos(t), std::sin(t));
}

inline void zrTranslate(ZrMatrix& m, float x, float y, float z)
{
    // Row 3 takes part, so a non-affine row 3 is carried along as a product would.
    for (int r = 0; r < 4; ++r)
        m.m[r][3] += m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z;
}

inline void zrScale(ZrMatrix& m, float x, float y, float z)
{
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] *= x;
        m.m[r][1] *= y;
        m.m[r][2] *= z;
    }
}

} // namespace

void ZrMatrixInit(ZrMatrix* matrix)
{
    *matrix = ZrMatrix::unit;
}

void ZrMatrixSet(ZrMatrix* matrix, const float* values)
{
    std::memmove(matrix->m, values, sizeof(matrix->m));
}

ZrMatrix* ZrMatrixCopy(ZrMatrix* result, const ZrMatrix* source)
{
    if (result != source)
        *result = *source;
    return result;
}

void ZrMatrixTranspose(ZrMatrix* result, const ZrMatrix* source)
{
    const ZrMatrix s = source ? *source : *result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result->m[r][c] = s.m[c][r];
}

void ZrMatrixGetRotate(ZrMatrix* result, const ZrMatrix* source)
{
    if (result != source)
        std::memcpy(result->m, source->m, sizeof(float) * 12);
}

void ZrMatrixUnitRotate(ZrMatrix* result, const ZrMatrix* source)
{
    ZrMatrix& m = zrPrepare(result, source);
    const float tx = m.m[0][3], ty = m.m[1][3], tz = m.m[2][3];
    m = ZrMatrix::unit;
    m.m[0][3] = tx;
    m.m[1][3] = ty;
    m.m[2][3] = tz;
}

void ZrMatrixUnitTranslate(ZrMatrix* result, const ZrMatrix* source)
{
    ZrMatrix& m = zrPrepare(result, source);
    m.m[0][3] = 0.0f;
    m.m[1][3] = 0.0f;
    m.m[2][3] = 0.0f;
}

void ZrMatrixGetTranslate(TzVector* result, const ZrMatrix* matrix)
{
    *result = {matrix->m[0][3], matrix->m[1][3], matrix->m[2][3], 0.0f};
}

void ZrMatrixSetTranslate(ZrMatrix* matrix, const TzVector* translation)
{
    matrix->m[0][3] = translation->x;
    matrix->m[1][3] = translation->y;
    matrix->m[2][3] = translation->z;
}

void ZrMatrixSetTranslate(ZrMatrix* matrix, const ZrMatrix* source)
{
    matrix->m[0][3] = source->m[0][3];
    matrix->m[1][3] = source->m[1][3];
    matrix->m[2][3] = source->m[2][3];
}

void ZrMatrixGetRotateRow(TzVector* result, const ZrMatrix* matrix, uint32_t index)
{
    if (index > 2)
        return;
    *result = {matrix->m[index][0], matrix->m[index][1], matrix->m[index][2], 0.0f};
}

void ZrMatrixGetRotateColumn(TzVector* result, const ZrMatrix* matrix, uint32_t index)
{
    if (index > 2)
        return;
    *result = {matrix->m[0][index], matrix->m[1][index], matrix->m[2][index], 0.0f};
}

void ZrMatrixSetRotateRow(ZrMatrix* matrix, uint32_t index, const TzVector* row)
{
    if (index > 2)
        return;
    matrix->m[index][0] = row->x;
    matrix->m[index][1] = row->y;
    matrix->m[index][2] = row->z;
}

void ZrMatrixSetRotateColumn(ZrMatrix* matrix, uint32_t index, const TzVector* column)
{
    if (index > 2)
        return;
    matrix->m[0][index] = column->x;
    matrix->m[1][index] = column->y;
    matrix->m[2][index] = column->z;
}

void ZrMatrixMul(ZrMatrix* result, const ZrMatrix* a, const ZrMatrix* b)
{
    using _sSerial::detail::mulRow;
    const ZrMatrix* left = b ? a : result;
    const ZrMatrix* right = b ? b : a;
    // Both operands are read whole before the first store, so the result may be either one
    // (the rows of a result row depend on its own left row only). Each row sums
    // (l0 R0 + l1 R1) + (l2 R2 + l3 R3) four-wide: that grouping is the product's rounding.
    const __m128 r0 = _mm_loadu_ps(right->m[0]);
    const __m128 r1 = _mm_loadu_ps(right->m[1]);
    const __m128 r2 = _mm_loadu_ps(right->m[2]);
    const __m128 r3 = _mm_loadu_ps(right->m[3]);
    const __m128 l0 = _mm_loadu_ps(left->m[0]);
    const __m128 l1 = _mm_loadu_ps(left->m[1]);
    const __m128 l2 = _mm_loadu_ps(left->m[2]);
    const __m128 l3 = _mm_loadu_ps(left->m[3]);
    _mm_storeu_ps(result->m[0], mulRow(l0, r0, r1, r2, r3));
    _mm_storeu_ps(result->m[1], mulRow(l1, r0, r1, r2, r3));
    _mm_storeu_ps(result->m[2], mulRow(l2, r0, r1, r2, r3));
    _mm_storeu_ps(result->m[3], mulRow(l3, r0, r1, r2, r3));
}

void ZrMatrixInvert(ZrMatrix* result, const ZrMatrix* source)
{
    // The engine's affine inverse of rows 0 to 2: cofactors times 1/det computed once, the
    // identity for |det| <= _sMath::EPSILON or a determinant that is not a number, and the
    // translation -L't. The source's row 3 is ignored; the result's becomes (0, 0, 0, 1).
    _sSerial::_sMatrix34 rows;
    std::memcpy(rows.m, (source ? source : result)->m, sizeof(rows.m));
    rows.setInverse(rows);
    std::memcpy(result->m, rows.m, sizeof(rows.m));
    result->m[3][0] = 0.0f;
    result->m[3][1] = 0.0f;
    result->m[3][2] = 0.0f;
    result->m[3][3] = 1.0f;
}

void ZrMatrixCalcPoint(TzVector* result, const ZrMatrix* matrix, const TzVector* point)
{
    ZrMatrixCalcPoints(result, matrix, 1, point);
}

void ZrMatrixCalcVector(TzVector* result, const ZrMatrix* matrix, const TzVector* direction)
{
    ZrMatrixCalcVectors(result, matrix, 1, direction);
}

void ZrMatrixCalcPoints(TzVector* results, const ZrMatrix* matrix, int32_t count,
                        const TzVector* points)
{
    if (count <= 0)
        return;
    // Read once before the first vector, so results may even overlap the matrix.
    const ZrMatrix m = *matrix;
    const TzVector* in = points ? points : results;
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i].x, y = in[i].y, z = in[i].z;
        results[i].x = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
        results[i].y = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
        results[i].z = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
    }
}

void ZrMatrixCalcVectors(TzVector* results, const ZrMatrix* matrix, int32_t count,
                         const TzVector* directions)
{
    if (count <= 0)
        return;
    const ZrMatrix m = *matrix;
    const TzVector* in = directions ? directions : results;
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i].x, y = in[i].y, z = in[i].z;
        results[i].x = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
        results[i].y = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
        results[i].z = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z;
    }
}

ZrMatrix* ZrMatrixTranslate(ZrMatrix* result, const TzVector* translation, const ZrMatrix* source)
{
    const float x = translation->x, y = translation->y, z = translation->z;
    zrTranslate(zrPrepare(result, source), x, y, z);
    return result;
}

ZrMatrix* ZrMatrixTranslateXYZ(ZrMatrix* result, float x, float y, float z, const ZrMatrix* source)
{
    zrTranslate(zrPrepare(result, source), x, y, z);
    return result;
}

ZrMatrix* ZrMatrixTranslateX(ZrMatrix* result, float x, const ZrMatrix* source)
{
    zrTranslate(zrPrepare(result, source), x, 0.0f, 0.0f);
    return result;
}

ZrMatrix* ZrMatrixTranslateY(ZrMatrix* result, float y, const ZrMatrix* source)
{
    zrTranslate(zrPrepare(result, source), 0.0f, y, 0.0f);
    return result;
}

ZrMatrix* ZrMatrixTranslateZ(ZrMatrix* result, float z, const ZrMatrix* source)
{
    zrTranslate(zrPrepare(result, source), 0.0f, 0.0f, z);
    return result;
}

ZrMatrix* ZrMatrixScale(ZrMatrix* result, const TzVector* factors, const ZrMatrix* source)
{
    const float x = factors->x, y = factors->y, z = factors->z;
    zrScale(zrPrepare(result, source), x, y, z);
    return result;
}

ZrMatrix* ZrMatrixScaleXYZ(ZrMatrix* result, float x, float y, float z, const ZrMatrix* source)
{
    zrScale(zrPrepare(result, source), x, y, z);
    return result;
}

ZrMatrix* ZrMatrixScaleX(ZrMatrix* result, float x, const ZrMatrix* source)
{
    zrScale(zrPrepare(result, source), x, 1.0f, 1.0f);
    return result;
}

ZrMatrix* ZrMatrixScaleY(ZrMatrix* result, float y, const ZrMatrix* source)
{
    zrScale(zrPrepare(result, source), 1.0f, y, 1.0f);
    return result;
}

ZrMatrix* ZrMatrixScaleZ(ZrMatrix* result, float z, const ZrMatrix* source)
{
    zrScale(zrPrepare(result, source), 1.0f, 1.0f, z);
    return result;
}

void ZrMatrixRotateX(ZrMatrix* result, int32_t angle, const ZrMatrix* source)
{
    zrRotateX(zrPrepare(result, source), angle);
}

void ZrMatrixRotateY(ZrMatrix* result, int32_t angle, const ZrMatrix* source)
{
    zrRotateY(zrPrepare(result, source), angle);
}

void ZrMatrixRotateZ(ZrMatrix* result, int32_t angle, const ZrMatrix* source)
{
    zrRotateZ(zrPrepare(result, source), angle);
}

void ZrMatrixRotate(ZrMatrix* result, const ZrRotation* rotation, const ZrMatrix* source)
{
    ZrMatrixRotateXYZ(result, rotation->x, rotation->y, rotation->z, source);
}

void ZrMatrixRotateXYZ(ZrMatrix* result, int32_t x, int32_t y, int32_t z, const ZrMatrix* source)
{
    ZrMatrix& m = zrPrepare(result, source);
    zrRotateZ(m, z);
    zrRotateY(m, y);
    zrRotateX(m, x);
}

void ZrMatrixRotateZXY(ZrMatrix* result, int32_t x, int32_t y, int32_t z, const ZrMatrix* source)
{
    ZrMatrix& m = zrPrepare(result, source);
    zrRotateX(m, x);
    zrRotateY(m, y);
    zrRotateZ(m, z);
}
