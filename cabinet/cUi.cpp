/*
 * Works out which lamps blink at a frame time and packs them for the I/O board; its writers
 * replace polled controls.
 */
#include "cabinet/cUi.h"

#include "engine/system/sSystem.h"

uint32_t cUi::lightPatternMask[2] = {0, 0};
uint32_t cUi::_ulPatternStart = 0;

void cUi::restartLightPattern()
{
    _ulPatternStart = _sSystem::getFrameTime();
}

uint32_t cUi::getPatternLamps(uint32_t frameTime)
{
    // Unsigned difference: the frame clock wraps after 49.7 days.
    const uint32_t t = frameTime - _ulPatternStart;
    uint32_t lamps = 0;
    // 600 ms after a restart bit 9 is set and both masks light; at 1100 ms only bit 10 is, leaving
    // mask 1.
    if (t & kPATTERN_MASK0_BITS)
        lamps |= lightPatternMask[0];
    if (t & kPATTERN_MASK1_BITS)
        lamps |= lightPatternMask[1];
    return lamps;
}

void cUi::lampsToOutput(uint32_t lamps, uint8_t out[2])
{
    out[0] = uint8_t(lamps & (LAMP_DOWN | LAMP_UP | LAMP_VIEW_CHANGE | LAMP_START));
    out[1] = uint8_t((lamps & (LAMP_RIGHT | LAMP_LEFT)) >> 8);
}

void cUi::setAnalog(uint8_t accel, uint8_t brake, int8_t steer)
{
    _ucAccel = accel;
    _ucBrake = brake;
    _cSteer = steer;
}

void cUi::setShiftTrg(bool down, bool up)
{
    // Both polled pulses go first; other triggers and the held word stay.
    _ulTrigger &= ~uint32_t(KEY_SHIFT_DOWN | KEY_SHIFT_UP);
    if (down)
        _ulTrigger |= KEY_SHIFT_DOWN;
    if (up)
        _ulTrigger |= KEY_SHIFT_UP;
}
