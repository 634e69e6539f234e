#pragma once
// The car track of a cut: up to two cars following recorded transforms. Each car fills a car
// state itself every frame in place of a car controller: body matrix, the wheels settled on the
// ground plane by a suspension of at most a fifth of the tyre radius, tyres spun forwards by the
// distance they travel, head lamps (the track's, or on at night) and brake lamps. A car named
// "PLAYER_CAR" or "RIVAL_CAR" is the race's own actor; the others are the story's fixed cars.
#include <cstdint>

#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sMatrix34.h"
#include "media/cutscene/cDemoResource.h"

class cDemoCarModel
{
public:
    static constexpr int32_t kFIXED_CARS = 29;
    static constexpr int32_t kPLAYER_CAR = 29;
    static constexpr int32_t kRIVAL_CAR = 30;
    static constexpr int32_t kCAR_NAMES = 31;
    static constexpr float kSTROKE = 0.2f; // of the tyre radius
    static const char* const carNameDefTbl[kCAR_NAMES];

    // The car database's measures of a car.
    struct DIMENSIONS
    {
        float frontHalfTrack, rearHalfTrack;
        float frontAxle, rearAxle;
        float frontTyreDiameter, rearTyreDiameter;
    };
    struct PLANE
    {
        _sSerial::_sVector3d point;
        _sSerial::_sVector3d normal;
    };

    cCarState state;
    int32_t carId = kRIVAL_CAR;
    int32_t actor = 0;
    PLANE ground = {{0, 0, 0}, {0, 1, 0}};
    float radius[cCarState::kTIRES] = {};
    _sSerial::_sMatrix34 previousBody = _sSerial::_sMatrix34::unit;
    bool firstTick = true;

    cDemoCarModel();
    // The car of the id on the actor's place (ids 29, 30) with the given measures: wheel places
    // in body space (z forward), tyre radii, a fresh spin history.
    void initialize(int32_t id, int32_t actorIndex, const DIMENSIONS& dims);
    void tick(const _sSerial::_sMatrix34& body, bool lamps, bool brake);
    void tick(const _sSerial::_sMatrix34& body);
    void calcGroundPlane(const _sSerial::_sMatrix34& body, float groundHeight);
    // Exact name (case counts); a name not in the table is the rival's car.
    static int32_t getCarId(const char* name);
    // World place of wheel i under body.
    _sSerial::_sVector3d wheelAt(const _sSerial::_sMatrix34& body, int i) const;
};

class cDemoCar
{
public:
    static constexpr uint32_t kENDED = 1;
    static constexpr uint32_t kUNLOADED = 2;

    cDemoCarResource track;
    cDemoCarIterator iterator;
    int32_t frame = 0;
    uint32_t flags = kUNLOADED;
    cDemoCarModel cars[cDemoCarResource::kMAX_CARS];
    int32_t carCount = 0;

    // Measures of each car, set before loading (the car database's entry of the car shown).
    cDemoCarModel::DIMENSIONS dimensions[cDemoCarResource::kMAX_CARS] = {};
    // The race's player actor (0 or 1) and the course's night and ground height.
    int32_t playerActor = 0;
    bool night = false;
    float groundHeight = 0.0f;

    bool loadAnimation(const uint8_t* bytes, size_t length);
    bool loadAnimation(const char* file);
    // Shows the frame (seeking unless it follows the last one); the frame shown, 0 unloaded.
    int32_t tick(int32_t f);
    void unloadAnimation();

    // The actor of each of the track's cars: the player's for "PLAYER_CAR", the other for
    // "RIVAL_CAR", each also placing the other car; a later car overrides an earlier one.
    static void assignActors(const int32_t* ids, int32_t count, int32_t player, int32_t* actors);

private:
    bool createCarModel(bool loaded);
    void plainTick();
};
