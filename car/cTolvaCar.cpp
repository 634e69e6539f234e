// The physics car's life cycle and frame: construction, race set-up with its warm-up steps, the
// per-frame tick that runs both steps and publishes the car state, conditions and the story
// driving record.
#include "car/cTolvaCar.h"

#include "app/base/tInterfaceSupport.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/TolvaMath.h"
#include "car/cActor.h"
#include "car/cTolvaOther.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "media/audio/caAppAudio.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "race/base/cRace.h"
#include "player/database/cCarData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

constexpr float kPI = 3.14159265358979f;
constexpr float kTWO_PI = 6.28318530717959f;
// Radius of the car state's suspension arm.
constexpr float kARM_RADIUS = 0.675f;

// Can be null, so the callers below test the result before using it.
cFeedback* feedback() { return tInterfaceSupport<cFeedback>::pInstance; }

bool finite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A built-in array can't be assigned with =, so it goes element by element; anything else uses its
// own assignment. An array of arrays would not compile here, since std::copy assigns each element
// with =.
template <class T>
void assignValue(T& to, const T& from)
{
    if constexpr (std::is_array_v<T>)
        std::copy(std::begin(from), std::end(from), std::begin(to));
    else
        to = from;
}

} // namespace

void TolvaBase::resetMotion()
{
    std::memset(_afVelocity, 0, sizeof(_afVelocity));
    std::memset(_afAngularVelocity, 0, sizeof(_afAngularVelocity));
}

// The one list of pairs serves both snapshot and restore; the lambda passed in decides the
// direction, and Snap or Car is deduced const on the side that is read. A member that carries
// state from frame to frame has to be listed here, otherwise restore leaves its present value
// standing among the older ones.
template <class Snap, class Car, class Pair>
void cTolvaCar::eachSnapshotField(Snap& snap, Car& car, Pair pair)
{
    auto& d = snap.dynamic;
    pair(d.velocity, car._afVelocity);
    pair(d.angularVelocity, car._afAngularVelocity);
    pair(d.steerInput, car._nSteerInput);
    pair(d.headingError, car._fHeadingError);
    pair(d.cornerComplement, car._fCornerComplement);
    pair(d.steps, car._ulSteps);
    pair(d.drivingTime, car._fDrivingTime);
    pair(d.wrongWay, car._nWrongWay);
    pair(d.pathPosition, car._fPathPosition);
    pair(d.lastTorque, car._nLastTorque);
    pair(d.lastVibration, car._nLastVibration);
    pair(d.feedbackFailed, car._bFeedbackFailed);
    pair(d.turboLevel, car._fTurboLevel);
    pair(d.soundLevel, car._anSoundLevel);
    pair(d.progress, car._afProgress);
    pair(d.driveMode, car._nDriveMode);
    pair(d.startPathIndex, car._fStartPathIndex);
    pair(d.prevClock, car._nPrevClock);
    pair(d.ownPose, car._ownPose);
    pair(d.prevPose, car._prevPose);
    pair(d.opponentPose, car._opponentPose);
    pair(d.savedPose, car._savedPose);
    pair(d.startPos, car._afStartPos);
    pair(d.startAngles, car._afStartAngles);
    pair(d.savedPhysics, car._savedPhysics);
    pair(d.eventFlagsOut, car._ulEventFlagsOut);
    pair(d.stepLength, car._fStepLength);
    pair(d.racing, car._bRacing);
    pair(d.finished, car._bFinished);
    pair(d.inputLocked, car._bInputLocked);
    pair(d.noPull, car._bNoPull);
    pair(d.landed, car._bLanded);
    pair(d.steeringGain, car._fSteeringGain);
    pair(d.suspensionTravel, car._fSuspensionTravel);
    pair(d.contact, car._contact);
    pair(d.wallHold, car._nWallHold);
    pair(d.wallCount, car._nWallCount);
    pair(d.wallHoldLength, car._nWallHoldLength);
    pair(d.carHold, car._nCarHold);
    pair(d.carCount, car._nCarCount);
    pair(d.carHoldLength, car._nCarHoldLength);
    pair(d.drivingFlags, car._ulDrivingFlags);
    pair(d.meanProgress, car._fMeanProgress);
    pair(d.saved, car._bSaved);
    // Copied through the pointer: the contents travel, while the car keeps the block it allocated
    // itself.
    pair(snap.work, *car._pPhysics);
}

