#include "layout/adaptor/ZrInterpolation.h"

#include <cstring>

#include "core/nuvoset/Allocate.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace zrinterpolation {

// Evaluation never reaches the last key's time exactly, so that the segment search always finds
// a segment that ends at or after the time.
constexpr float kEND_PULLBACK = 0.0001f;

// The end-key rule shared by key 0's outgoing and the last key's incoming tangent: a parabola
// through the three keys, its slope at the end key scaled to the end segment. span is the end
// segment's time, whole the time of both segments, d the position change over both segments,
// e that over the end segment.
float endTangent(float span, float whole, float d, float e, float tension)
{
    // Equal outer times leave no parabola to fit: no tangent rather than a division by zero.
    if (whole == 0.0f)
        return 0.0f;
    const float s = 0.25f - span / (2.0f * whole);
    return (s * d + 1.5f * (e - 0.5f * d) + 0.5f * d) * (1.0f - tension);
}

} // namespace zrinterpolation

float ZrInterpolationBezier3(const float p[3], float t)
{
    const float s = 1.0f - t;
    return s * s * p[0] + 2.0f * t * s * p[1] + t * t * p[2];
}

float ZrInterpolationBezier4(const float p[4], float t)
{
    const float s = 1.0f - t;
    return s * s * s * p[0] + 3.0f * t * s * s * p[1] + 3.0f * t * t * s * p[2] + t * t * t * p[3];
}

float ZrInterpolationHermite(const float p[4], float t)
{
    const float s = 1.0f - t;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * p[0] + (3.0f * t2 - 2.0f * t3) * p[1] + t * s * s * p[2]
           + t2 * (t - 1.0f) * p[3];
}

float ZrInterpolationNeville3(const float p[3], float x)
{
    const float b = p[2] + (p[2] - p[1]) * (x - 2.0f);
    const float a = p[1] + (p[1] - p[0]) * (x - 1.0f);
    return b + (x - 2.0f) * (b - a) * 0.5f;
}

// ---- Forward differences ----

ZrInterpolationBezierAD3::ZrInterpolationBezierAD3(const float p[3], float start, float step)
{
    Create(p, start, step);
}

ZrInterpolationBezierAD3* ZrInterpolationBezierAD3::Create(const float p[3], float start,
                                                           float step)
{
    const float a = start;
    const float h = step;
    fValue = (1.0f - 2.0f * a + a * a) * p[0] + (2.0f * a - 2.0f * a * a) * p[1] + a * a * p[2];
    fDiff1 = (h * h + 2.0f * a * h - 2.0f * h) * p[0]
             + (2.0f * h - 4.0f * a * h - 2.0f * h * h) * p[1] + (2.0f * a * h + h * h) * p[2];
    fDiff2 = 2.0f * h * h * (p[0] - 2.0f * p[1] + p[2]);
    return this;
}

float ZrInterpolationBezierAD3::Next()
{
    const float value = fValue;
    fValue += fDiff1;
    fDiff1 += fDiff2;
    return value;
}

ZrInterpolationBezierAD3Point::ZrInterpolationBezierAD3Point(const TzVector p[3], float start,
                                                             float step)
{
    Create(p, start, step);
}

ZrInterpolationBezierAD3Point* ZrInterpolationBezierAD3Point::Create(const TzVector p[3],
                                                                     float start, float step)
{
    ZrInterpolationBezierAD3 axis;
    const float xs[3] = {p[0].x, p[1].x, p[2].x};
    axis.Create(xs, start, step);
    vValue.x = axis.fValue;
    vDiff1.x = axis.fDiff1;
    vDiff2.x = axis.fDiff2;
    const float ys[3] = {p[0].y, p[1].y, p[2].y};
    axis.Create(ys, start, step);
    vValue.y = axis.fValue;
    vDiff1.y = axis.fDiff1;
    vDiff2.y = axis.fDiff2;
    const float zs[3] = {p[0].z, p[1].z, p[2].z};
    axis.Create(zs, start, step);
    vValue.z = axis.fValue;
    vDiff1.z = axis.fDiff1;
    vDiff2.z = axis.fDiff2;
    return this;
}

