#pragma once
// The free camera: a camera with a roll about its line of sight and five direct manipulations
// (dolly, zoom, move, orbit, turn), plus a marker drawn at its interest point. The manipulations
// change position, interest or field of view only; the view follows on the next update, and
// move, orbit and turn use the axes of the last update's view.
#include "race/camera/cCamera.h"

class cPellCamera : public cCamera
{
public:
    static constexpr float kMIN_FOV = 0.017453292f;   // 1 degree
    static constexpr float kMAX_FOV = 3.1241393f;     // 179 degrees
    static constexpr float kMIN_DOLLY_DISTANCE = 0.1f;

    float roll = 0.0f; // radians, right-handed about the line of sight

    cPellCamera();
    ~cPellCamera() override;

    // The view from position, interest and roll; the flag is not used.
    void update(bool paused) override;

    // Moves the eye toward the interest by f of the distance (negative: away), never nearer
    // than kMIN_DOLLY_DISTANCE.
    void doDolly(float f);
    // Adds d radians to the field of view, within [kMIN_FOV, kMAX_FOV].
    void doZoom(float d);
    // Shifts eye and interest by a right + b up + c back.
    void doMove(float a, float b, float c);
    // Turns the eye around the interest: a about the world vertical, b about the view's right.
    void doOrbit(float a, float b);
    // Turns the interest around the eye: a about the view's up, b about its right.
    void doTurn(float a, float b);
    // Red, green and blue segments of half-length s through the interest along x, y and z,
    // queued into scene manager 12.
    void drawInterest(float s);

    // The view with roll for an eye, a target and a roll, with `previousUp` standing in when the
    // line of sight runs along the world up. `previousUp` takes the up direction used. False,
    // and `out` unchanged, when no view can be built.
    static bool rolledView(_sSerial::_sMatrix34& out, const _sSerial::_sVector3d& eye,
                           const _sSerial::_sVector3d& at, float roll,
                           _sSerial::_sVector3d& previousUp);
    // v turned by angle about the unit axis (right-handed).
    static _sSerial::_sVector3d rotate(const _sSerial::_sVector3d& v,
                                       const _sSerial::_sVector3d& axis, float angle);

protected:
    // Rows of the view matrix: right, up, back.
    _sSerial::_sVector3d viewRow(int row) const
    {
        return {view.m[row][0], view.m[row][1], view.m[row][2]};
    }

    // The last up direction of the view, for a line of sight along the world up.
    _sSerial::_sVector3d _vPreviousUp = _sSerial::_sVector3d::unitPY;
};
