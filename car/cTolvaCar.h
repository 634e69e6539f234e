#pragma once
// The car controller of a car driven by the player's wheel and pedals: an arcade model in which
// the car moves at a scalar speed along a direction of travel that follows the body's yaw
// through a slide integrator. One physics step per frame: the driving step (time step, inputs
// and aids, yaw and slide, path guidance, speed, gears and engine, motion, car-to-car contact,
// progress, force feedback) then the pose step (wheels on the road, suspension, pitch and roll,
// jumps, walls, published pose, last good state). The result goes into the participant's car
// state.
//
// The step is split by concern over these files: cTolvaCar.cpp (life cycle and frame),
// TolvaDriveInput.cpp (inputs, catch-up, steering, yaw and slide), TolvaDriveSpeed.cpp (speed,
// gears, engine), TolvaDriveGuide.cpp (path guidance, motion, progress, force feedback) and
// TolvaPose.cpp (the pose step).
//
// Frames: in the car's own frame x points right, y up and z backward; the car drives toward -z,
// so a heading theta moves it by (-sin theta, 0, -cos theta) x speed. The car state receives
// yaw + pi. Speeds are m/s inside, km/h in the car state.
#include <cstdint>

#include "car/CarCollision.h"
#include "car/cCarProgram.h"
#include "player/cGameSession.h"

class cCharacter;
struct OtherCarPath;
struct caPlayAudio;

enum CAR_DRIVE_MODE : int32_t {
    CAR_DRIVE_PLAYER = 0,    // the player drives
    CAR_DRIVE_PLAYER_AUTO = 1, // the player, and the guide path after 300 frames of no throttle
    CAR_DRIVE_PATH = 2,      // the guide path drives (demonstration races)
};

// The dynamic state of the physics car.
struct sCarPhysics
{
    // pose
    float pos[3];
    float pitch, yaw, roll;
    // motion
    float move[3];     // position change this step
    float prevMove[3]; // previous position change
    float accel[3];
    float wheelOffset[4][3];
    // step
    float dt;
    // wheels
    float susDeflection[4];
    float susStroke[4];
    float strokeSpeed[4];
    float strokeChange[4];
    float groundHeight[4];
    // yaw
    float yawRate, yawRateSteer, yawAcc, grip, slideRate, slideInc, travelDir, bodyHeading;
    // path
    int32_t pathIndex;
    float startPathIndex;
    // surfaces
    int32_t airborne;
    bool onCode20, onCode32, onOther;
    uint8_t wheelSurface[4];
    int32_t skid[4]; // 0..255
    // flags
    bool afterfire, specialAfterfire;
    int32_t specialAfterfireTimer;
    int32_t blowOff;
    // pedals and wheel
    float throttle, prevThrottle, brake, prevBrake;
    bool throttleFloored, throttleFull, brakePressed, brakeNonZero;
    float steering, steeringChange, prevSteering, steerInput;
    float counterTarget, counterShare, counterSmoothed, counterSmoothedShare;
    // guidance
    float pullWeight;
    float steerHistory[16];
    // auto drive
    int32_t noThrottleFrames;
    float prevPathPosition;
    // speed
    float speedLoss, scrub, slide, slideMemory;
    int32_t wallFrames, extraCounter;
    bool catchUpActive;
    float catchUp, randomStart, launchRevs, speedChange, speed, prevSpeed, speedRatio, topSpeed;
    // walls
    bool hardWall;
    float wallPush[2]; // x, z; +-4
    float carPush[2];  // x, z; +-1.5
    bool carContact;
    // race difference as the race gave it this frame
    float raceDifference;
    // slip
    float slipAngle, slipRatio;
    // wheels in the world
    float wheelPos[4][3];
    float wheelSpeed[4];
    // car
    bool wet;
    int32_t tuneEngine, tuneBody, tuneSus, tuneExhaust, tuneElectrical;
    uint32_t specWord;
    float tuneBonus;
    // engine
    int32_t gear, gearCount, prevGear, shiftTimer;
    float targetRevs, revs, revsCopy, revsChange, shownRevs, needleSpeed, needle, revsRatio;
    float revLimit, revsRate, idleRevs, limiterPhase;
    bool limiter;
    // identity
    int32_t course, carIndex;
    bool manual;
    int32_t exhaustType;
    bool customMuffler;
    // wall contacts of the body corners
    float wallNormal[4][3];
    float wallDepth[4];
    uint8_t wallCode[4];
};

// The motion fields of the physics base.
class TolvaBase
{
public:
    virtual ~TolvaBase() = default;

protected:
    void resetMotion();

