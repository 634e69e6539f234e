#pragma once
// The physics car's test bench, for its tests and those of the cars built on it: a data folder
// written by tools/gamedbgen and tools/coursegen (with guide paths) and made the working folder,
// the course and car databases read from it, the input device on the simulated I/O board, a race
// of one or two participants driven on a stepped 60 Hz frame clock with the lap tracker ticked as
// the race will, a scripted driver (wheel and pedals set on the board each frame) and a trace of
// every frame.
#include "car/OtherCarPath.h"
#include "car/ScriptedDriver.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "car/cTolvaOther.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "player/cCharacter.h"
#include "race/base/cRace.h"
#include "tests/car/HarnessInputs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class amJvsSimBoard;
class caCueSheetAudio;
class caManager;
class cGameSession;
class cRivalDB_Dynamic;
struct sVolumeTables;
class cCourseDB_Dynamic;
class cCourseDB;
class cCarDB_CSV;
class cCarDB;
class cUiJVS;
class cUi;

namespace car_harness {

// The circuit's section in the small set, and the car every test drives (maker 0, car 0).
constexpr const char* kCIRCUIT = "SORAGATA";
constexpr uint16_t kTEST_CAR = 0x0000;
constexpr uint16_t kOTHER_CAR = 0x0001;

// Guide paths: a point every kGUIDE_STEP metres.
constexpr float kGUIDE_STEP = 0.25f;

// The data folder, the databases and the car geometry, once per test program.
class Data
{
public:
    // Writes the folder (first call) and makes it the working folder; false with a reason.
    static bool setUp(std::string* error);
    // Back to the working folder of before setUp (the files stay for the next suite).
    static void leave();
    // Removes the folder (at the program's end).
    static void tearDown();
    // The course database index of a section, -1 when missing.
    static int32_t courseIndex(const char* section);
    // The centre path's length in metres of a section's course (as generated).
    static float centreLength(const char* section);
    static const std::string& folder();
};

// A driver of a car set-up.
class TestCharacter : public cCharacter
{
public:
    explicit TestCharacter(uint16_t carId, uint16_t tuning = 0, uint32_t charaId = 1);
    uint32_t getCharaID() override { return charaId; }
    cCarSpec* getCurrentCar() override { return &spec; }
    const char* getName() override { return "test"; }
    const char* getTeamName() override { return "team"; }

    cCarSpec spec;
    uint32_t charaId = 1; // a rival's: 0xFF000000 | its record's index
};

// One frame of a car, for the determinism traces.
struct TraceRow
{
    float position[3];
    float angles[3];
    float speed;
    float revs;
    int32_t gear;
};

// Pedals and wheel for the next frame.
using Controls = ::ScriptedControls;
// The scripted driver (car/ScriptedDriver.h).
using ::ScriptedDriver;

// A race on a course with one or two physics cars.
class Rig
{
public:
    struct CarSetup
    {
        uint16_t carId = kTEST_CAR;
        uint16_t tuning = 0;
        CAR_DRIVE_MODE mode = CAR_DRIVE_PLAYER;
        // The computer rival of this rival id (0xFF000000 | id as its driver's id) instead of a
        // physics car; -1 a physics car.
        int32_t rival = -1;
    };

    // Another controller for a slot (driver, opponent); a physics car where empty.
    using ProgramFactory = std::function<cCarProgram*(cCharacter* driver, cCharacter* opponent)>;

    // The course of section in a direction; cars in slots 0 and 1 (each other's opponent).
    Rig(const char* section, uint32_t direction, std::vector<CarSetup> cars, uint32_t codeBits = 0,
        std::vector<ProgramFactory> programs = {});
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Conditions as the race sets them: 4 waiting, 3 ready (the car stands), then 4 racing.
    void start();
    void setCondition(int slot, cActor::ACTOR_CONDITION condition);
    // One frame: the clock steps by 1/60 s (stepped), the inputs are polled (slot 0's controls
    // drive the board), every participant ticks and updates, the lap tracker follows.
    void frame(const Controls& controls);
    // A frame with a clock step of its own (ms).
    void frameAfter(uint32_t elapsedMs, const Controls& controls);

    cTolvaCar& car(int slot = 0);
    cTolvaOther& rival(int slot = 1);
    cActor& actor(int slot = 0);
    cCarState& state(int slot = 0);
    cCourse& course();
    cRace& race() { return *_race; }
    cCourseProgress& progress(int slot = 0);
    Inputs& inputs() { return _inputs; }
    // Called at the start of every frame (the cabinet services the application runs then).
    std::function<void()> beforeFrame;
    uint32_t frames() const { return _frames; }
    TraceRow traceRow(int slot = 0);
    // Whether the road right under the body centre is a road triangle (not a wall): false with
    // what was found.
    bool overRoad(int slot, std::string* found);

private:
    Inputs _inputs;
    std::unique_ptr<cRace> _race;
    std::vector<std::unique_ptr<TestCharacter>> _characters;
    std::vector<cActor*> _actors; // owned by the race
    uint32_t _clock = 0;
    uint32_t _frames = 0;
    uint32_t _clockBase = 0;
};

// The sound the cars play through: a working audio manager, the in-race effect sheet written by
// tools/cuegen with its fourteen reserved players, volume tables whose choice the test sets, and
// a game session (story mode by default) whose race the rigs made afterwards join. One at a time;
// the kit's record is cleared at the start.
class Audio
{
public:
    explicit Audio(int32_t sessionMode = 3);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The volume choice: the story or the other-mode column of the tables (true: story).
    static bool story;
    std::unique_ptr<sVolumeTables> volumes;
    std::unique_ptr<caManager> manager;
    std::unique_ptr<caCueSheetAudio> effects;
    std::unique_ptr<cGameSession> session;

    // The name of an effect cue number of the sheet ("" when none).
    static std::string effectName(int32_t cue);
    // The effect cues played so far, on one kit player or on any (null), by name.
    std::vector<std::string> effectsPlayed(const void* kitPlayer = nullptr) const;
    int32_t sceneKind = 2;
    int32_t playMode = 2;
};

// A game session of a mode made the current one for the scope, the one before put back after:
// the physics car reads its mode's catch-up and wall scrub, the rival its race through it.
class ModeSession
{
public:
    explicit ModeSession(int32_t sessionMode);
    ~ModeSession();
    ModeSession(const ModeSession&) = delete;
    ModeSession& operator=(const ModeSession&) = delete;

    cGameSession& session() { return *_session; }

private:
    std::unique_ptr<cGameSession> _session;
    cGameSession* _previous;
};

// The byte form of a trace, for comparisons.
std::string traceBytes(const std::vector<TraceRow>& rows);

} // namespace car_harness
