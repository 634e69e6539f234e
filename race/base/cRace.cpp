/*
 * Holds a race's actors, course, clock and progress, and leaves the frame and car behaviour to two
 * global hook tables. The passes forward to the frame hooks and do nothing while a hook is unset.
 * init resets the state before actors are added, since it empties the slots. A course should be in
 * place before addActor, which hands the current one to each new actor. The destructor runs the
 * frame's clean-up first and then takes the race apart.
 */
#include "race/base/cRace.h"

#include "app/base/cTimer.h"
#include "player/cCharacter.h"

cCarState** g_pCarStateRef[2] = {nullptr, nullptr};
sRaceActorHooks g_raceActorHooks = {};
sRaceFrameHooks g_raceFrameHooks = {};

namespace {

// Differences of the 32-bit clock words wrap; take them unsigned.
int32_t raceClockSub(int32_t a, int32_t b)
{
    // For example, 0x80000008 - 0x7FFFFFF8 gives 16, where a signed subtraction would overflow.
    return int32_t(uint32_t(a) - uint32_t(b));
}

} // namespace

cRace::cRace(long id) : _nRaceID(int32_t(id))
{
    _effectTasks.initialize();
}

// The order matters: the frame's hook still sees the actors and the course, and the actors go
// before the course they were given.
cRace::~cRace()
{
    if (g_raceFrameHooks.pDestroy != nullptr)
        g_raceFrameHooks.pDestroy(this);
    for (cActor*& actor : _apActor) {
        if (actor != nullptr && g_raceActorHooks.pDelete != nullptr)
            g_raceActorHooks.pDelete(actor);
        actor = nullptr;
    }
    delete _pCourse;
    _pCourse = nullptr;
    // Tasks the frame left behind go without their hooks.
    _effectTasks.terminate();
}

void cRace::tick()
{
    if (g_raceFrameHooks.pTick != nullptr)
        g_raceFrameHooks.pTick(this);
}

void cRace::update()
{
    if (g_raceFrameHooks.pUpdate != nullptr)
        g_raceFrameHooks.pUpdate(this);
}

void cRace::draw()
{
    if (g_raceFrameHooks.pDraw != nullptr)
        g_raceFrameHooks.pDraw(this);
}

void cRace::drawVelo2D()
{
    if (g_raceFrameHooks.pDrawVelo2D != nullptr)
        g_raceFrameHooks.pDrawVelo2D(this);
}

// Clears the actor slots and live-cast pointers without freeing what they point to, so the race
// must hold none when this is called. The course is left alone.
void cRace::init(cTextureCombiner* combiner)
{
    g_pCarStateRef[0] = g_pCarStateRef[1] = nullptr;
    _nTimeOffset = kINITIAL_TIME_OFFSET;
    _nActorCount = 0;
    _fCarDistance = 0.0f;
    _timeLimit.lastExtendedCheckpoint = -1;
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
    for (sActorRecord& record : _aRecord)
        record = sActorRecord{};
    _pTextureCombiner = combiner;
    // The combiner stays the caller's.
    _bOwnsTextureCombiner = false;
    _pLivePeer = nullptr;
    _pLiveSocket = nullptr;
    _nGhostFrame = 0;
    _timeLimit.alertSeconds = kALERT_SECONDS;
    // Called last, so the hook sees the reset state and its own settings are not overwritten.
    if (g_raceFrameHooks.pInit != nullptr)
        g_raceFrameHooks.pInit(this);
}

// Returns the slot, or -1 when the actor is refused; a refused actor is not stored or deleted and
// stays with the caller.
long cRace::addActor(long slot, cActor* actor)
{
    ++_nActorCount;
    // The count is raised before the test: a third actor makes it 3, which is set back to 2 and
    // refused.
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
    // Stored after the hooks, so while they run the count includes the actor but its slot is still
    // empty.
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
    // Only ids with 0xFF as the top byte count as rivals: 0xFF000012 is returned as -16777198,
    // while 0x01000012 gives -1.
    return (id >> 24) == 0xFFu ? int32_t(id) : -1;
}

void cRace::createCourse(unsigned long code, bool async)
{
    if (_pCourse == nullptr)
        _pCourse = new cCourse();
    _pCourse->create(code, async);
    _nCameraPathPoint = 0;
    // Any bit at or above the direction shift makes the camera walk the path backwards.
    _nCameraPathDirection = (code >> cCourse::kDIRECTION_SHIFT) != 0 ? -1 : 1;
}

// Ownership passes to the caller, and the destructor then finds no course to delete.
cCourse* cRace::takeCourse()
{
    cCourse* course = _pCourse;
    _pCourse = nullptr;
    return course;
}

void cRace::adoptCourse(cCourse* course)
{
    // Adopting the course already held would delete it and keep a dangling pointer.
    if (course == _pCourse)
        return;
    delete _pCourse;
    _pCourse = course;
    // A null course counts as code 0, which gives the forward direction.
    const unsigned long code = course != nullptr ? course->getCourseCode() : 0;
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
    // With now 10000, start 4000 and offset 5000, the actor clock is 6000 and the race time 1000.
    // The time is negative until the offset has passed.
    return raceClockSub(getActorClock(), _nTimeOffset);
}

int32_t cRace::conditionOf(const cActor* actor)
{
    return g_raceActorHooks.pGetCondition != nullptr ? g_raceActorHooks.pGetCondition(actor) : 0;
}

// Without two cars the distance is 0. Once either car has reached the goal or aborted, the last
// distance is kept rather than updated.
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
    // Positive when the player has travelled further: 1250 against 1200 gives 50.
    _fCarDistance = _aProgress[player].fTripDistance - _aProgress[1 - player].fTripDistance;
}
