/*
 * Records two world points per update, runs a key spline through each point's history and writes a
 * strip of vertex pairs sampled from both splines, newest pair first. ExecCalling1st sizes and
 * allocates the arrays, and its failed bit stops the later calls. ExecCallingNow advances
 * trailTime, then calls _UpdateVertex and, past the emission end, _FadeOut. These share the state
 * that _SetInit puts back: the time, the filled flags and the starting alphas. DrawCallingNow
 * submits the strip once filled[1] is set.
 */
#include "layout/momentum/vlmBlurBelt.h"

#include <cmath>
#include <new>

#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrUtility.h"

namespace vlmblurbelt {
namespace {

template <class T>
bool allocateBelt(std::unique_ptr<T[]>& p, int32_t n)
{
    p.reset(new (std::nothrow) T[size_t(n)]());
    return p != nullptr;
}

uint32_t edgeColour(const VlkMomParamView& p, uint32_t colourWord, int32_t alpha)
{
    // Caps the upper end alone: a negative alpha would become a huge unsigned value here, so
    // _SetInit clamps at 0 before it calls.
    const uint32_t a = alpha > 255 ? 255u : uint32_t(alpha);
    return (_vlkPackColorUnit(p.f32(colourWord), p.f32(colourWord + 1), p.f32(colourWord + 2), 0)
            & 0x00FFFFFFu)
           | a << 24;
}

} // namespace
} // namespace vlmblurbelt

using namespace vlmblurbelt;

_vlkMomBase* _vlmBlurBelt::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmBlurBelt>(trunk, branch, leaf);
}

_vlmBlurBelt::_vlmBlurBelt(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
}

void _vlmBlurBelt::ExecCalling1st(ZrMatrix*, float)
{
    if (IsFailed())
        return;
    const VlkMomParamView& p = param();
    const int32_t historyLength = p.s32(4), segments = p.s32(5);
    const float fadeTime = p.f32(3);
    // Tested before the counts are used, so the + 1 and the doubling below work on bounded values.
    // Written as !(x > 0), the fade test also turns away a NaN.
    if (!VlmTailCountFits(historyLength) || !VlmTailCountFits(segments) || !(fadeTime > 0.0f)) {
        _state |= kSTATE_FAILED;
        return;
    }
    const float a = p.f32(16), b = p.f32(27);
    fadeRate = VlmBeltFadeRate(a > b ? a : b, fadeTime);
    historyNum = historyLength + 1;
    pointNum = segments + 1;
    vertexNum = 2 * pointNum;
    blendMode = p.u32(8);
    // A restarted window allocates again; the earlier arrays go with the reset pointers.
    splineA.reset(new (std::nothrow) ZrInterpolationKBSpline());
    splineB.reset(new (std::nothrow) ZrInterpolationKBSpline());
    if (!allocateBelt(vertices, vertexNum) || !allocateBelt(vertexAlpha, vertexNum)
        || !allocateBelt(keysA, historyNum) || !allocateBelt(keysB, historyNum)
        || !allocateBelt(historyA, historyNum) || !allocateBelt(historyB, historyNum)
        || !allocateBelt(keyTimes, historyNum) || !allocateBelt(filled, historyNum) || !splineA
        || !splineB) {
        _state |= kSTATE_FAILED;
        return;
    }
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    const float rangeU[2] = {p.f32(32), p.f32(33)};
    const float rangeV[2] = {p.f32(34), p.f32(35)};
    frameBuffer.init(rangeU, rangeV);
    _SetInit();
}

void _vlmBlurBelt::_SetInit()
{
    const VlkMomParamView& p = param();
    headIndex = 0;
    trailTime = p.f32(1);
    const uint32_t uvMode = p.u32(7);
    for (int32_t j = 0; j < pointNum; ++j) {
        OvTextureVertex* pair = &vertices[2 * j];
        for (int e = 0; e < 2; ++e) {
            const uint32_t base = e == 0 ? 13u : 24u; // the edge's colour words
            // Alpha falls by word 6 at each point: alpha 1.0 and step 0.25 give 255, 191, 127, 63
            // and 0. vertexAlpha keeps values above 255, so an edge that starts at 1.5 (382) stays
            // opaque for part of the fade.
            const int32_t alpha = _vlkTruncS32((p.f32(base + 3) - float(j) * p.f32(6)) * 255.0f);
            vertexAlpha[2 * j + e] = alpha < 0 ? 0 : alpha;
            pair[e].x = pair[e].y = pair[e].z = 0.0f;
            pair[e].colour.color = edgeColour(p, base, vertexAlpha[2 * j + e]);
            pair[e].u = uvMode == 0 ? float(j) / float(pointNum - 1) : 0.0f;
            pair[e].v = float(e);
        }
    }
    for (int32_t i = 0; i < historyNum; ++i)
        filled[i] = 0;
    if (uvMode == 0)
        vertices[vertexNum - 2].u = vertices[vertexNum - 1].u = 1.0f;
}

