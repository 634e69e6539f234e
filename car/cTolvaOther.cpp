// The computer rival's life cycle and frame (see cTolvaOther.h).
#include "car/cTolvaOther.h"

#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/RivalTables.h"
#include "car/TolvaMath.h"
#include "car/cActor.h"
#include "car/sActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "media/audio/caAppAudio.h"
#include "player/cGameSession.h"
#include "player/database/cCarData.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Half a turn in radians; the angle wrap and the yaw handed to the car state both rest on it.
constexpr float kRIVAL_PI = 3.14159265358979f;

// Brings an angle into -pi..pi by taking off the nearest whole number of turns, so 3.5 becomes
// about -2.78. NaN and infinity give 0, which keeps a bad angle from spreading into interpolated
// headings or the published yaw.
float rivalWrap(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::remainder(a, 2.0f * kRIVAL_PI);
    return a;
}

} // namespace

cTolvaOther::cTolvaOther()
{
    // The constructor allocates both blocks and the destructor frees them. The values here only
    // hold until init sets the car, the path and the race up.
    kind = kKIND;
    physics = new sCarPhysics();
    path = new OtherCarPath[kOTHER_CAR_PATH_POINTS]();
    carId = 0xFFFF;
    running = false;
    suspensionTravel = kSUSPENSION_TRAVEL;
    pointDuration = pathPos = smoothPos = 0.0f;
    (void)kTOLVA_MARK;
}

cTolvaOther::~cTolvaOther()
{
    delete physics;
    physics = nullptr;
    delete[] path;
    path = nullptr;
}

int32_t cTolvaOther::sectionOf(float position)
{
    // Written as a negated comparison so that NaN lands in section 0 together with the negative
    // positions.
    if (!(position >= 0.0f))
        return 0;
    const float s = position / 1000.0f;
    // A section is 1000 path positions long, and everything past the last one stays in the last.
    // The limit is tested on the float before the cast, because converting a huge or infinite
    // value to an integer is undefined.
    return s >= float(kRIVAL_SECTIONS - 1) ? kRIVAL_SECTIONS - 1 : int32_t(s);
}

// Replaces an id outside 0..kRIVAL_IDS - 1 with the neutral row, so the result can index the
// per-rival tables.
int32_t cTolvaOther::tableRow(int32_t id) { return id >= 0 && id < kRIVAL_IDS ? id : kRIVAL_NEUTRAL; }

const char* cTolvaOther::ownPathFile(int32_t id)
{
    for (const RivalPathFile& f : kRIVAL_PATH_FILES)
        if (f.rivalId == id)
            return f.path;
    return nullptr;
}

float cTolvaOther::levelOf(uint32_t stageRound, int32_t retries)
{
    // Stage round and retry count are each held to 0..15 before they index their tables; the level
    // is the product of the two entries.
    const uint32_t round = stageRound > 15 ? 15 : stageRound;
    const int32_t r = retries < 0 ? 0 : (retries > 15 ? 15 : retries);
    return StageRoundLevel[round] * RivalRetryLevel[r];
}

float cTolvaOther::heading(long i) const
{
    const OtherCarPath& a = otherCarPathAt(path, i);
    const OtherCarPath& b = otherCarPathAt(path, i + 1);
    // Both differences are negated because heading 0 points toward -z: a step toward -z gives 0
    // and a step toward -x gives pi/2.
    return std::atan2(-(b.x - a.x), -(b.z - a.z));
}

// Interpolates between the path points on either side of pos and returns true when the point ten
// further on is empty, which warns of the path's end ahead of time. With a null out only that test
// is of use to the caller.
bool cTolvaOther::getPosi(float pos, OtherCarPath* out) const
{
    const long i = otherCarPathIndex(pos);
    const float t = std::isfinite(pos) ? pos - float(long(pos)) : 0.0f;
    // Negative and non-finite positions get fraction 0, so the result is then exactly point i
    // rather than an extrapolation.
    const float f = t >= 0.0f && t < 1.0f ? t : 0.0f;
    const OtherCarPath& a = otherCarPathAt(path, i);
    const OtherCarPath& b = otherCarPathAt(path, i + 1);
    OtherCarPath r = a;
    r.x = a.x + (b.x - a.x) * f;
    r.y = a.y + (b.y - a.y) * f;
    r.z = a.z + (b.z - a.z) * f;
    // Wrapping the difference turns the heading the short way round: from 3.1 to -3.1 the raw
    // difference is -6.2, but the wrapped one is about 0.08. The sum itself is not wrapped and may
    // pass pi slightly.
    r.heading = a.heading + rivalWrap(b.heading - a.heading) * f;
    if (out != nullptr)
        *out = r;
    return isEmptyOtherCarPath(otherCarPathAt(path, i + 10));
}

