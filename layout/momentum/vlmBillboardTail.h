#pragma once
// Module 122: a textured strip trailing behind a moving point (the leaf's position, or a node of
// the branch's coordinate model with an offset in the node's frame), turned toward the camera.
// Every frame the point is recorded in a history of fixed length; the strip's points are
// sampled from it through a key spline or linearly and pulled toward the camera. The strip
// narrows from a head to a tail width, its alpha falls along it, and after an emission end it
// fades over a fade time. Texture coordinates run along the strip, come from the leaf's texture
// rectangle, or are frame-buffer coordinates of each vertex.
//
// Parameter block (words): 0 model frame as clock, 1 begin, 2 emission end (negative never),
// 3 fade time, 4 history length, 5 segments, 6 alpha step, 7 uv mode, 8 blend mode, 9 node
// (negative: the leaf), 10 and 11 head and tail width, 12 face each point, 13 linear, 14 to 16
// node offset, 17 to 19 colour, 20 head alpha, 21 camera approach, 22 to 25 the frame-buffer
// pixel ranges (u start, end, v start, end).
//
// Bounds: segments or history below 1 or above kVLM_TAIL_MAX_COUNT, or a fade time below 0 (not
// a number too), set the failed bit. Main thread only.
#include <cstdint>
#include <memory>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmTail.h"

class _vlmBillboardTail : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 26;
    static uint32_t GetId() { return 122; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmBillboardTail(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmBillboardTail() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    void _SetInit();
    void _GetNodeWorldPos(TzVector* result, const ZrMatrix* matrix) const;
    void _UpdateVertex(float dt, const ZrMatrix* matrix);
    void _GetLinearPosition(TzVector* result, int32_t j) const;
    void _FadeOut();
    bool spline() const { return useSpline != 0; }

    int32_t vertexNum = 0;
    int32_t pointNum = 0;
    float trailTime = 0.0f;
    int32_t headIndex = 0;
    int32_t historyNum = 0;
    float fadeRate = 0.0f;
    uint32_t blendMode = 3;
    float halfWidth = 0.0f;
    float widthStep = 0.0f;
    VlmFrameBufferUV frameBuffer;
    uint32_t useSpline = 0;
    OvTexture* texture = nullptr;
    std::unique_ptr<OvTextureVertex[]> vertices;
    std::unique_ptr<float[]> pointAlpha;
    std::unique_ptr<ZrInterpolationKBSpline::Key[]> keys;
    std::unique_ptr<uint32_t[]> filled;
    std::unique_ptr<TzVector[]> history;
    std::unique_ptr<TzVector[]> samples;
    std::unique_ptr<float[]> keyTimes;
    std::unique_ptr<ZrInterpolationKBSpline> splineCurve;
};
