#pragma once
// Inspection cameras that look at an interest point from a distance. The viewer camera places
// itself by length, pitch and yaw around the interest and, with Ctrl held, is orbited (left
// button), panned (middle) and dollied (right button or the wheel) with the development mouse.
// The orbit camera circles its interest about an orbit axis at an elevation, turning by its spin
// every update; its spin, zoom and pan set by a drag go on after the button is released.
#include <cstdint>

#include "engine/scene/math/sVector4d.h"
#include "race/camera/cCamera.h"

class cViewerCamera : public cCamera
{
public:
    // Input port 1 bits.
    static constexpr uint32_t kCTRL = 0x80;
    static constexpr uint32_t kHOME = 0x10000;
    static constexpr uint32_t kLEFT_BUTTON = 0x20000000;
    static constexpr uint32_t kMIDDLE_BUTTON = 0x80000000;
    static constexpr uint32_t kRIGHT_BUTTON = 0x40000000;
    static constexpr float kPITCH_LIMIT = _sMath::PI / 2.0f - _sMath::PI / 90.0f; // 88 degrees
    static constexpr float kHOME_LENGTH = 20.0f;

    _sSerial::_sVector3d viewDirection = _sSerial::_sVector3d::unitPZ;
    float length = 20.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float minLength = 1.0f;
    float rollScale = 0.015f; // radians of orbit per unit of mouse movement
    float moveScale = 0.06f;  // length per unit of mouse movement

    cViewerCamera();
    ~cViewerCamera() override;

    void reset();
    void reset(_sSerial::_sVector3d interestPoint, _sSerial::_sVector3d eye, float pitchAngle,
               float yawAngle);
    void setLength(float value) { length = value; }
    void setMinLength(float value) { minLength = value; }
    void setRollScale(float value) { rollScale = value; }
    void setMoveScale(float value) { moveScale = value; }
    void getRotation(float& pitchOut, float& yawOut) const
    {
        pitchOut = pitch;
        yawOut = yaw;
    }
    void setRotation(float pitchAngle, float yawAngle)
    {
        pitch = pitchAngle;
        yaw = yawAngle;
    }
    // Frames a bounding sphere (centre, radius in w): length = radius / tan(fov).
    void focus(const _sSerial::_sVector4d* sphere);

    void update(bool paused) override;
};

class cOrbitCamera : public cViewerCamera
{
public:
    static constexpr float kELEVATION = 0.5235988f;       // 30 degrees
    static constexpr float kELEVATION_LIMIT = 1.553343f;  // 89 degrees
    static constexpr float kROLL_LIMIT = 1.5393804f;      // 0.49 pi
    static constexpr float kSPIN_PER_UNIT = 0.0008726646f; // 0.05 degrees

    _sSerial::_sVector3d orbitAxis = _sSerial::_sVector3d::unitPY;
    float orbitAngle = 0.0f;
    float spin = 0.0f;
    float elevation = kELEVATION;
    _sSerial::_sVector3d panOffset = _sSerial::_sVector3d::zero;
    float zoomSpeed = 0.0f;
    _sSerial::_sVector3d panSpeed = _sSerial::_sVector3d::zero;
    float roll = 0.0f;
    float heading = 0.0f;

    cOrbitCamera();
    ~cOrbitCamera() override;

    void reset();
    void setRotY(float value) { heading = value; }
    void update(bool paused) override;

private:
    void resetOrbit();
    // The up direction of the last update, for an orbit axis that gives no orbit plane.
    _sSerial::_sVector3d _vPreviousWing = _sSerial::_sVector3d::unitPX;
};