void cTolvaCar::snapshot(sTolvaSnapshot& out) const
{
    eachSnapshotField(out, *this, [](auto& field, const auto& member) { assignValue(field, member); });
}

// Members missing from the list stay as they are, among them both geometries, the guide path, the
// course direction, the catch-up strengths and the sound state. They still come from this car's
// own init, so a snapshot fits only a car set up for the same car and course.
void cTolvaCar::restore(const sTolvaSnapshot& in)
{
    eachSnapshotField(in, *this, [](const auto& field, auto& member) { assignValue(member, field); });
}

// Both blocks are allocated before reset runs, because reset writes through _pPhysics. The
// opponent is only pointed to: the destructor frees the two blocks and leaves it alone.
cTolvaCar::cTolvaCar(CAR_DRIVE_MODE mode, cCharacter* opponent)
{
    kind = kKIND;
    _nWallHoldLength = _nCarHoldLength = kCONTACT_HOLD;
    _nWallHold = _nCarHold = 0;
    _nWallCount = _nCarCount = 0;
    _ulDrivingFlags = 0;
    _pPhysics = new sCarPhysics();
    // The block is filled (zeros first) by init's path load.
    _pPath = new OtherCarPath[kOTHER_CAR_PATH_POINTS];
    _pOpponent = opponent;
    _nDriveMode = mode;
    const cSystem* system = cSystem::_pInstance;
    _bFeedbackEnabled = system != nullptr && system->_ucFeedbackEnable != 0;
    _bFeedbackFailed = false;
    reset();
}

cTolvaCar::~cTolvaCar()
{
    delete[] _pPath;
    delete _pPhysics;
}

// Clears motion, poses and physics but not the contact counters, driving flags, drive mode or
// opponent, which the constructor, init and supplyInitializationForStandalone set.
void cTolvaCar::reset()
{
    resetMotion();
    std::memset(_afProgress, 0, sizeof(_afProgress));
    // With this mark the next tick counts 0 ms elapsed, unless supplyInitializationForStandalone
    // hands over a clock first.
    _nPrevClock = kNO_CLOCK;
    _ownPose = _prevPose = _opponentPose = _savedPose = CAR_GEO{};
    std::memset(static_cast<void*>(_aCollision), 0, sizeof(_aCollision));
    *_pPhysics = sCarPhysics{};
    _savedPhysics = sCarPhysics{};
    _bSaved = false;
    _fStepLength = 1.0f / 60.0f;
    _fSteeringGain = kSTEERING_GAIN;
    _fSuspensionTravel = kSUSPENSION_TRAVEL;
    _contact = CC_CarContact{};
}

// Gives path data only once init has loaded the block; the constructor merely allocates it.
const OtherCarPath& cTolvaCar::pathPoint(float position) const
{
    return otherCarPathAt(_pPath, position);
}

// The two cars of a race sit in slots 0 and 1, so 1 - slot is the other one: slot 0 reads
// reference 1. The result is null without an opponent, for a slot outside that pair, or while the
// reference or the state behind it is unset, so it has to be tested at each use.
cCarState* cTolvaCar::opponentState() const
{
    if (_pOpponent == nullptr || slot < 0 || slot > 1)
        return nullptr;
    cCarState** other = g_pCarStateRef[1 - slot];
    return other != nullptr ? *other : nullptr;
}