void cTolvaOther::init(unsigned long)
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    const unsigned long code = course != nullptr ? course->getCourseCode() : 0;
    // 1. weather and the course direction
    p.wet = ((code >> 24) & 0xF) == 1;
    int32_t courseIndex = int32_t(code & 0xFF);
    // Each course takes two consecutive numbers, the odd one when the code's top four bits are 0.
    // Code 0x01000005 is wet, index 5, and gives 11; 0x11000005 gives 10.
    courseDir = courseIndex * 2 + (((code >> 28) & 0xF) == 0 ? 1 : 0);
    // 2. the rival and its car
    const cGameSession* session = cGameSession::_pInstance;
    race = session != nullptr ? session->getRace() : nullptr;
    const int32_t chara = race != nullptr ? race->getRivalCharaID() : -1;
    rawRivalId = chara >= 0 ? (chara & 0xFF) : (int32_t(uint32_t(chara) & 0xFFu));
    // The raw id stays in use for the database record and the own path file; only the table row is
    // replaced by the neutral one. Without a race the id is -1, whose low byte is 255.
    rivalId = tableRow(rawRivalId);
    if (rivalId != rawRivalId)
        nuvo::Platform::printf("cTolvaOther: rival %d has no tables, the neutral row taken\n",
                               int(rawRivalId));
    carId = carSpec != nullptr ? carSpec->carId : 0;
    p.carIndex = carIndexOf(carId);
    // the rival's record: keep-up limits and pace
    keepUp[0] = -std::numeric_limits<float>::infinity();
    keepUp[1] = std::numeric_limits<float>::infinity();
    racePace = 1.0f;
    const cRivalDB* db = cRivalDB::_pInstance;
    const cRivalData* record = db != nullptr ? db->getById(uint32_t(rawRivalId)) : nullptr;
    // The record is taken whole or not at all: one non-finite value leaves the infinite limits,
    // which restrict nothing, and a pace of 1.
    if (record != nullptr && std::isfinite(record->racePace) && std::isfinite(record->keepUpLength[0])
        && std::isfinite(record->keepUpLength[1])) {
        keepUp[0] = record->keepUpLength[0];
        keepUp[1] = record->keepUpLength[1];
        racePace = record->racePace;
    }
    // 3. the guide path: a few rivals have their own
    pathFile = ownPathFile(rawRivalId);
    OtherCarPathLoad loaded = OtherCarPathLoad::MISSING;
    if (pathFile != nullptr) {
        loaded = loadOtherCarPathFile(path, pathFile);
        if (loaded == OtherCarPathLoad::MISSING) {
            nuvo::Platform::printf("cTolvaOther: rival %d's path %s is missing; the course's is taken\n",
                                   int(rawRivalId), pathFile);
            // Clearing the name is what sends the code into the course path branch below. Any load
            // result other than MISSING keeps the rival's own file.
            pathFile = nullptr;
        }
    }
    if (pathFile == nullptr) {
        loadOtherCarPath(path, courseDir);
        pathFile = courseDir >= 0 && courseDir < kFILE_TABLE_ENTRIES ? FileTableH[courseDir] : nullptr;
    }
    // 4. to 7.
    lastClock = kNO_CLOCK;
    const cCarData* first = cActor::findCarRecord(0);
    static const float kFALLBACK[kGEOMETRY] = {0.75f, 0.75f, 1.3f, 1.3f, 0.85f, 0.85f,
                                               2.2f,  2.2f,  0.31f, 0.31f, 0.2f};
    // The fallback goes in first, so a missing or unusable record still leaves a complete geometry
    // with nonzero divisors.
    std::memcpy(geometry, kFALLBACK, sizeof(geometry));
    if (first != nullptr) {
        const float* v = first->parameters;
        const float g[kGEOMETRY] = {v[0], v[0], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        bool usable = true;
        for (float f : g)
            usable = usable && std::isfinite(f);
        // Divisions by the track, the wheelbase and the radii need them above 0.
        usable = usable && g[0] > 0.0f && g[2] + g[3] > 0.0f && g[8] > 0.0f && g[9] > 0.0f;
        if (usable)
            std::memcpy(geometry, g, sizeof(geometry));
    }
    centrePath = course != nullptr ? course->getCenterPath() : nullptr;
    pointDuration = 0.04f;
    pathPos = float(kSTART);
    running = finished = false;
    eventState = 0;
    speed = 0.0f;
    // 8. the start: the first point whose next one differs in x or z
    long start = kSTART;
    // A point that coincides with its successor in x and z gives no direction to drive in, so such
    // points are passed over.
    while (start < kOTHER_CAR_PATH_POINTS) {
        const OtherCarPath& a = otherCarPathAt(path, start);
        const OtherCarPath& b = otherCarPathAt(path, start + 1);
        if (a.x != b.x || a.z != b.z)
            break;
        ++start;
    }
    pathPos = float(start);
    smoothPos = pathPos;
    // 9. the engine sound
    makeOtherCarEngineSound(race);
    // 10. to 12.
    if (cs != nullptr)
        for (float& d : cs->skidDust)
            d = 0.0f;
    // Must follow the wet flag and car index set above, which it carries across its reset, and
    // precede the brake heat below, which reads the skidIntensity it zeroes.
    initOtherCar();
    pathEnd = false;
    if (cs != nullptr)
        for (float& v : cs->brakeHeat)
            v = std::fmin(1.0f, std::fmax(0.0f, float(skidIntensity) / 255.0f));
    enabled = 1;
    level = session != nullptr ? levelOf(session->getStageRound(), session->getRetryCount()) : 1.0f;
}

