/*
 * Joins one race participant together: the driver, the car program, the car's states and the drawn
 * model. Setting up puts the car at its start position, publishes a reference to its current
 * state, makes the model and then hands the program what it needs, including an engine sound kind
 * read from the model. On each tick the state goes into a ring of past states before the program
 * runs; the update then refreshes the matrix, the model and the place on the centre path. Model
 * work goes through hooks that may be null, and the race reaches actors through a second hook
 * table filled here.
 */
#include "car/cActor.h"

#include <cmath>
#include <cstdlib>

#include "app/cPathUtil.h"
#include "car/cCarProgram.h"
#include "car/sActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "player/cCharacter.h"
#include "player/database/cCarDB.h"
#include "race/base/cRace.h"

// Starts with null entries, so an actor whose hooks were not filled runs without a model.
sActorHooks g_actorHooks = {};

using _sSerial::_sVector3d;

namespace {

constexpr int kACTOR_GEOMETRY_VALUES = 14;
// Geometry values: 0 half track (both axles), 2 and 3 axle distances, 4 and 5 front and rear
// body half widths, 6 and 7 front and rear body lengths, 8 and 9 tyre radii.
constexpr int kACTOR_GEO_HALF_TRACK = 0;
constexpr int kACTOR_GEO_FRONT_AXLE = 2;
// Stored as a positive distance behind the centre: the wheelbase is the front and rear values
// added, and the mounts negate this one.
constexpr int kACTOR_GEO_REAR_AXLE = 3;
constexpr int kACTOR_GEO_BODY_SIZE = 4;
constexpr int kACTOR_GEO_FRONT_RADIUS = 8;
constexpr int kACTOR_GEO_REAR_RADIUS = 9;

// Course code fields read for the model's lighting.
constexpr unsigned kACTOR_TIME_OF_DAY_SHIFT = 20;
// Both code fields are four bits wide: 0x01100000 reads as time of day 1 and weather 1.
constexpr unsigned kACTOR_WEATHER_SHIFT = 24;
constexpr unsigned long kACTOR_NIGHT = 1;
constexpr unsigned long kACTOR_WET = 1;

// Bit 0x40 of byte 10 of the car set-up asks for engine sound kind 12.
constexpr uint8_t kACTOR_SPEC_BYTE10_SOUND = 0x40;

// Accepts a record only if its first 14 values are finite and the sums the physics needs are
// positive. The axles and the radii are tested as sums, not one by one.
bool actorUsableGeometry(const cCarData& record)
{
    const float* g = record.parameters;
    for (int i = 0; i < kACTOR_GEOMETRY_VALUES; ++i)
        if (!std::isfinite(g[i]))
            return false;
    // The physics divides by these: a car without track, wheelbase or wheels cannot be driven.
    return g[kACTOR_GEO_HALF_TRACK] > 0.0f && g[kACTOR_GEO_FRONT_AXLE] + g[kACTOR_GEO_REAR_AXLE] > 0.0f &&
           g[kACTOR_GEO_FRONT_RADIUS] + g[kACTOR_GEO_REAR_RADIUS] > 0.0f;
}

// A carFlag of 0x00400000 gives 0x40, the bit that mufflerSoundKind looks for.
uint8_t actorSpecByte10(const cCarSpec& spec)
{
    // carFlag sits at byte 8, little-endian as stored: byte 10 is its bits 16 to 23.
    return uint8_t(spec.carFlag >> 16);
}

// Hooks the race calls its participants through.
void raceSetCourse(cActor* actor, cCourse* course)
{
    actor->course = course;
}
void raceInit(cActor* actor, long slot, long raceClock)
{
    actor->init(slot, raceClock);
}
void raceInitCarProgram(cActor* actor, unsigned long raceClockMs)
{
    if (actor->carProgram != nullptr)
        actor->carProgram->init(raceClockMs);
}
cCharacter* raceGetCharacter(cActor* actor)
{
    return actor->character;
}
int32_t raceGetCondition(const cActor* actor)
{
    return actor->condition;
}
void raceDelete(cActor* actor)
{
    // The race destroys its participants through this hook, and the actor's destructor takes the
    // model and the program along.
    delete actor;
}

// A race only ever holds actors made here, so this runs whenever a race can reach one.
const bool s_raceHooksFilled = [] {
    // Runs as a side effect of initialising the constant; the constructor's mention of it keeps it
    // from counting as unused.
    g_raceActorHooks.pSetCourse = raceSetCourse;
    g_raceActorHooks.pInit = raceInit;
    g_raceActorHooks.pInitCarProgram = raceInitCarProgram;
    g_raceActorHooks.pGetCharacter = raceGetCharacter;
    g_raceActorHooks.pGetCondition = raceGetCondition;
    g_raceActorHooks.pDelete = raceDelete;
    return true;
}();

} // namespace

