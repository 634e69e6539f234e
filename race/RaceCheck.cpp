// The racing checks: checkpoints with interpolated crossing times, sections, the goal, time
// extensions and the time limit, and the player's figures for the HUD.
#include <cmath>
#include <cstdio>

#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "carmodel/spec/cCarSpec.h"
#include "net/cMatchInterface.h"
#include "player/cCharacter.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceContext.h"
#include "race/RaceSound.h"
#include "race/effect/cEffTimeExtended.h"
#include "race/iRaceHud.h"
#include "race/sRaceRivalHooks.h"
#include "app/cPathUtil.h"

namespace {

// A time table holds the limit and three extensions: checkpoints from index 3 grant nothing.
constexpr int32_t kTIME_TABLE_VALUES = 4;
constexpr int32_t kEXTENSION_RATE = 50;
constexpr int32_t kONLINE_OVERTIME_MS = -2000;

int32_t checkpointCount(const cRace& race)
{
    const cCourse* c = race.getCourse();
    const cCourseData* d = c != nullptr ? c->getCourseData() : nullptr;
    return d != nullptr ? d->checkpointCount : 0;
}

int32_t lapCount(const cRace& race)
{
    const cCourse* c = race.getCourse();
    const cCourseData* d = c != nullptr ? c->getCourseData() : nullptr;
    return d != nullptr && race_ctx::isCircuit(race) ? d->lapCount : 1;
}

int32_t sectionCount(const cRace& race)
{
    return (checkpointCount(race) - 1) * lapCount(race);
}

// The section a progress record is in, numbered over the whole race.
int32_t sectionOf(const cRace& race, const cCourseProgress& progress)
{
    int32_t j = progress.nCheckpoint;
    if (race_ctx::isCircuit(race))
        j += (checkpointCount(race) - 1) * progress.nLap;
    return j;
}

// The interpolated race time at which the car crossed checkpoint position cp during the last
// frame, held to the last two frame times.
int32_t crossingTime(const cRace& race, const cCourseProgress& progress, float cp)
{
    const float p = progress.fPathPos;
    const float q = progress.fPrevPathPos;
    float d;
    if (race_ctx::isCircuit(race)) {
        const cPathUtil* path = race.getCourse()->getCenterPath();
        const float L = path != nullptr ? float(path->pointCount) : 0.0f;
        d = p > q ? L - p + q : L - q + p;
    } else {
        d = std::fabs(p - q);
    }
    const int32_t t = race.getLastRaceTime();
    const int32_t tp = race.getPrevRaceTime();
    int32_t c = t;
    if (d > 0.0f) {
        const float v = float(t) - float(t - tp) * std::fabs(p - cp) / d;
        // A NaN or a value beyond 32 bits falls to the limits below.
        c = std::isfinite(v) && std::fabs(v) < 2.0e9f ? int32_t(v) : t;
    }
    const int32_t lo = tp < t ? tp : t;
    const int32_t hi = tp < t ? t : tp;
    return c < lo ? lo : (c > hi ? hi : c);
}

// Value n (0 the limit, 1..3 extensions) of a time table in ms; 0 beyond the four values.
int32_t tableValue(const int32_t* table, long n)
{
    return table != nullptr && n >= 0 && n < kTIME_TABLE_VALUES ? table[n] * 1000 : 0;
}

} // namespace

int32_t cRace::getExtendTime(long n) const
{
    if (race_ctx::sessionMode() == cGameSession::SESSION_MODE_STORY) {
        const int32_t id = getRivalCharaID();
        const cRivalData* rival = id != -1 && cRivalDB::_pInstance != nullptr
                                      ? cRivalDB::_pInstance->getById(uint32_t(id))
                                      : nullptr;
        return rival != nullptr ? tableValue(rival->timeTable, n) : 0;
    }
    const sCourseTimeSetting* table =
        cGameDB::_pInstance != nullptr
            ? cGameDB::_pInstance->getCourseTimeSetting(race_ctx::courseCode(*this))
            : nullptr;
    return table != nullptr ? tableValue(table->timeTable, n) : 0;
}

