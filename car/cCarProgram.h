#pragma once
// The base of every car controller: the player's physics car, the computer rival, the versus,
// stream, network, live-cast, ghost and path cars. A race participant owns one, binds it to its
// car state, course, car set-up and start slot, and drives it once per frame. The car state is
// the controller's only output; sounds and force feedback it issues itself.
//
// Order in which the participant drives it: changeCondition(0) at construction; binding, then
// init from the race; each frame tick (not in condition 7), customUpdate after the body matrix
// is rebuilt, eventFlags cleared, customDraw in the draw pass; changeCondition before the
// participant's own handlers; exit at the race end; then destruction.
#include <cstdint>

struct cCarSpec;
struct cCarState;
class cCourse;
class EngineSound;

class cCarProgram
{
public:
    // The class of a controller; other code tells controllers apart by it.
    enum KIND : int32_t {
        KIND_BASE = 1,             // kept by the stream car family's first constructor step
        KIND_TOLVA = 2,            // physics car cTolvaCar
        KIND_OTHER = 3,            // computer rival cTolvaOther
        KIND_VERSUS_SENDER = 4,    // a physics car that also sends its state
        KIND_VERSUS_RECEIVER = 5,  // cNetTolvaCarReceiver
        KIND_STREAM = 6,           // cStreamCar and the network car on it
        KIND_LIVE_NET = 7,         // cLiveNetCar
        KIND_GHOST = 8,            // cGhostCar
        KIND_PATH_TRACE = 9,       // cPathTraceCar
        KIND_PATH_OTHER = 11,      // cPathOtherCar
        KIND_PATH_POINT = 12,      // cPathPointCar
        KIND_PATH_TRACE_TEST = 13, // cPathTraceCarTest
    };

    // eventFlags bits: raised for one frame, cleared by the participant after its update.
    static constexpr uint32_t kEVENT_BLOW_OFF = 0x1;

    int32_t kind = KIND_BASE;
    cCarState** carState = nullptr; // the participant's current-state reference; null until bound
    cCourse* course = nullptr;
    cCarSpec* carSpec = nullptr;
    int32_t slot = -1; // start slot 0 or 1; slots address each other's car state
    int32_t engineSoundKind = 0;
    bool engineSoundWanted = true; // an engine sound is made only while set
    int32_t userWord = 0;
    uint32_t eventFlags = 0;
    EngineSound* engineSound = nullptr; // owned

    cCarProgram() = default;
    cCarProgram(const cCarProgram&) = delete;
    cCarProgram& operator=(const cCarProgram&) = delete;
    // Destroys the engine sound through its own destructor; touches nothing bound.
    virtual ~cCarProgram();

    // Prepares the controller for the race once bound; raceClockMs is frame clock minus the
    // race's start time.
    virtual void init(unsigned long raceClockMs) = 0;
    // One frame. The base writes the car's race time (frame clock minus the race's start time
    // and time offset, from the session's race) into the car state; without a bound state, a
    // session or a race it does nothing.
    virtual void tick(unsigned long clockMs);
    virtual void exit() {}
    virtual void customUpdate() {}
    virtual void customDraw() {}
    virtual void changeCondition(long condition) { (void)condition; }

    // The bound car state, or null.
    cCarState* getCarState() const { return carState != nullptr ? *carState : nullptr; }
};
