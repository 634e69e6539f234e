#pragma once
// The start sweep: a timed swing around a point of the course's centre path, from ten units
// away at three quarters of a turn to five units behind the point, against the race direction.
// A duration of 0 or less stands at the end pose.
#include <cstdint>

#include "race/camera/cCamera.h"

class cCourse;

class cStartCamera : public cCamera
{
public:
    cCourse* course = nullptr; // not owned
    float pathPosition = 0.0f;
    int32_t duration = 0; // game ms
    int32_t endTime = 0;
    float sweepAngle = 0.0f;
    _sSerial::_sVector3d backDirection = _sSerial::_sVector3d::unitNZ;
    _sSerial::_sVector3d startPoint = _sSerial::_sVector3d::zero;

    cStartCamera(cCourse* startCourse, float startPathPosition, long durationMs);
    ~cStartCamera() override;

    void update(bool paused) override;
};
