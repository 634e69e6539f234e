#pragma once
// The car track of a cut: up to two cars following recorded transforms. Each car fills a car
// state itself every frame in place of a car controller: body matrix, the wheels settled on the
// ground plane by a suspension of at most a fifth of the tyre radius, tyres spun forwards by the
// distance they travel, head lamps (the track's, or on at night) and brake lamps. A car named
// "PLAYER_CAR" or "RIVAL_CAR" is the race's own actor, whose car model stays the race's; the
// others are the story's fixed cars, built, posed and drawn here and deleted on unload.
#include <cstdint>

#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sMatrix34.h"
#include "media/cutscene/cDemoResource.h"

class cCarData;
class cCarModel;

class cDemoCarModel
{
public:
    static constexpr int32_t kFIXED_CARS = 29;
    static constexpr int32_t kPLAYER_CAR = 29;
    static constexpr int32_t kRIVAL_CAR = 30;
    static constexpr int32_t kCAR_NAMES = 31;
    static constexpr float kSTROKE = 0.2f; // of the tyre radius
    static const char* const carNameDefTbl[kCAR_NAMES];
    // Every fixed car is shown as this car in this colour (a Shift-JIS name, as the car
    // database keeps its texts); a colour the car does not list leaves the set-up's own.
    static constexpr const char* kFIXED_CAR_CODE = "GZR32";
    // "ブラックパールメタリック"
    static constexpr const char* kFIXED_CAR_COLOUR =
        "\x83\x75\x83\x89\x83\x62\x83\x4E\x83\x70\x81\x5B"
        "\x83\x8B\x83\x81\x83\x5E\x83\x8A\x83\x62\x83\x4E";
    // The scene managers a fixed car is drawn in: the pass after the post effect on wet courses,
    // else the main 3D pass.
    static constexpr unsigned long kSCENE_MANAGER_WET = 6;
    static constexpr unsigned long kSCENE_MANAGER_FRAME = 12;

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

    // Built here (a fixed car) and deleted by terminate, or null.
    bool ownsModel = false;
    cCarModel* model = nullptr;
    // The set-up the owned model reads for its whole life.
    cCarSpec spec{};
    cCarState state;
    int32_t carId = kRIVAL_CAR;
    int32_t actor = 0;
    PLANE ground = {{0, 0, 0}, {0, 1, 0}};
    float radius[cCarState::kTIRES] = {};
    _sSerial::_sMatrix34 previousBody = _sSerial::_sMatrix34::unit;
    bool firstTick = true;

    cDemoCarModel();
    ~cDemoCarModel();
    cDemoCarModel(const cDemoCarModel&) = delete;
    cDemoCarModel& operator=(const cDemoCarModel&) = delete;
    // The car of the id on the actor's place (ids 29, 30) with the given measures: wheel places
    // in body space (z forward), tyre radii, a fresh spin history.
    void initialize(int32_t id, int32_t actorIndex, const DIMENSIONS& dims);
    // A fixed car of the given id built new (index: its specular-map slot), drawn in the wet or
    // dry scene manager, with the measures of its car database entry; false (no model, the
    // measures left as they are) without a car database or a car to show.
    bool createNormalCar(int32_t id, int32_t index, bool wet);
    // The car database entry a fixed car is shown as: kFIXED_CAR_CODE; when the database lacks
    // it, the first car of the maker the fixed car's own model code names (the first field of
    // its name: a maker prefix it starts with, or a car of that maker), else the first car.
    // cCarDB::kNO_CAR without a database or a car.
    static uint16_t fixedCarId(int32_t id);
    // The car database's measures of a car.
    static DIMENSIONS dimensionsOf(const cCarData& car);
    // The owned model's per-frame pose from the car state, and its drawing.
    void update();
    void draw();
    // Deletes an owned model; forgets the model either way.
    void terminate();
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
    // The race's player actor (0 or 1) and the course's night, weather and ground height.
    int32_t playerActor = 0;
    bool night = false;
    bool wet = false;
    float groundHeight = 0.0f;

    bool loadAnimation(const uint8_t* bytes, size_t length);
    bool loadAnimation(const char* file);
    // Shows the frame (seeking unless it follows the last one); the frame shown, 0 unloaded.
    int32_t tick(int32_t f);
    // Releases the track and the car models.
    void unloadAnimation();
    // The fixed cars' own models, posed from their car states and drawn; nothing when unloaded.
    void update();
    void draw();
    // Deletes the car models, keeping the track; unloaded from then on.
    void destroyCarModel();

    // The actor of each of the track's cars: the player's for "PLAYER_CAR", the other for
    // "RIVAL_CAR", each also placing the other car; a later car overrides an earlier one.
    static void assignActors(const int32_t* ids, int32_t count, int32_t player, int32_t* actors);

private:
    bool createCarModel(bool loaded);
    void plainTick();
};
