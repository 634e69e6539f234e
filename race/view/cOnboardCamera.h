#pragma once
// The on-board camera of a race: at driver height in the car, looking ahead along the car's
// heading, its interest lifted or lowered with the slope of the road ahead. Without the course's
// road collision it sees no road, and the slope stays where it is.
#include "course/cCrsColliResult.h"
#include "race/camera/cCamera.h"

class cCourseCollision;
struct cCarState;

class cOnboardCamera : public cCamera
{
public:
    static constexpr float kFOV = 0.8726646f; // 50 degrees

    cCarState** target = nullptr;
    cCourseCollision* collision = nullptr; // not owned
    float slopeValue = 0.0f;
    float cameraOffsetX = 0.0f;
    float cameraOffsetZ = 0.7f;
    float interestOffsetX = 0.0f;
    float interestOffsetZ = 1.0f;
    float cameraHeight = 0.7f;

    cOnboardCamera();
    ~cOnboardCamera() override;

    void update(bool paused) override;
    void setDefaultCameraSetting() override;

private:
    cCrsColliResult _eyeResult;      // the probe under the camera point
    cCrsColliResult _interestResult; // the probe under the interest point
};
