/*
 * Drives the opponent's car along the course's guide path from received predictions. Each tick
 * takes the packets due by the race's time and keeps the newest prediction, bounded; OtherCarTest
 * then moves the path position and the horizontal position, execOtherCar sets height, pitch and
 * roll from the road, and tick copies the result to the car state. The two steps share the physics
 * state, and the snap flag that execOtherCar leaves is obeyed by the next tick's OtherCarTest.
 * init has to run before the first tick, because it loads the path and the geometry.
 */
#include "car/cNetTolvaCarReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/cRingQueueBuffer.h"
#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/TolvaMath.h"
#include "car/cUDPVehicleWatcher.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "car/cActor.h"
#include "player/database/cCarData.h"

namespace {

using tolva_math::clampf;
constexpr float kRX_PI = tolva_math::kPI_F;
constexpr float kRX_TWO_PI = tolva_math::kTWO_PI_F;
constexpr float kRX_HALF_PI = 1.57079632679490f;

// Into -pi..pi by at most `times` steps of 2 pi.
float wrapTurns(float a, int times)
{
    // A fixed number of steps cannot hang on an infinite angle, but an angle many turns away stays
    // outside the range. One step takes 7.0 to about 0.717.
    for (int i = 0; i < times; ++i) {
        if (a > kRX_PI)
            a -= kRX_TWO_PI;
        else if (a < -kRX_PI)
            a += kRX_TWO_PI;
    }
    return a;
}

float bendValue(float a, float b)
{
    // Headings of 3.0 and -3.0 differ by 6.0, which wraps to about -0.283, so the bend is 0.283
    // and not nearly a full turn.
    return std::fabs(wrapTurns(a - b, 2));
}

// Body rotation Ry(yaw) Rx(pitch) Rz(roll) applied to p.
void rotateBody(const float p[3], float yaw, float pitch, float roll, float out[3])
{
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float x1 = cr * p[0] - sr * p[1], y1 = sr * p[0] + cr * p[1], z1 = p[2];
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float y2 = cp * y1 - sp * z1, z2 = sp * y1 + cp * z1;
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    out[0] = cy * x1 + sy * z2;
    out[1] = y2;
    out[2] = -sy * x1 + cy * z2;
}

} // namespace

// Course directions 0..11, then four neutral entries.
const float cNetTolvaCarReceiver::COMPaceTable[kCOURSE_TABLE] = {
    1.203345f, 1.244068f, 0.88872f, 0.8832f, 1.257144f, 1.217591f, 1.24805f, 1.207272f, // 0-7
    1.0101f,   1.314117f, 0.97566f, 0.989625f,                                          // 8-11
    1.0f,      1.0f,      1.0f,     1.0f,                                               // 12-15
};
// Target pace per point of gap to the reported position: at 0.2 a gap of 5 points asks for pace
// 1.0, at 0.15 for 0.75.
const float cNetTolvaCarReceiver::PaceAjust1[kCOURSE_TABLE] = {
    0.2f,  0.2f,  0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, // 0-7
    0.15f, 0.15f, 0.15f, 0.15f,                             // 8-11
    0.0f,  0.0f,  0.0f,  0.0f,                              // 12-15
};
// Multiplies the rate at which pace moves to its target, before that rate is held to 0.05..0.9. A
// base rate of 0.02 becomes 0.14 with 7.0 and 0.408 with 20.4.
const float cNetTolvaCarReceiver::PaceAjust0[kCOURSE_TABLE] = {
    7.0f, 7.0f, 20.4f, 20.4f, 7.0f, 7.0f, 12.0f, 12.0f, // 0-7
    7.0f, 7.0f, 7.0f,  7.0f,                           // 8-11
    7.0f, 7.0f, 7.0f,  7.0f,                           // 12-15
};

// The watcher is not made here but in init, so a car that is never initialised registers nothing
// with the UDP client.
cNetTolvaCarReceiver::cNetTolvaCarReceiver(uint32_t peer) : peerId(peer)
{
    kind = KIND_VERSUS_RECEIVER;
    path = new OtherCarPath[kOTHER_CAR_PATH_POINTS]();
    physics = new sCarPhysics();
    packet = pktVehicleTolva();
}

