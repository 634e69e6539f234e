#pragma once
// The title strip at the top of a selection screen, on trunk 0 of "Common_basic_m": it shows
// the current title number and plays a change animation (45 frames, then 30 frames settling)
// when the title or its highlight flag changes. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloHeadLine : public cVeloEffect
{
public:
    static constexpr float kCHANGE_FRAMES = 45.0f;
    static constexpr float kSETTLE_FRAMES = 30.0f;

    enum : int32_t { CHANGE_IDLE = 0, CHANGE_SETTLED = 1, CHANGE_CHANGING = 2 };
    enum : int32_t {
        DISPLAY_PLAIN = 3,
        DISPLAY_TURNING_ON = 4,
        DISPLAY_HIGHLIGHTED = 5,
        DISPLAY_TURNING_OFF = 6,
    };

    int32_t changeState = CHANGE_IDLE;
    int32_t displayState = DISPLAY_PLAIN;
    uint8_t highlight = 0;
    int32_t titleNumber = -1;
    int32_t shownTitleNumber = -1;
    float timer = 0.0f; // frames of 1/60 s
    uint8_t changing = 0;

    cVeloHeadLine();
    ~cVeloHeadLine() override;

    using cVeloEffect::initialize;
    void initialize() { cVeloEffect::initialize(0); }
    void setHeadName(long title, bool highlighted);
    void tick(float step) override;
};