    float _afVelocity[3] = {};
    float _afAngularVelocity[3] = {};
};

struct sTolvaSnapshot;

class cTolvaCar : public cCarProgram, public TolvaBase
{
public:
    static constexpr int32_t kKIND = 2;
    static constexpr int kPROGRESS_RING = 128;
    static constexpr int kSTEER_HISTORY = 16;
    static constexpr int kWARMUP_STEPS = 5;
    static constexpr int32_t kNO_CLOCK = -1000000;
    static constexpr int32_t kCONTACT_HOLD = 30;
    static constexpr float kSTEERING_GAIN = 0.5235988f; // pi / 6
    static constexpr float kSUSPENSION_TRAVEL = 0.04f;
    static constexpr int kGEOMETRY = 11;
    // The path-scan window of the motion step.
    static constexpr int kPATH_SCAN = 400;

    // Indices of the car geometry.
    enum GEO : int {
        GEO_FRONT_TRACK, GEO_REAR_TRACK, GEO_FRONT_AXLE, GEO_REAR_AXLE, GEO_FRONT_WIDTH,
        GEO_REAR_WIDTH, GEO_FRONT_LENGTH, GEO_REAR_LENGTH, GEO_FRONT_RADIUS, GEO_REAR_RADIUS,
        GEO_BODY_HEIGHT,
    };
    // Driving flags of the story record.
    enum : uint32_t {
        DRIVE_LANDED = 1u << 0,
        DRIVE_CODE32 = 1u << 1,
        DRIVE_DARK = 1u << 2,
        DRIVE_RIVAL = 1u << 3,
        DRIVE_NIGHT = 1u << 29,
        DRIVE_OVERTAKEN = 1u << 30,
        DRIVE_OVERTAKING = 1u << 31,
    };

    cTolvaCar(CAR_DRIVE_MODE mode, cCharacter* opponent);
    ~cTolvaCar() override;
    cTolvaCar(const cTolvaCar&) = delete;
    cTolvaCar& operator=(const cTolvaCar&) = delete;

    void reset();
    void init(unsigned long raceClockMs) override;
    void tick(unsigned long clockMs) override;
    void exit() override;
    void customDraw() override {}
    void changeCondition(long condition) override;
    // A car used without a race (replay editor, tools), before init; rivalId and mode are kept
    // for the sounds, not used by the physics.
    void supplyInitializationForStandalone(unsigned long rivalId, cGameSession::SESSION_MODE mode,
                                           CAR_DRIVE_MODE driveMode, long clock);
    void RecCarPosi() {}
    void SaveCarPosi() {}

    // The car's moving state between two frames, for tools that put a car back to an earlier
    // frame: restore then tick steps exactly as the car did from the frame of the snapshot (with
    // the car state put back too, which the owner keeps). Bindings, geometry, the guide path and
    // the sounds are not part of it.
    void snapshot(sTolvaSnapshot& out) const;
    void restore(const sTolvaSnapshot& in);

    // The two steps, public for the tools that step the model themselves.
    void execTolvaCar();
    void execMCar();
    // The sounds and driving events of the step just run (the tick's step 8).
    void tickSound();

    // ---- Reads for the race, the tests and the tools ----
    const sCarPhysics& physics() const { return *_pPhysics; }
    sCarPhysics& physics() { return *_pPhysics; }
    const CAR_GEO& pose() const { return _ownPose; }
    const CAR_GEO& opponentPose() const { return _opponentPose; }
    const float* geometry() const { return _afGeometry; }
    float getPathPosition() const { return _fPathPosition; }
    float getStartPathIndex() const { return _fStartPathIndex; }
    int32_t getWrongWayCountdown() const { return _nWrongWay; }
    uint32_t getStepCounter() const { return _ulSteps; }
    float getDrivingTime() const { return _fDrivingTime; }
    float getHeadingError() const { return _fHeadingError; }
    float getCornerComplement() const { return _fCornerComplement; }
    float getMeanProgress() const { return _fMeanProgress; }
    bool isRacing() const { return _bRacing; }
    bool isFinished() const { return _bFinished; }
    bool isInputLocked() const { return _bInputLocked; }
    bool isLanded() const { return _bLanded; }
    bool isNoPullZone() const { return _bNoPull; }
    bool isFeedbackFailed() const { return _bFeedbackFailed; }
    bool hasSavedState() const { return _bSaved; }
    int32_t getLastTorque() const { return _nLastTorque; }
    int32_t getLastVibration() const { return _nLastVibration; }
    int32_t getCourseDirection() const { return _nCourseDirection; }
    int32_t getDriveMode() const { return _nDriveMode; }
    float getStepLength() const { return _fStepLength; }
    float getCatchUpScale(int i) const { return _afCatchUpScale[i & 3]; }
    int32_t getWallContacts() const { return _nWallCount; }
    int32_t getCarContacts() const { return _nCarCount; }
    uint32_t getDrivingFlags() const { return _ulDrivingFlags; }
    void setDrivingFlags(uint32_t flags) { _ulDrivingFlags = flags; }
    const OtherCarPath* pathBlock() const { return _pPath; }

