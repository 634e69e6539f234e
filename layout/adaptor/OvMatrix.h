#pragma once
// The adaptor's current matrix: the library's operations applied in place to the top of the
// engine's single matrix stack (_sMatrixStack), which every environment shares and the immediate
// polygons and primitives read to place their vertices. Main thread only.
//
// Pushes past the 16 entries and pops below the base entry are refused with a diagnosis by the
// stack and leave it as it was.
#include <cstdint>

#include "layout/adaptor/ZrMatrix.h"

void OvMatrixPush(); // the new top starts as a copy of the old one
void OvMatrixPop();
ZrMatrix* OvMatrixGetCurrent();
void OvMatrixSet(const ZrMatrix* matrix);
void OvMatrixUnit();                      // the engine identity
void OvMatrixMul(const ZrMatrix* matrix); // current = current*matrix

void OvMatrixTranslate(const TzVector* translation);
void OvMatrixTranslateXYZ(float x, float y, float z);
void OvMatrixTranslateX(float x);
void OvMatrixTranslateY(float y);
void OvMatrixTranslateZ(float z);
void OvMatrixScale(const TzVector* scale);
void OvMatrixScaleXYZ(float x, float y, float z);
void OvMatrixScaleX(float x);
void OvMatrixScaleY(float y);
void OvMatrixScaleZ(float z);
void OvMatrixRotate(const ZrRotation* rotation);
void OvMatrixRotateXYZ(int32_t x, int32_t y, int32_t z);
void OvMatrixRotateX(int32_t angle);
void OvMatrixRotateY(int32_t angle);
void OvMatrixRotateZ(int32_t angle);

void OvMatrixGetTranslate(TzVector* result);
void OvMatrixCalcPoint(TzVector* result, const TzVector* point = nullptr);
void OvMatrixCalcVector(TzVector* result, const TzVector* direction = nullptr);
void OvMatrixCalcPoints(TzVector* results, int32_t count, const TzVector* points = nullptr);
void OvMatrixCalcVectors(TzVector* results, int32_t count, const TzVector* directions = nullptr);