// The 11 geometry values of a car: both axles use the front half track (value 0), then values 2
// to 10. The record comes from the participant's lookup, which takes the first car's for a car
// the database lacks or whose geometry cannot make a car.
void cTolvaCar::readGeometry(uint32_t carId, float out[kGEOMETRY]) const
{
    const cCarData* record = cActor::findCarRecord(uint16_t(carId));
    if (record != nullptr) {
        const float* v = record->parameters;
        const float g[kGEOMETRY] = {v[0], v[0], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        // A single non-finite value rejects the whole record, so a car never gets a mixture of its
        // own values and the fallback's.
        bool usable = true;
        for (float f : g)
            usable = usable && std::isfinite(f);
        if (usable) {
            std::memcpy(out, g, sizeof(g));
            return;
        }
    }
    // No database at all: a plain small car keeps every division defined.
    static const float kFALLBACK[kGEOMETRY] = {0.75f, 0.75f, 1.3f, 1.3f, 0.85f, 0.85f,
                                               2.2f,  2.2f,  0.31f, 0.31f, 0.2f};
    std::memcpy(out, kFALLBACK, sizeof(kFALLBACK));
}

// The car state must already hold the grid pose, since step 1 takes the start pose from it. The
// order matters further on: initTolvaCar copies that pose, the guide path is chosen by the
// direction index of step 2, and the warm-up runs both physics steps, so geometry, tuning and path
// have to be in place before it.
void cTolvaCar::init(unsigned long)
{
    sCarPhysics& p = *_pPhysics;
    cCarState* cs = state();
    // Fields of the code used below: bits 0 to 7 the course, bits 20 to 23 equal to 1 for
    // DRIVE_NIGHT, bits 24 to 27 equal to 1 for wet, and anything from bit 28 up for the
    // direction. With no course bound the code is 0, which gives course 0, direction index 1 and a
    // dry road.
    const unsigned long code = course != nullptr ? course->getCourseCode() : 0;
    // 1. weather and the start pose
    p.wet = ((code >> 24) & 0xF) == 1;
    if (cs != nullptr) {
        _afStartPos[0] = cs->position.x;
        _afStartPos[1] = cs->position.y;
        _afStartPos[2] = cs->position.z;
        _afStartAngles[0] = cs->pitch;
        // The grid's rotation is in the physics car's convention (its heading points back).
        _afStartAngles[1] = cs->yaw;
        _afStartAngles[2] = cs->roll;
    }
    // One bad component clears position and angles together, because a NaN would spread from here
    // into every pose copied from them. Step 8 writes the zeros back to the car state too.
    if (!finite3(_afStartPos) || !finite3(_afStartAngles)) {
        std::memset(_afStartPos, 0, sizeof(_afStartPos));
        std::memset(_afStartAngles, 0, sizeof(_afStartAngles));
    }
    // 2. car index and course direction
    const uint32_t carId = carSpec != nullptr ? carSpec->carId : 0;
    p.carIndex = carIndexOf(carId);
    // The mask leaves 0 to 255, so only the upper bound needs a test.
    int32_t courseIndex = int32_t(code & 0xFF);
    if (courseIndex >= kPHYSICS_COURSES) {
        nuvo::Platform::printf("cTolvaCar: course %d has no tables, course 0 taken\n",
                               int(courseIndex));
        courseIndex = 0;
    }
    // Two table entries per course: course 3 gives 7 while the direction bits are clear and 6 when
    // one is set. The same index picks the guide path in step 9.
    _nCourseDirection = courseIndex * 2 + (code < 0x10000000 ? 1 : 0);
    // 3. tune levels from the car spec
    const uint16_t tuning = carSpec != nullptr ? carSpec->tuning : 0;
    // Five levels of three bits each, lowest bits first: a tuning word of 0x53 gives engine 3,
    // body 2, suspension 1 and the other two 0. The mask keeps each within 0 to 7 for the table
    // lookups below. Bit 15, the one left over, is read as the manual flag in step 7.
    p.tuneEngine = tuning & 7;
    p.tuneBody = (tuning >> 3) & 7;
    p.tuneSus = (tuning >> 6) & 7;
    p.tuneExhaust = (tuning >> 9) & 7;
    p.tuneElectrical = (tuning >> 12) & 7;
    // Bits used later: 16 and 17 choose exhaust type 1 or 2, with 16 winning when both are set,
    // and 20 scales the published tacho by 0.89.
    p.specWord = carSpec != nullptr ? carSpec->carFlag : 0;
    p.tuneBonus = TuneEngine[p.tuneEngine] + TuneBody[p.tuneBody] + TuneSus[p.tuneSus]
                  + TuneExhaust[p.tuneExhaust] + TuneElectrical[p.tuneElectrical];
    // 4. gears and the collision sounds
    p.gear = p.prevGear = p.shiftTimer = 0;
    _sound = SoundState{};
    // 5. geometry, own and the opponent's
    readGeometry(carId, _afGeometry);
    // An opponent without a car is looked up as id 0, so the array is still filled, from the
    // lookup's substitute or the fallback. Without an opponent it is not written here.
    if (_pOpponent != nullptr) {
        const cCarSpec* other = _pOpponent->getCurrentCar();
        readGeometry(other != nullptr ? other->carId : 0, _afOpponentGeometry);
    }
    // 6. identity
    _ulCarId = carId;
    _nCourse = courseIndex;
    p.course = courseIndex;
    // 7. the physics state
    initTolvaCar();
    p.manual = (tuning & 0x8000) != 0;
    // 8. publish the start pose
    _ownPose.pos.set(_afStartPos[0], _afStartPos[1], _afStartPos[2]);
    _ownPose.rot.set(_afStartAngles[0], _afStartAngles[1], _afStartAngles[2]);
    // Previous and current pose start equal, so a difference between them begins at zero.
    _ownPose.prevPos = _ownPose.pos;
    _ownPose.prevRot = _ownPose.rot;
    if (cs != nullptr) {
        cs->position.set(_afStartPos[0], _afStartPos[1], _afStartPos[2]);
        cs->pitch = _afStartAngles[0];
        cs->yaw = _afStartAngles[1];
        cs->roll = _afStartAngles[2];
        // Arm values 10 to 13 of the record: front and rear, the lower stroke capped at travel.
        float arm[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const cCarData* record = cActor::findCarRecord(uint16_t(carId));
        if (record != nullptr)
            for (int i = 0; i < 4; ++i)
                arm[i] = std::isfinite(record->parameters[10 + i]) ? record->parameters[10 + i] : 0.0f;
        // Wheels 0 and 1 take the front pair (record values 11 up, 10 down), wheels 2 and 3 the
        // rear pair (13 up, 12 down). Each stroke becomes the angle of an arm of radius 0.675: a
        // stroke of 0.1 gives about 0.147 rad, and a missing record gives 0.
        for (int w = 0; w < 4; ++w) {
            const float up = w < 2 ? arm[1] : arm[3];
            const float down = w < 2 ? arm[0] : arm[2];
            cs->strokeAngleCoef[w][0] = std::atan2(up, kARM_RADIUS);
            cs->strokeAngleCoef[w][1] = std::atan2(std::fmin(down, kSUSPENSION_TRAVEL), kARM_RADIUS);
            cs->susStroke[w] = 0.0f;
        }
    }
    // 9. conditions and the guide path
    _bRacing = false;
    _bInputLocked = true;
    p.counterTarget = p.counterShare = p.counterSmoothed = p.counterSmoothedShare = 0.0f;
    loadOtherCarPath(_pPath, _nCourseDirection);
    // Has to follow the load, as the start index is found in the loaded points. The previous
    // position gets the same value, so the first step sees no jump along the path.
    _fPathPosition = float(otherCarPathStartIndex(_pPath));
    p.startPathIndex = _fPathPosition;
    p.pathIndex = int32_t(_fPathPosition);
    p.prevPathPosition = _fPathPosition;
    _fStartPathIndex = _fPathPosition;
    // 10. progress ring, histories and the car state's per-wheel values
    for (float& g : _afProgress)
        g = 1.0f;
    // The mean of the ring just filled with ones, so the two agree from the first step.
    _fMeanProgress = 1.0f;
    std::memset(p.steerHistory, 0, sizeof(p.steerHistory));
    p.wallFrames = p.extraCounter = 0;
    if (cs != nullptr) {
        for (int w = 0; w < 4; ++w)
            cs->skidSmoke[w] = cs->skidDust[w] = cs->tireTravel[w] = 0.0f;
        // Compares the gear left in the car state with the first gear set on the next line, so it
        // must come before it: an old gear of 0 gives 1, an old 3 gives -1, an old 1 gives 0.
        cs->gearChange = cs->gear < 1 ? 1 : (cs->gear >= 2 ? -1 : 0);
        cs->gear = 1;
    }
    _ulSteps = 0;
    _fDrivingTime = 0.0f;
    _fTurboLevel = 0.0f;
    std::memset(_anSoundLevel, 0, sizeof(_anSoundLevel));
    // 11. feedback off for the warm-up; the operator's catch-up strengths
    if (cFeedback* ff = feedback())
        ff->servoOff();
    std::memcpy(p.pos, _afStartPos, sizeof(p.pos));
    const cSystem* system = cSystem::_pInstance;
    // A setting of 0, or no system object, gives the neutral scale 1. Negative settings weaken it,
    // -64 giving 0.5 and -128 giving 0; positive ones strengthen it up to 3 at 127, or up to 5 for
    // the last entry.
    for (int i = 0; i < 4; ++i) {
        const int s = system != nullptr ? system->_acTuning[i] : 0;
        if (s < 1)
            _afCatchUpScale[i] = 1.0f + float(s) / 128.0f;
        else
            _afCatchUpScale[i] = 1.0f + float(s) / 127.0f * (i == 3 ? 4.0f : 2.0f);
    }
    // 12. warm-up: settles the suspension and the road results on the grid
    for (int i = 0; i < kWARMUP_STEPS; ++i) {
        // Set again on each pass, so nothing the steps leave in these two members carries into the
        // next one. The length is fixed because no clock runs yet.
        _fStepLength = 1.0f / 60.0f;
        _bRacing = false;
        execTolvaCar();
        execMCar();
    }
    // The warm-up steps may have shifted the body, so position and angles return to the grid
    // values; the rest of what the steps settled is kept.
    std::memcpy(p.pos, _afStartPos, sizeof(p.pos));
    p.pitch = _afStartAngles[0];
    p.yaw = _afStartAngles[1];
    p.roll = _afStartAngles[2];
    if (cFeedback* ff = feedback())
        ff->servoOn();
    // 13. the driving record
    _nWallHoldLength = _nCarHoldLength = kCONTACT_HOLD;
    _nWallHold = _nCarHold = _nWallCount = _nCarCount = 0;
    // Assigned rather than or-ed, which drops the flags of an earlier race. drivingRecord adds
    // further bits to it during the race.
    _ulDrivingFlags = ((code >> 20) & 0xF) == 1 ? uint32_t(DRIVE_NIGHT) : 0u;
    // 14. exhaust kind and the engine sound
    p.exhaustType = (p.specWord & (1u << 16)) != 0 ? 1 : ((p.specWord & (1u << 17)) != 0 ? 2 : 0);
    makeEngineSound();
}

// Reads only the start pose, so init must have captured and checked it first. Tuning, wetness, car
// index and course stay untouched, while the gear goes from the 0 of step 4 to 1.
void cTolvaCar::initTolvaCar()
{
    sCarPhysics& p = *_pPhysics;
    std::memcpy(p.pos, _afStartPos, sizeof(p.pos));
    p.pitch = _afStartAngles[0];
    p.yaw = _afStartAngles[1];
    p.roll = _afStartAngles[2];
    // All three begin at the start yaw, so no difference between them and the body's yaw exists
    // before the first step.
    p.yawAcc = p.bodyHeading = p.travelDir = _afStartAngles[1];
    for (float& h : p.groundHeight)
        h = _afStartPos[1];
    p.throttle = p.prevThrottle = p.brake = p.prevBrake = 0.0f;
    p.throttleFloored = p.throttleFull = p.brakePressed = p.brakeNonZero = false;
    p.steering = p.steeringChange = p.prevSteering = p.steerInput = 0.0f;
    p.speed = p.prevSpeed = p.speedChange = p.speedRatio = p.speedLoss = 0.0f;
    p.wallPush[0] = p.wallPush[1] = p.carPush[0] = p.carPush[1] = 0.0f;
    p.hardWall = p.carContact = false;
    p.wallFrames = p.extraCounter = p.noThrottleFrames = 0;
    p.scrub = p.slide = p.slideMemory = p.slideRate = p.slideInc = 0.0f;
    p.yawRate = p.yawRateSteer = 0.0f;
    p.catchUpActive = false;
    p.catchUp = 1.0f;
    p.grip = 1.0f;
    p.randomStart = tolva_math::randomStartValue();
    p.gear = 1;
    p.revLimit = 10000.0f;
    p.idleRevs = 800.0f;
    if (cCarState* cs = state())
        for (float& spin : cs->tireSpin)
            spin = 0.0f;
}

// Works through flags that tick reads: while neither _bRacing nor _bFinished is set, tick puts the
// physics position back on the start each frame. Condition 3 therefore holds the car on the grid
// and 4 releases it.
void cTolvaCar::changeCondition(long condition)
{
    switch (condition) {
    case 3: // standing at the start
        _bInputLocked = true;
        _bRacing = _bFinished = false;
        _bEngineSoundOn = true;
        if (engineSound != nullptr)
            engineSound->start();
        if (cFeedback* ff = feedback()) {
            ff->setViscosity(6, 9);
            ff->SetRequest_(31);
        }
        // Taken again here so that the start index is the path position at the moment the car
        // stands ready, whatever the steps since init did to it.
        _fStartPathIndex = _fPathPosition;
        break;
    case 4: // racing
        _bInputLocked = false;
        _bRacing = true;
        break;
    case 5: // goal
    case 6: // abort
        _bInputLocked = true;
        _bRacing = false;
        // Also keeps the car where it ended: with racing off and this flag unset, tick would move
        // it back to its start position.
        _bFinished = true;
        break;
    case 9: // replay editor: run
        _bInputLocked = false;
        _bRacing = true;
        _bEngineSoundOn = true;
        if (engineSound != nullptr)
            engineSound->start();
        break;
    case 10: // replay editor: stop
        // _bFinished is left as it was, both here and in condition 9. If it is not set, tick holds
        // the position at the start from now on, until condition 9 or 4 sets racing again.
        _bInputLocked = true;
        _bRacing = false;
        _bEngineSoundOn = false;
        if (engineSound != nullptr)
            engineSound->stop();
        break;
    default:
        break;
    }
}

void cTolvaCar::supplyInitializationForStandalone(unsigned long, cGameSession::SESSION_MODE,
                                                  CAR_DRIVE_MODE driveMode, long clock)
{
    _nDriveMode = driveMode;
    // A clock of 0 means none was given and leaves the mark from reset. Otherwise it stands in for
    // a previous tick: with 1000 handed over, a first tick at 1016 steps 16 ms instead of 0.
    if (clock != 0)
        _nPrevClock = int32_t(clock);
    makeEngineSound();
}

// The kit players of the application's twelve car players go; the reserved records stay for the
// next race.
void cTolvaCar::exit()
{
    _bEngineSoundOn = false;
    if (engineSound != nullptr)
        engineSound->stop();
    for (int seat = 0; seat < caAppAudio::kCAR_PLAYERS; ++seat)
        destroyPlayer(seat);
    // The players were just destroyed, so the marks that their sounds are on must not outlive
    // them.
    _sound.windOn = _sound.innerOn = _sound.outerOn = false;
}

// The order carries data between frames. The road query uses the car state's position as last
// published, the two steps then move the car, and publishCarState writes the new pose. Previous
// inputs are stored only after the steps and the sounds, so until then a value against its
// previous one shows the change since the last frame.
void cTolvaCar::tick(unsigned long clockMs)
{
    sCarPhysics& p = *_pPhysics;
    cCarState* cs = state();
    // 1. held on the grid until racing or finished
    if (!_bRacing && !_bFinished)
        std::memcpy(p.pos, _afStartPos, sizeof(p.pos));
    // 2. the step length from the clock; a clock running backwards reads as a long stall. Only
    // the reset's mark means no previous tick: a race clock may read below 0 (an online race's
    // counts from the match server's start time, on the server's clock), and taken for none
    // every step would be the shortest, 1/120 s, however long the frame.
    unsigned long elapsed = 0;
    // The subtraction is done modulo 2^32, so clocks on both sides of 0 work: -5 followed by 11
    // gives 16 ms. A clock that goes back by 1 ms gives 4294967295.
    if (_nPrevClock != kNO_CLOCK)
        elapsed = uint32_t(uint32_t(clockMs) - uint32_t(_nPrevClock));
    _fStepLength = float(elapsed) * 0.001f;
    _nPrevClock = int32_t(uint32_t(clockMs));
    // 3. the race difference
    p.raceDifference = 0.0f;
    if (const cGameSession* session = cGameSession::_pInstance)
        if (const cRace* race = session->getRace())
            p.raceDifference = race->getDifference();
    // 4. the road under the body centre
    if (cs != nullptr && course != nullptr && course->getCollision() != nullptr)
        course->getCollision()->check(&cs->colliResult[0], cs->position);
    // 5. both steps
    execTolvaCar();
    execMCar();
    if (cs != nullptr)
        publishCarState(elapsed);
    // 8. sounds and driving events
    tickSound();
    // 9. previous inputs
    p.prevThrottle = p.throttle;
    p.prevSteering = p.steering;
    p.prevBrake = p.brake;
    p.prevGear = p.gear;
    // 10. the story record
    drivingRecord();
}

// Relies on the caller having checked that a car state exists, and on both steps having run, since
// the pose comes from _ownPose.
void cTolvaCar::publishCarState(unsigned long elapsed)
{
    const sCarPhysics& p = *_pPhysics;
    cCarState* cs = state();
    cs->position = _ownPose.pos;
    cs->pitch = _ownPose.rot.x;
    // The physics heading points backwards, so half a turn is added for the car state. The sum is
    // not wrapped: a physics yaw of 3 is published as about 6.14.
    cs->yaw = _ownPose.rot.y + kPI;
    cs->roll = _ownPose.rot.z;
    cs->steerAngle = _ownPose.steerAngle;
    cs->throttle = p.throttle;
    cs->brake = p.brake;
    // Metres a second to km/h: 50 becomes 180.
    cs->speed = p.speed * 3.6f;
    // Physics gears below 1 are published as 1. The change is worked out before the state's gear
    // is overwritten, so going from 2 to 3 gives 1 for this frame, and the next frame without a
    // shift gives 0.
    const int32_t g = p.gear > 1 ? p.gear : 1;
    cs->gearChange = g > cs->gear ? 1 : (g < cs->gear ? -1 : 0);
    cs->gear = g;
    // Keeps the table index within 0 to 31 whatever the car index holds.
    const int car = p.carIndex & 31;
    float tacho = CarSetTachoOffset[car];
    if ((p.specWord & (1u << 20)) != 0)
        tacho *= 0.89f;
    cs->tacho = tacho * p.shownRevs;
    // 7. wheel turns
    const float d = 3.6f * cs->speed * float(elapsed) * 0.001f;
    const float front = kTWO_PI * _afGeometry[GEO_FRONT_RADIUS];
    const float rear = kTWO_PI * _afGeometry[GEO_REAR_RADIUS];
    // A zero radius, or a NaN one, fails this test and leaves the axle's wheels unturned instead
    // of dividing by it.
    if (front > 0.0f) {
        cs->tireSpin[0] += d / front;
        cs->tireSpin[1] += d / front;
    }
    if (rear > 0.0f) {
        cs->tireSpin[2] += d / rear;
        cs->tireSpin[3] += d / rear;
    }
    // The spin is a running sum, so a value that once became infinite or NaN would stay so; it
    // restarts at 0. The wrap bounds the sum, because a float that grows too large would swallow
    // the small additions of a frame.
    for (float& spin : cs->tireSpin)
        if (!std::isfinite(spin))
            spin = 0.0f;
        else
            spin = std::fmod(spin, kTWO_PI * 1024.0f);
}

// Runs once a tick and does nothing outside story mode. Most flags it raises stay set until the
// next init; only the two overtaking flags are dropped at the end of each call.
void cTolvaCar::drivingRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    if (session == nullptr || session->getMode() != cGameSession::SESSION_MODE_STORY)
        return;
    const cCarState* cs = state();
    const sCarPhysics& p = *_pPhysics;
    bool wall = false;
    // A hit on one of the four entries 5 to 8 is enough, and several in the same frame still make
    // one contact. The hit counts as a wall by attribute bit 15 or by the record's own mark.
    if (cs != nullptr)
        for (int i = 5; i < 9; ++i)
            if (cs->colliResult[i].bHit
                && ((cs->colliResult[i].ulAttribute & 0x8000u) != 0 || cs->colliResult[i].bMarkedWall))
                wall = true;
    if (wall) {
        // A contact counts only when the hold has run out, so scraping along a wall is one
        // contact. With a hold length of 3, a touch in frame 1 counts and leaves 2 after the
        // decrement below; a touch in frame 2 or 3 merely refills the hold, while after two frames
        // without one a touch in frame 4 counts again. Car contacts work the same way.
        if (_nWallHold <= 0)
            ++_nWallCount;
        _nWallHold = _nWallHoldLength;
    }
    if (p.carContact) {
        if (_nCarHold <= 0)
            ++_nCarCount;
        _nCarHold = _nCarHoldLength;
    }
    if (_bLanded)
        _ulDrivingFlags |= DRIVE_LANDED;
    for (int w = 0; w < 4; ++w)
        if (p.wheelSurface[w] == 32)
            _ulDrivingFlags |= DRIVE_CODE32;
    // All the conditions must meet in one call, as the overtaking flag is cleared at the end of
    // it; the resulting flag then stays.
    if ((_ulDrivingFlags & DRIVE_NIGHT) != 0 && (_ulDrivingFlags & DRIVE_OVERTAKING) != 0
        && cs != nullptr && (cs->flags & 1u) == 0)
        _ulDrivingFlags |= DRIVE_DARK;
    // The rival's lights-off event while the monologue reports an overtake.
    if ((_ulDrivingFlags & DRIVE_OVERTAKEN) != 0 && slot >= 0 && slot <= 1)
        if (const cRace* race = session->getRace())
            if (const cActor* other = race->getActor(1 - slot))
                if (other->carProgram != nullptr && other->carProgram->kind == cTolvaOther::kKIND
                    && (static_cast<const cTolvaOther*>(other->carProgram)->eventBits()
                        & cTolvaOther::EVENT_LIGHTS_OFF) != 0)
                    _ulDrivingFlags |= DRIVE_RIVAL;
    if (_nWallHold > 0)
        --_nWallHold;
    if (_nCarHold > 0)
        --_nCarHold;
    // These two last for a single call, so whatever sets them has to do so again before each one.
    // Outside story mode the early return leaves them standing.
    _ulDrivingFlags &= ~(DRIVE_OVERTAKEN | DRIVE_OVERTAKING);
}