void cTolvaOther::initOtherCar()
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    const bool wet = p.wet;
    const int32_t carIndex = p.carIndex;
    // Clears the whole record, so the wet flag and car index are saved before and put back after.
    p = sCarPhysics{};
    p.wet = wet;
    p.carIndex = carIndex;
    if (cs != nullptr) {
        const float pose[6] = {cs->position.x, cs->position.y, cs->position.z, cs->pitch, cs->yaw, cs->roll};
        bool finite = true;
        for (float f : pose)
            finite = finite && std::isfinite(f);
        // A single non-finite component rejects the whole pose, and the car then keeps the zeros
        // of the reset.
        if (finite) {
            p.pos[0] = pose[0];
            p.pos[1] = pose[1];
            p.pos[2] = pose[2];
            p.pitch = pose[3];
            p.yaw = pose[4];
            p.roll = pose[5];
        }
        for (int w = 0; w < 4; ++w) {
            cs->susStroke[w] = 0.0f;
            cs->tireSpin[w] = 0.0f;
        }
    }
    // Until the wheels have a ground height of their own, the ground is taken to be at the car's
    // height.
    for (float& h : p.groundHeight)
        h = p.pos[1];
    skidIntensity = 0;
    afterfireTimer = 0;
    velocity[0] = velocity[1] = velocity[2] = 0.0f;
    prevVelocity[0] = prevVelocity[1] = prevVelocity[2] = 0.0f;
    resetMotion();
    p.randomStart = tolva_math::randomStartValue();
}

void cTolvaOther::tick(unsigned long clockMs)
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    // 1. the time step; the first tick runs at the lower bound
    if (lastClock == kNO_CLOCK) // a clock below 0 is a time too (cTolvaCar::tick)
        lastClock = int32_t(uint32_t(clockMs));
    const int32_t previous = lastClock;
    // The subtraction is done in 64 bits so that two clocks far apart cannot overflow. Clocks 1000
    // and 1016 give 0.016 s.
    const float elapsed = float(int64_t(int32_t(uint32_t(clockMs))) - int64_t(previous)) * 0.001f;
    // Only the physics step is bounded, to 1/120..1 s; elapsed stays raw for the speed below.
    p.dt = std::fmin(1.0f, std::fmax(1.0f / 120.0f, elapsed));
    lastClock = int32_t(uint32_t(clockMs));
    // 2.
    p.raceDifference = race != nullptr ? race->getDifference() : 0.0f;
    if (!std::isfinite(p.raceDifference))
        p.raceDifference = 0.0f;
    // 3.
    const float before[3] = {p.pos[0], p.pos[1], p.pos[2]};
    OtherCarTest();
    execOtherCar();
    // Without a car state the physics has still advanced, but nothing is published and no sound
    // runs.
    if (cs == nullptr)
        return;
    // 4. and 5. the car state
    cs->position.set(p.pos[0], p.pos[1], p.pos[2]);
    cs->pitch = p.pitch;
    cs->roll = p.roll;
    cs->yaw = rivalWrap(p.yaw + kRIVAL_PI);
    // Speed comes from the distance really covered over the unbounded time: 0.5 m in 0.016 s is
    // 112.5 km/h. When the clock has not moved on, the last speed stays and the division by zero
    // is avoided.
    if (elapsed > 0.0f) {
        const float dx = p.pos[0] - before[0], dy = p.pos[1] - before[1], dz = p.pos[2] - before[2];
        const float kmh = std::sqrt(dx * dx + dy * dy + dz * dz) / elapsed * 3.6f;
        cs->speed = std::isfinite(kmh) ? kmh : 0.0f;
    }
    // 6. sounds
    if (cGameSession::_pInstance != nullptr && engineSound != nullptr)
        static_cast<cEngineSoundOtherCar*>(engineSound)->execute(race, cs);
    tickSE();
}

void cTolvaOther::changeCondition(long condition)
{
    switch (condition) {
    case 3: // standing at the start
        if (engineSound != nullptr)
            engineSound->start();
        running = false;
        break;
    case 4: // the start signal
        running = true;
        break;
    case 5: // goal
        // The goal leaves running as it is; only conditions 3 and 6 clear it here.
        finished = true;
        break;
    case 6: // abort
        running = false;
        break;
    default:
        break;
    }
}

void cTolvaOther::exit()
{
    // Conditions 5 and 6 leave the engine sound playing, so it is stopped here.
    if (engineSound != nullptr)
        engineSound->stop();
}
