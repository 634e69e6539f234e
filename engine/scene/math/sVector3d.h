#pragma once

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// The plain 3-component record that vertex records and other packed records embed.
struct _sVectorStruct3d
{
    float x, y, z;
};

// The working 3-component vector. Same layout and stream form as the struct form; it derives
// from it so that either converts to the other member by member.
struct _sVector3d : _sVectorStruct3d
{
    static const _sVector3d zero, one, half;
    static const _sVector3d unitPX, unitNX, unitPY, unitNY, unitPZ, unitNZ;

    _sVector3d() = default;
    constexpr _sVector3d(float fx, float fy, float fz) : _sVectorStruct3d{fx, fy, fz} {}
    constexpr _sVector3d(const _sVectorStruct3d& v) : _sVectorStruct3d(v) {}

    void set(float fx, float fy, float fz)
    {
        x = fx;
        y = fy;
        z = fz;
    }

    // Component-wise arithmetic.
    _sVector3d operator+(const _sVector3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
    _sVector3d operator-(const _sVector3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
    _sVector3d operator-() const { return {-x, -y, -z}; }
    _sVector3d operator*(float s) const { return {x * s, y * s, z * s}; }
    _sVector3d operator/(float s) const { return {x / s, y / s, z / s}; }
    _sVector3d& operator+=(const _sVector3d& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    _sVector3d& operator-=(const _sVector3d& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    _sVector3d& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    _sVector3d& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    _sVector3d mul(const _sVector3d& b) const { return {x * b.x, y * b.y, z * b.z}; }

    // Exact compare, no epsilon.
    bool operator==(const _sVector3d& b) const { return x == b.x && y == b.y && z == b.z; }

    float dot(const _sVector3d& b) const { return x * b.x + y * b.y + z * b.z; }
    _sVector3d cross(const _sVector3d& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return __builtin_sqrtf(lengthSquared()); }

    // No check for a zero length: a caller that can meet one compares lengthSquared() with
    // _sMath::EPSILON first and takes its own fallback.
    _sVector3d& normalize() { return *this *= 1.0f / length(); }
    _sVector3d normalized() const { return *this * (1.0f / length()); }

    // a + (b - a)*t
    static _sVector3d lerp(const _sVector3d& a, const _sVector3d& b, float t)
    {
        return a + (b - a) * t;
    }
};

inline _sVector3d operator*(float s, const _sVector3d& v)
{
    return v * s;
}

inline constexpr _sVector3d _sVector3d::zero{0.0f, 0.0f, 0.0f};
inline constexpr _sVector3d _sVector3d::one{1.0f, 1.0f, 1.0f};
inline constexpr _sVector3d _sVector3d::half{0.5f, 0.5f, 0.5f};
inline constexpr _sVector3d _sVector3d::unitPX{1.0f, 0.0f, 0.0f};
inline constexpr _sVector3d _sVector3d::unitNX{-1.0f, 0.0f, 0.0f};
inline constexpr _sVector3d _sVector3d::unitPY{0.0f, 1.0f, 0.0f};
inline constexpr _sVector3d _sVector3d::unitNY{0.0f, -1.0f, 0.0f};
inline constexpr _sVector3d _sVector3d::unitPZ{0.0f, 0.0f, 1.0f};
inline constexpr _sVector3d _sVector3d::unitNZ{0.0f, 0.0f, -1.0f};

static_assert(sizeof(_sVectorStruct3d) == 12 && sizeof(_sVector3d) == 12);

// Stream forms, the same for the struct and the working form: each member in order through
// the operator's element operation of its own width, so the byte order is the operator's.
// Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVectorStruct3d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVectorStruct3d& v);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVector3d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVector3d& v);

} // namespace _sSerial
