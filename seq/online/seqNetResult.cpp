#include "seq/online/seqNetResult.h"

#include <algorithm>
#include <cstdio>

#include "app/base/cTimer.h"
#include "core/nuvoset/Platform.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/sSessionHooks.h"
#include "race/RaceContext.h"
#include "race/base/cRace.h"
#include "seq/battle/BattlePackets.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/OnlineScreen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/cVeloResult.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

cRace* nrRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

cPlayer* nrPlayer()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getPlayer() : nullptr;
}

int32_t nrPlayerIndex()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->getPlayerActorIndex() == 1 ? 1 : 0;
}

const cCourseData* nrCourse(const cRace* race)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    return courses && race ? courses->get(int32_t(race_ctx::courseCode(*race) & 0xFFu)) : nullptr;
}

int32_t nrWinLimit()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->_config._nStrWinLimitQuarnet : 1;
}

// A car's 16-bit battle counts stop at their top instead of wrapping to 0.
void countUp16(uint16_t& counter)
{
    if (counter < UINT16_MAX)
        ++counter;
}

} // namespace

seqNetResult::~seqNetResult()
{
    release();
}

void seqNetResult::makeName()
{
    setName("NetResult");
}

void seqNetResult::release()
{
    if (layout) {
        layout->destroy();
        delete layout;
        layout = nullptr;
    }
}

void seqNetResult::onCreate(void*)
{
    layout = nullptr;
    changeState(STATE_SETTLE);
}

void seqNetResult::onTick(void*)
{
    switch (state) {
    case STATE_SETTLE: settle(); break;
    case STATE_COUNT:
        showValues();
        tickCounting();
        break;
    case STATE_NEW_PART:
        showValues();
        tickNewPart();
        break;
    case STATE_END: kill(); break;
    default: break;
    }
    if (layout)
        layout->tickCar();
    ++stateCount;
}

void seqNetResult::settle()
{
    const int32_t now = int32_t(cTimer::now());
    lastTick = now;
    waitEnd = now + kWAIT_MS;

    cGameSession* session = cGameSession::_pInstance;
    const cRace* race = nrRace();
    cPlayer* player = nrPlayer();
    const int32_t reason = race ? int32_t(race->getAbortReason()) : 0;
    const bool timeUp = reason == int32_t(cRace::ABORT_REASON_TIME_UP);
    int32_t rank = 1;
    if (race && g_gameSessionRaceHooks.getPlayerRank)
        rank = g_gameSessionRaceHooks.getPlayerRank(race, nrPlayerIndex());
    won = rank == 0 && !timeUp;
    resultKind = reason != 0 ? 2 : (won ? 1 : 0);

    if (player) {
        cCarSpec* car = player->getCurrentCar();
        if (car && !car->isEmpty()) {
            countUp16(car->vsCount);
            if (won)
                countUp16(car->vsWin);
        }
    }

    const cGameDB* db = cGameDB::_pInstance;
    const online_result::sPointRules rules = online_result::pointRules(db ? db->setting.get() : nullptr);
    difference = race ? race->getDifference() : 0.0f;
    racePoint = rules.raceBonus;
    const int32_t streak = player ? int32_t(player->data.battleCounters[cPlayerData::kONLINE_WIN_STREAK]) : 0;
    winPoint = online_result::winPoint(won, streak, rules);
    advantageBonus = online_result::advantageBonus(won, difference, rules);
    earned = int32_t(int64_t(racePoint) + winPoint + advantageBonus);
    remaining = earned;
    shownTotal = player ? player->data.points : 0;
    targetTotal = shownTotal + earned;

    strWinLimit = false;
    if (session) {
        if (won) {
            const int32_t counter = session->getConsecutiveVictories() + 1;
            session->setConsecutiveVictories(counter);
            strWinLimit = online_result::reachesWinLimit(counter, nrWinLimit());
        } else {
            session->setConsecutiveVictories(0);
        }
    }

    // A stored value the gauge cannot hold is taken to its nearest bound.
    avatarNow = player ? std::min<int32_t>(player->data.progressA, 9) : 0;
    avatarAdd = online_result::avatarPointsFor(timeUp, won, strWinLimit, rules);
    const online_result::sAvatarStep step = online_result::addAvatarPoints(avatarNow, avatarAdd);
    avatarNew = step.value;
    avatarWrap = step.wrap;
    if (player)
        player->data.progressA = uint16_t(avatarNew);
    nuvo::Platform::printf("[seqNetResult] %s, difference %.2f m: points %d + %d + %d, total %lld; "
                           "avatar points %d + %d gives %d%s\n",
                           resultKind == 2 ? "no contest" : won ? "won" : "lost", double(difference),
                           int(racePoint), int(winPoint), int(advantageBonus),
                           static_cast<long long>(targetTotal), int(avatarNow), int(avatarAdd),
                           int(avatarNew), avatarWrap ? ", a new part" : "");

    const cCourseData* course = nrCourse(race);
    sectionCount = course ? battle::goalSectionCount(course->checkpointCount, course->courseType, course->lapCount) : 0;
    if (sectionCount > 8)
        sectionCount = 8;
    if (cVeloManager::get()) {
        layout = new cVeloResult;
        layout->initialize(kLAYOUT_MODE);
        layout->initializeCar();
        layout->setNowAvatorPoint(avatarNow);
        layout->setTgtAvatorPoint(avatarNew);
    }
    changeState(STATE_COUNT);
}

