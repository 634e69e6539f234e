/*
 * Drives up to two cars from a recorded track. Loading resolves each car's name to an id and an
 * actor, builds models for the fixed cars, measures every car and sets its ground plane from the
 * first frame. Each tick then reads one track record per car, in car order, and turns it into
 * wheel offsets, spin and lamps in that car's state. update passes the state to the models owned
 * here and draw shows them, so tick comes before update and update before draw. The kUNLOADED flag
 * turns all three into no-ops.
 */
#include "media/cutscene/cDemoCar.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

#include "carmodel/model/cCarModel.h"
#include "player/database/cCarDB.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// Transforms a point, not a direction: the matrix's fourth column is added as the translation.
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

// The car database's measure columns: the half track (both axles), the front and rear axle
// distances and the front and rear tyre radii.
constexpr int kGEO_HALF_TRACK = 0;
constexpr int kGEO_FRONT_AXLE = 2;
constexpr int kGEO_REAR_AXLE = 3;
constexpr int kGEO_FRONT_RADIUS = 8;
constexpr int kGEO_REAR_RADIUS = 9;

bool startsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix would match any text, so it counts as no match.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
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
    spec.init();
}

cDemoCarModel::~cDemoCarModel()
{
    terminate();
}

cDemoCarModel::DIMENSIONS cDemoCarModel::dimensionsOf(const cCarData& car)
{
    // One half track serves both axles. The radii are doubled because DIMENSIONS holds diameters,
    // which initialize halves again.
    const float* g = car.parameters;
    return {g[kGEO_HALF_TRACK],  g[kGEO_HALF_TRACK],         g[kGEO_FRONT_AXLE],
            g[kGEO_REAR_AXLE],   2.0f * g[kGEO_FRONT_RADIUS], 2.0f * g[kGEO_REAR_RADIUS]};
}

uint16_t cDemoCarModel::fixedCarId(int32_t id)
{
    const cCarDB* db = cCarDB::_pInstance;
    // Ids 29 and 30 are refused as well: they stand for the race's own cars.
    if (db == nullptr || id < 0 || id >= kFIXED_CARS)
        return cCarDB::kNO_CAR;
    const uint16_t shown = db->find(kFIXED_CAR_CODE);
    if (db->getCar(shown) != nullptr)
        return shown;
    // A car set without that car (the generated data has car folders only for each maker's
    // first car and the last maker's): the first car of the story character's own maker.
    const std::string name = carNameDefTbl[id];
    // A name without an underscore is used whole, since find then returns npos.
    const std::string code = name.substr(0, name.find('_'));
    for (size_t m = 0; m < db->makers.size() && m < size_t(cCarDB::kMAX_MAKERS); ++m) {
        const sCarMaker& maker = db->makers[m];
        // A maker without cars cannot match, so the id returned below points at a car that exists.
        bool ours = !maker.cars.empty() && startsWith(code, maker.prefix);
        for (const cCarData& car : maker.cars)
            ours = ours || car.prefix == code;
        // The maker index sits in the high byte and the car index in the low one: maker 2 gives
        // 0x0200, its first car.
        if (ours)
            return uint16_t(m << 8);
    }
    return db->getCar(0x0000) != nullptr ? 0x0000 : cCarDB::kNO_CAR;
}

bool cDemoCarModel::createNormalCar(int32_t id, int32_t index, bool wet)
{
    // An earlier model has to go before spec is rewritten, because it reads that same member.
    terminate();
    const uint16_t carCode = fixedCarId(id);
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* entry = db != nullptr ? db->getCar(carCode) : nullptr;
    if (entry == nullptr)
        return false;
    if (entry->defaultSpec) {
        spec = *entry->defaultSpec;
    } else {
        spec.init();
        spec.carId = carCode;
    }
    for (size_t c = 0; c < entry->colors.size(); ++c) {
        if (entry->colors[c].name == kFIXED_CAR_COLOUR) {
            spec.bodyColor = uint16_t(c);
            break;
        }
    }
    model = new cCarModel(&spec);
    ownsModel = true;
    // Built at once from its own storage; index is also its specular-map slot.
    model->create(index, 0, true, false, false, true, nullptr, nullptr, 0, false);
    initialize(id, index, dimensionsOf(*entry));
    model->updateAttachedMaterial();
    model->setEnableDrawHumanModel(false);
    model->setEnableCombinedObject(false);
    model->setEnableDrawShadow(false);
    model->setEnableClipShadow(false);
    model->onSetSceneManager(wet ? kSCENE_MANAGER_WET : kSCENE_MANAGER_FRAME);
    model->enableDrawSpecularMap = true;
    return true;
}

void cDemoCarModel::update()
{
    if (model != nullptr)
        model->update(&state);
}

void cDemoCarModel::draw()
{
    if (model != nullptr)
        model->draw(nullptr);
}

