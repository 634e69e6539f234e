#pragma once
// The attract loop's replay of a recorded race: the recording's cars drive the course again as
// ghosts, filmed by the replay director, with the race effects, the replay overlay 2 s after the
// start and fades (1 s in, 1.5 s out with the music). The recording advances exactly 16 ms of
// race time per tick whatever the frame time. Ghost type 2 plays only the scenes the selector
// picks (race length 90 s, at least 10 s a scene), jumping from one to the next with a new shot.
// It ends with 0 when the recording or its scenes are over, and with the signal's number on any
// signal of its parent (5, the live race, too).
#include <cstdint>

#include "car/cGhostSelector.h"
#include "seq/replay/cGhostCharacter.h"
#include "seq/replay/seqReplayBase.h"

class cActor;
class cGhostResource;
class cSuperPlayCamera;

class seqSuperPlay : public seqReplayBase
{
public:
    enum GHOSTTYPE : int32_t {
        GHOSTTYPE_LAST_RACE = 0,
        GHOSTTYPE_FULL = 1,
        GHOSTTYPE_HIGHLIGHTS = 2,
    };
    enum : int32_t {
        STATE_INITIALIZE = 2,
        STATE_ANALYZE = 3,
        STATE_LOAD = 4,
        STATE_WAIT_LOADING = 5,
        STATE_RACE = 6,
        STATE_END_OF_RECORDING = 7,
        STATE_END_OF_SCENES = 8,
    };
    static constexpr int32_t kRACE_LENGTH_MS = 90000;
    static constexpr int32_t kMIN_SCENE_MS = 10000;
    static constexpr int32_t kANALYSIS_BUDGET_US = 10000; // of the microsecond clock, per tick
    static constexpr int32_t kOVERLAY_DELAY_MS = 2000;
    static constexpr int32_t kFADE_IN_MS = 1000;
    static constexpr int32_t kFADE_OUT_MS = 1500;
    static constexpr int32_t kDEFAULT_END_TIME = 300000;
    // Session modes by ghost type.
    static const int32_t sessionModeTbl[3];
    // The replay source the replay of the last race keeps the recording with (the race's).
    static constexpr int32_t kKEEP_RECORDING = 2;

    int32_t overlayTime = -1;
    int32_t current = 0;             // the state run in this tick
    int32_t next = 0;                // the state of the next tick
    cGhostResource* ghost = nullptr; // the application's, not owned
    cGhostSelector selector;
    int32_t startTime = 0;
    int32_t endTime = kDEFAULT_END_TIME;
    cGhostCharacter drivers[kMAX_CARS];
    cActor* actors[kMAX_CARS] = {nullptr, nullptr}; // the race's
    cSuperPlayCamera* camera = nullptr;             // the channel's once registered
    int32_t cameraSlot = -1;
    int32_t loadStep = 0; // entries into state 2; from state 7 on the end deadline
    // The application's replay source before the replay of the last race set it to keep.
    int32_t savedReplaySource = 0;
    // Race-time steps taken and jumps made, for the loop's tests and the trace.
    int32_t jumps = 0;
    // The frame clock may stand below 0: a pending overlay is marked here, not by its time's sign.
    bool overlayPending = false;

    explicit seqSuperPlay(GHOSTTYPE type);
    ~seqSuperPlay() override;

    // The type of the last replay made (the loop chooses its next step by it).
    static int32_t ghostType();

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The recorded cars the replay shows: the recording's count, at most 2.
    int32_t recordedCars() const;

private:
    void stepReplayClock();
    void tickInitialize();
    void tickAnalyze();
    void tickLoadResource();
    void tickWaitLoadResource();
    void tickRace();
    void tickWaitGoal();
    void finishWith(int32_t then);
    void end();

    GHOSTTYPE _type;
    bool _ended = false;
};
