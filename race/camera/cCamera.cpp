#include "race/camera/cCamera.h"

#include <cmath>

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// A squared length the frame can be normalised from: the engine's threshold for squared
// lengths, and finite (a NaN fails the compare).
bool usableLength(float lengthSquared)
{
    return lengthSquared > _sMath::EPSILON && std::isfinite(lengthSquared);
}

} // namespace

cCamera::cCamera()
{
    updateView();
}

cCamera::~cCamera() = default;

void cCamera::update(bool)
{
    updateView();
}

void cCamera::setDefaultCameraSetting()
{
    nearClip = kDEFAULT_NEAR;
    farClip = kDEFAULT_FAR;
    fov = kDEFAULT_FOV;
    lens = kDEFAULT_LENS;
    projectionChanged = true;
}

void cCamera::debugPrint(long, long) {}

bool cCamera::lookAt(_sMatrix34& out, const _sVector3d& eye, const _sVector3d& at,
                     const _sVector3d& up)
{
    // Exact compare: only the zero vector stands for the world up.
    const _sVector3d u = up == _sVector3d::zero ? _sVector3d::unitPY : up;
    const _sVector3d back = eye - at;
    if (!usableLength(back.lengthSquared()))
        return false;
    const _sVector3d z = back.normalized();
    const _sVector3d side = u.cross(z);
    if (!usableLength(side.lengthSquared()))
        return false;
    const _sVector3d x = side.normalized();
    const _sVector3d y = z.cross(x);
    if (!std::isfinite(x.dot(eye)) || !std::isfinite(y.dot(eye)) || !std::isfinite(z.dot(eye)))
        return false;
    const _sVector3d* axes[3] = {&x, &y, &z};
    for (int row = 0; row < 3; ++row) {
        out.m[row][0] = axes[row]->x;
        out.m[row][1] = axes[row]->y;
        out.m[row][2] = axes[row]->z;
        out.m[row][3] = -axes[row]->dot(eye);
    }
    return true;
}
