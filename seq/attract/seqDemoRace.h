#pragma once
// A race nobody plays, for the attract screens: one car of the car database, driven by the
// physics car on its guide path, on a course, weather and time of day drawn at random, filmed by
// a slowly circling orbit camera under the race HUD. It ends 5 s after the car's goal, at once
// (with 0) when the databases hold no enabled course or car, and with the signal's number when
// the parent signals (5, the live race's, is ignored). Nothing creates it yet: a parent would
// register it as a child, as the replays are.
#include <cstdint>

#include "app/cSequence.h"

class cActor;
class cOrbitCamera;
class cRace;

class seqDemoRace : public cSequence
{
public:
    enum : int32_t {
        STATE_INITIALIZE = 0,
        STATE_LOAD = 1,
        STATE_WAIT_LOADING = 2,
        STATE_RACE = 3,
        STATE_WAIT_GOAL = 4,
    };
    static constexpr int32_t kGOAL_WAIT_MS = 5000;
    static constexpr int32_t kSIGNAL_LIVE = 5;
    // The orbit: radians a frame, distance, elevation (12 degrees).
    static constexpr float kORBIT_SPIN = 0.002f;
    static constexpr float kORBIT_LENGTH = 7.0f;
    static constexpr float kORBIT_ELEVATION = 0.2094f;
    static constexpr int32_t kGAME_PACK_MODE = 3;
    static constexpr uint32_t kDRIVER_ID = 0xFEFFFFFFu;

    // The race choices: course seed, weather, time of day. Entry k is course k / 4, weather
    // (k / 2) % 2, time k % 2.
    struct RaceChoice
    {
        uint32_t courseSeed;
        uint32_t weather;
        uint32_t time;
    };
    static constexpr int32_t kCHOICES = 24;
    static const RaceChoice kCHOICE_TABLE[kCHOICES];

    int32_t endDeadline = 0; // frame clock ms
    int32_t cameraSlot = 0;
    cOrbitCamera* camera = nullptr; // the camera channel's once registered
    cRace* race = nullptr;          // the session's
    cActor* actor = nullptr;        // the race's
    bool loaded = false;

    seqDemoRace();
    ~seqDemoRace() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The course code of a choice on a course database record: index in bits 0-7, the record's
    // course type (low 4 bits) in 16-19, time in 20-23, weather in 24-27, direction in 28-31.
    static uint32_t courseCode(const RaceChoice& choice, int32_t courseIndex, int32_t courseType,
                               bool reverse);
    // The first course from the seed on (wrapping) that the course database lists and does not
    // hide; -1 when there is none.
    static int32_t pickCourse(uint32_t seed);
    // A car drawn with rand() (maker, then car of that maker) until an enabled one comes up;
    // 0xFFFF when the car database has no enabled car, which would make the draw endless.
    static uint16_t pickCar();

private:
    void tickInitialize();
    void tickLoadResource();
    void tickWaitLoadResource();
    void tickRace();
    void tickWaitGoal();
    void end();

    bool _ended = false;
};
