/*
 * Builds and draws a camera-facing strip behind a moving point. ExecCalling1st checks the
 * parameters, allocates the arrays and calls _SetInit; ExecCallingNow then has _UpdateVertex
 * record the current position and turn the history into samples and vertex pairs, and _FadeOut
 * rewrites alpha once emission has ended. Two clocks run side by side: the module clock decides
 * start and restart, while trailTime, summed from dt, decides end and fade. Drawing waits for
 * filled[1], that is, for a second recorded position.
 */
#include "layout/momentum/vlmBillboardTail.h"

#include <cmath>
#include <new>

#include "engine/scene/math/sMath.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrUtility.h"

namespace vlmbillboardtail {
namespace {

template <class T>
bool allocate(std::unique_ptr<T[]>& p, int32_t n)
{
    p.reset(new (std::nothrow) T[size_t(n)]());
    return p != nullptr;
}

TzVector tailUnitOr(const TzVector& v)
{
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(l2 > _sMath::EPSILON))
        return TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(l2);
    return TzVector{v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}

float distance2(const OvTextureVertex& a, const TzVector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

} // namespace
} // namespace vlmbillboardtail

using namespace vlmbillboardtail;

_vlkMomBase* _vlmBillboardTail::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                      _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmBillboardTail>(trunk, branch, leaf);
}

_vlmBillboardTail::_vlmBillboardTail(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
}

void _vlmBillboardTail::ExecCalling1st(ZrMatrix*, float)
{
    if (IsFailed())
        return;
    const VlkMomParamView& p = param();
    const int32_t historyLength = p.s32(4), segments = p.s32(5);
    const float fadeTime = p.f32(3);
    // Counts the arrays cannot hold, and a fade that never starts, are refused.
    if (!VlmTailCountFits(historyLength) || !VlmTailCountFits(segments) || !(fadeTime >= 0.0f)) {
        _state |= kSTATE_FAILED;
        return;
    }
    fadeRate = VlmTailFadeRate(p.f32(20), fadeTime);
    // One entry more than the length and one point more than the segments: 8 segments make 9
    // points and 18 vertices. As both counts are at least 1, filled[1] and a second sample exist.
    historyNum = historyLength + 1;
    pointNum = segments + 1;
    vertexNum = 2 * pointNum;
    blendMode = p.u32(8);
    useSpline = p.u32(13) == 0 ? 1u : 0u;
    // A restarted window allocates again; the earlier arrays go with the reset pointers.
    splineCurve.reset();
    keys.reset();
    keyTimes.reset();
    if (!allocate(vertices, vertexNum) || !allocate(pointAlpha, pointNum)
        || !allocate(history, historyNum) || !allocate(filled, historyNum)
        || !allocate(samples, pointNum)) {
        _state |= kSTATE_FAILED;
        return;
    }
    if (useSpline) {
        splineCurve.reset(new (std::nothrow) ZrInterpolationKBSpline());
        if (!allocate(keys, historyNum) || !allocate(keyTimes, historyNum) || !splineCurve) {
            _state |= kSTATE_FAILED;
            return;
        }
    }
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    if (!texture) {
        _state |= kSTATE_FAILED;
        return;
    }
    const float rangeU[2] = {p.f32(22), p.f32(23)};
    const float rangeV[2] = {p.f32(24), p.f32(25)};
    frameBuffer.init(rangeU, rangeV);
    halfWidth = p.f32(10) * 0.5f;
    // The loss of half width per point, reaching the tail width at the last one: head 10, tail 2
    // and 4 segments give halfWidth 5 and widthStep 1, so point 4 has 1, half of 2.
    widthStep = (p.f32(10) - p.f32(11)) / (2.0f * float(segments));
    _SetInit();
}

// Restarts the trail in the arrays already allocated, which must exist. Clearing filled is enough
// to void the history, and rewriting the colours undoes an earlier fade.
void _vlmBillboardTail::_SetInit()
{
    const VlkMomParamView& p = param();
    headIndex = 0;
    trailTime = p.f32(1);
    for (int32_t i = 0; i < historyNum; ++i)
        filled[i] = 0;
    const float rgb[3] = {p.f32(17), p.f32(18), p.f32(19)};
    const uint32_t uvMode = p.u32(7);
    for (int32_t j = 0; j < pointNum; ++j) {
        OvTextureVertex* pair = &vertices[2 * j];
        pair[0].x = pair[0].y = pair[0].z = 0.0f;
        pair[1].x = pair[1].y = pair[1].z = 0.0f;
        float a = p.f32(20) - float(j) * p.f32(6);
        pointAlpha[j] = a < 0.0f ? 0.0f : a;
        pair[0].colour.color = pair[1].colour.color = VlmTailColour(rgb, pointAlpha[j]);
        pair[0].u = pair[1].u = uvMode == 0 ? float(j) * (1.0f / float(pointNum - 1)) : 0.0f;
        pair[0].v = 0.0f;
        pair[1].v = 1.0f;
    }
    if (uvMode == 0)
        vertices[vertexNum - 2].u = vertices[vertexNum - 1].u = 1.0f;
}

