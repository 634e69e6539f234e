#pragma once
// The game's small geometric helpers: angle wrapping and interpolation, the window position of a
// world point, interpolation between two affine matrices, and an infinite line, a line segment
// and a plane with their distance and intersection tests. Angles are radians in single precision.
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
struct _sMatrix44;
}

class cArith
{
public:
    // The float nearest to 2 pi (6.2831855) and to pi (3.1415927).
    static constexpr float kTWO_PI = 6.28318548f;
    static constexpr float kPI = 3.14159274f;

    class cLine
    {
    public:
        _sSerial::_sVector3d origin = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d direction = _sSerial::_sVector3d::unitPY; // unit length

        virtual ~cLine() = default;
        // Distance from p to the infinite line.
        virtual float calcDistance(const _sSerial::_sVector3d& p) const;
    };

    class cLineSegment : public cLine
    {
    public:
        _sSerial::_sVector3d endPoint = _sSerial::_sVector3d::zero;
        float length = 0.0f;

        // A segment shorter than 1e-6 collapses onto start: direction (0, 1, 0), length 0.
        void set(const _sSerial::_sVector3d& start, const _sSerial::_sVector3d& end);
        // Distance from p to the nearest point of the segment, its ends included.
        float calcDistance(const _sSerial::_sVector3d& p) const override;
    };

    class cPlane
    {
    public:
        _sSerial::_sVector3d point = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d normal = _sSerial::_sVector3d::unitPY; // expected unit length

        // Signed: positive on the side the normal points to.
        float calcDistance(const _sSerial::_sVector3d& p) const;
        // Where the line meets the plane; false and the zero vector for a line parallel to it.
        bool calcIntersection(const cLine& line, _sSerial::_sVector3d& out) const;
    };

    // 0 to 2 pi (both ends kept as they are).
    static float clampAngle2Pi(float x);
    // -pi to pi.
    static float clampAnglePi(float x);
    // The angle equal to a modulo 2 pi nearest to b.
    static float findClosestAngle(float a, float b);
    // From a toward b the short way round, wrapped into 0 to 2 pi.
    static float lerpAngle(float a, float b, float t);
    // The same without the final wrap.
    static float lerpAngleInSmallDeviation(float a, float b, float t);
    // The difference taken once round to the short side when it exceeds pi only; not wrapped.
    static float lerpAngleSimple(float a, float b, float t);

    // Window coordinates of a world point, y growing downward. A point in the camera's plane
    // (w = 0) gives infinite coordinates; callers clamp.
    static void calcScreenCoordinate(const _sSerial::_sVector3d& point,
                                     const _sSerial::_sMatrix34& view,
                                     const _sSerial::_sMatrix44& projection, float width,
                                     float height, float& x, float& y);
    // Rotation by quaternion slerp from a (t = 0) to b (t = 1), translation linearly. out may be
    // a or b.
    static void lerp(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b, float t,
                     _sSerial::_sMatrix34& out);
};
