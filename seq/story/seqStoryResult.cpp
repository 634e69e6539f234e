/*
 * Turns the finished race into points, shows them while the total counts up, and stores the new
 * total when the screen ends. onCreate computes the points once; refresh then rewrites the whole
 * layout on each tick from those points, the race's section times and the counter's current value.
 * onTick goes through three phases: a delay, the count, and a closing wait, each of which START
 * can shorten. The player's record is written only in finish, so leaving the screen earlier keeps
 * the old total.
 */
#include "seq/story/seqStoryResult.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryMode.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloResult.h"

namespace {

cRace* storyResultRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

const cActor* storyPlayerActor(const cRace* race)
{
    return race ? race->getActor(race->getPlayerIndex() >= 0 ? race->getPlayerIndex() : 0)
                : nullptr;
}

// The player's actor counts as beaten when it did not finish first.
bool storyActorLost(const cActor* actor)
{
    return !actor || actor->rank != 0;
}

} // namespace

// Covers a screen deleted without onExit. After onExit the pointer is null, so the layout is not
// destroyed twice.
seqStoryResult::~seqStoryResult()
{
    if (presentation) {
        presentation->destroy();
        delete presentation;
    }
}

void seqStoryResult::makeName()
{
    setName("StoryResult");
}

// Writes into the caller's buffer and returns it, so the text lasts as long as that buffer. For
// example 83456 ms splits into 1 minute, 23 seconds and 456, shown as 1'23"456 with the minute
// padded by a space. Zero or negative times show the empty text.
const char* seqStoryResult::timeText(int64_t ms, char* text, size_t size)
{
    if (ms <= 0) {
        std::snprintf(text, size, "%s", kEMPTY_TIME);
        return text;
    }
    // The text has room for two digits of minutes: longer times show 99'59"999.
    const int64_t t = ms < kMAX_TIME_MS ? ms : kMAX_TIME_MS;
    std::snprintf(text, size, "%2ld'%02ld\"%03ld", long(t / 60000), long(t / 1000 % 60),
                  long(t % 1000));
    return text;
}

void seqStoryResult::computePoints()
{
    const cRace* race = storyResultRace();
    const cActor* player = storyPlayerActor(race);
    const bool atGoal = player && player->condition == cActor::ACTOR_CONDITION_GOAL;
    // A win needs both the goal and rank 0: a player who was leading when time ran out still has
    // the rank but did not finish. The advantage is likewise 0 unless the goal was reached.
    won = atGoal && !storyActorLost(player);
    advantage = atGoal && race ? race->getDifference() : 0.0f;
    const uint32_t rivalId = race ? uint32_t(race->getRivalCharaID()) : 0xFFu;
    const cRivalData* rival = story_rules::rivalById(cRivalDB::_pInstance, rivalId);
    if (!rival)
        nuvo::Platform::printf("[seqStoryResult] rival 0x%08X names no record; no bonus\n",
                               rivalId);
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t previous = session ? session->getPreviousResult() : 0;
    const cGameDB* db = cGameDB::_pInstance;
    // Static because rules is a reference that may bind to it; it stands in when the game database
    // or its setting is absent.
    static const sGameSetting kNO_RULES{};
    const sGameSetting& rules = db && db->setting ? *db->setting : kNO_RULES;
    points = story_rules::racePoints(rules, rival, won, advantage, previous);
    const cPlayerData* record = seqStoryMode::playerRecord();
    // Counting starts from the recorded total, or 0 without a record, and adds the race's points.
    // The record itself is left alone until finish.
    count.begin(record ? record->points : 0, points.race);
    nuvo::Platform::printf("[seqStoryResult] %s, advantage %.2f m, result before %d: battle %d, "
                           "win bonus %d, advantage bonus %d, race %d; total %lld to %lld\n",
                           won ? "won" : "not won", double(advantage), int(previous),
                           int(points.battle), int(points.winBonus), int(points.advantageBonus),
                           int(points.race), static_cast<long long>(count.shown),
                           static_cast<long long>(count.total));
}

void seqStoryResult::onCreate(void*)
{
    const int32_t now = cTimer::now();
    seq_common::playMusic("SONG:RESULT01");
    lastTick = now;
    countStart = now + kCOUNT_START_MS;
    computePoints();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    presentation = new cVeloResult;
    presentation->initialize(2);
    presentation->initializeCar();
    endTime = now + kEND_MS;
    // The points are already computed when the option is cleared. With no option set,
    // seqStoryRace's tickRace skips its check for an incoming match.
    if (cGameSession* session = cGameSession::_pInstance)
        if (session->getOption() == 1 || session->getOption() == 2)
            session->setOption(cGameSession::GAME_OPTION_NONE);
    seq_common::setLamps(kLAMP_MASK);
    refresh();
}