void _vlmBillboardTail::_GetNodeWorldPos(TzVector* result, const ZrMatrix* matrix) const
{
    const VlkMomParamView& p = param();
    const OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    const int32_t node = p.s32(9);
    if (model && node >= 0) {
        ZrMatrix base;
        VlmTailBaseMatrix(&base, *this, matrix);
        const TzVector offset{p.f32(14), p.f32(15), p.f32(16), 0.0f};
        if (GetNodeWorldOffPos(model, &base, node, &offset, result))
            return;
    }
    // Reached without a model, or with a node that is negative or that the model lacks: the point
    // is then the matrix's translation without the node offset, or the origin when matrix is null.
    TzVector t{0, 0, 0, 0};
    if (matrix)
        ZrMatrixGetTranslate(&t, matrix);
    *result = t;
}

void _vlmBillboardTail::_GetLinearPosition(TzVector* result, int32_t j) const
{
    if (j == 0) {
        *result = history[headIndex];
        return;
    }
    // Walks back from the head in pointNum equal parts: head 6 with 4 points gives 6, 4.5, 3 and
    // 1.5, where 4.5 is the midpoint of entries 4 and 5.
    const float f = float(headIndex) - float(headIndex) / float(pointNum) * float(j);
    if (f < 0.0f) {
        *result = history[0];
        return;
    }
    const float whole = std::floor(f);
    const float r = f - whole;
    // Indices stay in the history: the sample past the head has weight 0 anyway.
    const int32_t i = whole < float(historyNum - 1) ? int32_t(whole) : historyNum - 1;
    const int32_t next = i + 1 < historyNum ? i + 1 : i;
    const TzVector& a = history[i];
    const TzVector& b = history[next];
    *result = TzVector{a.x * (1 - r) + b.x * r, a.y * (1 - r) + b.y * r, a.z * (1 - r) + b.z * r,
                       0.0f};
}

