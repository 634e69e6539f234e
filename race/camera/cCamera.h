#pragma once
// The base of every game camera: an eye, the point it looks at, the lens and the look-at view
// matrix. A camera channel updates its cameras once per frame and hands the current one to an
// engine camera; the fields are public because sequences and the drawing code read and write
// them directly. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

class cCamera
{
public:
    // Camera kinds: the family a camera belongs to, which the replay screens read off the
    // current camera.
    enum : int32_t {
        KIND_PLAIN = 0, // this class, the race, path, viewer, orbit and interpolation cameras
        KIND_FREE = 1,  // the free camera and the cameras built on it
        KIND_REPLAY_DIRECTOR = 2,
        KIND_LIVE = 3,
    };

    static constexpr float kDEFAULT_NEAR = 0.1f;
    static constexpr float kDEFAULT_FAR = 10000.0f;
    static constexpr float kDEFAULT_FOV = _sMath::PI / 4.0f; // vertical, radians
    static constexpr float kDEFAULT_LENS = 200.0f;           // metres

    // ---- Data ----
    int32_t kind = KIND_PLAIN;
    // World to view: rows are the right, up and back axes, each with -axis . position in
    // column 3.
    _sSerial::_sMatrix34 view = _sSerial::_sMatrix34::unit;
    bool active = true;            // the channel updates only active cameras
    bool projectionChanged = true; // set by whoever changes near, far or fov
    float nearClip = kDEFAULT_NEAR;
    float farClip = kDEFAULT_FAR;
    float fov = kDEFAULT_FOV;
    _sSerial::_sVector3d position{1.0f, 1.0f, 1.0f};
    _sSerial::_sVector3d interest = _sSerial::_sVector3d::zero;
    // The distance up to which the course draws its objects for this camera.
    float lens = kDEFAULT_LENS;

    cCamera();
    virtual ~cCamera();

    // ---- Operations ----
    // Rebuilds the view from position and interest with the world up; the pause flag is for
    // subclasses that move on their own.
    virtual void update(bool paused);
    // Near, far, field of view and lens to their defaults, projection marked changed; position,
    // interest and the active flag stay.
    virtual void setDefaultCameraSetting();
    // Debug text at a screen position; the cameras of the game print nothing.
    virtual void debugPrint(long x, long y);

    // The one look-at rule of every camera, with up = (0, 1, 0) when up is the zero vector:
    //   Z = normalize(eye - at), X = normalize(cross(up, Z)), Y = cross(Z, X),
    //   rows (X, -X.eye), (Y, -Y.eye), (Z, -Z.eye).
    // An eye on its target, an up along the view line or values that are not finite have no
    // such frame: false, and `out` keeps the view it had, so the picture holds still instead of
    // filling with NaN.
    static bool lookAt(_sSerial::_sMatrix34& out, const _sSerial::_sVector3d& eye,
                       const _sSerial::_sVector3d& at,
                       const _sSerial::_sVector3d& up = _sSerial::_sVector3d::unitPY);
    // lookAt on this camera's view from position and interest with the world up.
    bool updateView() { return lookAt(view, position, interest); }
};