// The program belongs to the actor and is deleted with it; the driver is only referred to. The
// states are reset here so that they can be read before init.
cActor::cActor(cCharacter* driver, cCarProgram* program) : character(driver), carProgram(program)
{
    (void)s_raceHooksFilled;
    carState.resetColliResults();
    carState.init();
    if (carProgram != nullptr)
        carProgram->changeCondition(ACTOR_CONDITION_INITIAL);
    condition = ACTOR_CONDITION_INITIAL;
}

cActor::~cActor()
{
    // The table holds the address of this actor's pointer member, which dies with the actor.
    // Entries that belong to another actor are left alone.
    for (cCarState**& ref : g_pCarStateRef)
        if (ref == &currentCarState)
            ref = nullptr;
    if (carModel != nullptr && g_actorHooks.pDeleteModel != nullptr)
        g_actorHooks.pDeleteModel(carModel);
    carModel = nullptr;
    delete carProgram;
    carProgram = nullptr;
}

void cActor::init(long slot, long raceClock)
{
    (void)raceClock;
    // The slot indexes the car-state references and the controllers' pairing.
    if (slot < 0 || slot >= cRace::kMAX_ACTORS) {
        nuvo::Platform::printf("[cActor] start slot %ld is not 0 or 1; slot 0 used\n", slot);
        // Clamped before any use, since the slot indexes a global table further down.
        slot = 0;
    }
    startSlot = int32_t(slot);
    // The new ring is made before the old one goes, so no reader is left with a freed ring.
    std::unique_ptr<cCarState[]> ring(new cCarState[kHISTORY]);
    // Filling the whole ring lets getHistory return an initialised state even before enough ticks
    // have passed.
    for (int i = 0; i < kHISTORY; ++i) {
        ring[i].resetColliResults();
        ring[i].init();
    }
    history = std::move(ring);
    historyIndex = 0;
    // The actor starts on its own state, but readers go through this pointer and would follow it
    // elsewhere.
    currentCarState = &carState;

    long hint = 0;
    if (course != nullptr) {
        _sVector3d position = _sVector3d::zero, rotation = _sVector3d::zero;
        // The returned hint starts the centre path search near the start position.
        hint = course->getStartPosition(slot, position, rotation);
        carState.position = position;
        carState.pitch = rotation.x;
        carState.yaw = rotation.y;
        carState.roll = rotation.z;
        const cPathUtil* centre = course->getCenterPath();
        if (centre != nullptr) {
            const long point = centre->searchPoint(position, hint, 1);
            // A negative point means none was found and counts as 0. Both positions get the same
            // value, so the first update shows no jump.
            pathPosition = prevPathPosition = point < 0 ? 0.0f : float(point);
        }
    }

    // Stores the address of the pointer, not of the state, so a later change of currentCarState
    // reaches the readers without a new entry.
    g_pCarStateRef[slot] = &currentCarState;
    raceWord = -1;

    cCarSpec* spec = character != nullptr ? character->getCurrentCar() : nullptr;
    // A model made by an earlier init is kept, even if the driver's car has changed since.
    if (carModel == nullptr && spec != nullptr && g_actorHooks.pCreateModel != nullptr) {
        const unsigned long code = course != nullptr ? course->getCourseCode() : 0;
        const bool night = ((code >> kACTOR_TIME_OF_DAY_SHIFT) & 0xF) == kACTOR_NIGHT;
        const bool wet = ((code >> kACTOR_WEATHER_SHIFT) & 0xF) == kACTOR_WET;
        // Dry day 0, wet day 1, dry night 2, wet night 3; weather other than 1 counts as dry here,
        // but its full value is passed on as well.
        const long lighting = night ? (wet ? 3 : 2) : (wet ? 1 : 0);
        carModel = g_actorHooks.pCreateModel(spec, slot, character->getTeamStickerTexture(),
                                             lighting, long((code >> kACTOR_WEATHER_SHIFT) & 0xF));
    }

    // Must follow the model's creation, because the muffler text is read from the model.
    bindCarProgram(slot);
    setBodyFromRecord();

    if (g_actorHooks.pSetEnableDrawSpecularMap != nullptr)
        g_actorHooks.pSetEnableDrawSpecularMap(slot, true);
}

