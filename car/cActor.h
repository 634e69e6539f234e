#pragma once
// One car in a race: binds a driver, a car controller and a car model to the car's state record
// and to the course. The race adds it under a start slot (which runs init) and then drives it:
// tick, update and draw each frame, setCondition on race events, exit at the end. The actor keeps
// the last eight car states as a ring and tracks its position along the centre path.
//
// The car model and the renderer are reached through g_actorHooks (car/sActorHooks.h); the race
// reaches the actor through g_raceActorHooks (race/base/cRace.h), which this file fills.
#include <cstdint>
#include <memory>

#include "carmodel/state/cCarState.h"

class cCarData;
class cCarModel;
class cCarProgram;
class cCharacter;
class cCourse;

class cActor
{
public:
    enum ACTOR_CONDITION : int32_t {
        ACTOR_CONDITION_INITIAL = 0,  // nothing drawn
        ACTOR_CONDITION_STANDING = 3, // ready at the start; the standing hook runs
        ACTOR_CONDITION_RACE = 4,     // racing
        ACTOR_CONDITION_GOAL = 5,
        ACTOR_CONDITION_ABORT = 6,
        ACTOR_CONDITION_INACTIVE = 7, // no controller tick, nothing drawn
    };

    static constexpr int kHISTORY = 8;
    static constexpr uint16_t kMUFFLER_PART = 0xF820;
    // Muffler texts with a meaning of their own.
    static constexpr long kMUFFLER_NO_SOUND = -1;
    static constexpr long kMUFFLER_DEFAULT = 0;

    int32_t startSlot = -1;
    float pathPosition = 0.0f; // fractional index of the nearest centre-path point
    float prevPathPosition = 0.0f;
    int32_t raceWord = 0; // the race's; init sets -1
    int32_t checkpoint = 0; // last value given to onCheckpoint
    int32_t condition = ACTOR_CONDITION_INITIAL;
    int32_t rank = 0; // the race's car order, 0 leading
    cCourse* course = nullptr; // set by the race before init
    cCharacter* character = nullptr; // not owned
    cCarModel* carModel = nullptr;   // owned; made by init when none was given
    cCarProgram* carProgram = nullptr; // owned
    cCarState carState;
    cCarState* currentCarState = nullptr; // &carState after init; the controller writes through it
    std::unique_ptr<cCarState[]> history; // the last kHISTORY states, a ring
    int32_t historyIndex = 0; // ring position of the newest copy
    int32_t modelHidden = 0;  // non-zero keeps the car model itself from being drawn
    int32_t view = 0;         // the race sequence's view: 0 chase, 2 in car (the race effects read it)

    // Resets the car state, stores both, tells the controller changeCondition(0).
    cActor(cCharacter* driver, cCarProgram* program);
    cActor(const cActor&) = delete;
    cActor& operator=(const cActor&) = delete;
    // Deletes the car model and the controller.
    virtual ~cActor();

    // Prepares the actor for the race in slot (0 or 1): new history, start position, path
    // position, the slot's car-state reference, the car model when none, the controller bound
    // with its engine sound kind, the body corners and tyre mounts, the specular map on.
    // raceClock is not used.
    void init(long slot, long raceClock);
    // Records the current state in the history ring, then ticks the controller unless inactive.
    void tick(unsigned long clockMs);
    // Matrices, the controller's custom update, its event flags cleared, the model's pose, then
    // the centre-path position.
    void update();
    // Nothing in conditions 0 and 7; else the model (unless hidden), its specular object, then
    // the controller's custom draw.
    void draw();
    // The controller learns the condition first, then the handler for 3, 5 or 6 runs; then it is
    // stored.
    void setCondition(ACTOR_CONDITION cond, long value);
    // Head lights off, the pop-up lamp bit cleared, the controller's exit.
    void exit();

    // ---- Hooks for the participant's subclasses ----
    virtual void onStanding(long value) { (void)value; }
    virtual void onGoal(long value) { (void)value; }
    virtual void onAbort(long value) { (void)value; }
    virtual void onCheckpoint(long, long value) { checkpoint = int32_t(value); }

    // The newest history copy, ago 0, or the one ago frames before it (0..7); null before init.
    const cCarState* getHistory(int ago) const;

    // ---- The car's record in the car database ----
    // The record of carId when the database has it with usable geometry (the 14 values finite,
    // half track, axle distance sum and tyre radius sum above 0); otherwise the first car's
    // record, logged; null when the database is missing or empty.
    static const cCarData* findCarRecord(uint16_t carId);
    // The engine sound kind for a muffler text (null: no muffler part) on this car; sets wanted.
    static int32_t mufflerSoundKind(const char* mufflerText, uint16_t carId, uint8_t specByte10,
                                    bool& wanted);

private:
    void bindCarProgram(long slot);
    void setBodyFromRecord();
};
