#pragma once
// A free camera held in the frame of the current race's player car, for adjusting views by hand:
// position and interest are points in the car's frame, moved by three tools from button bits the
// owner sets (0x1 up, 0x2 down, 0x4 left, 0x8 right while held; 0x10 pressed switches the tool).
// Without a race or a player car the last view stays.
#include <cstdint>

#include "race/camera/cPellCamera.h"

class cAroundCarCamera : public cPellCamera
{
public:
    static constexpr uint32_t kBUTTON_UP = 0x1;
    static constexpr uint32_t kBUTTON_DOWN = 0x2;
    static constexpr uint32_t kBUTTON_LEFT = 0x4;
    static constexpr uint32_t kBUTTON_RIGHT = 0x8;
    static constexpr uint32_t kBUTTON_TOOL = 0x10;
    static constexpr int32_t kTOOLS = 3;

    _sSerial::_sVector3d localPosition{0.0f, 5.0f, -10.0f};
    _sSerial::_sVector3d localInterest = _sSerial::_sVector3d::zero;
    uint32_t heldButtons = 0;
    uint32_t pressedButtons = 0;
    int32_t tool = 0;

    typedef void (cAroundCarCamera::*UiFunction)();
    static const UiFunction fnUiTbl[kTOOLS];

    cAroundCarCamera();
    ~cAroundCarCamera() override;

    void update(bool paused) override;
    void doUi();
    // Turn the camera around the interest, the view around the camera, or shift both.
    void fnUiMovePosition();
    void fnUiMoveInterest();
    void fnUiMoveAll();
};