// Turns the muffler part's text into an engine sound kind and says through wanted whether there is
// to be an engine sound at all.
int32_t cActor::mufflerSoundKind(const char* mufflerText, uint16_t carId, uint8_t byte10,
                                 bool& wanted)
{
    wanted = true;
    long value = kMUFFLER_DEFAULT;
    if (mufflerText != nullptr) {
        // Decimal as written; text that is no number counts as 0, a value beyond 32 bits too.
        char* end = nullptr;
        const long parsed = std::strtol(mufflerText, &end, 10);
        // Digits followed by other text still count: "7abc" gives 7.
        if (end != mufflerText && parsed >= INT32_MIN && parsed <= INT32_MAX)
            value = parsed;
    }
    if (value == kMUFFLER_NO_SOUND) {
        wanted = false;
        return 0;
    }
    if (value == kMUFFLER_DEFAULT)
        return (byte10 & kACTOR_SPEC_BYTE10_SOUND) != 0 ? 12 : 0;
    // Some values mean a different kind on certain cars: 7 becomes 15 on car 0x0202, 14 on 0x0203
    // and stays 7 on the others.
    if (value == 10 && carId == 0x0401)
        return 13;
    if (value == 7 && carId == 0x0202)
        return 15;
    if (value == 7 && carId == 0x0203)
        return 14;
    return int32_t(value);
}

void cActor::bindCarProgram(long slot)
{
    if (carProgram == nullptr)
        return;
    cCarSpec* spec = character != nullptr ? character->getCurrentCar() : nullptr;
    carProgram->course = course;
    // The program gets the address of the pointer and so follows the current state wherever it
    // points.
    carProgram->carState = &currentCarState;
    carProgram->carSpec = spec;
    carProgram->slot = int32_t(slot);
    const char* text = nullptr;
    if (carModel != nullptr && g_actorHooks.pGetPartText != nullptr)
        text = g_actorHooks.pGetPartText(carModel, kMUFFLER_PART);
    bool wanted = true;
    // Without a car the empty id and a byte of 0 stand in, so the default muffler gives kind 0,
    // not 12.
    carProgram->engineSoundKind =
        spec != nullptr ? mufflerSoundKind(text, spec->carId, actorSpecByte10(*spec), wanted)
                        : mufflerSoundKind(text, cCarSpec::kEMPTY_CAR, 0, wanted);
    carProgram->engineSoundWanted = wanted;
}

// Null comes back only if there is no database or it lacks the first car; otherwise an absent or
// unusable record is replaced by the first car's.
const cCarData* cActor::findCarRecord(uint16_t carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (db == nullptr)
        return nullptr;
    const cCarData* record = db->getCar(carId);
    if (record != nullptr && actorUsableGeometry(*record))
        return record;
    const cCarData* first = db->getCar(0x0000);
    if (first == nullptr)
        return nullptr;
    // The empty slot's id names no car at all (an opponent's record whose car the garage
    // refused, say): saying the database lacks it would blame the database.
    if (carId == cCarSpec::kEMPTY_CAR)
        nuvo::Platform::printf("[cActor] no car (an empty car slot); the first car's record used\n");
    else
        nuvo::Platform::printf("[cActor] car 0x%04x %s; the first car's record used\n", carId,
                               record == nullptr ? "is not in the car database"
                                                 : "has unusable geometry");
    return first;
}

// Sets the four corners and wheel mounts around the car's centre. Order in both: front +x, front
// -x, rear +x, rear -x.
void cActor::setBodyFromRecord()
{
    const cCarSpec* spec = character != nullptr ? character->getCurrentCar() : nullptr;
    if (spec == nullptr)
        return;
    const cCarData* record = findCarRecord(spec->carId);
    if (record == nullptr) {
        nuvo::Platform::printf("[cActor] no car database: body corners and tyre mounts left 0\n");
        return;
    }
    const float* g = record->parameters;
    const float a = g[kACTOR_GEO_BODY_SIZE], b = g[kACTOR_GEO_BODY_SIZE + 1];
    const float c = g[kACTOR_GEO_BODY_SIZE + 2], d = g[kACTOR_GEO_BODY_SIZE + 3];
    carState.bodyCorner[0] = {a, 0.0f, c};
    carState.bodyCorner[1] = {-a, 0.0f, c};
    carState.bodyCorner[2] = {b, 0.0f, -d};
    carState.bodyCorner[3] = {-b, 0.0f, -d};
    // Both axles use the front half track.
    const float t = g[kACTOR_GEO_HALF_TRACK];
    carState.tireMountOffset[0] = {t, 0.0f, g[kACTOR_GEO_FRONT_AXLE]};
    carState.tireMountOffset[1] = {-t, 0.0f, g[kACTOR_GEO_FRONT_AXLE]};
    // With axle distances 1.2 and 1.3 the mounts sit at z 1.2 and -1.3, a wheelbase of 2.5.
    carState.tireMountOffset[2] = {t, 0.0f, -g[kACTOR_GEO_REAR_AXLE]};
    carState.tireMountOffset[3] = {-t, 0.0f, -g[kACTOR_GEO_REAR_AXLE]};
}

