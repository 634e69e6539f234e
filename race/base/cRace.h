#pragma once
// One race of one or two participants on one course, as the cars read it: its state, its clock,
// the distance between the two cars, the catch-up switch, the participants, the player's index
// and the course. The participants sit above this library, so the race reaches them through
// g_raceActorHooks, which the participant fills.
//
// Race clock, signed 32-bit milliseconds: race time = frame clock - start time - time offset,
// the frame clock being the game clock (cTimer::now: the pause time while paused). After init the
// start time is 0 and the offset 9,000,000, so the race time is far negative until the owner
// sets the clock. Participants are ticked with frame clock - start time.
#include <cstdint>

#include "course/cCourse.h"

class cActor;
class cCharacter;
class cTextureCombiner;
struct cCarState;

// Per start slot, the participant's current-state reference (the address of its pointer to its
// live car state); null while the slot is empty. The race clears both at init, the
// participant's init fills its slot, and controllers read the other slot's.
extern cCarState** g_pCarStateRef[2];

// What the race calls of its participants. An entry left null is skipped.
struct sRaceActorHooks
{
    void (*pSetCourse)(cActor* actor, cCourse* course);
    void (*pInit)(cActor* actor, long slot, long raceClock);
    void (*pInitCarProgram)(cActor* actor, unsigned long raceClockMs);
    cCharacter* (*pGetCharacter)(cActor* actor);
    int32_t (*pGetCondition)(const cActor* actor);
    void (*pDelete)(cActor* actor);
};

// Process-wide, zero at start; main thread only.
extern sRaceActorHooks g_raceActorHooks;

class cRace
{
public:
    enum RACE_STATE : int32_t {
        RACE_STATE_NONE = 0,       // constructed, not started
        RACE_STATE_READY = 2,      // ready requested by the owner
        RACE_STATE_START_WAIT = 3, // mirror warm-up and countdown
        RACE_STATE_RACE = 4,
        RACE_STATE_GOAL = 5,
        RACE_STATE_END = 6, // time up, aborted or an incoming match
    };
    enum ABORT_REASON : int32_t {
        ABORT_REASON_NONE = -1,
        ABORT_REASON_GOAL = 0,
        ABORT_REASON_TIME_UP = 1,
        ABORT_REASON_INCOMING_MATCH = 3,
    };

    static constexpr int32_t kMAX_ACTORS = 2;
    static constexpr int32_t kINITIAL_TIME_OFFSET = 9000000;
    // Participant conditions the car distance looks at: goal and abort.
    static constexpr int32_t kCONDITION_GOAL = 5;
    static constexpr int32_t kCONDITION_ABORT = 6;

    explicit cRace(long id);
    cRace(const cRace&) = delete;
    cRace& operator=(const cRace&) = delete;
    // Deletes the participants (through the hooks) and the course.
    virtual ~cRace();

    // Clears the car-state references, the clock (start 0, offset 9,000,000), the participants,
    // the car distance, the player index and the progress records. The combiner is kept, not
    // owned.
    void init(cTextureCombiner* combiner);

    // ---- Participants ----
    // Counts the actor; a third is refused with -1 and nothing stored. Otherwise gives it the
    // course, runs its init with frame clock - start time and stores it in slot (0 or 1; another
    // slot is refused with -1 and not counted). The race owns it from then on.
    long addActor(long slot, cActor* actor);
    // The controllers' init with frame clock - start time.
    void initCarProgram();
    cActor* getActor(long slot) const { return slot >= 0 && slot < kMAX_ACTORS ? _apActor[slot] : nullptr; }
    int32_t getActorCount() const { return _nActorCount; }
    int32_t getPlayerIndex() const { return _nPlayerIndex; }
    void setPlayerIndex(int32_t index) { _nPlayerIndex = index; }
    // With exactly two participants: the other one's character id when its high byte is 0xFF
    // (a rival), else -1; -1 with one participant or none in the other slot.
    int32_t getRivalCharaID() const;

    // ---- Course ----
    // Makes and owns the course and creates it for code; camera path point and direction set.
    void createCourse(unsigned long code, bool async);
    cCourse* getCourse() const { return _pCourse; }
    // Progress record of a slot (0 or 1), or null.
    cCourseProgress* getProgress(long slot) { return slot >= 0 && slot < kMAX_ACTORS ? &_aProgress[slot] : nullptr; }

    // ---- State and clock ----
    RACE_STATE getState() const { return _eState; }
    void setState(RACE_STATE state) { _eState = state; }
    long getRaceID() const { return _nRaceID; }
    int32_t getStartTime() const { return _nStartTime; }
    int32_t getTimeOffset() const { return _nTimeOffset; }
    void setClock(int32_t startTime, int32_t timeOffset);
    // Frame clock - start time: what participants are ticked with.
    int32_t getActorClock() const;
    // Frame clock - start time - time offset, wrapping as 32-bit.
    int32_t getRaceTime() const;
    ABORT_REASON getAbortReason() const { return _eAbortReason; }

    // ---- Car distance ----
    // The player's trip distance minus the other car's.
    float getDifference() const { return _fCarDistance; }
    void setDifference(float distance) { _fCarDistance = distance; }
    // The race's rule each tick: with exactly two participants, neither at goal or abort, the
    // player's trip distance minus the other's; with one of them at goal or abort, unchanged;
    // otherwise 0.
    void updateDifference();
    // Whether the versus catch-up may act.
    bool isCatchUpEnabled() const { return _bCatchUp; }
    void setCatchUpEnabled(bool on) { _bCatchUp = on; }
    bool isNetworkBattle() const { return _bNetworkBattle; }
    int32_t getRestartCounter() const { return _nRestartCounter; }

private:
    static int32_t conditionOf(const cActor* actor);

    RACE_STATE _eState = RACE_STATE_NONE;
    int32_t _nRaceID = 0;
    int32_t _nStartTime = 0;
    int32_t _nTimeOffset = kINITIAL_TIME_OFFSET;
    float _fCarDistance = 0.0f;
    cCourse* _pCourse = nullptr; // owned
    cActor* _apActor[kMAX_ACTORS] = {nullptr, nullptr}; // owned
    int32_t _nActorCount = 0;
    int32_t _nPlayerIndex = 0;
    int32_t _nRestartCounter = 0;
    ABORT_REASON _eAbortReason = ABORT_REASON_NONE;
    bool _bNetworkBattle = false;
    bool _bCatchUp = true;
    cCourseProgress _aProgress[kMAX_ACTORS];
    int32_t _nCameraPathPoint = 0;
    int32_t _nCameraPathDirection = 1;
    cTextureCombiner* _pTextureCombiner = nullptr;
};
