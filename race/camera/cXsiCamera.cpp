#include "race/camera/cXsiCamera.h"

#include <cmath>

#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"

namespace {

constexpr float kDEG = 0.017453292f;

} // namespace

cXsiCamera::~cXsiCamera() = default;

void cXsiCamera::update(bool paused)
{
    doUiCamera();
    cPellCamera::update(paused);
}

void cXsiCamera::doUiCamera()
{
    constexpr auto kMOUSE_PORT = _sInterface::PORT_KEYBOARD_MOUSE;
    const bool left = _sInterface::checkStsOn(kMOUSE_PORT, _sInterface::kMOUSE_BUTTON_1);
    const bool right = _sInterface::checkStsOn(kMOUSE_PORT, _sInterface::kMOUSE_BUTTON_3);
    const float mx = float(_sInterface::getMouseVecX());
    const float my = float(_sInterface::getMouseVecY());

    if (_sInterface::checkKeyboardSts(kKEY_ORBIT) && left) {
        doOrbit(mx * kDEG * 0.3f, my * kDEG * 0.3f);
        return;
    }
    if (_sInterface::checkKeyboardSts(kKEY_DOLLY) && left) {
        doDolly(mx * -0.005f);
        return;
    }
    if (_sInterface::checkKeyboardSts(kKEY_MOVE)) {
        if (left) {
            // World distance per pixel at the interest's depth, signed as the back row gives it.
            const float depth = viewRow(2).dot(interest) + view.m[2][3];
            const float pixels =
                float(_sSystem::ulWindowSizeY) * 0.5f / std::tan(fov * 0.5f);
            const float k = depth / pixels;
            if (std::isfinite(k))
                doMove(mx * k, -k * my, 0.0f);
        } else if (right) {
            doZoom(mx * kDEG * 0.1f);
        }
        return;
    }
    if (_sInterface::checkKeyboardSts(kKEY_TURN) && left)
        doTurn(mx * kDEG * -0.15f, my * kDEG * -0.15f);
}