    // The guide-path point at a path position (any value: wrapped, clamped, never out of the
    // block).
    const OtherCarPath& pathPoint(float position) const;

    // ---- Sounds (TolvaSound.cpp) ----
    // Collision and surface flags of a step.
    enum : uint32_t {
        SOUND_DRAIN_L = 0x1, SOUND_DRAIN_R = 0x2, SOUND_CAP_L = 0x4, SOUND_CAP_R = 0x8,
        SOUND_PUDDLE_L = 0x10, SOUND_PUDDLE_R = 0x20, SOUND_DROP_L = 0x40, SOUND_DROP_R = 0x80,
        SOUND_LANDED = 0x100, SOUND_RUMBLE = 0x200, SOUND_LEAVES = 0x400, SOUND_GUARD_L = 0x800,
        SOUND_GUARD_C = 0x1000, SOUND_GUARD_R = 0x2000, SOUND_WALL_L = 0x4000,
        SOUND_WALL_C = 0x8000, SOUND_WALL_R = 0x10000, SOUND_CAR = 0x40000,
    };
    // Event flags of a step.
    enum : uint32_t {
        EVENT_LIGHT = 0x1, EVENT_AFTERFIRE = 0x2, EVENT_SHIFT_DOWN = 0x4, EVENT_SHIFT_UP = 0x8,
        EVENT_LIMITER = 0x20, EVENT_BLOW_OFF = 0x40, EVENT_SPECIAL_AFTERFIRE = 0x80,
    };
    // Slots of the application's block of twelve car players.
    enum : int {
        PLAYER_ONE_SHOT = 0, PLAYER_ONE_SHOTS = 4, PLAYER_AREA = 4, PLAYER_HARD_WALL = 6,
        PLAYER_REV_ALERT = 7, PLAYER_TYRE_INNER = 9, PLAYER_TYRE_OUTER = 10, PLAYER_WIND = 11,
    };
    struct SoundState
    {
        uint32_t flags = 0, prevFlags = 0;
        int32_t cooldown = 0;
        int32_t area = 0, prevArea = 0;
        bool hardWall = false;
        int32_t hardWallCounter = 0;
        bool windOn = false, innerOn = false, outerOn = false; // the loops this car started
        int32_t revAlert = 0;
        uint32_t prevEvents = 0;
        int32_t lastOneShot = 3; // the next one-shot plays on (last + 1) mod 4
        float prevShownRevs = 0.0f;
        float tyrePan = 0.0f; // the inner tyre's pan offset last set
    };
    const SoundState& soundState() const { return _sound; }
    uint32_t getEventFlagsOut() const { return _ulEventFlagsOut; }
    // Car id and course index of the collision sounds (they depend on both).
    static uint32_t surfaceFlags(const cCarState& state, int32_t courseIndex, bool finished,
                                 bool carContact, bool landed);
    static int32_t areaKind(const cCarState& state);
    static const char* blowOffCue(uint32_t carId);
    static const char* revAlertCue(uint32_t carId);

private:
    // Every field of a snapshot with its member of the car, one list for both directions.
    template <class Snap, class Car, class Pair>
    static void eachSnapshotField(Snap& snap, Car& car, Pair pair);
    // ---- life cycle (cTolvaCar.cpp) ----
    void initTolvaCar();
    void readGeometry(uint32_t carId, float out[kGEOMETRY]) const;
    void publishCarState(unsigned long elapsed);
    void drivingRecord();
    cCarState* state() const { return carState != nullptr ? *carState : nullptr; }
    cCarState* opponentState() const;
    // ---- driving step, inputs (TolvaDriveInput.cpp) ----
    void stepTimeAndTopSpeed();
    void stepCatchUp();
    void stepInputs();
    void stepYawAndSlide();
    // ---- driving step, speed (TolvaDriveSpeed.cpp) ----
    void stepSpeedAndEngine();
    void stepGear();
    // ---- driving step, guidance and motion (TolvaDriveGuide.cpp) ----
    void stepGuidance();
    void stepMotion();
    void stepCarContact();
    // false when the step ends at the board check
    bool stepFeedback();
    float pathDirection(float from, float to) const;
    // ---- sounds (TolvaSound.cpp) ----
    void makeEngineSound();
    void engineSounds();
    void blowOffEvent();
    void collisionSounds();
    void eventSounds();
    void windAndTyres();
    // Plays a cue on one of the application's car players with a volume-table entry's volume;
    // the player, or null.
    caPlayAudio* playCue(int seat, const char* cue, int entry);
    void destroyPlayer(int seat);
    // ---- pose step (TolvaPose.cpp) ----
    void makeCommonCG();
    void calcTireColli(int wheel, const float world[3]);
    void calcBodyColli(int corner, const float world[3]);

public:
    // ---- members in their stored order ----
    int32_t _nSteerInput = 0;
    float _fHeadingError = 0.0f;
    float _fCornerComplement = 1.0f;
    uint32_t _ulSteps = 0;
    float _fDrivingTime = 0.0f;
    int32_t _nWrongWay = 0;
    float _fPathPosition = 0.0f;
    int32_t _nLastTorque = 0;
    int32_t _nLastVibration = 0;
    bool _bFeedbackEnabled = false;
    bool _bFeedbackFailed = false;
    float _fTurboLevel = 0.0f;
    int32_t _anSoundLevel[3] = {};
    float _afProgress[kPROGRESS_RING] = {};
    int32_t _nDriveMode = CAR_DRIVE_PLAYER;
    float _fStartPathIndex = 0.0f;
    cCharacter* _pOpponent = nullptr;
    int32_t _nPrevClock = kNO_CLOCK;
    float _afCatchUpScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CAR_GEO _ownPose = {};
    CAR_GEO _prevPose = {};
    CAR_GEO _opponentPose = {};
    CAR_GEO _savedPose = {};
    CC_Param _aCollision[2] = {};
    float _afStartPos[3] = {};
    float _afStartAngles[3] = {};
    OtherCarPath* _pPath = nullptr;   // the guide-path block, OtherCarPath records
    sCarPhysics* _pPhysics = nullptr;
    sCarPhysics _savedPhysics = {};
    float _afGeometry[kGEOMETRY] = {};
    float _afOpponentGeometry[kGEOMETRY] = {};
    uint32_t _ulEventFlagsOut = 0;
    uint32_t _ulCarId = 0;
    int32_t _nCourse = 0;
    int32_t _nCourseDirection = 1;
    float _fStepLength = 1.0f / 60.0f;
    bool _bRacing = false;
    bool _bFinished = false;
    bool _bInputLocked = true;
    bool _bNoPull = false;
    bool _bLanded = false;
    float _fSteeringGain = kSTEERING_GAIN;
    float _fSuspensionTravel = kSUSPENSION_TRAVEL;
    CC_CarContact _contact = {}; // opponent last x, z and the push between steps
    int32_t _nWallHold = 0, _nWallCount = 0, _nWallHoldLength = kCONTACT_HOLD;
    int32_t _nCarHold = 0, _nCarCount = 0, _nCarHoldLength = kCONTACT_HOLD;
    uint32_t _ulDrivingFlags = 0;

private:
    float _fMeanProgress = 1.0f;
    bool _bSaved = false; // a saved pose exists
    bool _bEngineSoundOn = false;
    SoundState _sound;
};

