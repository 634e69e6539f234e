#include "layout/adaptor/OvMatrix.h"

#include "engine/scene/math/sMatrixStack.h"

namespace {

// The top of the engine's stack; the same for every environment.
inline ZrMatrix* ovCurrentMatrix()
{
    return &_sMatrixStack::getCurrent();
}

} // namespace

void OvMatrixPush()
{
    _sMatrixStack::push();
}

void OvMatrixPop()
{
    _sMatrixStack::pop();
}

ZrMatrix* OvMatrixGetCurrent()
{
    return ovCurrentMatrix();
}

void OvMatrixSet(const ZrMatrix* matrix)
{
    _sMatrixStack::setCurrent(*matrix);
}

void OvMatrixUnit()
{
    _sMatrixStack::setCurrent(_sSerial::_sMatrix44::unit);
}

void OvMatrixMul(const ZrMatrix* matrix)
{
    ZrMatrixMul(ovCurrentMatrix(), matrix, nullptr);
}

void OvMatrixTranslate(const TzVector* translation)
{
    ZrMatrixTranslate(ovCurrentMatrix(), translation, nullptr);
}

void OvMatrixTranslateXYZ(float x, float y, float z)
{
    ZrMatrixTranslateXYZ(ovCurrentMatrix(), x, y, z, nullptr);
}

void OvMatrixTranslateX(float x)
{
    ZrMatrixTranslateX(ovCurrentMatrix(), x, nullptr);
}

void OvMatrixTranslateY(float y)
{
    ZrMatrixTranslateY(ovCurrentMatrix(), y, nullptr);
}

void OvMatrixTranslateZ(float z)
{
    ZrMatrixTranslateZ(ovCurrentMatrix(), z, nullptr);
}

void OvMatrixScale(const TzVector* scale)
{
    ZrMatrixScale(ovCurrentMatrix(), scale, nullptr);
}

void OvMatrixScaleXYZ(float x, float y, float z)
{
    ZrMatrixScaleXYZ(ovCurrentMatrix(), x, y, z, nullptr);
}

void OvMatrixScaleX(float x)
{
    ZrMatrixScaleX(ovCurrentMatrix(), x, nullptr);
}

void OvMatrixScaleY(float y)
{
    ZrMatrixScaleY(ovCurrentMatrix(), y, nullptr);
}

void OvMatrixScaleZ(float z)
{
    ZrMatrixScaleZ(ovCurrentMatrix(), z, nullptr);
}

void OvMatrixRotate(const ZrRotation* rotation)
{
    ZrMatrixRotate(ovCurrentMatrix(), rotation, nullptr);
}

void OvMatrixRotateXYZ(int32_t x, int32_t y, int32_t z)
{
    ZrMatrixRotateXYZ(ovCurrentMatrix(), x, y, z, nullptr);
}

void OvMatrixRotateX(int32_t angle)
{
    ZrMatrixRotateX(ovCurrentMatrix(), angle, nullptr);
}

void OvMatrixRotateY(int32_t angle)
{
    ZrMatrixRotateY(ovCurrentMatrix(), angle, nullptr);
}

void OvMatrixRotateZ(int32_t angle)
{
    ZrMatrixRotateZ(ovCurrentMatrix(), angle, nullptr);
}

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
    ZrMatrixCalcPoints(results, ovCurrentMatrix(), count, points);
}

void OvMatrixCalcVectors(TzVector* results, int32_t count, const TzVector* directions)
{
    ZrMatrixCalcVectors(results, ovCurrentMatrix(), count, directions);
}