TzVector* ZrInterpolationBezierAD3Point::Next()
{
    vResult.x = vValue.x;
    vResult.y = vValue.y;
    vResult.z = vValue.z;
    vValue.x += vDiff1.x;
    vValue.y += vDiff1.y;
    vValue.z += vDiff1.z;
    vDiff1.x += vDiff2.x;
    vDiff1.y += vDiff2.y;
    vDiff1.z += vDiff2.z;
    return &vResult;
}

// ---- Key spline ----

ZrInterpolationKBSpline::ZrInterpolationKBSpline(const Key* keys, uint32_t count)
{
    Create(keys, count);
}

ZrInterpolationKBSpline::~ZrInterpolationKBSpline()
{
    release();
}

void ZrInterpolationKBSpline::release()
{
    nuvo::destroyArray(pKeys);
    pKeys = nullptr;
    nKeys = 0;
    nLast = -1;
    nState = kSTATE_EMPTY;
}

void ZrInterpolationKBSpline::SetKey(Key& key, float time, float x, float y, float z, float tension,
                                     float continuity, float bias, float easeTo, float easeFrom)
{
    key.fTime = time;
    key.vPosition[0] = x;
    key.vPosition[1] = y;
    key.vPosition[2] = z;
    for (int c = 0; c < 3; ++c) {
        key.vTangentIn[c] = 0.0f;
        key.vTangentOut[c] = 0.0f;
    }
    key.fTension = tension;
    key.fContinuity = continuity;
    key.fBias = bias;
    key.fEaseTo = easeTo;
    key.fEaseFrom = easeFrom;
}

int ZrInterpolationKBSpline::Create(const Key* keys, uint32_t count)
{
    release();
    // The key count is a signed 32-bit field; a single key has no segment.
    if (!keys || count < 2 || count > uint32_t(INT32_MAX))
        return 0;
    // Written so that a NaN time fails too.
    for (uint32_t i = 1; i < count; ++i) {
        if (!(keys[i - 1].fTime < keys[i].fTime))
            return 0;
    }
    pKeys = nuvo::createArray<Key>(count);
    if (!pKeys)
        return 0;
    std::memcpy(pKeys, keys, sizeof(Key) * count);
    nKeys = int32_t(count);
    nLast = nKeys - 1;
    nState = kSTATE_CREATED;
    calcPositionDerivs();
    return 1;
}

ZrInterpolationKBSpline* ZrInterpolationKBSpline::Initialize()
{
    release();
    return this;
}

void ZrInterpolationKBSpline::calcPositionDerivs()
{
    if (nState != kSTATE_CREATED || nKeys < 2)
        return;
    if (nKeys == 2) {
        CompDerivFirst2(&pKeys[0], &pKeys[1]);
        CompDerivLast2(&pKeys[0], &pKeys[1]);
        return;
    }
    for (int32_t i = 1; i < nLast; ++i)
        CompDeriv(&pKeys[i - 1], &pKeys[i], &pKeys[i + 1]);
    CompDerivFirst(&pKeys[0], &pKeys[1], &pKeys[2]);
    CompDerivLast(&pKeys[nLast - 2], &pKeys[nLast - 1], &pKeys[nLast]);
}

void ZrInterpolationKBSpline::CompDeriv(const Key* prev, Key* key, const Key* next) const
{
    const float wrap = nKeys > 0 ? pKeys[nLast].fTime : 0.0f;
    const float a = prev->fTime;
    float b = key->fTime;
    float c = next->fTime;
    if (a > b) {
        b += wrap;
        c += wrap;
    } else if (b > c) {
        c += wrap;
    }
    const float whole = c - a;
    const float weightIn = whole != 0.0f ? (b - a) / whole : 0.0f;
    const float weightOut = whole != 0.0f ? (c - b) / whole : 0.0f;
    const float t = 1.0f - key->fTension;
    const float k = key->fContinuity;
    const float bias = key->fBias;
    for (int i = 0; i < 3; ++i) {
        const float din = key->vPosition[i] - prev->vPosition[i];
        const float dout = next->vPosition[i] - key->vPosition[i];
        key->vTangentIn[i] =
            weightIn
            * (t * (1.0f - k) * (1.0f + bias) * din + t * (1.0f + k) * (1.0f - bias) * dout);
        key->vTangentOut[i] =
            weightOut
            * (t * (1.0f + k) * (1.0f + bias) * din + t * (1.0f - k) * (1.0f - bias) * dout);
    }
}