void seqNetResult::showValues()
{
    const cRace* race = nrRace();
    const int32_t player = nrPlayerIndex();
    const cRace::sActorRecord* times = race ? race->getActorRecord(player) : nullptr;
    const cCourseData* course = nrCourse(race);
    const bool laps = course && course->courseType == cCourseData::kCOURSE_TYPE_LAPS;
    uint64_t sum = 0;
    for (int32_t i = 0; i < sectionCount; ++i) {
        const uint32_t t = times ? times->sectionTime[i] : 0;
        sum += t;
        online_result::timeText(t, texts.sections[i], kTEXT_BYTES);
    }
    if (laps && sectionCount > 3)
        online_result::timeText(0, texts.sections[3], kTEXT_BYTES);
    const cActor* actor = race ? race->getActor(player) : nullptr;
    const bool finished = actor && actor->condition == cActor::ACTOR_CONDITION_GOAL;
    online_result::timeText(finished && sum <= UINT32_MAX ? uint32_t(sum) : 0, texts.total, kTEXT_BYTES);
    if (!layout)
        return;
    layout->setResult(resultKind);
    layout->setTimeMode(laps ? 1 : 0);
    for (int32_t i = 0; i < sectionCount; ++i)
        layout->setTime(i, texts.sections[i]);
    layout->setTotalTime(texts.total);
    layout->setAdvantage(difference);
    layout->setBattlePoint(racePoint);
    layout->setWinPoint1(winPoint);
    layout->setAdvantageBonus(advantageBonus);
    layout->setWinPoint2(earned);
    layout->setTotalPoint(long(shownTotal));
}

void seqNetResult::tickCounting()
{
    const int32_t now = int32_t(cTimer::now());
    const int32_t elapsed = now - lastTick;
    lastTick = now;
    const bool startHeld = (seq_common::heldKeys() & cUi::KEY_START) != 0;
    if (int32_t(now - waitEnd) < 0) {
        if (startHeld)
            waitEnd = now;
        return;
    }
    if (!countDone) {
        if (tickCount % kSOUND_EVERY == 0)
            seq_common::playEffect("SE:TIME_EXTEND_COUNTER");
        ++tickCount;
        const int64_t step = online_result::countStep(elapsed, startHeld);
        remaining -= step;
        shownTotal += step;
        if (remaining < 0) {
            shownTotal = targetTotal;
            remaining = 0;
            holdEnd = now + kHOLD_MS;
            countDone = true;
        }
        return;
    }
    if (int32_t(now - holdEnd) <= 0 && !startHeld)
        return;
    if (cPlayer* player = nrPlayer())
        player->data.points = online_result::clampTotal(targetTotal);
    if (!avatarWrap) {
        changeState(STATE_END);
        return;
    }
    if (cVeloMessageDialog* dialog = online_screen::layoutDialog()) {
        dialog->set(rscDialogMessages::mychara());
        dialog->start();
    }
    dialogClosing = false;
    holdEnd = now + kPART_NOTICE_MS;
    changeState(STATE_NEW_PART);
}

void seqNetResult::tickNewPart()
{
    if (dialogClosing) {
        if (online_screen::dialogEnded())
            changeState(STATE_END);
        return;
    }
    const uint32_t pressed = seq_common::pressedKeys();
    if (online_screen::past(holdEnd) || (pressed & (cUi::KEY_START | cUi::KEY_GAS)) != 0) {
        online_screen::closeLayoutDialog();
        dialogClosing = true;
    }
}

void seqNetResult::onUpdate(void*)
{
    if (layout)
        layout->updateCar();
}

void seqNetResult::onDraw(void*)
{
    if (layout && layout->isCompletedLoadingCar())
        layout->drawCar();
}

void seqNetResult::onExit(void*)
{
    release();
    result = online_result::exitCode(avatarWrap, strWinLimit);
}
