#pragma once
// A copy of an engine camera for the course's visibility code: its far clip distance can be
// shortened, and each of its six frustum planes carries a corner selector, so that whether an
// axis-aligned box lies outside the frustum costs one dot product per plane. Also the two box
// records the course code passes around. Copies are built where they are needed (each frame's
// draw, each occlusion view) and do not follow their source camera afterwards.
//
// Box tests, plane i with normal n and offset d (a point p is inside when n.p + d > 0):
// - sAABBox (centre c, size s): outside plane i when n.q + d <= 0 for the corner
//   q = c + s * avPlaneSign[i] (component-wise), the corner farthest along n; exactly the boxes
//   whose eight corners all lie outside the plane. In the frustum when outside none of the six;
//   conservative: a box straddling a frustum corner may pass.
// - sBBox (eight corners): outside plane i when all eight corners are; in the frustum when
//   outside none of the six.
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sCamera.h"

class cCullingCamera : public _sCamera
{
public:
    struct sParam
    {
        float fFarClip; // the longest far clip distance the copy may have
    };

    // An axis-aligned box; the size is the full edge length (the box spans centre +- size / 2).
    struct sAABBox
    {
        _sSerial::_sVector3d vCenter;
        _sSerial::_sVector3d vSize;
    };

    // The eight corners of a (possibly turned) box, in the order of kCornerOffset, so that corner
    // k always means the same corner.
    struct sBBox
    {
        // Offsets from the centre in units of the size.
        static const _sSerial::_sVector3d kCornerOffset[8];

        _sSerial::_sVector3d avCorner[8];

        sBBox() = default;
        // centre + size * offset for each corner.
        sBBox(const _sSerial::_sVector3d& center, const _sSerial::_sVector3d& size);
    };

    // Per plane in the camera's plane order: per axis +0.5 where the normal's component is above
    // 0, otherwise -0.5 (zero included).
    _sSerial::_sVector3d avPlaneSign[kPLANES];

    // The engine camera's defaults; the signs are 0 until updatePlaneSign runs, for a camera set up
    // by hand.
    cCullingCamera();
    // The culling copy: every member of camera, its projection recovered from the projection
    // matrix (field of view 2 atan(1 / P11), aspect |P11 / P00|) and rebuilt with the far distance
    // cut to param.fFarClip when that is smaller, the planes recomputed, then the signs.
    cCullingCamera(const _sCamera& camera, const sParam& param);
    ~cCullingCamera() override;

    // The signs from the current planes.
    void updatePlaneSign();

    // Whether the box lies wholly outside plane i (0 to kPLANES - 1).
    bool isBoxOutsidePlane(const sAABBox& box, int plane) const;
    bool isBoxOutside(const sAABBox& box) const;
    bool isBoxVisible(const sAABBox& box) const { return !isBoxOutside(box); }
    // The corner test.
    bool isBoxOutsidePlane(const sBBox& box, int plane) const;
    bool isBoxOutside(const sBBox& box) const;
    bool isBoxVisible(const sBBox& box) const { return !isBoxOutside(box); }
};