cNetTolvaCarReceiver::~cNetTolvaCarReceiver()
{
    // The watcher leaves the client before it is deleted, so that the client is not left with a
    // pointer to freed memory.
    if (watcher != nullptr && cUDPClient::_pInstance != nullptr)
        cUDPClient::_pInstance->removeWatcher(watcher);
    delete watcher;
    delete physics;
    delete[] path;
}

const OtherCarPath& cNetTolvaCarReceiver::point(long i) const
{
    return otherCarPathAt(path, i);
}

float cNetTolvaCarReceiver::heading(long i) const
{
    const OtherCarPath& a = point(i);
    const OtherCarPath& b = point(i + 1);
    // Both differences are negated, so travel toward -z has heading 0. This is the physics yaw,
    // half a turn from the car state's yaw.
    return std::atan2(-(b.x - a.x), -(b.z - a.z));
}

bool cNetTolvaCarReceiver::getPosi(float pos, OtherCarPath* out) const
{
    // Tested before the index is taken, since a NaN or infinity has no integer value.
    if (!std::isfinite(pos))
        pos = 0.0f;
    const long i = otherCarPathIndex(pos);
    float f = pos - float(i);
    // Holds the point inside the segment when the position and the index disagree, instead of
    // extrapolating past point i + 1.
    f = clampf(f, 0.0f, 1.0f);
    const OtherCarPath& a = point(i);
    const OtherCarPath& b = point(i + 1);
    float dh = b.heading - a.heading;
    // Turns the short way round: from 3.1 to -3.1 the difference of -6.2 becomes about 0.083. The
    // interpolated heading can therefore end slightly beyond pi.
    if (dh > kRX_PI)
        dh -= kRX_TWO_PI;
    else if (dh < -kRX_PI)
        dh += kRX_TWO_PI;
    out->x = a.x + (b.x - a.x) * f;
    out->y = a.y + (b.y - a.y) * f;
    out->z = a.z + (b.z - a.z) * f;
    out->heading = a.heading + dh * f;
    out->steer = a.steer;
    out->extra = a.extra;
    out->duration = a.duration;
    return isEmptyOtherCarPath(point(i + 2));
}

