#pragma once
// Plays a recorded car clip on a car model along a course: each tick poses its car state from
// the clip at the play position, follows the course path point nearest the car, drives the head
// lights when told to, and moves on by its step until the clip's last frame, where it stops
// (a stopped car is neither updated nor drawn).
#include <cstdint>

#include "carmodel/state/cCarState.h"
#include "media/attract/cAdvClip.h"

class cCarModel;
class cCourse;

class cAdvCarPlayer
{
public:
    // Bits of headLight.
    static constexpr uint8_t kLIGHT_OVERRIDE = 0x1;
    static constexpr uint8_t kLIGHT_ON = 0x2;
    static constexpr uint8_t kLIGHT_LEAVE_RETRACTABLE = 0x4;

    cCarModel* model = nullptr; // not owned
    cCarState carState;
    cAdvClip clip;
    cCourse* course = nullptr; // not owned
    float position = 0.0f;     // fractional frame
    float step = 0.0f;
    long pathPoint = 0;
    bool playing = false;
    uint8_t headLight = 0;

    cAdvCarPlayer();
    cAdvCarPlayer(const cAdvCarPlayer&) = delete;
    cAdvCarPlayer& operator=(const cAdvCarPlayer&) = delete;

    // Keeps course and model; the car state with the wheels where the car database puts them.
    void initialize(cCourse* courseIn, cCarModel* modelIn);
    // Plays from frame by step frames a tick; only with a model.
    void start(long frame, float frameStep);
    void tick();
    void update();
    void draw();
    void terminate();

    bool isPlaying() const { return playing; }
};
