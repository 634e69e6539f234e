/*
 * Forwards each matrix call to the engine's stack or to the ZrMatrix functions, with the top of
 * the stack supplied as the matrix operand. Callers bracket their changes with a push and a pop,
 * alter the top in between, and read positions back through the Calc functions. The file keeps no
 * state of its own; the top is looked up again on each call, so a push or pop made elsewhere takes
 * effect at once.
 */
#include "layout/adaptor/OvMatrix.h"

#include "engine/scene/math/sMatrixStack.h"

namespace {

// The top of the engine's stack; the same for every environment.
inline ZrMatrix* ovCurrentMatrix()
{
    return &_sMatrixStack::getCurrent();
}

} // namespace

// Returns nothing, so a refused push looks like a successful one to the caller; nesting has to
// stay within the 16 entries, the base included.
void OvMatrixPush()
{
    _sMatrixStack::push();
}

void OvMatrixPop()
{
    _sMatrixStack::pop();
}

// Gives out the live top, not a copy: writing through the pointer changes the current matrix.
ZrMatrix* OvMatrixGetCurrent()
{
    return ovCurrentMatrix();
}

void OvMatrixSet(const ZrMatrix* matrix)
{
    // The pointer is dereferenced here, so it must not be null.
    _sMatrixStack::setCurrent(*matrix);
}

void OvMatrixUnit()
{
    _sMatrixStack::setCurrent(_sSerial::_sMatrix44::unit);
}

// The library's operations that change a matrix in place (result first, a null source meaning the
// result itself), applied to the current matrix: name, parameters, arguments.
#define OV_MATRIX_IN_PLACE(X)                                                                      \
    X(Mul, (const ZrMatrix* matrix), (matrix))                                                     \
    X(Translate, (const TzVector* translation), (translation))                                     \
    X(TranslateXYZ, (float x, float y, float z), (x, y, z))                                        \
    X(TranslateX, (float x), (x))                                                                  \
    X(TranslateY, (float y), (y))                                                                  \
    X(TranslateZ, (float z), (z))                                                                  \
    X(Scale, (const TzVector* scale), (scale))                                                     \
    X(ScaleXYZ, (float x, float y, float z), (x, y, z))                                            \
    X(ScaleX, (float x), (x))                                                                      \
    X(ScaleY, (float y), (y))                                                                      \
    X(ScaleZ, (float z), (z))                                                                      \
    X(Rotate, (const ZrRotation* rotation), (rotation))                                            \
    X(RotateXYZ, (int32_t x, int32_t y, int32_t z), (x, y, z))                                     \
    X(RotateX, (int32_t angle), (angle))                                                           \
    X(RotateY, (int32_t angle), (angle))                                                           \
    X(RotateZ, (int32_t angle), (angle))

// Strips the parentheses that keep a list such as (x, y, z) together as one macro argument.
#define OV_MATRIX_UNPARENTHESIZE(...) __VA_ARGS__
// The TranslateXYZ row, for example, becomes OvMatrixTranslateXYZ(float x, float y, float z),
// which calls ZrMatrixTranslateXYZ(ovCurrentMatrix(), x, y, z, nullptr).
#define OV_MATRIX_DEFINE_IN_PLACE(name, parameters, arguments)                                     \
    void OvMatrix##name parameters                                                                 \
    {                                                                                              \
        ZrMatrix##name(ovCurrentMatrix(), OV_MATRIX_UNPARENTHESIZE arguments, nullptr);            \
    }

// A new row needs a ZrMatrix function of the same name taking result, arguments, source in that
// order, and a matching declaration in the header.
OV_MATRIX_IN_PLACE(OV_MATRIX_DEFINE_IN_PLACE)

#undef OV_MATRIX_DEFINE_IN_PLACE
#undef OV_MATRIX_UNPARENTHESIZE
#undef OV_MATRIX_IN_PLACE

void OvMatrixGetTranslate(TzVector* result)
{
    ZrMatrixGetTranslate(result, ovCurrentMatrix());
}

void OvMatrixCalcPoint(TzVector* result, const TzVector* point)
{
    ZrMatrixCalcPoint(result, ovCurrentMatrix(), point);
}

void OvMatrixCalcVector(TzVector* result, const TzVector* direction)
{
    ZrMatrixCalcVector(result, ovCurrentMatrix(), direction);
}

void OvMatrixCalcPoints(TzVector* results, int32_t count, const TzVector* points)
{
    // The matrix is fetched once, so the whole batch goes through the same one.
    ZrMatrixCalcPoints(results, ovCurrentMatrix(), count, points);
}

void OvMatrixCalcVectors(TzVector* results, int32_t count, const TzVector* directions)
{
    ZrMatrixCalcVectors(results, ovCurrentMatrix(), count, directions);
}