void cRace::checkSection()
{
    cCourse* course = getCourse();
    if (course == nullptr || !course->isCreated())
        return;
    const int32_t r = getRaceTime();
    const int32_t mode = race_ctx::sessionMode();
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->condition == cActor::ACTOR_CONDITION_GOAL
            || actor->condition == cActor::ACTOR_CONDITION_ABORT)
            continue;
        cCourseProgress& progress = *getProgress(slot);
        sActorRecord& record = *getActorRecord(slot);
        if (course->isCheckPointPassed(&progress)) {
            const int32_t j = sectionOf(*this, progress) - 1;
            const int32_t c = crossingTime(*this, progress, course->getCheckpoint(progress.nCheckpoint));
            // A section index past the table is not stored (course data beyond 8 sections).
            if (j >= 0 && j < kMAX_SECTIONS)
                record.sectionTime[j] = uint32_t(c - record.lastCheckpointTime);
            record.lastCheckpointTime = c;
            const bool own = slot == playerSlot();
            if (own && mode != cGameSession::SESSION_MODE_GHOST_REPLAY
                && mode != cGameSession::SESSION_MODE_DEMO
                && mode != cGameSession::SESSION_MODE_STORY_ENDING) {
                if (isRaceSoundsOn())
                    race_sound::play(race_sound::effectPlayer(0), "SE:CHECK_POINT",
                                     race_sound::effectLevel());
                iRaceHud* hud = getRaceHud();
                if (hud != nullptr && j >= 0 && j < kMAX_SECTIONS && j < sectionCount(*this) - 1)
                    hud->updateSectionTime(long(record.sectionTime[j]), j);
            }
            actor->onCheckpoint(j, c);
            if (course->isGoalPassed(&progress)) {
                actor->setCondition(cActor::ACTOR_CONDITION_GOAL, c);
                if (mode == cGameSession::SESSION_MODE_STORY && !own)
                    continue; // the story race goes on after the rival's goal
                setState(RACE_STATE_GOAL);
                setEndTime(c);
                for (int32_t k = 0; k < kMAX_ACTORS; ++k) {
                    cActor* rest = getActor(k);
                    if (rest != nullptr && k != slot && rest->condition != cActor::ACTOR_CONDITION_GOAL)
                        rest->setCondition(cActor::ACTOR_CONDITION_ABORT, c);
                }
                setAbortReason(ABORT_REASON_GOAL);
                if (own && g_raceRivalHooks.pOnPlayerGoal != nullptr)
                    g_raceRivalHooks.pOnPlayerGoal(this, c);
            } else {
                checkTimeExtension(slot, j);
                timeLimit().alertSeconds = kALERT_SECONDS;
            }
        }
        if (actor->condition != cActor::ACTOR_CONDITION_GOAL)
            record.runningSectionTime = r - record.lastCheckpointTime;
    }
}

void cRace::checkTimeExtension(long a, long j)
{
    const int32_t mode = race_ctx::sessionMode();
    switch (mode) {
    case cGameSession::SESSION_MODE_TIME_ATTACK:
        break;
    case cGameSession::SESSION_MODE_STORY:
        if (a != playerSlot())
            return;
        break;
    case cGameSession::SESSION_MODE_STORE_VERSUS:
    case cGameSession::SESSION_MODE_ONLINE_BATTLE: {
        // The leader's crossing extends the time: the first car through checkpoint j (j counts
        // the laps) leads there. Its rank is not asked: ranks are a frame old, so a car that
        // took the lead as it crossed was refused, and its rival, crossing later, was refused as
        // the second through; a close battle lost the extension and ended at the time-up.
        const cActor* actor = getActor(a);
        if (actor == nullptr || j <= timeLimit().lastExtendedCheckpoint)
            return;
        timeLimit().lastExtendedCheckpoint = int32_t(j);
        break;
    }
    default:
        return;
    }
    sTimeLimit& limit = timeLimit();
    limit.extensionRunning = true;
    limit.extensionFrames = 0;
    limit.pendingExtension = getExtendTime(j + 1);
    if (isNetworkBattle())
        std::fprintf(stderr, "[cRace] checkpoint %ld, car %ld: the time extended by %d ms at race "
                     "time %d, %d ms left\n", j, a, int(limit.pendingExtension),
                     int(getRaceTime()), int(limit.timeLeft));
    effectTasks().addTail(new cEffTimeExtended());
}