void cActor::tick(unsigned long clockMs)
{
    // The state is stored before the program changes it, so the newest entry is the state at the
    // start of this tick. An inactive actor still records.
    historyIndex = historyIndex >= kHISTORY - 1 ? 0 : historyIndex + 1;
    if (history != nullptr && currentCarState != nullptr)
        history[historyIndex] = *currentCarState;
    if (condition != ACTOR_CONDITION_INACTIVE && carProgram != nullptr)
        carProgram->tick(clockMs);
}

void cActor::update()
{
    cCarState* state = carProgram != nullptr ? carProgram->getCarState() : currentCarState;
    if (state != nullptr)
        state->updateMatrix();
    if (carProgram != nullptr) {
        carProgram->customUpdate();
        // Cleared after customUpdate, which can therefore still read the flags.
        carProgram->eventFlags = 0;
    }
    if (carModel != nullptr && g_actorHooks.pUpdateModel != nullptr && currentCarState != nullptr)
        g_actorHooks.pUpdateModel(carModel, currentCarState);

    // Saved before the search, so the two values span one update; the old position also serves as
    // the search hint.
    prevPathPosition = pathPosition;
    const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
    if (centre == nullptr || currentCarState == nullptr)
        return;
    // A non-finite position would become the search's hint; the search starts at 0 then.
    const long hint = std::isfinite(prevPathPosition) ? long(prevPathPosition) : 0;
    const float found = centre->searchPointEx(currentCarState->position, hint, 1);
    // A failed search keeps the last position.
    if (std::isfinite(found))
        pathPosition = found;
}

void cActor::draw()
{
    if (condition == ACTOR_CONDITION_INITIAL || condition == ACTOR_CONDITION_INACTIVE)
        return;
    if (carModel != nullptr) {
        // Hiding the model does not stop its specular object from being drawn.
        if (modelHidden == 0 && g_actorHooks.pDrawModel != nullptr)
            g_actorHooks.pDrawModel(carModel);
        if (g_actorHooks.pDrawSpecularObject != nullptr)
            g_actorHooks.pDrawSpecularObject(carModel);
    }
    if (carProgram != nullptr)
        carProgram->customDraw();
}

void cActor::setCondition(ACTOR_CONDITION cond, long value)
{
    // The program is told first, then the handler for the new condition runs. The member changes
    // last, so a handler still sees the old condition in it.
    if (carProgram != nullptr)
        carProgram->changeCondition(cond);
    switch (cond) {
    case ACTOR_CONDITION_STANDING:
        onStanding(value);
        break;
    case ACTOR_CONDITION_GOAL:
        onGoal(value);
        break;
    case ACTOR_CONDITION_ABORT:
        onAbort(value);
        break;
    default:
        break;
    }
    condition = cond;
}

void cActor::exit()
{
    if (carModel != nullptr && g_actorHooks.pForceHeadLightOff != nullptr)
        g_actorHooks.pForceHeadLightOff(carModel);
    if (currentCarState != nullptr)
        currentCarState->flags &= ~cCarState::kFLAG_POPUP_MOVING;
    if (carProgram != nullptr)
        carProgram->exit();
}

// Gives the state stored a number of ticks ago, 0 being the newest. The pointer holds until the
// next init replaces the ring, but its contents are overwritten as ticks go round.
const cCarState* cActor::getHistory(int ago) const
{
    if (history == nullptr || ago < 0 || ago >= kHISTORY)
        return nullptr;
    // Adding kHISTORY keeps the operand from going negative: index 0 and one tick ago gives the
    // last entry.
    return &history[(historyIndex - ago + kHISTORY) % kHISTORY];
}
