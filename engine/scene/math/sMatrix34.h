#pragma once

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sVector3d.h"

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// The affine transform of every node, bone, model and camera view: three rows of four,
// row-major, acting on column vectors. Columns 0 to 2 hold the linear part, column 3 the
// translation; the fourth row is always (0, 0, 0, 1) and is not stored.
struct _sMatrix34
{
    float m[3][4];

    static const _sMatrix34 unit, zero;

    // this = a*b, both taken as 4x4 with the implied row (0, 0, 0, 1): b applies first. The
    // result may be either operand.
    _sMatrix34& setMul(const _sMatrix34& a, const _sMatrix34& b);
    _sMatrix34 operator*(const _sMatrix34& b) const;

    // Exact compare, no epsilon.
    bool operator==(const _sMatrix34& b) const;

    void setTranslation(const _sVector3d& t)
    {
        m[0][3] = t.x;
        m[1][3] = t.y;
        m[2][3] = t.z;
    }
    _sVector3d getTranslation() const { return {m[0][3], m[1][3], m[2][3]}; }

    // A point takes the translation, a direction does not.
    _sVector3d transformPoint(const _sVector3d& p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    _sVector3d transformVector(const _sVector3d& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }

    // The rotation of q (not normalised first); translation column 0.
    _sMatrix34& setRotationQuaternion(const _sQuaternion& q);

    // Right-handed rotation about y by an angle in radians; translation column 0.
    _sMatrix34& setRotationY(float angle);

    // T*R(q)*S: the rotation's column j scaled by the j-th component of s, t in column 3.
    _sMatrix34& setTransform(const _sVector3d& t, const _sQuaternion& q, const _sVector3d& s);

    // Inverse of an affine matrix. A linear part with |det| <= _sMath::EPSILON is taken as the
    // identity, so a singular source yields the pure translation by -t. src may be this.
    _sMatrix34& setInverse(const _sMatrix34& src);

    // The same inverse of the linear part only, translation column 0 (billboards facing the
    // camera).
    _sMatrix34& setInverseRotation(const _sMatrix34& src);
};

inline constexpr _sMatrix34 _sMatrix34::unit{
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
inline constexpr _sMatrix34 _sMatrix34::zero{};

static_assert(sizeof(_sMatrix34) == 48);

inline bool _sMatrix34::operator==(const _sMatrix34& b) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != b.m[i][j])
                return false;
    return true;
}

inline _sMatrix34 _sMatrix34::operator*(const _sMatrix34& b) const
{
    _sMatrix34 r;
    r.setMul(*this, b);
    return r;
}

inline _sMatrix34& _sMatrix34::setRotationQuaternion(const _sQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - z * w);
    m[0][2] = 2.0f * (x * z + y * w);
    m[0][3] = 0.0f;
    m[1][0] = 2.0f * (x * y + z * w);
    m[1][1] = 1.0f - 2.0f * (z * z + x * x);
    m[1][2] = 2.0f * (y * z - x * w);
    m[1][3] = 0.0f;
    m[2][0] = 2.0f * (x * z - y * w);
    m[2][1] = 2.0f * (y * z + x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m[2][3] = 0.0f;
    return *this;
}

inline _sMatrix34& _sMatrix34::setRotationY(float angle)
{
    const float c = __builtin_cosf(angle);
    const float s = __builtin_sinf(angle);
    *this = {{{c, 0.0f, s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, 0.0f}}};
    return *this;
}

inline _sMatrix34& _sMatrix34::setTransform(const _sVector3d& t, const _sQuaternion& q,
                                            const _sVector3d& s)
{
    setRotationQuaternion(q);
    for (int i = 0; i < 3; ++i) {
        m[i][0] *= s.x;
        m[i][1] *= s.y;
        m[i][2] *= s.z;
    }
    setTranslation(t);
    return *this;
}

// Stream forms: the 12 floats in memory order, row 0 first (no fourth row), each through the
// operator's float operation. Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sMatrix34& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sMatrix34& v);

} // namespace _sSerial
