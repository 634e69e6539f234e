#pragma once
// A value actuator for a field of view that keeps a car framed by the camera of the frame's scene
// manager (12): the car's place plus and minus radius along the camera's right and up axes is
// projected to the window, and the point farthest from the centre, as a part of the half window,
// says how much wider or narrower the lens must be. The value moves a fifth of the way to that
// lens each update, so a cut to another car zooms rather than jumps.
#include "app/cActionParam.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

struct cCarState;

class cActFloatZoomCarFov : public cActFloat
{
public:
    static constexpr unsigned kSCENE_MANAGER = 12;
    static constexpr float kMIN_FOV = 0.05235988f; // 3 degrees
    static constexpr float kMAX_FOV = 2.9670596f;  // 170 degrees; also what a NaN gives
    static constexpr float kRATE = 0.2f;
    // Bounds the screen extremes start from.
    static constexpr float kFAR_SCREEN = 100000000.0f;

    const cCarState* car = nullptr; // not owned
    float radius = 1.0f;

    // Nothing without a car, or without a camera on scene manager 12.
    void update() override;

    // The lens that frames a sphere of `sphereRadius` at `at` for a camera of the given view,
    // projection and field of view on a window of width by height, limited to 3 to 170 degrees.
    static float framingFov(const _sSerial::_sVector3d& at, float sphereRadius,
                            const _sSerial::_sMatrix34& view,
                            const _sSerial::_sMatrix44& projection, float cameraFov, float width,
                            float height);
};
