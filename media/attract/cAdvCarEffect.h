#pragma once
// The tyre smoke and tyre marks of a recorded car: per wheel a smoke effect and a tyre-mark
// manager, fed each frame from the smoke densities the car clip derived from the motion.
#include <cstdint>

class cTireMarkManager;
class cVeloSmoke;
struct cCarState;

class cAdvCarEffect
{
public:
    static constexpr int kWHEELS = 4;
    // First-group density above which a wheel smokes, and above which it marks the road.
    static constexpr float kSMOKE_THRESHOLD = 0.12f;
    static constexpr float kMARK_THRESHOLD = 0.2f;
    static constexpr float kSCALE_GAIN = 2.0f;
    static constexpr float kSCALE_MAX = 2.0f;
    // The mark lies on the road, a tyre radius below the wheel's centre.
    static constexpr float kMARK_DROP = 0.31f;

    cVeloSmoke* smoke[kWHEELS] = {};
    cTireMarkManager* tireMark[kWHEELS] = {};
    bool enabled = false;

    cAdvCarEffect() = default;
    cAdvCarEffect(const cAdvCarEffect&) = delete;
    cAdvCarEffect& operator=(const cAdvCarEffect&) = delete;
    ~cAdvCarEffect() { terminate(); }

    void initialize();
    void update(const cCarState* state);
    void draw();
    void terminate();
};
