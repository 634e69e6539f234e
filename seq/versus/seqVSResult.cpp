/*
 * Shows the outcome of a finished versus race and counts its points onto the player's total, as a
 * small state machine driven by onTick. The first tick runs initialise, which takes the win,
 * points, streak and section count from the race and session and keeps them in members. Later
 * ticks run tickPoints, which redraws through showValues, waits, counts up, holds and then writes
 * the player record. onExit releases the screen and turns the win and streak flags into the exit
 * code.
 */
#include "seq/versus/seqVSResult.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "core/nuvoset/Platform.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/RaceContext.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/cVeloResult.h"

namespace {

cRace* vrRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

cPlayerData* vrRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

int32_t vrPlayerIndex()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getPlayerActorIndex() : 0;
}

// Only the low byte of the course code selects the database entry, so 0x0103 looks up course 3.
// The result can be null, and callers must check it.
const cCourseData* vrCourse(const cRace* race)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (!courses || !race)
        return nullptr;
    const uint32_t code = seqVSResult::courseCodeOf ? seqVSResult::courseCodeOf(*race) : race_ctx::courseCode(*race);
    return courses->get(int32_t(code & 0xFFu));
}

int32_t vrStreakLimit()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->_config._nStrWinLimitStorenet : 0;
}

} // namespace

const char* const seqVSResult::kEMPTY_TIME = "--'--\"---";
seqVSResult::CourseCodeOf seqVSResult::courseCodeOf = nullptr;

// onExit clears the pointer after deleting, so this releases the screen only when onExit has not
// already done so.
seqVSResult::~seqVSResult()
{
    if (screen) {
        screen->destroy();
        delete screen;
    }
}

void seqVSResult::makeName()
{
    setName("VSResult");
}

// For example 83456 ms gives minute 1, second 23 and 456 thousandths. Zero would print as a real
// time of 0'00"000, so showValues chooses kEMPTY_TIME itself.
void seqVSResult::formatTime(uint32_t ms, char* text, int32_t size)
{
    std::snprintf(text, size_t(size), "%2ld'%02ld\"%03ld", long(ms / 60000), long(ms / 1000 % 60),
                  long(ms % 1000));
}

void seqVSResult::onCreate(void*)
{
    changeState(STATE_INIT);
}

void seqVSResult::onTick(void*)
{
    switch (state) {
    case STATE_INIT: initialise(); break;
    case STATE_POINTS: tickPoints(); break;
    case STATE_END: kill(); break;
    default: break;
    }
    if (screen)
        screen->tickCar();
    ++stateCount;
}

void seqVSResult::onUpdate(void*)
{
    if (screen)
        screen->updateCar();
}

void seqVSResult::onDraw(void*)
{
    if (screen && screen->isCompletedLoadingCar())
        screen->drawCar();
}

void seqVSResult::initialise()
{
    seq_common::playMusic("SONG:RESULT01");
    const int32_t now = int32_t(cTimer::now());
    lastTick = now;
    countStart = now + kCOUNT_START_MS;

    const cRace* race = vrRace();
    const cActor* actor = race ? race->getActor(vrPlayerIndex()) : nullptr;
    // Rank 0 is first place; the abort reason goes into the win decision along with it.
    const int32_t reason = race ? int32_t(race->getAbortReason()) : 0;
    // Without the player's actor there is no win to count.
    const bool lost = !actor || actor->rank != 0;
    won = vs_rules::isWon(lost, reason);
    difference = race ? race->getDifference() : 0.0f;
    const cGameDB* rules = cGameDB::_pInstance;
    const sGameSetting* setting = rules ? rules->setting.get() : nullptr;
    points = setting ? vs_rules::racePoints(won, difference, setting->raceBonus, setting->vsWinnerBonus,
                                            setting->vsAdvantageBonusRate, setting->vsAdvantageBonusMax)
                     : vs_rules::sRacePoints{};
    pointsLeft = points.race;
    const cPlayerData* record = vrRecord();
    shownTotal = record ? record->points : 0;
    finalTotal = shownTotal + points.race;
    countDone = false;
    streakLimit = false;
    // The session's streak is advanced here, not when the points are written, so this must run
    // once per race. The limit is tested on the new count and only after a win.
    if (cGameSession* session = cGameSession::_pInstance) {
        const int32_t victories = vs_rules::nextVictories(won, session->getConsecutiveVictories());
        session->setConsecutiveVictories(victories);
        streakLimit = won && vs_rules::isStreakLimit(victories, vrStreakLimit());
    }
    // A positive abort reason takes precedence, so an aborted race shows as 2 even when won is
    // true.
    resultKind = reason > 0 ? 2 : (won ? 1 : 0);
    nuvo::Platform::printf(
        "[seqVSResult] %s, difference %.2f m: points %d + %d + %d = %d, total %lld; "
        "%d consecutive victories%s\n",
        won ? "won" : "lost", double(difference), int(points.battle), int(points.win),
        int(points.advantage), int(points.race), static_cast<long long>(finalTotal),
        cGameSession::_pInstance ? int(cGameSession::_pInstance->getConsecutiveVictories()) : 0,
        streakLimit ? ", the in-shop limit reached" : "");

    const cCourseData* course = vrCourse(race);
    sectionCount = 0;
    if (course) {
        // Checkpoints bound the sections, so there is one fewer section than checkpoints, repeated
        // each lap on a lap course: 3 checkpoints and 2 laps give 4.
        int32_t sections = course->checkpointCount - 1;
        if (course->courseType == cCourseData::kCOURSE_TYPE_LAPS)
            sections *= course->lapCount;
        sectionCount = sections < 0 ? 0 : (sections > cRace::kMAX_SECTIONS ? cRace::kMAX_SECTIONS : sections);
        // Texts::sections has 8 rows; showValues indexes it up to sectionCount and would write
        // past it otherwise.
        if (sectionCount > 8)
            sectionCount = 8;
    }
    // Without the layout manager screen stays null, but the count still runs and the points are
    // still written.
    if (cVeloManager::get()) {
        screen = new cVeloResult;
        screen->initialize(kLAYOUT_MODE);
        screen->initializeCar();
    }
    changeState(STATE_POINTS);
}