void cRace::checkTimeLeft()
{
    const int32_t mode = race_ctx::sessionMode();
    if (mode < cGameSession::SESSION_MODE_TIME_ATTACK || mode > cGameSession::SESSION_MODE_ONLINE_BATTLE)
        return;
    sTimeLimit& limit = timeLimit();
    const int32_t now = getRaceTime();
    const int32_t delta = now - getLastRaceTime();
    limit.timeLeft -= delta;
    const int32_t floor = mode == cGameSession::SESSION_MODE_ONLINE_BATTLE ? kONLINE_OVERTIME_MS : 0;
    if (limit.timeLeft <= floor) {
        limit.timeLeft = floor;
        std::fprintf(stderr, "[cRace] time up at race time %d, the last extended checkpoint %d\n",
                     int(now), int(limit.lastExtendedCheckpoint));
        setState(RACE_STATE_END);
        setAbortReason(ABORT_REASON_TIME_UP);
        setEndTime(now);
        if (isNetworkBattle())
            if (cGameSession* s = cGameSession::_pInstance)
                if (cMatchInterface* match = s->getMatchInterface())
                    match->abort();
        return;
    }
    if (limit.extensionRunning) {
        if (limit.extensionFrames++ % 8 == 0 && isRaceSoundsOn())
            race_sound::play(race_sound::effectPlayer(1), "SE:TIME_EXTEND_COUNTER",
                             race_sound::effectLevel());
        const int32_t step = kEXTENSION_RATE * delta;
        int32_t added;
        if (limit.pendingExtension - step <= 0) {
            added = limit.pendingExtension;
            limit.extensionRunning = false;
            limit.pendingExtension = 0;
        } else {
            limit.pendingExtension -= step;
            added = step;
        }
        limit.timeLeft += added;
        return;
    }
    if (limit.timeLeft < limit.alertSeconds * 1000) {
        if (isRaceSoundsOn())
            race_sound::playAlternating(*this, "SE:TIME_ALERT", race_sound::alertLevel());
        limit.alertSeconds = limit.timeLeft / 1000;
    }
}

void cRace::frameDrawVelo2D()
{
    iRaceHud* hud = getRaceHud();
    if (hud == nullptr)
        return;
    const cActor* own = race_ctx::player(*this);
    const bool racing = own != nullptr && own->condition == cActor::ACTOR_CONDITION_RACE;
    hud->setTotalTime(racing ? getRaceTime() : getEndTime());
    const int32_t left = timeLimit().timeLeft;
    hud->setTimeLeft(left < 0 ? 0 : left / 1000);
    const cCourseProgress& progress = *getProgress(playerSlot());
    const sActorRecord& record = *getActorRecord(playerSlot());
    const int32_t driving = sectionOf(*this, progress);
    for (int32_t s = 0; s < 4; ++s) {
        long v = long(record.sectionTime[s]);
        if (v == 0 && s == driving)
            v = record.runningSectionTime;
        hud->setSectionTime(s, v);
    }
    hud->setAdvantage(getDifference());
    if (getActorCount() == 2)
        if (const cActor* rival = race_ctx::other(*this))
            hud->setEnableOpponentHeadLight((rival->carState.flags & cCarState::kFLAG_HEADLAMP) != 0);
    if (own != nullptr) {
        // The set-up as the car program holds it; the driver's current car without a program.
        const cCarSpec* spec = own->carProgram != nullptr && own->carProgram->carSpec != nullptr
                                   ? own->carProgram->carSpec
                                   : (own->character != nullptr ? own->character->getCurrentCar() : nullptr);
        // Bit 7 of the set-up's sixth byte: the gearbox chosen at car selection.
        const bool automatic = spec != nullptr && (spec->tuning & 0x8000) != 0;
        hud->setTacho(automatic, own->carState.tacho, own->carState.speed, own->carState.gear);
    }
}
