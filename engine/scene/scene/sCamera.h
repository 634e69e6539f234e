#pragma once
// A camera: view and projection matrices (OpenGL clip conventions), the eye, target and up the
// view is built from, clip distances, and six world-space frustum planes for sphere culling. A
// plain data holder with public members: owners write eye, target, up and the view direction,
// then call setLookAt, a projection setter and updateViewFrustum; nothing is recomputed
// implicitly. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

class _sCamera
{
public:
    enum { kPLANE_NEAR, kPLANE_FAR, kPLANE_LEFT, kPLANE_RIGHT, kPLANE_BOTTOM, kPLANE_TOP, kPLANES };

    // World to view: rows are the camera x, y and z axes (z points from the target to the eye),
    // column 3 the translation.
    _sSerial::_sMatrix34 mView = _sSerial::_sMatrix34::unit;
    // Row-major, column vectors, clip z from -w to +w.
    _sSerial::_sMatrix44 mProjection = _sSerial::_sMatrix44::unit;
    int32_t isOrtho = 0; // 1 after setOrtho, 0 after every other projection setter
    _sSerial::_sVector3d vEye = _sSerial::_sVector3d::zero;
    _sSerial::_sVector3d vTarget = _sSerial::_sVector3d::zero;
    _sSerial::_sVector3d vUp = _sSerial::_sVector3d::zero; // the zero vector means +Y
    // Kept by the owner, never computed here; lights use it as their direction.
    _sSerial::_sVector3d vDirection = _sSerial::_sVector3d::unitNZ;
    float fNear = 0.0f;
    float fFar = 0.0f;
    float fOffsetX = 0.0f; // frustum centre shift, written only by setPerspectiveOffsetCenter
    float fOffsetY = 0.0f;
    // (a, b, c, d): p is inside when a*p.x + b*p.y + c*p.z + d > 0. Order of the enum above.
    _sSerial::_sVector4d vPlane[kPLANES] = {};
    float fFovY = -1.0f;   // vertical, radians; -1 until a perspective setter runs
    float fAspect = -1.0f; // width / height

    _sCamera() = default;
    _sCamera(const _sCamera&) = default;
    _sCamera& operator=(const _sCamera&) = default;
    virtual ~_sCamera();

    // View matrix from eye, target and up. No guard against eye == target or up parallel to the
    // view axis: the owner keeps them apart.
    void setLookAt();

    // Projections. The frustum and ortho setters take the vertical pair first and keep the field
    // of view and aspect as they were.
    void setPerspective(float fovY, float aspect, float nearZ, float farZ);
    void setPerspectiveOffsetCenter(float fovY, float aspect, float nearZ, float farZ,
                                    float offsetX, float offsetY);
    void setFrustum(float bottom, float top, float left, float right, float nearZ, float farZ);
    void setOrtho(float bottom, float top, float left, float right, float nearZ, float farZ);

    // The six world-space planes from near, far, the stored field of view and aspect (never the
    // centre offsets), the view rotation and the eye.
    void updateViewFrustum();
    // sphere: centre in x, y, z, radius in w. False when it lies wholly outside one plane.
    bool isVisible(const _sSerial::_sVector4d* sphere) const;
};
