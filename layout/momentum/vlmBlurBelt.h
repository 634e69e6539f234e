#pragma once
// Module 120: the belt a moving segment sweeps over the last frames. Its two edges are points of
// the branch's coordinate model (two nodes with an offset each, or one node with two offsets);
// every frame both are recorded with the time since the belt began, each edge's history becomes
// a key spline over time, and the belt's points are sampled from both at the same times. Edges
// can be shifted along the belt's width, each has its own colour and alpha falling along the
// belt, and texture coordinates run along it, come from the leaf's texture rectangle, or are
// frame-buffer coordinates (optionally shifted, a blur of the picture behind). After an
// emission end it fades in whole time units. Without a coordinate model it does nothing.
//
// Parameter block (words): 0 model frame as clock, 1 begin, 2 emission end, 3 fade time, 4
// history length, 5 segments, 6 alpha step, 7 uv mode, 8 blend mode, then edge A 9 node, 10 to
// 12 offset, 13 to 15 colour, 16 alpha, 17 shift mode, 18 shift, 19 uv shift, edge B the same
// from 20 (node negative: edge A's node), 31 camera approach, 32 to 35 frame-buffer ranges.
//
// Bounds: segments or history below 1 or above kVLM_TAIL_MAX_COUNT, or a fade time not above 0,
// set the failed bit; an edge node the model does not have records nothing. Main thread only.
#include <cstdint>
#include <memory>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmTail.h"

class _vlmBlurBelt : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 36;
    static uint32_t GetId() { return 120; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmBlurBelt(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmBlurBelt() override = default;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    void _SetInit();
    bool _GetNodeWorldPos2(TzVector* a, TzVector* b, const ZrMatrix* matrix) const;
    void _UpdateVertex(float dt, const ZrMatrix* matrix);
    // Shift of an edge point along the belt's width w at belt point j.
    void _RevisionVertex(int32_t mode, TzVector* point, const TzVector& w, int32_t j,
                         float amount) const;
    void _FadeOut();

    std::unique_ptr<OvTextureVertex[]> vertices;
    OvTexture* texture = nullptr;
    std::unique_ptr<int32_t[]> vertexAlpha;
    std::unique_ptr<ZrInterpolationKBSpline> splineA, splineB;
    std::unique_ptr<ZrInterpolationKBSpline::Key[]> keysA, keysB;
    std::unique_ptr<TzVector[]> historyA, historyB;
    std::unique_ptr<float[]> keyTimes;
    std::unique_ptr<uint32_t[]> filled;
    int32_t vertexNum = 0;
    int32_t pointNum = 0;
    int32_t headIndex = 0;
    int32_t historyNum = 0;
    int32_t fadeRate = 0;
    uint32_t blendMode = 3;
    float trailTime = 0.0f;
    float prevTimeFloor = 0.0f;
    VlmFrameBufferUV frameBuffer;
};
