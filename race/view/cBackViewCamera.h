#pragma once
// The chase camera of a race: behind and a little above the followed car, turning after the
// car's heading about 200 ms late, set in the plane of the road under the car and rolling back
// to the world up after the car has tilted against the road.
#include <cstdint>

#include "course/cCrsColliResult.h"
#include "race/camera/cCamera.h"

class cCourseCollision;
struct cCarState;

class cBackViewCamera : public cCamera
{
public:
    static constexpr int kHISTORY = 15;
    static constexpr int32_t kDELAY_MS = 200;
    static constexpr float kFOV = 1.0035644f; // 57.5 degrees
    static constexpr float kTILT_RATE = 0.007f;
    static constexpr float kRATE_RECOVERY = 0.01f;

    struct HeadingSample
    {
        float heading; // radians
        int32_t time;  // game ms
    };

    // The place holding the followed car's current state pointer; read every update.
    cCarState** target = nullptr;
    cCourseCollision* collision = nullptr; // not owned; may stay null
    HeadingSample history[kHISTORY] = {}; // oldest first
    float distance = -5.0f;
    float interestForward = 0.0f;
    float interestHeight = 1.25f;
    float cameraLift = 0.2f;
    _sSerial::_sVector3d viewUp = _sSerial::_sVector3d::unitPY;
    _sSerial::_sVector3d offsetNormal = _sSerial::_sVector3d::unitPY;
    float tiltThreshold = 0.9973f; // cosine, about 4.2 degrees
    float smoothingRate = 1.0f;

    cBackViewCamera();
    ~cBackViewCamera() override;

    void update(bool paused) override;
    // Base defaults, the chase's lens and offsets; target, collision and history stay.
    void setDefaultCameraSetting() override;

    // The heading the camera trails at `now`, from the history (the car's heading when no sample
    // is recent).
    float delayedHeading(float yaw, int32_t now) const;

private:
    cCrsColliResult _result; // the probe at the interest point, kept between updates
};
