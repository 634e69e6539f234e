#pragma once

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// The plain 2-component record that packed records embed.
struct _sVectorStruct2d
{
    float x, y;
};

// The working 2-component vector (texture offsets and scales among others). Same layout and
// stream form as the struct form.
struct _sVector2d : _sVectorStruct2d
{
    static const _sVector2d zero, one, half;
    static const _sVector2d unitPX, unitNX, unitPY, unitNY;

    _sVector2d() = default;
    constexpr _sVector2d(float fx, float fy) : _sVectorStruct2d{fx, fy} {}
    constexpr _sVector2d(const _sVectorStruct2d& v) : _sVectorStruct2d(v) {}

    void set(float fx, float fy)
    {
        x = fx;
        y = fy;
    }

    _sVector2d operator+(const _sVector2d& b) const { return {x + b.x, y + b.y}; }
    _sVector2d operator-(const _sVector2d& b) const { return {x - b.x, y - b.y}; }
    _sVector2d operator-() const { return {-x, -y}; }
    _sVector2d operator*(float s) const { return {x * s, y * s}; }
    _sVector2d operator/(float s) const { return {x / s, y / s}; }
    _sVector2d& operator+=(const _sVector2d& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    _sVector2d& operator-=(const _sVector2d& b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    _sVector2d& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    _sVector2d& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    _sVector2d mul(const _sVector2d& b) const { return {x * b.x, y * b.y}; }

    // Exact compare, no epsilon.
    bool operator==(const _sVector2d& b) const { return x == b.x && y == b.y; }

    float dot(const _sVector2d& b) const { return x * b.x + y * b.y; }
    float lengthSquared() const { return x * x + y * y; }
    float length() const { return __builtin_sqrtf(lengthSquared()); }

    // No check for a zero length (see _sVector3d::normalize).
    _sVector2d& normalize() { return *this *= 1.0f / length(); }
    _sVector2d normalized() const { return *this * (1.0f / length()); }

    static _sVector2d lerp(const _sVector2d& a, const _sVector2d& b, float t)
    {
        return a + (b - a) * t;
    }
};

inline _sVector2d operator*(float s, const _sVector2d& v)
{
    return v * s;
}

inline constexpr _sVector2d _sVector2d::zero{0.0f, 0.0f};
inline constexpr _sVector2d _sVector2d::one{1.0f, 1.0f};
inline constexpr _sVector2d _sVector2d::half{0.5f, 0.5f};
inline constexpr _sVector2d _sVector2d::unitPX{1.0f, 0.0f};
inline constexpr _sVector2d _sVector2d::unitNX{-1.0f, 0.0f};
inline constexpr _sVector2d _sVector2d::unitPY{0.0f, 1.0f};
inline constexpr _sVector2d _sVector2d::unitNY{0.0f, -1.0f};

static_assert(sizeof(_sVectorStruct2d) == 8 && sizeof(_sVector2d) == 8);

// Stream forms, the same for the struct and the working form: each member in order through
// the operator's element operation of its own width, so the byte order is the operator's.
// Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVectorStruct2d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVectorStruct2d& v);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVector2d& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVector2d& v);

} // namespace _sSerial
