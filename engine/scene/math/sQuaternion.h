#pragma once

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

struct _sMatrix34;

// A rotation quaternion, w the scalar part. Its rotation matrix is
// _sMatrix34::setRotationQuaternion; nothing normalises implicitly.
struct _sQuaternion
{
    float x, y, z, w;

    static const _sQuaternion unit;
    // Below this distance from 1 of the dot product slerp interpolates linearly. Writable, but
    // nothing in the system changes it.
    inline static float fEpsilon = 1.0f / 8388608.0f;

    _sQuaternion() = default;
    constexpr _sQuaternion(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    void set(float fx, float fy, float fz, float fw)
    {
        x = fx;
        y = fy;
        z = fz;
        w = fw;
    }

    // Exact compare, no epsilon.
    bool operator==(const _sQuaternion& q) const
    {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }

    float dot(const _sQuaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

    // Hamilton product: the rotation applies q first and this second, so its matrix is the
    // matrix of this times the matrix of q.
    _sQuaternion operator*(const _sQuaternion& q) const
    {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    // Spherical interpolation from a (t = 0) to b or -b (t = 1) along the shorter arc; the
    // result is not normalised.
    static _sQuaternion slerp(const _sQuaternion& a, const _sQuaternion& b, float t)
    {
        // q and -q are the same rotation: turn b round when that makes the arc shorter. A NaN
        // dot product keeps the sign and, failing the next test too, interpolates linearly.
        float c = a.dot(b);
        float sign = 1.0f;
        if (c < 0.0f) {
            c = -c;
            sign = -1.0f;
        }
        // Practically the same rotation (sin(omega) practically zero): linear weights.
        float wa = 1.0f - t, wb = t;
        if (1.0f - c >= fEpsilon) {
            const float omega = __builtin_acosf(c);
            const float sinOmega = __builtin_sinf(omega);
            wa = __builtin_sinf((1.0f - t) * omega) / sinOmega;
            wb = __builtin_sinf(t * omega) / sinOmega;
        }
        wb *= sign;
        return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    }
    _sQuaternion& setSlerp(const _sQuaternion& a, const _sQuaternion& b, float t)
    {
        return *this = slerp(a, b, t);
    }

    // The quaternion of the upper-left 3x3 of m; translation and scale are not looked at and
    // the result is not normalised.
    _sQuaternion& setRotationMatrix(const _sMatrix34& m);
};

inline constexpr _sQuaternion _sQuaternion::unit{0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(_sQuaternion) == 16);

// Stream form: x, y, z, w through the operator's float operation, so the byte order is the
// operator's. Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sQuaternion& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sQuaternion& v);

} // namespace _sSerial
