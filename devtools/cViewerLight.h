#pragma once
// A light direction the developer turns with the mouse relative to the view: while L and the
// left mouse button are held, vertical movement turns it about the camera's right axis and
// horizontal movement about its backward axis, 0.01 radians a unit. Nothing renormalises it,
// so rounding may change its length a little over many turns.
#include "engine/scene/math/sVector3d.h"

class _sCamera;

class cViewerLight
{
public:
    static constexpr unsigned long kKEY_L = 0x4C;
    static constexpr unsigned long kLEFT_BUTTON = 0x20000000;
    static constexpr float kRADIANS_PER_UNIT = 0.01f;

    cViewerLight() = default;
    ~cViewerLight() {}

    void initialize() {}
    void destroy() {}

    const _sSerial::_sVector3d& getVector() const { return vector; }
    void setVector(const _sSerial::_sVector3d& v) { vector = v; }

    // Reads the development keyboard and mouse of the last poll.
    void update(const _sCamera* camera);
    // The turn of one update: a about the view's first row, then b about its third.
    void turn(const _sCamera& camera, float a, float b);

    // Right-handed rotation of v about a unit axis, in single precision.
    static _sSerial::_sVector3d rotate(const _sSerial::_sVector3d& v,
                                       const _sSerial::_sVector3d& axis, float angle);

private:
    _sSerial::_sVector3d vector{0.0f, -1.0f, 0.0f};
};
