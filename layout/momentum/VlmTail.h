#pragma once
// The machinery the tail and belt modules share (122 billboard tail, 120 blur belt, 121 node
// belt): the base matrix by the branch's coordinate mode, world positions of model nodes, the
// module clock with its restart, the approach toward the camera, frame-buffer texture
// coordinates, colour packing, closed-form fade rates and the strip's draw sequence.
//
//     ZrMatrix base;
//     VlmTailBaseMatrix(&base, *this, matrix);
//     if (!GetNodeWorldOffPos(model, &base, node, &offset, &point)) ...   // no such node
//     VlmApproach(&point, eye, distance);
//
// Main thread only; no allocation.
#include <cstdint>

#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrVector.h"

class OvObject3D;
class OvTexture;
class _vlkMomBase;

// Counts above this (segments, history entries, frames) are refused by the modules: the arrays
// of one strip stay within a frame's primitive budget.
constexpr int32_t kVLM_TAIL_MAX_COUNT = 4095;
// A count of segments, history entries or frames that the arrays can hold: 1 to the maximum.
inline bool VlmTailCountFits(int32_t count)
{
    return count >= 1 && count <= kVLM_TAIL_MAX_COUNT;
}
// Clock values within this of the begin time restart a tail; steps at most this are pauses.
constexpr float kVLM_TAIL_EPSILON = 1e-4f;

// B by the current branch record's coordinate mode: 1 the trunk status's coordinate matrix,
// 2 the hook's matrix (identity when null), any other the identity.
void VlmTailBaseMatrix(ZrMatrix* base, const _vlkMomBase& module, const ZrMatrix* hook);
// The coordinate mode of the module's branch record (0 without one).
int32_t VlmTailCoordinateMode(const _vlkMomBase& module);
// result = translation of (B times the node's matrix) plus offset turned by its 3x3 part.
// False (result untouched) without a model or for a node the model does not have.
bool GetNodeWorldOffPos(const OvObject3D* model, const ZrMatrix* base, int32_t node,
                        const TzVector* offset, TzVector* result);
bool GetNodeWorldPos(const OvObject3D* model, const ZrMatrix* base, int32_t node,
                     TzVector* result);
// The module's clock: the coordinate model's motion frame (useModelFrame and a model), else
// the module's own counter.
float VlmTailClock(const _vlkMomBase& module, uint32_t useModelFrame);
// The current camera's position ((0, 0, 0) without one).
TzVector VlmTailEye();
// point += unit(eye - point) * distance; the unit is (0, 1, 0) when eye and point meet.
void VlmApproach(TzVector* point, const TzVector& eye, float distance);
// 0xAARRGGBB of rgb and alpha, each channel trunc(c * 255) clamped to 0..255.
uint32_t VlmTailColour(const float rgb[3], float alpha);
// The tail's fade rate: alpha / fadeTime, raised by whole steps of 1/255 until rate * fadeTime
// reaches 1; computed at once rather than step by step (a tiny fade time would take ~10^30
// steps). fadeTime 0 gives what the rule gives (infinity or not a number: never reached).
float VlmTailFadeRate(float alpha, float fadeTime);
// The belt's: trunc(alpha * 255 / fadeTime) raised by 1 until rate * fadeTime reaches 255.
int32_t VlmBeltFadeRate(float alpha, float fadeTime);

// Frame-buffer coordinates of a world point: its screen position mapped onto the pixel ranges,
// divided by the leaf texture's size.
struct VlmFrameBufferUV
{
    float screenWidth = 0, screenHeight = 0;
    float startU = 0, spanU = 0, startV = 0, spanV = 0;
    void init(const float rangeU[2], const float rangeV[2]);
    void uv(OvTexture* texture, const TzVector& point, float* u, float* v) const;
};

// The strip in world space: attribute pushed, texture surface 0, state bits 1 and 3, the blend
// mode, identity matrix, one triangle strip; all put back. draw false runs the steps without
// the strip (diagnostic drawing).
void VlmDrawTailStrip(OvTexture* texture, uint32_t blendMode, const OvTextureVertex* vertices,
                      int32_t count, bool draw = true);
