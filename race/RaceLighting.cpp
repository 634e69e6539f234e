/*
 * Works out the night light on a car as a unit direction and a darkness, then turns the darkness
 * into an alpha. The direction starts straight down, is bent toward the street light by path
 * distance, and is then pulled toward the beam of the other car's headlights. The functions keep
 * no state, so the caller holds the previous direction and passes it back for smoothing.
 */
#include "race/RaceLighting.h"

#include <algorithm>
#include <cmath>

namespace race_light {

using _sSerial::_sVector3d;

namespace {
constexpr float kHEADLIGHT_REACH = 50.0f;
} // namespace

sTarget target(const _sVector3d& P, float pathPos, const cCourseLight::Light* light,
               const _sVector3d& lightPos, bool otherLit, const _sSerial::_sMatrix34& Q)
{
    sTarget out;
    _sVector3d L(0.0f, -1.0f, 0.0f);
    float w = 0.0f;
    if (light != nullptr) {
        const float dist = std::fabs(float(light->ulPathPoint) - pathPos);
        // Fades linearly with path distance; a range of zero or less gives no pull. With range 40
        // and distance 10, a is 0.75 and b 0.25.
        float a = light->fDirectionRange > 0.0f ? 1.0f - dist / light->fDirectionRange : 0.0f;
        float b;
        if (a > 0.0f) {
            b = 1.0f - a;
        } else {
            a = 0.0f;
            b = 1.0f;
        }
        _sVector3d D = P - lightPos;
        // A car exactly at the lamp has no direction from it, so the zero vector is left as it is.
        if (D.lengthSquared() > 0.0f)
            D.normalize();
        const float c = a * light->fDirectionBlend;
        L = L * b + (D * (1.0f - c) + light->vDirection * c) * a;
        if (light->fIntensityRange > 0.0f)
            w = std::max(0.0f, 1.0f - dist / light->fIntensityRange);
    }
    if (otherLit) {
        const _sVector3d delta = P - Q.getTranslation();
        const _sVector3d F(-Q.m[2][0], Q.m[2][1], Q.m[2][2]);
        const float len2 = delta.lengthSquared();
        // The headlights count only within 50 units and in front of the other car.
        if (len2 < kHEADLIGHT_REACH * kHEADLIGHT_REACH && F.dot(delta) > 0.0f) {
            const float h = std::sqrt(delta.x * delta.x + delta.z * delta.z);
            const float ux = h > 0.0f ? delta.x / h : 0.0f;
            const float uz = h > 0.0f ? delta.z / h : 0.0f;
            // Scales (ux, -0.6, uz) to unit length; 0.36 is 0.6 squared.
            const float s = 1.0f / std::sqrt(ux * ux + 0.36f + uz * uz);
            const float len = std::sqrt(len2);
            float t = len / kHEADLIGHT_REACH;
            float e;
            if (t > 1.0f) {
                t = 1.0f;
                e = 0.0f;
            } else {
                e = 1.0f - t;
            }
            const _sVector3d Lp(s * ux * e + t * L.x, -0.6f * s * e + t * L.y, s * uz * e + t * L.z);
            if (Lp.lengthSquared() > 0.0f)
                L = Lp.normalized();
            const float g = len > 0.0f ? F.dot(delta) / len : 0.0f;
            // The stronger source wins; the two are not added.
            w = std::max(w, std::min(1.0f, std::max(0.0f, g * g * g * g * e)));
        }
    }
    out.direction = L;
    out.darkness = w;
    return out;
}

_sVector3d relax(const _sVector3d& prev, const _sVector3d& L)
{
    const _sVector3d sum = prev * 0.9f + L * 0.1f;
    // Written as a negated test so that a NaN sum also keeps prev.
    if (!(sum.lengthSquared() > 0.0f))
        return prev;
    return sum.normalized();
}

uint8_t shadowAlpha(uint8_t alpha, float darkness)
{
    // Alpha 128 with darkness 0.5 gives 107.52 + 20.4 = 127.92, truncated to 127.
    const float v = 255.0f * (float(alpha) * 0.84f / 255.0f + 0.16f * darkness);
    return uint8_t(std::clamp(int32_t(v), 0, 255));
}

} // namespace race_light