bool _vlmBlurBelt::_GetNodeWorldPos2(TzVector* a, TzVector* b, const ZrMatrix* matrix) const
{
    const VlkMomParamView& p = param();
    const OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    ZrMatrix base;
    VlmTailBaseMatrix(&base, *this, matrix);
    const TzVector offsetA{p.f32(10), p.f32(11), p.f32(12), 0.0f};
    const TzVector offsetB{p.f32(21), p.f32(22), p.f32(23), 0.0f};
    const int32_t nodeB = p.s32(20);
    // A node the model does not have gives no point, rather than a read past its tree.
    return GetNodeWorldOffPos(model, &base, p.s32(9), &offsetA, a)
           && GetNodeWorldOffPos(model, &base, nodeB >= 0 ? nodeB : p.s32(9), &offsetB, b);
}

void _vlmBlurBelt::_RevisionVertex(int32_t mode, TzVector* q, const TzVector& w, int32_t j,
                                   float amount) const
{
    // Mode 1 grows along the belt without reaching the full amount: with 5 points and amount 10
    // the last one moves 8. Mode 2 rises to the middle and falls again, 0, 4, 8, 4, 0 for the same
    // numbers.
    float f;
    if (mode == 1)
        f = float(j) / float(pointNum) * amount;
    else if (mode == 2)
        f = (j > pointNum / 2 ? float(pointNum - j - 1) / float(pointNum)
                              : float(j) / float(pointNum))
            * 2.0f * amount;
    else
        return;
    q->x += w.x * f;
    q->y += w.y * f;
    q->z += w.z * f;
}

void _vlmBlurBelt::_UpdateVertex(float dt, const ZrMatrix* matrix)
{
    const VlkMomParamView& p = param();
    TzVector PA, PB;
    if (!_GetNodeWorldPos2(&PA, &PB, matrix))
        return;
    PA.w = PB.w = 0.0f;
    auto setKeys = [&](int32_t i) {
        ZrInterpolationKBSpline::SetKey(keysA[i], keyTimes[i], historyA[i].x, historyA[i].y,
                                        historyA[i].z, 0, 0, 0, 0, 0);
        ZrInterpolationKBSpline::SetKey(keysB[i], keyTimes[i], historyB[i].x, historyB[i].y,
                                        historyB[i].z, 0, 0, 0, 0, 0);
    };
    if (!filled[0]) {
        historyA[0] = PA;
        historyB[0] = PB;
        keyTimes[0] = 0.0f;
        setKeys(0);
        filled[0] = 1;
        return;
    }
    // The belt's age. Without a time step 1 is added, so the points land one slot further on;
    // while the history is still filling, that slot is not marked as filled and a later moving
    // frame writes over it.
    float k = trailTime - p.f32(1);
    if (dt < kVLM_TAIL_EPSILON)
        k += 1.0f;
    // The smallest whole number not below k, kept within 0 and the history's end.
    const float up = std::ceil(k);
    // Frames inside one time unit share a slot: ages 2.2 and 2.8 both write slot 3, which follows
    // the moving points until the age passes 3.
    headIndex = !(up > 0.0f) ? 0 : up >= float(historyNum) ? historyNum : int32_t(up);
    const int32_t m = headIndex < historyNum ? headIndex : historyNum;
    // When time jumps over a slot, the head drops back to an empty one: a first step of 2 aims at
    // slot 2, finds slot 1 unfilled and writes there.
    for (int32_t i = 1; i < m; ++i)
        if (!filled[i])
            headIndex = i;
    float step;
    if (headIndex < historyNum) {
        step = k / float(pointNum);
    } else {
        // A full history shifts down one slot when the time crosses a whole number. From 7.6 to
        // 8.1 the distance to floor 7 is 1.1 and the oldest key goes; from 7.2 to 7.7 it is 0.7
        // and the last slot is simply overwritten.
        if (trailTime - prevTimeFloor >= 1.0f && historyNum > 1) {
            for (int32_t i = 0; i + 1 < historyNum; ++i) {
                historyA[i] = historyA[i + 1];
                historyB[i] = historyB[i + 1];
                keyTimes[i] = keyTimes[i + 1];
                setKeys(i);
            }
        }
        headIndex = historyNum - 1;
        step = float(p.s32(4)) / float(pointNum);
    }
    historyA[headIndex] = PA;
    historyB[headIndex] = PB;
    keyTimes[headIndex] = k;
    if (dt > kVLM_TAIL_EPSILON)
        filled[headIndex] = 1;
    setKeys(headIndex);
    // A curve over time needs a second key, and DrawCallingNow waits for the same flag.
    if (!filled[1])
        return;
    // Key times that do not increase (a negative step) make no spline: the belt stays as it was.
    const uint32_t keys = uint32_t(headIndex + 1);
    if (!splineA->Create(keysA.get(), keys) || !splineB->Create(keysB.get(), keys))
        return;
    const TzVector E = VlmTailEye();
    const float* rect = _pLeafStatus ? _pLeafStatus->uvRect : nullptr;
    const float du = rect ? (rect[2] - rect[0]) / float(p.s32(5)) : 0.0f;
    const uint32_t uvMode = p.u32(7);
    const float approach = p.f32(31);
    float s = k;
    for (int32_t j = 0; j < pointNum; ++j) {
        TzVector QA, QB;
        splineA->GetPosition(QA, s);
        splineB->GetPosition(QB, s);
        QA.w = QB.w = 0.0f;
        // Taken before either shift, so both edges move along one direction, from A to B: a
        // positive amount moves A towards B and B away from A.
        TzVector W{QB.x - QA.x, QB.y - QA.y, QB.z - QA.z, 0.0f};
        ZrVectorUnit(&W);
        _RevisionVertex(p.s32(17), &QA, W, j, p.f32(18));
        _RevisionVertex(p.s32(28), &QB, W, j, p.f32(29));
        OvTextureVertex* pair = &vertices[2 * j];
        if (uvMode == 1 && rect) {
            const float u = rect[0] + float(j) * du;
            pair[0].u = pair[1].u = u < rect[2] ? u : rect[2];
            pair[0].v = rect[1];
            pair[1].v = rect[3];
        } else if (uvMode == 2 && texture) {
            float uA, vA, uB, vB;
            frameBuffer.uv(texture, QA, &uA, &vA);
            frameBuffer.uv(texture, QB, &uB, &vB);
            TzVector D{uB - uA, vB - vA, 0.0f, 0.0f};
            ZrVectorUnit(&D);
            pair[0].u = uA + D.x * p.f32(19);
            pair[0].v = vA + D.y * p.f32(19);
            pair[1].u = uB + D.x * p.f32(30);
            pair[1].v = vB + D.y * p.f32(30);
        }
        // Comes after the frame-buffer coordinates, which therefore belong to the points before
        // this move.
        VlmApproach(&QA, E, approach);
        VlmApproach(&QB, E, approach);
        pair[0].x = QA.x;
        pair[0].y = QA.y;
        pair[0].z = QA.z;
        pair[1].x = QB.x;
        pair[1].y = QB.y;
        pair[1].z = QB.z;
        s = s - step > 0.0f ? s - step : 0.0f;
    }
}

