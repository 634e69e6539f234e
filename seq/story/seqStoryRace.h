#pragma once
// One story race against the computer rival, from the start presentation to the result music,
// on the race the loading built: the game pack's HUD, a chase and an in-car camera, the standing
// start, the view toggle, retiring, and the ends by goal, time-up or incoming match. The outcome
// goes into the player's story results (a time-up is a loss; an incoming match records nothing).
//
// Exit codes: 0 after a result; -1 after an incoming match.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/common/RaceStart.h"

class cRace;
class cRival;
class cVeloGamePack;
class cVeloStart;

class seqStoryRace : public cSequence
{
public:
    enum : int32_t {
        STATE_INITIALIZE = 0,
        STATE_BEFORE_START = 1,
        STATE_STANDING = 2,
        STATE_RACE = 3,
        STATE_ABORT = 4,
        STATE_GOAL = 5,
        STATE_RESULT_MUSIC = 6,
    };
    static constexpr int32_t kSTART_CAMERA_OFFSET = 200000;
    static constexpr int32_t kSTANDING_MS = 3000;
    static constexpr int32_t kSTANDING_LAMPS_MS = 2999;
    static constexpr int32_t kINCOMING_END_MS = 5000;
    static constexpr int32_t kTIME_UP_END_MS = 9000;
    static constexpr int32_t kGOAL_WAIT_MS = 3000;
    static constexpr int32_t kRESULT_MUSIC_MS = 9000;
    static constexpr int32_t kVIEW_BLEND_MS = 200;

    int32_t onboardSlot = -1;
    int32_t chaseSlot = -1;
    int32_t viewCount = 0;
    cRace* race = nullptr;
    int32_t endTime = 0;
    bool standingLamps = false;
    race_start::sStartAura startAura;
    // The outcome as recorded (the tests read it): -1 none, 0 lost, 1 won.
    int32_t recorded = -1;

    seqStoryRace() = default;
    ~seqStoryRace() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    void onChangeView(int32_t view, int32_t blendMs);

    // The race clock: the frame clock less the race's base time.
    int32_t raceClock() const;

private:
    void tickInitialize();
    void tickBeforeStart();
    // The start layout's two blocks: the player's record and the rival table's entry.
    void fillStart(cVeloStart& start) const;
    void tickStanding();
    void tickRace();
    void tickAbort();
    void tickGoal();
    void tickResultMusic();
    void toggleView();
    bool playerLost() const;
    // The rival: the other actor's driver, else the session's opponent.
    const cRival* rival() const;
    const char* rivalKey() const;
    void record(bool won);
    cVeloGamePack* pack() const;
};
