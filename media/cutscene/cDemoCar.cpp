#include "media/cutscene/cDemoCar.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

_sVector3d carApply(const _sMatrix34& m, const _sVector3d& v)
{
    return _sVector3d(m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z + m.m[0][3],
                      m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z + m.m[1][3],
                      m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z + m.m[2][3]);
}

float carDot(const _sVector3d& a, const _sVector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

_sVector3d carScaled(const _sVector3d& v, float s)
{
    return _sVector3d(v.x * s, v.y * s, v.z * s);
}

_sVector3d carSub(const _sVector3d& a, const _sVector3d& b)
{
    return _sVector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

} // namespace

const char* const cDemoCarModel::carNameDefTbl[kCAR_NAMES] = {
#define DEMO_CAR(name) name,
#include "media/cutscene/DemoNames.def"
    "PLAYER_CAR",
    "RIVAL_CAR",
};

cDemoCarModel::cDemoCarModel()
{
    state.init();
}

int32_t cDemoCarModel::getCarId(const char* name)
{
    if (name == nullptr)
        return kRIVAL_CAR;
    for (int32_t i = 0; i < kCAR_NAMES; ++i) {
        if (std::strcmp(carNameDefTbl[i], name) == 0)
            return i;
    }
    return kRIVAL_CAR;
}

void cDemoCarModel::initialize(int32_t id, int32_t actorIndex, const DIMENSIONS& d)
{
    carId = id;
    actor = actorIndex;
    state.init();
    state.tireMountOffset[0] = _sVector3d(d.frontHalfTrack, 0.0f, d.frontAxle);
    state.tireMountOffset[1] = _sVector3d(-d.frontHalfTrack, 0.0f, d.frontAxle);
    state.tireMountOffset[2] = _sVector3d(d.rearHalfTrack, 0.0f, -d.rearAxle);
    state.tireMountOffset[3] = _sVector3d(-d.rearHalfTrack, 0.0f, -d.rearAxle);
    state.updateMatrix();
    radius[0] = radius[1] = d.frontTyreDiameter * 0.5f;
    radius[2] = radius[3] = d.rearTyreDiameter * 0.5f;
    previousBody = _sMatrix34::unit;
    firstTick = true;
}

_sVector3d cDemoCarModel::wheelAt(const _sMatrix34& body, int i) const
{
    return carApply(body, state.tireMountOffset[i]);
}

void cDemoCarModel::calcGroundPlane(const _sMatrix34& body, float groundHeight)
{
    const _sVector3d up(body.m[0][1], body.m[1][1], body.m[2][1]);
    float x = 0.0f, z = 0.0f;
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        const _sVector3d p = carSub(wheelAt(body, i), carScaled(up, radius[i]));
        x += p.x;
        z += p.z;
    }
    ground.normal = up;
    ground.point = _sVector3d(x / 4.0f, groundHeight, z / 4.0f);
}

void cDemoCarModel::tick(const _sMatrix34& body)
{
    state.bodyMatrix = body;
    const _sVector3d down(-body.m[0][1], -body.m[1][1], -body.m[2][1]);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        const float limit = kSTROKE * radius[i];
        const _sVector3d p = wheelAt(body, i);
        const float along = carDot(ground.normal, down);
        _sVector3d offset = carScaled(down, limit);
        if (along != 0.0f) {
            const float t = carDot(ground.normal, carSub(ground.point, p)) / along;
            const _sVector3d q = _sVector3d(p.x + down.x * t, p.y + down.y * t, p.z + down.z * t);
            const _sVector3d d = carSub(carSub(q, carScaled(down, radius[i])), p);
            const float s = carDot(down, d);
            if (s > limit)
                offset = carScaled(down, limit);
            else if (s < -limit)
                offset = carScaled(down, -limit);
            else
                offset = d;
        }
        state.tireExtraOffset[i] = offset;
    }
    if (firstTick) {
        previousBody = body;
        firstTick = false;
    }
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        const _sVector3d before = wheelAt(previousBody, i);
        const _sVector3d now = wheelAt(body, i);
        const float dx = now.x - before.x, dz = now.z - before.z;
        // Wheels only ever roll forwards: reversing turns them forwards too.
        if (radius[i] > 0.0f)
            state.tireSpin[i] += std::sqrt(dx * dx + dz * dz) / radius[i];
    }
    previousBody = body;
    state.updateTireMatrixSimple();
}