void _vlmBlurBelt::_FadeOut()
{
    // Whole time units since the emission end. Alpha is worked out anew from vertexAlpha, not from
    // the last colour, so repeated calls within a unit change nothing: alpha 255, rate 32 and 3.7
    // units give 255 - 96 = 159.
    const int64_t n = _vlkTruncS32(trailTime - param().f32(2));
    for (int32_t i = 0; i < vertexNum; ++i) {
        const int64_t a = int64_t(vertexAlpha[i]) - n * int64_t(fadeRate);
        const uint32_t alpha = a < 0 ? 0u : a > 254 ? 255u : uint32_t(a);
        vertices[i].colour.color = (vertices[i].colour.color & 0x00FFFFFFu) | alpha << 24;
    }
}

void _vlmBlurBelt::ExecCallingNow(ZrMatrix* matrix, float dt)
{
    if (IsFailed() || !vertices || !_pBranchStatus || !_pBranchStatus->coordObject)
        return;
    const VlkMomParamView& p = param();
    const float t = VlmTailClock(*this, p.u32(0));
    const float begin = p.f32(1);
    if (t < begin)
        return;
    if (t <= begin + kVLM_TAIL_EPSILON)
        _SetInit();
    // Must be read before the step is added, since _UpdateVertex compares the two to see a whole
    // unit pass.
    prevTimeFloor = std::floor(trailTime);
    trailTime += dt;
    const float end = p.f32(2);
    // A negative end keeps the belt emitting without a limit. With end 10 and fade time 8, time 12
    // still moves the belt while it fades, and time 19 does neither.
    if (trailTime <= end || end < 0.0f) {
        _UpdateVertex(dt, matrix);
    } else if (trailTime <= end + p.f32(3)) {
        _UpdateVertex(dt, matrix);
        _FadeOut();
    }
}

void _vlmBlurBelt::ExecCallingAfter(ZrMatrix*, float)
{
    if (!IsFailed() && vertices && !_isKeepAffection())
        _SetInit();
}

void _vlmBlurBelt::DrawCallingNow(ZrMatrix*, float)
{
    if (IsFailed() || !filled || !filled[1])
        return;
    VlmDrawTailStrip(texture, blendMode, vertices.get(), vertexNum, !IsDebug());
}
