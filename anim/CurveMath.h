#pragma once
// The key and plot evaluations behind every curve, on any key or sample layout: the layouts differ
// in how a key is decoded (float keys as they are, 16-bit keys through scale and offset).

#include "anim/AnimCurve.h"

namespace pelo::curvemath {

// Cubic Hermite from k0 to k1 at frame; step curves hold k0. A pair without positive length
// (keys on one frame, or out of order) gives k0's value.
inline float between(const HermiteKey& k0, const HermiteKey& k1, float frame, bool step)
{
    if (step)
        return k0.value;
    const float d = k1.frame - k0.frame;
    if (!(d > 0.0f))
        return k0.value;
    float t = (frame - k0.frame) / d;
    // Keys out of order can put the frame outside the pair.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * k0.value + h10 * d * k0.outTangent + h01 * k1.value + h11 * d * k1.inTangent;
}

// decode(i) gives key i as a HermiteKey; frameOf(i) its frame alone.
template <class FRAME, class DECODE>
float evalKeys(int count, float frame, bool step, FRAME frameOf, DECODE decode)
{
    if (count <= 0)
        return 0.0f;
    // Also a NaN frame, which no comparison places.
    if (!(frame > frameOf(0)))
        return decode(0).value;
    if (frame >= frameOf(count - 1))
        return decode(count - 1).value;
    // frameOf(lo) <= frame < frameOf(hi) for ordered keys; for others some adjacent pair.
    int lo = 0;
    int hi = count - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (frameOf(mid) <= frame)
            lo = mid;
        else
            hi = mid;
    }
    return between(decode(lo), decode(hi), frame, step);
}

// valueOf(i) gives sample i, which stands at frame startFrame + i.
template <class VALUE>
float evalPlot(int count, float startFrame, float frame, VALUE valueOf)
{
    if (count <= 0)
        return 0.0f;
    const float position = frame - startFrame;
    if (!(position > 0.0f))
        return valueOf(0);
    if (position >= static_cast<float>(count - 1))
        return valueOf(count - 1);
    const int i = static_cast<int>(position);
    const float t = position - static_cast<float>(i);
    const float a = valueOf(i);
    return a + (valueOf(i + 1) - a) * t;
}

} // namespace pelo::curvemath