void seqVSResult::showValues()
{
    const cRace* race = vrRace();
    const int32_t player = vrPlayerIndex();
    const cRace::sActorRecord* times = race ? race->getActorRecord(player) : nullptr;
    const cCourseData* course = vrCourse(race);
    const bool laps = course && course->courseType == cCourseData::kCOURSE_TYPE_LAPS;
    uint64_t sum = 0;
    for (int32_t i = 0; i < sectionCount; ++i) {
        const uint32_t t = times ? times->sectionTime[i] : 0;
        if (t != 0) {
            formatTime(t, texts.sections[i], kTEXT_BYTES);
            sum += t;
        } else {
            std::snprintf(texts.sections[i], kTEXT_BYTES, "%s", kEMPTY_TIME);
        }
    }
    // Placed after the loop, which would otherwise put a time back in this row. The blanked
    // section has already been added to the sum.
    if (laps && sectionCount > 3)
        std::snprintf(texts.sections[3], kTEXT_BYTES, "%s", kEMPTY_TIME);
    const cActor* actor = race ? race->getActor(player) : nullptr;
    // A total appears only for a player who reached the goal with some section time; the upper
    // bound keeps the 64-bit sum within formatTime's 32-bit argument.
    if (actor && actor->condition == cActor::ACTOR_CONDITION_GOAL && sum != 0 && sum <= UINT32_MAX)
        formatTime(uint32_t(sum), texts.total, kTEXT_BYTES);
    else
        std::snprintf(texts.total, kTEXT_BYTES, "%s", kEMPTY_TIME);
    if (!screen)
        return;
    screen->setResult(resultKind);
    screen->setTimeMode(laps ? 1 : 0);
    for (int32_t i = 0; i < sectionCount; ++i)
        screen->setTime(i, texts.sections[i]);
    screen->setTotalTime(texts.total);
    screen->setAdvantage(difference);
    screen->setBattlePoint(points.battle);
    screen->setWinPoint1(points.win);
    screen->setAdvantageBonus(points.advantage);
    screen->setWinPoint2(points.race);
    screen->setTotalPoint(long(shownTotal));
}

void seqVSResult::tickPoints()
{
    const int32_t now = int32_t(cTimer::now());
    const int32_t dt = now - lastTick;
    // Updated during the wait as well, so the first counting step covers one tick and not the
    // whole wait.
    lastTick = now;
    showValues();
    const bool startHeld = (seq_common::heldKeys() & cUi::KEY_START) != 0;
    if (int32_t(now - countStart) < 0) {
        // Holding START ends the wait at once; counting begins on the next tick.
        if (startHeld)
            countStart = now;
        return;
    }
    if (!countDone) {
        if (ticks % kSOUND_EVERY == 0)
            seq_common::playEffect("SE:TIME_EXTEND_COUNTER");
        ++ticks;
        // A 16 ms tick moves 800 points, or 8000 with START held. A clock that stands still or
        // steps back moves none.
        const int64_t amount = int64_t(dt > 0 ? dt : 0) * kRATE * (startHeld ? kFAST_FACTOR : 1);
        pointsLeft -= amount;
        shownTotal += amount;
        // The last step usually overshoots: with 1000 points and 800 per tick, the second tick
        // leaves -600. The total is therefore set to the exact final value, before the next
        // showValues can display the excess. Exactly 0 left takes one more tick.
        if (pointsLeft < 0) {
            shownTotal = finalTotal;
            pointsLeft = 0;
            holdEnd = now + kHOLD_MS;
            countDone = true;
        }
        return;
    }
    // START is tested as held, not newly pressed, so keeping it down skips the hold too. The
    // record's points are untouched until this moment.
    if (int32_t(now - holdEnd) > 0 || startHeld) {
        if (cPlayerData* record = vrRecord())
            record->points = int32_t(vs_rules::clampTotal(finalTotal));
        changeState(STATE_END);
    }
}

void seqVSResult::onExit(void*)
{
    if (screen) {
        screen->destroy();
        delete screen;
        screen = nullptr;
    }
    result = vs_rules::resultCode(won, streakLimit);
}
