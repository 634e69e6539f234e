/*
 * Builds a clipped copy of a camera and rejects boxes that lie wholly outside one of its frustum
 * planes. The copying constructor sets the projection, then the planes, then the corner selectors,
 * each step reading the result of the one before. Axis-aligned boxes are tested at one selected
 * corner per plane, while eight-corner boxes need no selectors. After a later change of the
 * planes, updatePlaneSign must run again before an axis-aligned box is tested.
 */
#include "course/cCullingCamera.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

const _sVector3d cCullingCamera::sBBox::kCornerOffset[8] = {
    {+0.5f, +0.5f, +0.5f}, {+0.5f, -0.5f, +0.5f}, {-0.5f, -0.5f, +0.5f}, {-0.5f, +0.5f, +0.5f},
    {+0.5f, +0.5f, -0.5f}, {+0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, +0.5f, -0.5f},
};

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace cullingcamera {

float planeValue(const _sVector4d& plane, const _sVector3d& p)
{
    // Callers compare the result only with 0, so the normal need not have unit length.
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Zero selects -0.5: a zero component adds nothing either way.
float signOf(float component)
{
    return component > 0.0f ? 0.5f : -0.5f;
}

} // namespace cullingcamera

using cullingcamera::planeValue;
using cullingcamera::signOf;

cCullingCamera::sBBox::sBBox(const _sVector3d& center, const _sVector3d& size)
{
    for (int k = 0; k < 8; ++k) {
        const _sVector3d& o = kCornerOffset[k];
        avCorner[k] = {center.x + size.x * o.x, center.y + size.y * o.y, center.z + size.z * o.z};
    }
}

cCullingCamera::cCullingCamera()
{
    // With zero selectors the axis-aligned test looks at the box centre alone and ignores its
    // size.
    std::fill(std::begin(avPlaneSign), std::end(avPlaneSign), _sVector3d::zero);
}

cCullingCamera::cCullingCamera(const _sCamera& camera, const sParam& param) : _sCamera(camera)
{
    // The field of view and aspect members may be stale (a frustum setter keeps them); the
    // projection matrix is what the camera draws with.
    const float p00 = mProjection.m[0][0];
    const float p11 = mProjection.m[1][1];
    // P11 is the cotangent of half the vertical angle: 1 gives 2 * atan(1), or 90 degrees.
    const float fovY = 2.0f * std::atan(1.0f / p11);
    const float aspect = std::fabs(p11 / p00);
    setPerspective(fovY, aspect, fNear, std::min(param.fFarClip, fFar));
    updateViewFrustum();
    updatePlaneSign();
}

cCullingCamera::~cCullingCamera() = default;

void cCullingCamera::updatePlaneSign()
{
    for (int i = 0; i < kPLANES; ++i)
        avPlaneSign[i] = {signOf(vPlane[i].x), signOf(vPlane[i].y), signOf(vPlane[i].z)};
}

bool cCullingCamera::isBoxOutsidePlane(const sAABBox& box, int plane) const
{
    const _sVector3d& sign = avPlaneSign[plane];
    const _sVector3d q{box.vCenter.x + box.vSize.x * sign.x, box.vCenter.y + box.vSize.y * sign.y,
                       box.vCenter.z + box.vSize.z * sign.z};
    // For normal (1, 0, 0) and w = 0, a box at x = -3 with size 4 selects x = -1 and is outside;
    // touching the plane at 0 also counts as outside.
    return planeValue(vPlane[plane], q) <= 0.0f;
}

bool cCullingCamera::isBoxOutside(const sAABBox& box) const
{
    for (int i = 0; i < kPLANES; ++i) {
        if (isBoxOutsidePlane(box, i))
            return true;
    }
    return false;
}

bool cCullingCamera::isBoxOutsidePlane(const sBBox& box, int plane) const
{
    for (const _sVector3d& corner : box.avCorner) {
        // A single corner strictly inside settles the plane, so the loop can stop early.
        if (planeValue(vPlane[plane], corner) > 0.0f)
            return false;
    }
    return true;
}

bool cCullingCamera::isBoxOutside(const sBBox& box) const
{
    for (int i = 0; i < kPLANES; ++i) {
        if (isBoxOutsidePlane(box, i))
            return true;
    }
    return false;
}