void _vlmBillboardTail::_UpdateVertex(float dt, const ZrMatrix* matrix)
{
    const VlkMomParamView& p = param();
    TzVector P;
    _GetNodeWorldPos(&P, matrix);
    P.w = 0.0f;
    // The first position after _SetInit becomes entry 0 at key time 0, and no strip is built, as
    // one point has no direction.
    if (!filled[0]) {
        history[0] = P;
        if (spline()) {
            keyTimes[0] = 0.0f;
            ZrInterpolationKBSpline::SetKey(keys[0], 0.0f, P.x, P.y, P.z, 0, 0, 0, 0, 0);
        }
        filled[0] = 1;
        return;
    }
    const float k = trailTime - p.f32(1);
    // During a pause the head stays where it is and is overwritten below, so the history does not
    // fill with repeated points at one key time.
    if (dt > kVLM_TAIL_EPSILON && filled[headIndex])
        ++headIndex;
    if (headIndex > 0 && !filled[headIndex - 1])
        --headIndex;
    float step;
    if (headIndex < historyNum) {
        step = float(headIndex) / float(pointNum);
    } else {
        if (std::fabs(dt) > kVLM_TAIL_EPSILON && historyNum > 1) {
            // The history is full: the oldest entry drops out and the rest move down with their
            // key times, so P0 P1 P2 P3 becomes P1 P2 P3 and the new point. Word 4 equals
            // historyNum - 1, so step stays what it was at the last free entry.
            for (int32_t i = 0; i + 1 < historyNum; ++i) {
                history[i] = history[i + 1];
                if (spline()) {
                    keyTimes[i] = keyTimes[i + 1];
                    ZrInterpolationKBSpline::SetKey(keys[i], keyTimes[i], history[i].x,
                                                    history[i].y, history[i].z, 0, 0, 0, 0, 0);
                }
            }
        }
        headIndex = historyNum - 1;
        step = float(p.s32(4)) / float(pointNum);
    }
    history[headIndex] = P;
    filled[headIndex] = 1;
    if (spline()) {
        keyTimes[headIndex] = k;
        ZrInterpolationKBSpline::SetKey(keys[headIndex], k, P.x, P.y, P.z, 0, 0, 0, 0, 0);
    }
    if (!filled[1])
        return;
    // Key times that do not increase (a negative step) make no spline: sampled linearly then.
    const bool curve = spline() && splineCurve->Create(keys.get(), uint32_t(headIndex + 1));
    const TzVector E = VlmTailEye();
    const float approach = p.f32(21);
    float s = k;
    // Samples are finished before the vertices because the directions below look at the next
    // sample. The pull goes into the sample and not the history, so it does not build up over
    // frames.
    for (int32_t j = 0; j < pointNum; ++j) {
        if (curve)
            splineCurve->GetPosition(samples[j], s);
        else
            _GetLinearPosition(&samples[j], j);
        samples[j].w = 0.0f;
        VlmApproach(&samples[j], E, approach);
        s = s - step > 0.0f ? s - step : 0.0f;
    }
    const bool eachPoint = p.u32(12) == 1;
    const uint32_t uvMode = p.u32(7);
    const float* rect = _pLeafStatus ? _pLeafStatus->uvRect : nullptr;
    TzVector S{0, 1, 0, 0};
    for (int32_t j = 0; j < pointNum; ++j) {
        const TzVector& X = samples[j];
        if (j == 0 || eachPoint) {
            const TzVector& a = j + 1 == pointNum ? samples[j - 1] : samples[j];
            const TzVector& b = j + 1 == pointNum ? samples[j] : samples[j + 1];
            const TzVector T{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
            const TzVector toEye{X.x - E.x, X.y - E.y, X.z - E.z, 0.0f};
            // The cross product of the strip's direction and the line from the eye is at right
            // angles to both, which turns the flat side to the camera. The last point borrows the
            // segment before it.
            S = TzVector{T.y * toEye.z - T.z * toEye.y, T.z * toEye.x - T.x * toEye.z,
                         T.x * toEye.y - T.y * toEye.x, 0.0f};
        }
        // When no new direction was computed, S still has the previous point's half width as its
        // length and must be made unit again.
        S = tailUnitOr(S);
        const float h = halfWidth - float(j) * widthStep;
        S = TzVector{S.x * h, S.y * h, S.z * h, 0.0f};
        const TzVector A{X.x - S.x, X.y - S.y, X.z - S.z, 0.0f};
        const TzVector B{X.x + S.x, X.y + S.y, X.z + S.z, 0.0f};
        OvTextureVertex* pair = &vertices[2 * j];
        bool swap = false;
        // The side vector can flip between points and twist the strip, so the end nearer the
        // previous pair's first vertex goes first: Q (0, 1, 0), A (1, -1, 0) and B (1, 1, 0) give
        // squared distances 5 and 1, and B leads.
        if (eachPoint && j >= 1) {
            const OvTextureVertex& Q = vertices[2 * (j - 1)];
            swap = distance2(Q, B) <= distance2(Q, A);
        }
        const TzVector& first = swap ? B : A;
        const TzVector& second = swap ? A : B;
        pair[0].x = first.x;
        pair[0].y = first.y;
        pair[0].z = first.z;
        pair[1].x = second.x;
        pair[1].y = second.y;
        pair[1].z = second.z;
        if (uvMode == 1 && rect) {
            pair[0].u = pair[1].u = rect[0] + float(j) * ((rect[2] - rect[0]) / float(pointNum));
            pair[0].v = rect[1];
            pair[1].v = rect[3];
        } else if (uvMode == 2) {
            for (int i = 0; i < 2; ++i) {
                const TzVector at{pair[i].x, pair[i].y, pair[i].z, 0.0f};
                frameBuffer.uv(texture, at, &pair[i].u, &pair[i].v);
            }
        }
    }
}

void _vlmBillboardTail::_FadeOut()
{
    const float elapsed = trailTime - param().f32(2);
    for (int32_t j = 0; j < pointNum; ++j) {
        // Worked from the stored pointAlpha and not the current colour, so repeated calls do not
        // compound: alpha 1, rate 0.125 and elapsed 4 leave 0.5, which becomes 127.
        const int32_t a = _vlkTruncS32((pointAlpha[j] - elapsed * fadeRate) * 255.0f);
        const uint32_t alpha = a < 0 ? 0u : a > 254 ? 255u : uint32_t(a);
        OvTextureVertex* pair = &vertices[2 * j];
        pair[0].colour.color = (pair[0].colour.color & 0x00FFFFFFu) | alpha << 24;
        pair[1].colour = pair[0].colour;
    }
}

void _vlmBillboardTail::ExecCallingNow(ZrMatrix* matrix, float dt)
{
    if (IsFailed() || !vertices)
        return;
    const VlkMomParamView& p = param();
    const float t = VlmTailClock(*this, p.u32(0));
    const float begin = p.f32(1);
    if (t < begin)
        return;
    if (t <= begin + kVLM_TAIL_EPSILON)
        _SetInit();
    const float end = p.f32(2);
    // With end 30 and fade time 10 the trail emits up to trailTime 30, fades while still following
    // the point up to 40, and after that the vertices are left alone.
    if (trailTime <= end || end < 0.0f) {
        _UpdateVertex(dt, matrix);
    } else if (!(trailTime > end + p.f32(3))) {
        _UpdateVertex(dt, matrix);
        _FadeOut();
    }
    // Added last, so the first update after _SetInit sees trailTime equal to begin.
    trailTime += dt;
}

void _vlmBillboardTail::ExecCallingAfter(ZrMatrix*, float)
{
    // Clearing filled also hides the strip, since DrawCallingNow tests filled[1]; with affection
    // kept, the last vertices stay drawable.
    if (!IsFailed() && vertices && !_isKeepAffection())
        _SetInit();
}

void _vlmBillboardTail::DrawCallingNow(ZrMatrix*, float)
{
    if (IsFailed() || !filled || !filled[1])
        return;
    VlmDrawTailStrip(texture, blendMode, vertices.get(), vertexNum);
}