void cDemoCarModel::terminate()
{
    if (ownsModel && model != nullptr) {
        model->destroy();
        delete model;
    }
    // Clearing the pointer and the ownership makes a second call harmless, as when the destructor
    // follows an unload.
    model = nullptr;
    ownsModel = false;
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
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear, with +x first in each. Axle distances
    // come in unsigned, so the rear one is negated here.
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
        // The tyre's contact point: the wheel's place lowered by its radius along the body's up
        // axis. initialize must already have set the offsets and radii.
        const _sVector3d p = carSub(wheelAt(body, i), carScaled(up, radius[i]));
        x += p.x;
        z += p.z;
    }
    ground.normal = up;
    // The plane takes its tilt from the body and its x and z from the mean of the four contact
    // points, but its height from the caller.
    ground.point = _sVector3d(x / 4.0f, groundHeight, z / 4.0f);
}

void cDemoCarModel::tick(const _sMatrix34& body)
{
    state.bodyMatrix = body;
    const _sVector3d down(-body.m[0][1], -body.m[1][1], -body.m[2][1]);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        // A tyre of radius 0.3 can move at most 0.06 either way along the body's down axis.
        const float limit = kSTROKE * radius[i];
        const _sVector3d p = wheelAt(body, i);
        const float along = carDot(ground.normal, down);
        // Full droop is the fallback when the body's down axis runs parallel to the ground and
        // never meets it.
        _sVector3d offset = carScaled(down, limit);
        if (along != 0.0f) {
            const float t = carDot(ground.normal, carSub(ground.point, p)) / along;
            const _sVector3d q = _sVector3d(p.x + down.x * t, p.y + down.y * t, p.z + down.z * t);
            // q is where the down axis meets the ground; backing off by the radius gives the wheel
            // centre that just touches it. On level ground with radius 0.3, a wheel place 0.35 up
            // moves down 0.05, while one 0.5 up would need 0.2 and is held at 0.06.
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
    // Without this the first tick would measure travel from the unit matrix and spin the wheels by
    // the car's distance from the origin.
    if (firstTick) {
        previousBody = body;
        firstTick = false;
    }
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        const _sVector3d before = wheelAt(previousBody, i);
        const _sVector3d now = wheelAt(body, i);
        // Travel is measured in the horizontal plane only. The spin is an angle in radians: 0.6
        // travelled on a radius of 0.3 adds 2.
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
    if (model != nullptr)
        model->setRetracLightOpeningRate(lamps ? 1.0f : 0.0f);
}

void cDemoCar::assignActors(const int32_t* ids, int32_t count, int32_t player, int32_t* actors)
{
    // Works only for a player of 0 or 1.
    const int32_t other = 1 - player;
    // Both slots are written whatever the count, so actors needs room for two. Cars matching
    // neither race name keep their own index unless the other car displaces them: with player 1
    // and a fixed car followed by the rival, the rival gets actor 0 and the fixed car actor 1.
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
        // A fixed car takes its own entry's measures; the race's cars are measured by the
        // caller, who knows the race.
        const bool fixed = ids[i] < cDemoCarModel::kFIXED_CARS;
        // A fixed car that cannot be built falls back to the caller's measures, so it still has
        // wheel places and radii for the ground plane.
        if (!fixed || !cars[i].createNormalCar(ids[i], actors[i], wet))
            cars[i].initialize(ids[i], actors[i], dimensions[i]);
        _sSerial::_sMatrix34 body;
        iterator.createMatrix(body);
        cars[i].calcGroundPlane(body, groundHeight);
        // Stepping moves to the next car's record of the same frame, so this loop must visit every
        // car in order.
        iterator.step();
    }
    // The ground planes used up frame 0's records; rewinding lets the first tick read them again.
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
        // Bit 0 of the car's flags chooses the source of the head lamps: the record's bit 0 when
        // set, the course's night when clear. With it set, a record of 2 means brake lamps on and
        // head lamps off, even at night.
        const bool lamps =
            (track.getCarFlags(i) & 1) != 0 ? (record & 1) != 0 : night;
        cars[i].tick(body, lamps, (record & 2) != 0);
        iterator.step();
    }
    // In a track of 100 frames, showing 98 moves frame on to 99; showing 99 leaves it there and
    // sets kENDED.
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
        // With 100 frames, -5 seeks to 0 and 150 to 99.
        frame = std::min(std::max(f, 0), track.frameCount - 1);
        if (f >= track.frameCount)
            flags |= kENDED;
        iterator.setFrame(frame);
    }
    // Kept because plainTick advances frame to the next one.
    const int32_t shown = frame;
    plainTick();
    return shown;
}

void cDemoCar::unloadAnimation()
{
    if ((flags & kUNLOADED) != 0)
        return;
    track.terminate();
    destroyCarModel();
    carCount = 0;
    // Assigned rather than or-ed in, so kENDED is dropped too.
    flags = kUNLOADED;
}

void cDemoCar::destroyCarModel()
{
    for (cDemoCarModel& car : cars)
        car.terminate();
    flags |= kUNLOADED;
}

void cDemoCar::update()
{
    if ((flags & kUNLOADED) != 0)
        return;
    // The race's own cars have no model here, so for them the call does nothing; draw behaves the
    // same way.
    for (int32_t i = 0; i < carCount; ++i)
        cars[i].update();
}

void cDemoCar::draw()
{
    if ((flags & kUNLOADED) != 0)
        return;
    for (int32_t i = 0; i < carCount; ++i)
        cars[i].draw();
}