void ZrInterpolationKBSpline::CompDerivFirst(Key* k0, const Key* k1, const Key* k2) const
{
    const float span = k1->fTime - k0->fTime;
    const float whole = k2->fTime - k0->fTime;
    for (int i = 0; i < 3; ++i) {
        const float d = k2->vPosition[i] - k0->vPosition[i];
        const float e = k1->vPosition[i] - k0->vPosition[i];
        k0->vTangentOut[i] = zrinterpolation::endTangent(span, whole, d, e, k0->fTension);
    }
}

void ZrInterpolationKBSpline::CompDerivLast(const Key* a, const Key* b, Key* last) const
{
    const float span = last->fTime - b->fTime;
    const float whole = last->fTime - a->fTime;
    for (int i = 0; i < 3; ++i) {
        const float d = last->vPosition[i] - a->vPosition[i];
        const float e = last->vPosition[i] - b->vPosition[i];
        last->vTangentIn[i] = zrinterpolation::endTangent(span, whole, d, e, last->fTension);
    }
}

void ZrInterpolationKBSpline::CompDerivFirst2(Key* k0, const Key* k1) const
{
    for (int i = 0; i < 3; ++i)
        k0->vTangentOut[i] = (k1->vPosition[i] - k0->vPosition[i]) * (1.0f - k0->fTension);
}

void ZrInterpolationKBSpline::CompDerivLast2(const Key* k0, Key* k1) const
{
    for (int i = 0; i < 3; ++i)
        k1->vTangentIn[i] = (k1->vPosition[i] - k0->vPosition[i]) * (1.0f - k1->fTension);
}

float ZrInterpolationKBSpline::Ease(float u, float from, float to)
{
    float f = from;
    float g = to;
    const float sum = f + g;
    if (sum == 0.0f)
        return u;
    if (sum > 1.0f) {
        f /= sum;
        g /= sum;
    }
    const float w = 1.0f / (2.0f - f - g);
    if (u < f)
        return w * u * u / f;
    if (u < 1.0f - g)
        return w * (2.0f * u - f);
    // Without an ease-to this zone is u = 1 alone, where the middle rule gives 1 and the end rule
    // would divide 0 by 0.
    if (!(g > 0.0f))
        return w * (2.0f * u - f);
    return 1.0f - w * (1.0f - u) * (1.0f - u) / g;
}

const ZrInterpolationKBSpline::Key* ZrInterpolationKBSpline::findSegmentEnd(float time) const
{
    for (int32_t j = 1; j < nLast; ++j) {
        if (pKeys[j].fTime >= time)
            return &pKeys[j];
    }
    return &pKeys[nLast];
}

void ZrInterpolationKBSpline::GetPosition(float& x, float& y, float& z, float time) const
{
    if (nState != kSTATE_CREATED || nKeys < 2)
        return;
    const Key& first = pKeys[0];
    const Key& last = pKeys[nLast];
    // Written so that a NaN time counts as 0.
    if (!(time >= 0.0f))
        time = 0.0f;
    if (time >= last.fTime)
        time = last.fTime - zrinterpolation::kEND_PULLBACK;
    // Before key 0 (times above 0 at key 0) the spline stands at key 0. Past the last key it
    // cannot be: the pull-back keeps the time below it, or equal where the rounding of a large
    // time swallows the pull-back, and then the last segment ends at u = 1.
    if (time < first.fTime) {
        x = first.vPosition[0];
        y = first.vPosition[1];
        z = first.vPosition[2];
        return;
    }
    const Key& m = *findSegmentEnd(time);
    const Key& p = (&m)[-1];
    float u = (time - p.fTime) / (m.fTime - p.fTime);
    u = Ease(u, p.fEaseFrom, m.fEaseTo);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h0 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h1 = 3.0f * u2 - 2.0f * u3;
    const float h2 = u3 - 2.0f * u2 + u;
    const float h3 = u3 - u2;
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = h0 * p.vPosition[i] + h1 * m.vPosition[i] + h2 * p.vTangentOut[i]
                 + h3 * m.vTangentIn[i];
    x = out[0];
    y = out[1];
    z = out[2];
}

void ZrInterpolationKBSpline::GetPosition(TzVector& result, float time) const
{
    GetPosition(result.x, result.y, result.z, time);
}