void seqStoryResult::refresh()
{
    const cRace* race = storyResultRace();
    const cActor* player = storyPlayerActor(race);
    // The abort is tested first because a player may hold rank 0 when the race is broken off,
    // which would otherwise show as a win. The values are 2 for an abort, 1 for a win and 0 for a
    // loss.
    shownResult = race && story_rules::raceAborted(race->getAbortReason()) ? 2
                  : !storyActorLost(player)                                ? 1
                                                                           : 0;
    const cCourse* course = race ? race->getCourse() : nullptr;
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record =
        courses && course ? courses->get(int32_t(course->getCourseCode() & 0xFFu)) : nullptr;
    const bool laps = record && record->courseType == cCourseData::kCOURSE_TYPE_LAPS;
    int32_t n = record ? record->checkpointCount - 1 : 0;
    if (laps)
        n *= record->lapCount;
    // The count is held between 0 and kMAX_SECTIONS before it indexes sectionTime, whatever the
    // course record says. Four checkpoints over 2 laps give 6 rows.
    if (n < 0)
        n = 0;
    if (n > cRace::kMAX_SECTIONS)
        n = cRace::kMAX_SECTIONS;
    char text[kTIME_TEXT];
    int64_t sum = 0;
    const cRace::sActorRecord* times =
        race ? race->getActorRecord(race->getPlayerIndex() >= 0 ? race->getPlayerIndex() : 0)
             : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t t = times ? times->sectionTime[i] : 0;
        sum += t;
        if (presentation)
            presentation->setTime(i, timeText(t, text, sizeof(text)));
    }
    // With three sections the fourth row would have no time written to it, so it gets the empty
    // text.
    if (n == 3 && presentation)
        presentation->setTime(3, kEMPTY_TIME);
    const bool atGoal = player && player->condition == cActor::ACTOR_CONDITION_GOAL;
    // A total is shown only for a finished race with recorded times; otherwise both the total and
    // the advantage show dashes or the empty text. Section times already driven stay visible
    // either way.
    if (atGoal && sum != 0)
        timeText(sum, totalTime, sizeof(totalTime));
    else
        std::snprintf(totalTime, sizeof(totalTime), "%s", kEMPTY_TIME);
    if (!presentation)
        return;
    presentation->setResult(shownResult);
    presentation->setTimeMode(laps ? 1 : 0);
    presentation->setTotalTime(totalTime);
    if (atGoal && sum != 0)
        presentation->setAdvantage(advantage);
    else
        presentation->setAdvantage("---.- m");
    presentation->setBattlePoint(points.battle);
    presentation->setWinPoint1(points.winBonus);
    presentation->setAdvantageBonus(points.advantageBonus);
    presentation->setWinPoint2(points.race);
    presentation->setTotalPoint(long(count.shown));
}

void seqStoryResult::finish()
{
    if (cPlayerData* record = seqStoryMode::playerRecord())
        record->points = story_rules::clampTotal(count.total);
    result = 0;
    kill();
}

void seqStoryResult::onTick(void*)
{
    const int32_t now = cTimer::now();
    // lastTick moves on during the opening delay too, so the first counting step covers one tick
    // and not the whole delay.
    const int32_t elapsed = now - lastTick;
    lastTick = now;
    refresh();
    if (presentation)
        presentation->tickCar();
    const bool held = (seq_common::heldKeys() & cUi::KEY_START) != 0;
    const bool pressed = (seq_common::pressedKeys() & cUi::KEY_START) != 0;
    // The signed difference is compared, not the two clock values. Holding START pulls the
    // beginning of the count to now, and counting then starts on the next tick.
    if (int32_t(now - countStart) < 0) {
        if (held)
            countStart = now;
        return;
    }
    if (!count.done) {
        if (count.tick(elapsed, held))
            seq_common::playEffect("SE:TIME_EXTEND_COUNTER");
        // Replaces the end time set in onCreate, so the closing wait is measured from the end of
        // the count however long that took.
        if (count.done)
            endTime = now + kAFTER_COUNT_MS;
        return;
    }
    // Needs a fresh press: START still held from speeding up the count does not close the screen.
    // A press finishes at once and ends the layout in the same tick; otherwise the layout ends
    // kLAYOUT_END_MS before the screen does, and layoutEnded makes that happen once.
    if (int32_t(now - endTime) > 0 || pressed) {
        finish();
    }
    if (!layoutEnded && (int32_t(now - (endTime - kLAYOUT_END_MS)) > 0 || pressed)) {
        layoutEnded = true;
        if (presentation)
            presentation->end();
    }
}

void seqStoryResult::onUpdate(void*)
{
    if (presentation)
        presentation->updateCar();
}

// The car loads while the points are already showing, so drawing it waits until loading has
// completed.
void seqStoryResult::onDraw(void*)
{
    if (presentation && presentation->isCompletedLoadingCar())
        presentation->drawCar();
}

void seqStoryResult::onExit(void*)
{
    seq_common::lampsOff();
    race_sound::stopMusic();
    if (presentation) {
        presentation->destroy();
        delete presentation;
        presentation = nullptr;
    }
}
