#include "engine/scene/scene/sCamera.h"

#include <cmath>

using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace scamera {

// Below this a view rotation counts as singular; its planes are then taken unrotated.
constexpr float kSINGULAR_DET = 1.0f / 8388608.0f; // 2^-23

// The perspective frustum matrix; shared by setFrustum and setPerspectiveOffsetCenter.
_sMatrix44 frustumMatrix(float bottom, float top, float left, float right, float nearZ, float farZ)
{
    _sMatrix44 m = _sMatrix44::zero;
    m.m[0][0] = 2.0f * nearZ / (right - left);
    m.m[0][2] = (right + left) / (right - left);
    m.m[1][1] = 2.0f * nearZ / (top - bottom);
    m.m[1][2] = (top + bottom) / (top - bottom);
    m.m[2][2] = -(farZ + nearZ) / (farZ - nearZ);
    m.m[2][3] = -2.0f * farZ * nearZ / (farZ - nearZ);
    m.m[3][2] = -1.0f;
    return m;
}

} // namespace scamera

_sCamera::~_sCamera() = default;

void _sCamera::setLookAt()
{
    // Exact compare: only the unset vector stands for +Y.
    const _sVector3d up = vUp == _sVector3d::zero ? _sVector3d::unitPY : vUp;
    const _sVector3d z = (vEye - vTarget).normalized();
    const _sVector3d x = up.cross(z).normalized();
    const _sVector3d y = z.cross(x);
    const _sVector3d* axes[3] = {&x, &y, &z};
    for (int row = 0; row < 3; ++row) {
        const _sVector3d& a = *axes[row];
        mView.m[row][0] = a.x;
        mView.m[row][1] = a.y;
        mView.m[row][2] = a.z;
        mView.m[row][3] = -a.dot(vEye);
    }
}

void _sCamera::setPerspective(float fovY, float aspect, float nearZ, float farZ)
{
    const float f = 1.0f / std::tan(fovY * 0.5f);
    mProjection = _sMatrix44::zero;
    mProjection.m[0][0] = f / aspect;
    mProjection.m[1][1] = f;
    mProjection.m[2][2] = (nearZ + farZ) / (nearZ - farZ);
    mProjection.m[2][3] = 2.0f * nearZ * farZ / (nearZ - farZ);
    mProjection.m[3][2] = -1.0f;
    fNear = nearZ;
    fFar = farZ;
    fFovY = fovY;
    fAspect = aspect;
    isOrtho = 0;
}

void _sCamera::setPerspectiveOffsetCenter(float fovY, float aspect, float nearZ, float farZ,
                                          float offsetX, float offsetY)
{
    const float t = std::tan(fovY * 0.5f);
    const float top = nearZ * t;
    const float right = nearZ * aspect * t;
    // Both edges move by the offset times the half extent.
    mProjection =
        scamera::frustumMatrix(-top * (1.0f - offsetY), top * (1.0f + offsetY),
                               -right * (1.0f - offsetX), right * (1.0f + offsetX), nearZ, farZ);
    fNear = nearZ;
    fFar = farZ;
    fOffsetX = offsetX;
    fOffsetY = offsetY;
    fFovY = fovY;
    fAspect = aspect;
    isOrtho = 0;
}

void _sCamera::setFrustum(float bottom, float top, float left, float right, float nearZ, float farZ)
{
    mProjection = scamera::frustumMatrix(bottom, top, left, right, nearZ, farZ);
    fNear = nearZ;
    fFar = farZ;
    isOrtho = 0;
}

void _sCamera::setOrtho(float bottom, float top, float left, float right, float nearZ, float farZ)
{
    mProjection = _sMatrix44::zero;
    mProjection.m[0][0] = 2.0f / (right - left);
    mProjection.m[0][3] = -(right + left) / (right - left);
    mProjection.m[1][1] = 2.0f / (top - bottom);
    mProjection.m[1][3] = -(top + bottom) / (top - bottom);
    mProjection.m[2][2] = -2.0f / (farZ - nearZ);
    mProjection.m[2][3] = -(farZ + nearZ) / (farZ - nearZ);
    mProjection.m[3][3] = 1.0f;
    fNear = nearZ;
    fFar = farZ;
    isOrtho = 1;
}

void _sCamera::updateViewFrustum()
{
    // View-space planes from the stored field of view and aspect, whatever projection is set.
    const float f = 1.0f / std::tan(fFovY * 0.5f);
    const float s = std::sqrt(f * f + fAspect * fAspect);
    const float u = std::sqrt(f * f + 1.0f);
    const _sVector4d view[kPLANES] = {
        {0.0f, 0.0f, -1.0f, -fNear},        // near
        {0.0f, 0.0f, 1.0f, fFar},           // far
        {f / s, 0.0f, -fAspect / s, 0.0f},  // left
        {-f / s, 0.0f, -fAspect / s, 0.0f}, // right
        {0.0f, f / u, -1.0f / u, 0.0f},     // bottom
        {0.0f, -f / u, -1.0f / u, 0.0f},    // top
    };

    // Q = inverse of the view rotation, as adjugate / determinant.
    const float(&r)[3][4] = mView.m;
    float q[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const float c00 = r[1][1] * r[2][2] - r[1][2] * r[2][1];
    const float c01 = r[1][2] * r[2][0] - r[1][0] * r[2][2];
    const float c02 = r[1][0] * r[2][1] - r[1][1] * r[2][0];
    const float det = r[0][0] * c00 + r[0][1] * c01 + r[0][2] * c02;
    if (std::fabs(det) > scamera::kSINGULAR_DET) {
        const float inv = 1.0f / det;
        q[0][0] = c00 * inv;
        q[0][1] = (r[0][2] * r[2][1] - r[0][1] * r[2][2]) * inv;
        q[0][2] = (r[0][1] * r[1][2] - r[0][2] * r[1][1]) * inv;
        q[1][0] = c01 * inv;
        q[1][1] = (r[0][0] * r[2][2] - r[0][2] * r[2][0]) * inv;
        q[1][2] = (r[0][2] * r[1][0] - r[0][0] * r[1][2]) * inv;
        q[2][0] = c02 * inv;
        q[2][1] = (r[0][1] * r[2][0] - r[0][0] * r[2][1]) * inv;
        q[2][2] = (r[0][0] * r[1][1] - r[0][1] * r[1][0]) * inv;
    }

    // The eye member, not the matrix translation, places the planes.
    for (int i = 0; i < kPLANES; ++i) {
        const _sVector4d& p = view[i];
        const _sVector3d n{q[0][0] * p.x + q[0][1] * p.y + q[0][2] * p.z,
                           q[1][0] * p.x + q[1][1] * p.y + q[1][2] * p.z,
                           q[2][0] * p.x + q[2][1] * p.y + q[2][2] * p.z};
        vPlane[i] = _sVector4d{n.x, n.y, n.z, p.w - n.dot(vEye)};
    }
}

bool _sCamera::isVisible(const _sVector4d* sphere) const
{
    for (const _sVector4d& p : vPlane) {
        // Touching from outside counts as outside.
        if (-sphere->w >= p.x * sphere->x + p.y * sphere->y + p.z * sphere->z + p.w)
            return false;
    }
    return true;
}
