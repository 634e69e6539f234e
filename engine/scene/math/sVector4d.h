#pragma once

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// The plain 4-component record that packed records embed.
struct _sVectorStruct4d
{
    float x, y, z, w;
};

// The working 4-component vector; also a bounding sphere (centre, radius) and a shader
// parameter. Same layout and stream form as the struct form.
struct _sVector4d : _sVectorStruct4d
{
    static const _sVector4d zero, one, half;
    static const _sVector4d unitPX, unitNX, unitPY, unitNY, unitPZ, unitNZ, unitPW, unitNW;

    _sVector4d() = default;
    constexpr _sVector4d(float fx, float fy, float fz, float fw) : _sVectorStruct4d{fx, fy, fz, fw}
    {}
    constexpr _sVector4d(const _sVectorStruct4d& v) : _sVectorStruct4d(v) {}

    void set(float fx, float fy, float fz, float fw)
    {
        x = fx;
        y = fy;
        z = fz;
        w = fw;
    }

    _sVector4d operator+(const _sVector4d& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    _sVector4d operator-(const _sVector4d& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    _sVector4d operator-() const { return {-x, -y, -z, -w}; }
    _sVector4d operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    _sVector4d operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    _sVector4d& operator+=(const _sVector4d& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        w += b.w;
        return *this;
    }
    _sVector4d& operator-=(const _sVector4d& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        w -= b.w;
        return *this;
    }
    _sVector4d& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    _sVector4d& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    _sVector4d mul(const _sVector4d& b) const { return {x * b.x, y * b.y, z * b.z, w * b.w}; }

    // Exact compare, no epsilon.
    bool operator==(const _sVector4d& b) const
    {
        return x == b.x && y == b.y && z == b.z && w == b.w;
    }

    float dot(const _sVector4d& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const { return __builtin_sqrtf(lengthSquared()); }

    // No check for a zero length (see _sVector3d::normalize).
    _sVector4d& normalize() { return *this *= 1.0f / length(); }
    _sVector4d normalized() const { return *this * (1.0f / length()); }

    static _sVector4d lerp(const _sVector4d& a, const _sVector4d& b, float t)
    {
        return a + (b - a) * t;
    }
};

inline _sVector4d operator*(float s, const _sVector4d& v)
{
    return v * s;
}

inline constexpr _sVector4d _sVector4d::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr _sVector4d _sVector4d::half{0.5f, 0.5f, 0.5f, 0.5f};
inline constexpr _sVector4d _sVector4d::unitPX{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitNX{-1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitPY{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitNY{0.0f, -1.0f, 0.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitPZ{0.0f, 0.0f, 1.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitNZ{0.0f, 0.0f, -1.0f, 0.0f};
inline constexpr _sVector4d _sVector4d::unitPW{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr _sVector4d _sVector4d::unitNW{0.0f, 0.0f, 0.0f, -1.0f};

static_assert(sizeof(_sVectorStruct4d) == 16 && sizeof(_sVector4d) == 16);

// Stream forms, the same for the struct and the working form: each member in order through
// the operator's element operation of its own width, so the byte order is the operator's.
// Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVectorStruct4d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVectorStruct4d& v);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVector4d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVector4d& v);

} // namespace _sSerial