void cDemoCarModel::tick(const _sMatrix34& body, bool lamps, bool brake)
{
    tick(body);
    if (lamps)
        state.flags |= cCarState::kFLAG_HEADLAMP;
    else
        state.flags &= ~cCarState::kFLAG_HEADLAMP;
    state.brake = brake ? 1.0f : 0.0f;
}

void cDemoCar::assignActors(const int32_t* ids, int32_t count, int32_t player, int32_t* actors)
{
    const int32_t other = 1 - player;
    actors[0] = 0;
    actors[1] = 1;
    for (int32_t i = 0; i < count && i < cDemoCarResource::kMAX_CARS; ++i) {
        if (ids[i] == cDemoCarModel::kPLAYER_CAR) {
            actors[i] = player;
            actors[(i + 1) % 2] = other;
        } else if (ids[i] == cDemoCarModel::kRIVAL_CAR) {
            actors[i] = other;
            actors[(i + 1) % 2] = player;
        }
    }
}

bool cDemoCar::createCarModel(bool loaded)
{
    frame = 0;
    flags = 0;
    iterator.resource = &track;
    if (!loaded) {
        flags = kUNLOADED;
        carCount = 0;
        return false;
    }
    carCount = track.carCount;
    int32_t ids[cDemoCarResource::kMAX_CARS] = {cDemoCarModel::kRIVAL_CAR,
                                                cDemoCarModel::kRIVAL_CAR};
    for (int32_t i = 0; i < carCount; ++i)
        ids[i] = cDemoCarModel::getCarId(track.getCarName(i));
    int32_t actors[cDemoCarResource::kMAX_CARS];
    assignActors(ids, carCount, playerActor, actors);
    iterator.setFrame(0);
    for (int32_t i = 0; i < carCount; ++i) {
        cars[i].initialize(ids[i], actors[i], dimensions[i]);
        _sSerial::_sMatrix34 body;
        iterator.createMatrix(body);
        cars[i].calcGroundPlane(body, groundHeight);
        iterator.step();
    }
    iterator.setFrame(0);
    return true;
}

bool cDemoCar::loadAnimation(const uint8_t* bytes, size_t length)
{
    unloadAnimation();
    return createCarModel(track.initialize(bytes, length));
}

bool cDemoCar::loadAnimation(const char* file)
{
    unloadAnimation();
    return createCarModel(track.initialize(file));
}

void cDemoCar::plainTick()
{
    for (int32_t i = 0; i < carCount; ++i) {
        _sSerial::_sMatrix34 body;
        iterator.createMatrix(body);
        const uint32_t record = iterator.getLampFlags();
        const bool lamps =
            (track.getCarFlags(i) & 1) != 0 ? (record & 1) != 0 : night;
        cars[i].tick(body, lamps, (record & 2) != 0);
        iterator.step();
    }
    if (frame < track.frameCount - 1) {
        ++frame;
    } else {
        frame = track.frameCount - 1;
        flags |= kENDED;
    }
}

int32_t cDemoCar::tick(int32_t f)
{
    if ((flags & kUNLOADED) != 0)
        return 0;
    // frame is the one a plain tick shows next: anything else is a seek.
    if (f != frame) {
        frame = std::min(std::max(f, 0), track.frameCount - 1);
        if (f >= track.frameCount)
            flags |= kENDED;
        iterator.setFrame(frame);
    }
    const int32_t shown = frame;
    plainTick();
    return shown;
}

void cDemoCar::unloadAnimation()
{
    if ((flags & kUNLOADED) != 0)
        return;
    track.terminate();
    carCount = 0;
    flags = kUNLOADED;
}
