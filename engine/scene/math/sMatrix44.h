#pragma once

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector4d.h"

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// The full 4x4 matrix for projections and their products: four rows of four, row-major,
// acting on column vectors; row 3 produces the homogeneous w.
struct _sMatrix44
{
    float m[4][4];

    static const _sMatrix44 unit, zero;

    // Products; the result may be either operand. b applies first.
    _sMatrix44& setMul(const _sMatrix44& a, const _sMatrix44& b);
    // b extended with the row (0, 0, 0, 1): a projection times a view or model transform.
    _sMatrix44& setMul(const _sMatrix44& a, const _sMatrix34& b);
    // Rows 0 to 2 = a*b, row 3 = (0, 0, 0, 1).
    _sMatrix44& setMul(const _sMatrix34& a, const _sMatrix34& b);
    _sMatrix44 operator*(const _sMatrix44& b) const;
    // this = m*this.
    _sMatrix44& pre(const _sMatrix44& m);

    // Inverses by LU decomposition with scaled partial pivoting. The by-value form fails only
    // on a zero determinant, the other two already when |det| <= _sMath::EPSILON; a failed
    // inversion yields unit.
    _sMatrix44 getInverse44() const;
    _sMatrix44& setInverse44(const _sMatrix44& src);
    bool getInverse44(_sMatrix44& out) const;

    // Exact compare, no epsilon.
    bool operator==(const _sMatrix44& b) const;

    // Rows 0 to 2 from src, row 3 = (0, 0, 0, 1).
    _sMatrix44& set(const _sMatrix34& src);

    _sVector4d transform(const _sVector4d& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
    }
};

inline constexpr _sMatrix44 _sMatrix44::unit{{{1.0f, 0.0f, 0.0f, 0.0f},
                                              {0.0f, 1.0f, 0.0f, 0.0f},
                                              {0.0f, 0.0f, 1.0f, 0.0f},
                                              {0.0f, 0.0f, 0.0f, 1.0f}}};
inline constexpr _sMatrix44 _sMatrix44::zero{};

static_assert(sizeof(_sMatrix44) == 64);

inline _sMatrix44 _sMatrix44::operator*(const _sMatrix44& b) const
{
    _sMatrix44 r;
    r.setMul(*this, b);
    return r;
}

inline _sMatrix44& _sMatrix44::pre(const _sMatrix44& mtx)
{
    return setMul(mtx, *this);
}

inline bool _sMatrix44::operator==(const _sMatrix44& b) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != b.m[i][j])
                return false;
    return true;
}

inline _sMatrix44& _sMatrix44::set(const _sMatrix34& src)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = src.m[i][j];
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
    return *this;
}

// Stream forms: the 16 floats in memory order, row 0 first, each through the operator's float
// operation. Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sMatrix44& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sMatrix44& v);

} // namespace _sSerial
