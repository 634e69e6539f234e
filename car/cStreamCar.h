#pragma once
// The car controller of a car whose states arrive as a stream of timestamped frames from
// elsewhere: the in-shop opponent's network car and the live-cast cars derive from it and supply
// the frames. Each tick consumes every frame whose time has come, keeps the last three
// positions, velocities and yaws, and shows the car where the newest frame puts it,
// extrapolated with velocity and acceleration for up to 0.1 s; a stalled stream leaves the car
// where its last frame left it. Effects and the engine sound then follow the shown pose as for
// every other car (cOtherCarBase).
//
// Nothing is extrapolated from the zero history: before its first frame the car stays on the
// pose its car state was given (the history would show it at the origin in the race's first
// 100 ms), after it on that frame (its velocity is taken against the origin); velocity counts
// from the second frame, acceleration from the third.
#include <cstdint>

#include "car/cOtherCarBase.h"
#include "carmodel/state/cCarState.h"

class cStreamCar : public cOtherCarBase
{
public:
    static constexpr int kHISTORY = 3;
    // Frames a tick consumes at most, so that a sender flooding the ring cannot hold the frame.
    static constexpr int kMAX_FRAMES_PER_TICK = 999;
    // Extrapolation ends when the newest frame is this old (s).
    static constexpr float kEXTRAPOLATION_LIMIT = 0.1f;
    // The car snaps to the work copy unless a frame was due within this many ms.
    static constexpr uint32_t kSNAP_MS = 300;

    float posHist[kHISTORY][3] = {};
    float velHist[kHISTORY][3] = {};
    float accel[2][3] = {}; // only [1] is used
    float yawHist[kHISTORY] = {};
    float yawRateHist[kHISTORY] = {};
    int32_t reserved[2] = {0, 0};
    int32_t timeHist[kHISTORY] = {};
    cCarState frameState;
    int32_t pendingTime = 0;
    int32_t lastClock = 0;
    bool restart = false;
    // Frames consumed since construction.
    int32_t consumedFrames = 0;

    cStreamCar();
    ~cStreamCar() override = default;

    // The body corners, and the other-car engine sound while one is wanted.
    void init(unsigned long raceClockMs) override;
    void tick(unsigned long clockMs) override;
    // Condition 3 (standing at the start) starts the engine sound.
    void changeCondition(long condition) override;
    // Stops the engine sound.
    void exit() override;
    void customDraw() override {}

    // Whether a frame not yet consumed is buffered. Ask it before the time: -1, the time's
    // answer when none is, is also a frame's time a millisecond before the start.
    virtual bool hasNextFrame() = 0;
    // The race time (ms) of the next frame not yet consumed, or -1 when none is buffered.
    virtual int32_t getNextFrameTime() = 0;
    // Consumes that frame into out; its race time, or -1 when none was buffered.
    virtual int32_t getNextFrame(cCarState* out) = 0;

private:
    void pushFrame(const cCarState& frame, int32_t time);
};
