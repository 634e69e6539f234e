#include "race/base/cRace.h"

#include "app/base/cTimer.h"
#include "player/cCharacter.h"

cCarState** g_pCarStateRef[2] = {nullptr, nullptr};
sRaceActorHooks g_raceActorHooks = {};

namespace {

// Differences of the 32-bit clock words wrap; take them unsigned.
int32_t raceClockSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

} // namespace

cRace::cRace(long id) : _nRaceID(int32_t(id)) {}

cRace::~cRace()
{
    for (cActor*& actor : _apActor) {
        if (actor != nullptr && g_raceActorHooks.pDelete != nullptr)
            g_raceActorHooks.pDelete(actor);
        actor = nullptr;
    }
    delete _pCourse;
    _pCourse = nullptr;
}

void cRace::init(cTextureCombiner* combiner)
{
    g_pCarStateRef[0] = g_pCarStateRef[1] = nullptr;
    _nTimeOffset = kINITIAL_TIME_OFFSET;
    _nActorCount = 0;
    _fCarDistance = 0.0f;
    _nRestartCounter = 0;
    _nPlayerIndex = 0;
    _bNetworkBattle = false;
    _nCameraPathPoint = 0;
    _nCameraPathDirection = 1;
    _nStartTime = 0;
    _apActor[0] = _apActor[1] = nullptr;
    for (cCourseProgress& progress : _aProgress) {
        // The values before the lap shot; the lap shot keeps its own state.
        progress.ulRaceWord = 0;
        progress.nLap = 0;
        progress.fRaceRatio = 0.0f;
        progress.fSectionRatio = 0.0f;
        progress.fPrevSectionRatio = 0.0f;
        progress.nCheckpoint = 0;
        progress.fPathPos = 0.0f;
        progress.fPrevPathPos = 0.0f;
        progress.fDistanceToGo = 0.0f;
        progress.fTripDistance = 0.0f;
    }
    _pTextureCombiner = combiner;
}

long cRace::addActor(long slot, cActor* actor)
{
    ++_nActorCount;
    if (_nActorCount > kMAX_ACTORS) {
        _nActorCount = kMAX_ACTORS;
        return -1;
    }
    // A slot outside the two would index past the tables the controllers read.
    if (slot < 0 || slot >= kMAX_ACTORS || actor == nullptr || _apActor[slot] != nullptr) {
        --_nActorCount;
        return -1;
    }
    if (g_raceActorHooks.pSetCourse != nullptr)
        g_raceActorHooks.pSetCourse(actor, _pCourse);
    if (g_raceActorHooks.pInit != nullptr)
        g_raceActorHooks.pInit(actor, slot, getActorClock());
    _apActor[slot] = actor;
    return slot;
}

void cRace::initCarProgram()
{
    if (g_raceActorHooks.pInitCarProgram == nullptr)
        return;
    for (cActor* actor : _apActor)
        if (actor != nullptr)
            g_raceActorHooks.pInitCarProgram(actor, uint32_t(getActorClock()));
}

int32_t cRace::getRivalCharaID() const
{
    if (_nActorCount != 2 || g_raceActorHooks.pGetCharacter == nullptr)
        return -1;
    const int other = _nPlayerIndex == 0 ? 1 : 0;
    if (_apActor[other] == nullptr)
        return -1;
    cCharacter* character = g_raceActorHooks.pGetCharacter(_apActor[other]);
    if (character == nullptr)
        return -1;
    const uint32_t id = character->getCharaID();
    return (id >> 24) == 0xFFu ? int32_t(id) : -1;
}

void cRace::createCourse(unsigned long code, bool async)
{
    if (_pCourse == nullptr)
        _pCourse = new cCourse();
    _pCourse->create(code, async);
    _nCameraPathPoint = 0;
    _nCameraPathDirection = (code >> cCourse::kDIRECTION_SHIFT) != 0 ? -1 : 1;
}

void cRace::setClock(int32_t startTime, int32_t timeOffset)
{
    _nStartTime = startTime;
    _nTimeOffset = timeOffset;
}

int32_t cRace::getActorClock() const
{
    return raceClockSub(cTimer::now(), _nStartTime);
}

int32_t cRace::getRaceTime() const
{
    return raceClockSub(getActorClock(), _nTimeOffset);
}

int32_t cRace::conditionOf(const cActor* actor)
{
    return g_raceActorHooks.pGetCondition != nullptr ? g_raceActorHooks.pGetCondition(actor) : 0;
}

void cRace::updateDifference()
{
    if (_nActorCount != 2 || _apActor[0] == nullptr || _apActor[1] == nullptr) {
        _fCarDistance = 0.0f;
        return;
    }
    for (const cActor* actor : _apActor) {
        const int32_t condition = conditionOf(actor);
        if (condition == kCONDITION_GOAL || condition == kCONDITION_ABORT)
            return;
    }
    const int player = _nPlayerIndex == 1 ? 1 : 0;
    _fCarDistance = _aProgress[player].fTripDistance - _aProgress[1 - player].fTripDistance;
}
