#pragma once
// The camera a channel shows during a timed blend: each update it mixes the from and to cameras'
// current eye, interest and lens by the fraction of the blend's game time that has passed, so
// ends that move keep moving through the blend. The time comes from a timer of the timer pool,
// whose game clock stands still while the game is paused. Main thread only.
#include <cstdint>

#include "race/camera/cCamera.h"

class cInterpolateCamera : public cCamera
{
public:
    static constexpr float kIDLE_RATE = 1.0f;

    // ---- Data ----
    cCamera* from = nullptr; // not owned
    cCamera* to = nullptr;   // not owned
    int32_t timer = -1;      // slot in the timer pool; -1 when it holds none
    int32_t duration = 0;    // game milliseconds
    float rate = kIDLE_RATE; // 0 at the start of a blend, 1 when idle or done

    cInterpolateCamera();
    ~cInterpolateCamera() override;
    // A copy would give the same timer back twice.
    cInterpolateCamera(const cInterpolateCamera&) = delete;
    cInterpolateCamera& operator=(const cInterpolateCamera&) = delete;

    // ---- Operations ----
    // A new blend: rate 0 and a new timer started now (the one still held released first). With
    // no timer pool, or all 16 of its timers taken, the camera holds no timer (-1): such a blend
    // cannot be timed, and its next update ends it.
    void start(cCamera* fromCamera, cCamera* toCamera, long durationMs);
    // The blend step; the pause flag is not needed, the timer's clock already stands still.
    // Nothing while idle or without both ends. A blend that holds no timer or has a duration
    // of 0 or less ends here (rate 1) instead of dividing by zero or never ending.
    void update(bool paused) override;
    // Idle again: no ends, rate 1, duration 0, the timer released. The channel calls it when a
    // blend ends, however it ends, so that no timer of the pool is kept.
    void finish();

    bool holdsTimer() const { return timer >= 0; }

private:
    void releaseTimer();
};
