/*
 * Moves a camera along a loaded path and lets held keys and the mouse bend the view away from it.
 * An update first advances the path position by elapsed game time, then applies the controls,
 * builds the plain view from two path points, and finally turns and pulls back that view matrix.
 * The eye position is then read back out of the finished matrix, so it agrees with what is shown.
 */
#include "race/camera/cPathCamera.h"

#include <cmath>

#include "app/base/cTimer.h"
#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"

using _sSerial::_sVector3d;

namespace {

constexpr float kPI = _sMath::PI;

bool portHeld(uint32_t mask)
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

bool uiHeld(uint32_t mask)
{
    return cUi::pInstance != nullptr && cUi::pInstance->checkSts(mask);
}

bool keyHeld(char letter)
{
    return _sInterface::checkKeyboardSts((unsigned long)(unsigned char)letter);
}

} // namespace

cPathCamera::cPathCamera(const char* pathFile) : path(new cPathUtil)
{
    if (pathFile != nullptr)
        path->load(pathFile);
    reset();
}

cPathCamera::~cPathCamera()
{
    delete path;
}

void cPathCamera::reset()
{
    position = {0.0f, 0.0f, 1.0f};
    interest = _sVector3d::zero;
    pathPosition = 0.0f;
    speed = 1.0f;
    yaw = 0.0f;
    pitch = 0.0f;
    dolly = 0.0f;
    // Taken here so that the first update measures from the reset and not from time 0.
    lastTime = cTimer::now();
    updateView();
}

void cPathCamera::update(bool)
{
    const bool ctrl = portHeld(kCTRL);
    const bool shift = portHeld(kSHIFT);
    const float mouseX = float(_sInterface::getMouseVecX());
    const float mouseY = float(_sInterface::getMouseVecY());

    if (ctrl && portHeld(kMIDDLE_BUTTON))
        dolly += mouseY;
    if (portHeld(kHOME))
        speed = 0.0f;
    if (portHeld(kSPACE)) {
        dolly = 0.0f;
        yaw = shift ? kPI : 0.0f;
        pitch = 0.0f;
    }

    const int32_t now = cTimer::now();
    // The unsigned difference stays right when the clock wraps: from 0x7FFFFFFF to 0x80000001 is
    // 2.
    const float dt = float(int32_t(uint32_t(now) - uint32_t(lastTime)));
    lastTime = now;
    const int32_t n = path->pointCount;
    if (n <= 0)
        return; // no path: the camera stands still

    // Speed is per second and dt in milliseconds: speed 1 over 16 ms advances 0.016 points.
    pathPosition += speed * 0.001f * dt;
    if (!std::isfinite(pathPosition))
        pathPosition = 0.0f;
    // The ends wrap without carrying the remainder. With 10 points, 10.2 becomes 0 and -1.2
    // becomes 9, while -0.5 truncates to zero and stays.
    if (std::trunc(pathPosition) >= float(n))
        pathPosition = 0.0f;
    else if (pathPosition < 0.0f && std::trunc(pathPosition) < 0.0f)
        pathPosition = float(n - 1);
    // Sampled before the speed keys are read, so a new speed moves the camera from the next update
    // on.
    const _sVector3d a = path->getPointEx(pathPosition);
    const _sVector3d b = path->getPointEx(pathPosition + kLOOK_AHEAD);

    if (uiHeld(kUI_UP))
        speed += 0.25f;
    if (uiHeld(kUI_DOWN))
        speed -= 0.25f;
    if (keyHeld('B'))
        speed = shift ? -20.0f : 20.0f;

    // Dragging replaces the turn keys for this update; 10 mouse units turn by -0.0225 radians.
    if (ctrl && portHeld(kLEFT_BUTTON)) {
        pitch += mouseY * 0.015f * -0.15f;
        yaw += mouseX * 0.015f * -0.15f;
    } else {
        if (uiHeld(kUI_LEFT) || keyHeld('A'))
            yaw += dt * 0.001f;
        if (uiHeld(kUI_RIGHT) || keyHeld('D'))
            yaw -= dt * 0.001f;
        if (keyHeld('W'))
            pitch += dt * 0.001f;
        if (keyHeld('S'))
            pitch -= dt * 0.001f;
    }
    // Yaw is brought back by one full turn: 3.2 becomes about -3.08.
    if (yaw < -kPI)
        yaw += 2.0f * kPI;
    if (yaw > kPI)
        yaw -= 2.0f * kPI;
    pitch = std::fmin(std::fmax(pitch, -kPI / 2.0f), kPI / 2.0f);

    position = a + _sVector3d::unitPY;
    interest = b;
    updateView();

    // Turn the view about its own vertical, then about its own horizontal, rows whole.
    float (&m)[3][4] = view.m;
    // Column 3 is turned along with the axes, which rotates the view about the eye and leaves the
    // eye in place.
    float c = std::cos(-yaw);
    float s = std::sin(-yaw);
    for (int k = 0; k < 4; ++k) {
        const float r0 = m[0][k];
        const float r2 = m[2][k];
        m[0][k] = c * r0 + s * r2;
        m[2][k] = -s * r0 + c * r2;
    }
    c = std::cos(-pitch);
    s = std::sin(-pitch);
    for (int k = 0; k < 4; ++k) {
        const float r1 = m[1][k];
        const float r2 = m[2][k];
        m[1][k] = c * r1 - s * r2;
        m[2][k] = s * r1 + c * r2;
    }
    // Shifts the scene along the view's depth axis after the turns, so the pull-back follows the
    // turned line of sight.
    m[2][3] -= dolly;

    // The eye of the final view: -inverse(R) t.
    const _sVector3d t{m[0][3], m[1][3], m[2][3]};
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                      - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                      + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A rotation part this close to singular cannot be inverted, so the negated translation stands
    // in for the eye.
    if (std::fabs(det) <= 1.1920929e-7f) {
        position = -t;
        return;
    }
    _sSerial::_sMatrix34 inverse;
    inverse.setInverse(view);
    position = inverse.getTranslation();
}
