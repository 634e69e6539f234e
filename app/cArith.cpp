#include "app/cArith.h"

#include <cmath>
#include <limits>

#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace carith {

constexpr float kTWO_PI = cArith::kTWO_PI;
constexpr float kPI = cArith::kPI;
// Past this many turns the stepping loops below would run long (and past 2^24 pi a step no longer
// changes the float at all); fmod takes the whole turns off exactly first.
constexpr float kSTEP_LIMIT = 64.0f * kTWO_PI;

// The angle loops step by whole turns, which never ends for an infinite or NaN angle: those give
// NaN, and very large angles lose their whole turns before the loop.
bool reduceTurns(float& x)
{
    if (!std::isfinite(x)) {
        x = std::numeric_limits<float>::quiet_NaN();
        return false;
    }
    if (std::fabs(x) > kSTEP_LIMIT)
        x = std::fmod(x, kTWO_PI);
    return true;
}

// An angle difference brought into (-pi, pi].
float wrapDifference(float d)
{
    if (!reduceTurns(d))
        return d;
    if (d >= 0.0f) {
        while (d > kTWO_PI)
            d -= kTWO_PI;
    } else {
        while (d <= 0.0f)
            d += kTWO_PI;
    }
    if (d > kPI)
        d -= kTWO_PI;
    return d;
}

} // namespace carith

float cArith::clampAngle2Pi(float x)
{
    if (!carith::reduceTurns(x))
        return x;
    if (x >= 0.0f) {
        while (x > kTWO_PI)
            x -= kTWO_PI;
    } else {
        while (x <= 0.0f)
            x += kTWO_PI;
    }
    return x;
}

float cArith::clampAnglePi(float x)
{
    if (!carith::reduceTurns(x))
        return x;
    if (x >= 0.0f) {
        while (x > kPI)
            x -= kTWO_PI;
    } else {
        while (x < -kPI)
            x += kTWO_PI;
    }
    return x;
}

float cArith::findClosestAngle(float a, float b)
{
    return b + carith::wrapDifference(a - b);
}

float cArith::lerpAngle(float a, float b, float t)
{
    return clampAngle2Pi(lerpAngleInSmallDeviation(a, b, t));
}

float cArith::lerpAngleInSmallDeviation(float a, float b, float t)
{
    return a + carith::wrapDifference(b - a) * t;
}

float cArith::lerpAngleSimple(float a, float b, float t)
{
    float d = b - a;
    if (d > kPI)
        d -= kTWO_PI;
    return a + d * t;
}

void cArith::calcScreenCoordinate(const _sSerial::_sVector3d& point,
                                  const _sSerial::_sMatrix34& view,
                                  const _sSerial::_sMatrix44& projection, float width, float height,
                                  float& x, float& y)
{
    const _sSerial::_sVector3d e = view.transformPoint(point);
    const auto row = [&](int r) {
        const float* p = projection.m[r];
        return p[0] * e.x + p[1] * e.y + p[2] * e.z + p[3];
    };
    const float w = row(3);
    const float halfWidth = width * 0.5f, halfHeight = height * 0.5f;
    x = halfWidth + halfWidth * row(0) / w;
    y = halfHeight - halfHeight * row(1) / w;
}

void cArith::lerp(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b, float t,
                  _sSerial::_sMatrix34& out)
{
    _sSerial::_sQuaternion qa, qb;
    qa.setRotationMatrix(a);
    qb.setRotationMatrix(b);
    // Both read before out is written: out may be a or b.
    const _sSerial::_sVector3d ta = a.getTranslation(), tb = b.getTranslation();
    // slerp turns b round for the shorter arc, where one could as well turn a round: the two
    // results differ only in sign, and q and -q give the same matrix.
    out.setRotationQuaternion(_sSerial::_sQuaternion::slerp(qa, qb, t));
    out.setTranslation(ta + (tb - ta) * t);
}

float cArith::cLine::calcDistance(const _sSerial::_sVector3d& p) const
{
    const float m = (p - origin).dot(direction);
    return (p - (origin + direction * m)).length();
}

void cArith::cLineSegment::set(const _sSerial::_sVector3d& start, const _sSerial::_sVector3d& end)
{
    origin = start;
    direction = end - start;
    length = direction.length();
    // Written so that a NaN length takes the first branch, as a real one does.
    if (!(length < 1e-6f)) {
        direction /= length;
        endPoint = end;
    } else {
        direction = _sSerial::_sVector3d::unitPY;
        length = 0.0f;
        endPoint = start;
    }
}

float cArith::cLineSegment::calcDistance(const _sSerial::_sVector3d& p) const
{
    const float m = (p - origin).dot(direction);
    if (m <= 0.0f)
        return (p - origin).length();
    if (m >= length)
        return (endPoint - p).length();
    return cLine::calcDistance(p);
}

float cArith::cPlane::calcDistance(const _sSerial::_sVector3d& p) const
{
    return (p - point).dot(normal);
}

bool cArith::cPlane::calcIntersection(const cLine& line, _sSerial::_sVector3d& out) const
{
    const float g = line.direction.dot(normal);
    if (g > -1e-6f && g < 1e-6f) {
        out = _sSerial::_sVector3d::zero;
        return false;
    }
    const float s = (point - line.origin).dot(normal) / g;
    out = line.origin + line.direction * s;
    return true;
}