// The two blocks of a snapshot: the car's own frame state (motion, histories, poses, contacts,
// clock and conditions) and the physics work record, both plain values. The car-to-car boxes are
// not in it: every step fills them afresh before reading them.
struct sTolvaSnapshot
{
    struct Dynamic
    {
        float velocity[3];
        float angularVelocity[3];
        int32_t steerInput;
        float headingError, cornerComplement;
        uint32_t steps;
        float drivingTime;
        int32_t wrongWay;
        float pathPosition;
        int32_t lastTorque, lastVibration;
        bool feedbackFailed;
        float turboLevel;
        int32_t soundLevel[3];
        float progress[cTolvaCar::kPROGRESS_RING];
        int32_t driveMode;
        float startPathIndex;
        int32_t prevClock;
        CAR_GEO ownPose, prevPose, opponentPose, savedPose;
        float startPos[3], startAngles[3];
        sCarPhysics savedPhysics;
        uint32_t eventFlagsOut;
        float stepLength;
        bool racing, finished, inputLocked, noPull, landed;
        float steeringGain, suspensionTravel;
        CC_CarContact contact;
        int32_t wallHold, wallCount, wallHoldLength;
        int32_t carHold, carCount, carHoldLength;
        uint32_t drivingFlags;
        float meanProgress;
        bool saved;
    };

    Dynamic dynamic;
    sCarPhysics work;
};