void cNetTolvaCarReceiver::init(unsigned long raceClockMs)
{
    (void)raceClockMs;
    // 1. prediction and pace
    prediction = Yosoku{0.0f, 1.0f, 0.0f, 0.0f, 0, 0};
    // Pace is in path points per 1/60 s, so 1.0 is 60 points a second.
    pace = 1.0f;
    blend = 0.0f;
    turn = 0.0f;
    wrongWayCount = 0;
    pathEnd = false;
    prevClock = kNO_CLOCK;
    // 2. car index
    carId = carSpec != nullptr ? carSpec->carId : 0;
    physics->carIndex = CarIndexTbl[(((carId >> 4) & 0xF0) + (carId & 0x0F)) & 0x7F];
    // 3. course direction and its guide path
    const unsigned long code = course != nullptr ? course->getCourseCode() : 0;
    // The low byte is the course index, and the direction is forward when no bit from 28 up is
    // set: code 4 gives 9, code 0x10000004 gives 8. No course counts as code 0, which gives 1.
    courseDir = int32_t(code & 0xFF) * 2 + ((code >> 28) == 0 ? 1 : 0);
    loadOtherCarPath(path, courseDir);
    _nPathLength = otherCarPathLength(path);
    // 4. geometry, value 1 equal to value 0
    static const float kFALLBACK[kGEOMETRY] = {0.75f, 0.75f, 1.3f, 1.3f, 0.85f, 0.85f,
                                               2.2f,  2.2f,  0.31f, 0.31f, 0.2f};
    // Stays in force when the car has no record or its record is refused below.
    std::memcpy(geometry, kFALLBACK, sizeof geometry);
    if (const cCarData* record = cActor::findCarRecord(uint16_t(carId))) {
        const float* v = record->parameters;
        const float g[kGEOMETRY] = {v[0], v[0], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        bool usable = true;
        // One value that is not finite refuses the whole record, so fallback and record values are
        // not mixed.
        for (float x : g)
            usable = usable && std::isfinite(x);
        if (usable)
            std::memcpy(geometry, g, sizeof geometry);
    }
    // 5. the race
    const cGameSession* session = cGameSession::_pInstance;
    race = session != nullptr ? session->getRace() : nullptr;
    // 6. the start point
    pathPos = float(otherCarPathStartIndex(path));
    // Until changeCondition(4) sets this again, OtherCarTest places the car straight at the
    // prediction instead of driving it.
    racing = false;
    finishBlend = 0.1f;
    snap = false;
    disconnected = false;
    staleFrames = 0;
    // 7. the physics state from the pose
    if (cCarState* cs = getCarState()) {
        for (float& s : cs->skidDust)
            s = 0.0f;
    }
    // Takes the pose from the car state, so the car state must already hold the wanted pose when
    // init runs.
    initOtherCar();
    // 8. the engine sound
    makeOtherCarEngineSound(race);
    // 9. the watcher
    if (watcher == nullptr) {
        cUDPClient* client = cUDPClient::_pInstance;
        cUDPVecicleTolvaWatcher* w = new cUDPVecicleTolvaWatcher(peerId);
        // On failure the watcher member stays null: hasNextFrame then reports nothing, and a later
        // init tries again. Once registered, the same watcher serves later inits.
        if (client == nullptr || client->addWatcher(w) == nullptr) {
            std::fprintf(stderr, "[cNetTolvaCarReceiver] %s: the car stays on its last pose\n",
                         client == nullptr ? "no UDP client" : "tag 0x564D is taken");
            delete w;
        } else {
            watcher = w;
        }
    }
}

void cNetTolvaCarReceiver::initOtherCar()
{
    sCarPhysics& p = *physics;
    p = sCarPhysics();
    resetMotion();
    std::memset(_afWheelPos, 0, sizeof _afWheelPos);
    std::memset(_afPrevVelocity, 0, sizeof _afPrevVelocity);
    cCarState* cs = getCarState();
    if (cs != nullptr) {
        p.pos[0] = cs->position.x;
        p.pos[1] = cs->position.y;
        p.pos[2] = cs->position.z;
        p.pitch = cs->pitch;
        // The physics yaw runs half a turn from the car state's; tick adds the half turn back when
        // it writes the pose.
        p.yaw = cs->yaw - kRX_PI;
        p.roll = cs->roll;
        for (int i = 0; i < cCarState::kTIRES; ++i) {
            cs->susStroke[i] = 0.0f;
            cs->tireSpin[i] = 0.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        p.groundHeight[i] = p.pos[1];
        for (int k = 0; k < 3; ++k)
            _afWheelPos[i][k] = p.pos[k];
    }
    p.randomStart = 0.001f;
    p.dt = 1.0f / 120.0f;
}

// racing lets OtherCarTest drive along the path, and finished makes it ease the car to rest. Other
// conditions change nothing.
void cNetTolvaCarReceiver::changeCondition(long condition)
{
    if (condition == 3) {
        if (engineSound != nullptr)
            engineSound->start();
    } else if (condition == 4)
        racing = true;
    else if (condition == 5 || condition == 6)
        finished = true;
}

bool cNetTolvaCarReceiver::hasNextFrame()
{
    return watcher != nullptr && watcher->pQueue != nullptr && watcher->pQueue->getCount() > 0;
}

int32_t cNetTolvaCarReceiver::getNextFrameTime()
{
    uint8_t bytes[pktVehicleTolva::kSIZE];
    // The -1 is also a possible race time, so a caller has to ask hasNextFrame first to tell the
    // two apart.
    if (watcher == nullptr || !watcher->peekData(bytes))
        return -1;
    // Only the head of this local copy is decoded, as only the race time is read from it.
    // getNextFrame decodes its own copy in full.
    if (cMatchInterface* match = currentMatchInterface())
        match->decodePacket(bytes, 32);
    return vehicleTolvaRaceTime(bytes);
}

bool cNetTolvaCarReceiver::getNextFrame(pktVehicleTolva& out)
{
    uint8_t bytes[pktVehicleTolva::kSIZE];
    if (watcher == nullptr || !watcher->getData(bytes))
        return false;
    ++takenPackets;
    if (cMatchInterface* match = currentMatchInterface())
        match->decodePacket(bytes, pktVehicleTolva::kSIZE);
    if (!readVehicleTolva(bytes, pktVehicleTolva::kSIZE, &out)) {
        ++refusedPackets;
        return false;
    }
    return true;
}

Yosoku cNetTolvaCarReceiver::boundedPrediction(const Yosoku& y) const
{
    Yosoku b = y;
    const float last = float(kOTHER_CAR_PATH_POINTS - 1);
    // The finite test comes first because a NaN compares false with both bounds and could slip
    // through a clamp.
    b.pathPos = std::isfinite(b.pathPos) ? clampf(b.pathPos, 0.0f, last) : 0.0f;
    b.catchUp = std::isfinite(b.catchUp) ? clampf(b.catchUp, 0.0f, pktVehicleTolva::kCATCH_UP_LIMIT) : 0.0f;
    const float lim = pktVehicleTolva::kOFFSET_LIMIT;
    b.offsetX = std::isfinite(b.offsetX) ? clampf(b.offsetX, -lim, lim) : 0.0f;
    b.offsetZ = std::isfinite(b.offsetZ) ? clampf(b.offsetZ, -lim, lim) : 0.0f;
    // Keeps the lowest bit only, since OtherCarTest compares the flag with 1.
    b.wrongWay &= 1;
    return b;
}

void cNetTolvaCarReceiver::tick(unsigned long raceTimeArg)
{
    cCarProgram::tick(raceTimeArg);
    sCarPhysics& p = *physics;
    const int32_t raceTime = int32_t(uint32_t(raceTimeArg));
    // 1. time step
    if (prevClock == kNO_CLOCK) // a clock below 0 is a time too (cTolvaCar::tick)
        prevClock = raceTime;
    // Unsigned subtraction gives the right step across zero: from -11 to 5 is 16 ms.
    const uint32_t delta = uint32_t(raceTime) - uint32_t(prevClock);
    // A repeated clock still steps 1/120 s, and a long gap, or a clock that went back and wrapped
    // to a huge delta, steps at most 1 s.
    p.dt = clampf(float(delta) * 0.001f, 1.0f / 120.0f, 1.0f);
    prevClock = raceTime;
    // 2. packets due (signed: a sender's negative race time before the start is a time). The
    // sender stamps its race's race time, so ours is the measure; the tick's clock is the race's
    // actor clock, which runs apart from it by the race clock's origin (the match server's
    // clock in an online race).
    const int32_t dueBy = race != nullptr ? race->getRaceTime() : raceTime;
    for (int taken = 0; taken < kMAX_PACKETS_PER_TICK && hasNextFrame(); ++taken) {
        const int32_t t = getNextFrameTime();
        // A packet stamped later than our race time stays queued, and those behind it wait too. At
        // 5000, one stamped 4990 is taken and one stamped 5016 is left for a later tick.
        if (int64_t(t) > int64_t(dueBy))
            break;
        pktVehicleTolva in;
        // A refused packet has already left the queue, so the loop goes on to the next one.
        if (!getNextFrame(in))
            continue;
        // Each packet replaces the one before, so when several are due only the last drives this
        // tick. One without a prediction still updates the pedals and flags, while the older
        // prediction stays.
        packet = in;
        if (in.hasPrediction())
            prediction = boundedPrediction(in.prediction);
        // 3.
        peerDifference = in.difference;
    }
    // 4. drive and place
    const float x0 = p.pos[0], z0 = p.pos[2];
    // The horizontal move comes first: execOtherCar puts the wheels at the new place and reads the
    // velocity written here.
    OtherCarTest(prediction);
    execOtherCar();
    // 5. the car state
    cCarState* cs = getCarState();
    if (cs == nullptr)
        return;
    cs->position = _sSerial::_sVector3d(p.pos[0], p.pos[1], p.pos[2]);
    cs->pitch = p.pitch;
    cs->roll = p.roll;
    cs->yaw = wrapTurns(p.yaw + kRX_PI, 1);
    // 6. speed and wheel spin
    if (delta != 0) {
        const float dx = p.pos[0] - x0, dz = p.pos[2] - z0;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Uses the measured delta, not the bounded p.dt, so 0.5 m in 16 ms reads as 112.5 km/h. A
        // delta of 0 skips the block, keeping the last speed and avoiding a division by 0.
        const float seconds = float(delta) * 0.001f;
        cs->speed = d / seconds * 3.6f;
        const float roll = seconds * cs->speed * 3.6f / kRX_TWO_PI;
        // Entries 8 and 9 divide as the front and rear wheel radii; a pair without a positive
        // radius keeps its spin.
        if (geometry[8] > 0.0f) {
            cs->tireSpin[0] += roll / geometry[8];
            cs->tireSpin[1] += roll / geometry[8];
        }
        if (geometry[9] > 0.0f) {
            cs->tireSpin[2] += roll / geometry[9];
            cs->tireSpin[3] += roll / geometry[9];
        }
        for (float& s : cs->tireSpin)
            s = std::fmod(s, kRX_TWO_PI);
    }
    // 7. pedals and flags
    cs->throttle = float(packet.accel) / 255.0f;
    cs->brake = float(packet.brake) / 255.0f;
    cs->flags = packet.flags;
    // Set after OtherCarTest has run, so its skid test sees the brake of the previous tick.
    p.brake = clampf(float(packet.brake) / 255.0f, 0.0f, 1.0f);
    cs->updateMatrix();
    // 8. sounds
    if (cGameSession::_pInstance != nullptr && engineSound != nullptr)
        static_cast<cEngineSoundOtherCar*>(engineSound)->execute(race, cs);
    tickSE();
}

void cNetTolvaCarReceiver::exit()
{
    if (engineSound != nullptr)
        engineSound->stop();
}

void cNetTolvaCarReceiver::OtherCarTest(const Yosoku& y)
{
    sCarPhysics& p = *physics;
    const int cd = courseDir & (kCOURSE_TABLE - 1);
    const float dt = p.dt;
    float t = pathPos;
    // The bend is measured from this point to 29 points ahead and capped at a quarter turn, so its
    // cosine scales the offsets from 1 on a straight down to 0.
    const long ft = long(std::floor(t));
    // 1. the bend ahead
    turn = std::min(bendValue(heading(ft + 29), heading(ft)), kRX_HALF_PI);
    bool override = false;
    if (racing && !pathEnd) {
        // Only a step count above the last one seen is a fresh prediction; otherwise the car
        // coasts. lastStamp also follows the count downward, so after a restart the next rise is
        // fresh again.
        if (lastStamp < y.steps) {
            // fresh prediction
            staleFrames = 0;
            blend = 0.0f;
            // With the car at 100, a report of 105, a catch-up of 3 and a gain of 0.2, g is 1.6.
            // The rate is 0.032 times 7, or 0.224, and a pace of 1.0 moves to about 1.134.
            const float g = (y.pathPos + y.catchUp - t) * PaceAjust1[cd];
            const float a = std::fabs(g);
            float rate, target;
            // Within 120 points the pace target stays between a per-course floor and 1.9, so a car
            // ahead of the report slows but does not reverse. Farther off it may reach 3.0 to
            // catch up, or drop to 0.001 to wait.
            if (std::fabs(y.pathPos - t) <= 120.0f) {
                rate = a < 0.001f ? 0.001f * 0.02f : (a <= 1.9f ? a * 0.02f : 0.038f);
                const float m = cd == 8 ? 0.7f : (cd == 9 ? 0.85f : 0.3f);
                target = std::min(std::max(g, m), 1.9f);
            } else {
                rate = a < 0.001f ? 0.001f * 0.02f : (a <= 3.0f ? a * 0.02f : 0.06f);
                target = g >= 0.001f ? std::min(g, 3.0f) : 0.001f;
            }
            // The bounds keep pace always moving toward its target, but never reaching it in one
            // jump.
            rate = clampf(rate * PaceAjust0[cd], 0.05f, 0.9f);
            pace += (target - pace) * rate;
            t += pace * dt * 60.0f;
            const float dist = std::fabs(y.pathPos - t);
            // The reported offsets belong to the reported place, so they fade with distance from
            // it: 25 points away they count 0.75, from 100 points on nothing.
            const float w = dist <= 100.0f ? (100.0f - dist) / 100.0f : 0.0f;
            const float lim = pktVehicleTolva::kOFFSET_LIMIT;
            offsetX = clampf(std::cos(turn) * w * y.offsetX, -lim, lim);
            offsetZ = clampf(std::cos(turn) * w * y.offsetZ, -lim, lim);
        } else {
            ++staleFrames;
            // The first ten frames without news hold the pace, which bridges ordinary gaps between
            // packets; from the eleventh it drifts toward the course's own pace.
            if (staleFrames > 10)
                pace += (COMPaceTable[cd] - pace) * blend;
            t += dt * 60.0f * pace;
            offsetX *= std::cos(turn) * (1.0f - blend);
            offsetZ *= std::cos(turn) * (1.0f - blend);
            // Grows so slowly that the cap of 0.005 takes about 500 stale frames; the brake is
            // dropped after about 400.
            blend += 1e-5f;
            if (blend > 0.005f)
                blend = 0.005f;
            if (blend > 0.004f)
                p.brake = 0.0f;
        }
        if (y.wrongWay == 1) {
            // Keeps the car on the reported position for 59 more calls after the last one with the
            // flag, so a flickering flag does not switch modes back and forth.
            wrongWayCount = kWRONG_WAY_FRAMES;
            override = true;
        } else if (wrongWayCount != 0) {
            --wrongWayCount;
            override = true;
        }
    } else {
        override = true;
    }
    if (override) {
        t = y.pathPos;
        offsetX = y.offsetX;
        offsetZ = y.offsetZ;
    }
    // Left by the previous tick's execOtherCar. It comes after the override so that it wins, and
    // zero offsets put the car on the guide line itself.
    if (snap) {
        t = y.pathPos;
        offsetX = offsetZ = 0.0f;
    }
    // 5. the path point
    lastStamp = y.steps;
    // Comes after every branch, so the index conversions below and in the next call start from a
    // position within the path.
    t = std::isfinite(t) ? clampf(t, 0.0f, float(kOTHER_CAR_PATH_POINTS - 1)) : 0.0f;
    pathPos = t;
    OtherCarPath out;
    // A path end found here takes effect on the next call, which then follows the reported
    // position instead of driving.
    pathEnd = getPosi(t, &out);
    // 6. target
    const long fi = long(t);
    p.bodyHeading = heading(fi);
    const float tx = out.x + offsetX, tz = out.z + offsetZ;
    float yaw = out.heading;
    // The path heading points along the course, so a car going the wrong way is turned by half a
    // turn.
    if (wrongWayCount != 0)
        yaw = wrapTurns(yaw + kRX_PI, 1);
    // 7. motion
    float dx, dz;
    if (!finished) {
        // Closes part of the gap per call: at 16 ms the 0.096 is raised to 0.1, at 33 ms it is
        // about 0.2.
        float k = clampf(dt * 60.0f * 0.1f, 0.1f, 1.0f);
        // Off the path drive the position is taken whole, without smoothing.
        if (wrongWayCount != 0 || !racing)
            k = 1.0f;
        dx = (tx - p.pos[0]) * k;
        dz = (tz - p.pos[2]) * k;
        p.yaw = yaw;
        finishBlend = 0.1f;
    } else {
        // The share of the gap closed shrinks each call, 0.095 then 0.09025, so the car glides to
        // rest. Its yaw keeps the last value from before the finish.
        finishBlend *= 0.95f;
        dx = (tx - p.pos[0]) * finishBlend;
        dz = (tz - p.pos[2]) * finishBlend;
    }
    p.pos[0] += dx;
    p.pos[2] += dz;
    // 8. velocity and steering
    _afVelocity[0] = dx * dt;
    _afVelocity[1] = 0.0f;
    _afVelocity[2] = dz * dt;
    p.steering = out.steer * kRX_PI * 0.235f;
    cCarState* cs = getCarState();
    if (cs != nullptr)
        cs->steerAngle = p.steering;
    // 9. tyre smoke
    float smoke = 0.0f;
    if (racing && !pathEnd) {
        // Smoke starts at a bend of 0.18 rad over the next 14 points and is full at 0.28; 0.23
        // gives half.
        const float c2 = bendValue(heading(fi + 14), heading(fi));
        smoke = clampf((c2 - 0.18f) * 10.0f, 0.0f, 1.0f);
    }
    // 10., 11. wheel speeds stay 0; skids
    if (racing && !pathEnd) {
        // One counter, kept in entry 0 and copied to all four wheels, rises by 1 per call under
        // braking at pace and falls by 1 otherwise.
        int32_t skid = p.skid[0] + ((p.brake > 0.3f && pace > 0.8f) ? 1 : -1);
        skid = std::clamp(skid, 0, 255);
        for (int32_t& s : p.skid)
            s = skid;
    }
    if (cs != nullptr) {
        for (int i = 0; i < cCarState::kTIRES; ++i) {
            cs->skidSmoke[i] = smoke;
            cs->skidDust[i] = smoke;
        }
    }
}

void cNetTolvaCarReceiver::execOtherCar()
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    cCourseCollision* collision = course != nullptr ? course->getCollision() : nullptr;
    const float* g = geometry;
    // Heading 0 faces -z, so wheels 0 and 1 are the front pair and 2 and 3 the rear. The corners
    // below use the same order.
    const float wheels[4][3] = {{-g[0], 0, -g[2]}, {g[0], 0, -g[2]}, {-g[0], 0, g[3]}, {g[0], 0, g[3]}};
    const float corners[4][3] = {{-g[4], -(g[8] + g[10]), -g[6]},
                                 {g[4], -(g[8] + g[10]), -g[6]},
                                 {-g[5], -(g[9] + g[10]), g[7]},
                                 {g[5], -(g[9] + g[10]), g[7]}};
    // Wheels and corners are all measured from this one copy, before the height and the wall push
    // change the position.
    const float P[3] = {p.pos[0], p.pos[1], p.pos[2]};
    float road[4];
    bool offRoad = false;
    // 1. wheels on the road
    for (int i = 0; i < 4; ++i) {
        float W[3];
        rotateBody(wheels[i], p.yaw, p.pitch, p.roll, W);
        for (int k = 0; k < 3; ++k)
            W[k] += P[k];
        std::memcpy(_afWheelPos[i], W, sizeof W);
        float distance = 0.0f;
        uint8_t surface = 0;
        if (cs != nullptr && collision != nullptr) {
            cCrsColliResult& r = cs->colliResult[cCarState::kCOLLI_TIRE + i];
            // Read before check overwrites the result. When the new hit carries bit 0x8000, the
            // bit step 3 asks of a wall, the previous distance is used in place of the wall's.
            const float kept = r.bHit ? r.fDistance : 0.0f;
            collision->check(&r, _sSerial::_sVector3d(W[0], W[1], W[2]));
            if (r.bHit) {
                surface = uint8_t(r.ulAttribute & 0xFF);
                distance = (r.ulAttribute & 0x8000u) != 0 ? kept : r.fDistance;
            }
        }
        if (!std::isfinite(distance))
            distance = 0.0f;
        p.wheelSurface[i] = surface;
        // A wheel without a hit has surface 0 and so counts as off the road too; one such wheel is
        // enough to snap the car.
        if ((surface & 0xF0) == 0)
            offRoad = true;
        road[i] = W[1] - distance;
    }
    // 3. body corners against the walls
    float push[2] = {0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        float C[3];
        rotateBody(corners[i], p.yaw, p.pitch, p.roll, C);
        for (int k = 0; k < 3; ++k)
            C[k] += P[k];
        if (cs == nullptr || collision == nullptr)
            continue;
        cCrsColliResult& r = cs->colliResult[cCarState::kCOLLI_CORNER + i];
        // cs->position still holds the pose of the last tick here, since tick writes the new one
        // only after this method returns.
        const bool valid = collision->checkWall(&r, _sSerial::_sVector3d(C[0], C[1], C[2]), cs->position);
        if (valid && r.bHit && (r.ulAttribute & 0x8000u) != 0 && r.fDistance > 0.0f &&
            std::isfinite(r.fDistance)) {
            push[0] += r.vNormal.x * r.fDistance;
            push[1] += r.vNormal.z * r.fDistance;
        }
    }
    // 4. motion change
    float a[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = _afVelocity[k] - _afPrevVelocity[k];
        _afPrevVelocity[k] = _afVelocity[k];
    }
    // 5. suspension
    const float T = cTolvaCar::kSUSPENSION_TRAVEL;
    float h[4];
    for (int i = 0; i < 4; ++i) {
        const float o[3] = {_afWheelPos[i][0] - P[0], _afWheelPos[i][1] - P[1], _afWheelPos[i][2] - P[2]};
        // The load is the change of motion projected on the wheel's offset from the body, so
        // wheels on the side the change points to get a positive load and the opposite ones a
        // negative load.
        const float load = clampf((a[0] * o[0] + a[1] * o[1] + a[2] * o[2]) * 3.0f, -0.1f, 0.1f);
        const float force = (load - p.susStroke[i]) * 0.7f;
        // The stroke is pulled toward the load as a damped spring; the speed limit lets it move at
        // most 0.002 per call, so a jump in position cannot throw the body.
        p.strokeSpeed[i] = clampf(p.strokeSpeed[i] + force, -0.002f, 0.002f);
        p.susStroke[i] += p.strokeSpeed[i];
        p.strokeSpeed[i] *= 0.92f;
        p.susStroke[i] = i < 2 ? clampf(p.susStroke[i], -0.3f * T, T)
                               : clampf(p.susStroke[i], -0.2f * T, 0.2f * T);
        p.susDeflection[i] = p.susStroke[i] / T;
        h[i] = road[i] + p.susStroke[i];
    }
    // 6. height, pitch and roll from the wheels (no flight)
    const float height = (h[0] + h[1] + h[2] + h[3]) * 0.25f + (g[8] + g[9]) * 0.25f;
    const float axles = g[2] + g[3];
    const float track = g[0] + g[0];
    // Rear minus front, so a higher rear gives a positive pitch: 0.26 over the fallback wheelbase
    // of 2.6 is asin(0.1), about 0.1 rad. The 0.99 bound keeps asin within its domain.
    const float rise = ((h[2] + h[3]) - (h[0] + h[1])) * 0.5f;
    const float lean = ((h[0] + h[2]) - (h[1] + h[3])) * 0.5f;
    float pitch = axles > 0.0f ? std::asin(clampf(rise / axles, -0.99f, 0.99f)) : 0.0f;
    float roll = track > 0.0f ? std::asin(clampf(lean / track, -0.99f, 0.99f)) : 0.0f;
    pitch = std::min(pitch, 0.28f);
    roll = std::min(roll, 0.07f);
    // All three are taken or none, so one bad value leaves the previous pose whole.
    if (std::isfinite(height) && std::isfinite(pitch) && std::isfinite(roll)) {
        p.pos[1] = height;
        p.pitch = pitch;
        p.roll = roll;
    }
    if (cs != nullptr) {
        for (int i = 0; i < 4; ++i)
            cs->susStroke[i] = clampf(p.susDeflection[i], -1.0f, 1.0f);
    }
    // After the pose: a hard wall or a wheel off the road snaps the car to the reported point.
    snap = false;
    // The pushes of the four corners add up, so two corners at 0.3 on the same wall make 0.6 and
    // snap the car, while one alone only moves it out of the wall.
    if (std::fabs(push[0]) > 0.5f || std::fabs(push[1]) > 0.5f) {
        snap = true;
    } else if (racing) {
        p.pos[0] += push[0];
        p.pos[2] += push[1];
    }
    if (offRoad)
        snap = true;
}
