/*
 * Plays one cut scene between the player and the session's opponent as a small step machine.
 * onCreate works out the race outcome and the meeting count; tickDemo turns them into a scene id,
 * loads the scene over several ticks, starts its music and runs it until the controller reports
 * that it has finished. onTick drives that machine and turns START or an incoming match into a
 * close request, while onUpdate and onDraw follow the current step. The controller works on the
 * scenario object held here, so the two are set up and shut down together.
 */
#include "seq/story/seqRivalTalk.h"

#include <cstdio>
#include <cstring>

#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "course/cCourse.h"
#include "core/nuvoset/Platform.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoVsRival.h"
#include "player/cGameSession.h"
#include "player/cRival.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "render/cRenderer.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/StoryRules.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPack.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

// Static, so that the count outlives the talk that took it: only a TALK_BEFORE writes it, and the
// later situations read it in step 2.
int32_t seqRivalTalk::versusCnt = 0;

namespace {

// Null without a session or an opponent, and also when the opponent is not a cRival, so callers
// fall back to empty names.
cRival* talkOpponent()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? dynamic_cast<cRival*>(session->getOpponent()) : nullptr;
}

cRace* talkRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

// The low byte of the course code is the database index, so a code of 0x0203 looks up 3. A missing
// race, course, database or record gives an empty name, not null.
const char* talkCourseName(const cRace* race)
{
    const cCourse* course = race ? race->getCourse() : nullptr;
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record =
        course && courses ? courses->get(int32_t(course->getCourseCode() & 0xFFu)) : nullptr;
    return record ? record->sectionName : "";
}

} // namespace

seqRivalTalk::seqRivalTalk(long rivalId, int32_t talkSituation)
    : rival(int32_t(rivalId)), situation(talkSituation)
{}

// Defined here, where cDemoVsRival is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
seqRivalTalk::~seqRivalTalk() = default;

void seqRivalTalk::makeName()
{
    setName("RivalTalk");
}

void seqRivalTalk::fillFacts(sDemoScenarioFacts& facts) const
{
    const cGameSession* session = cGameSession::_pInstance;
    const cRivalSceneHelper* helper = session ? session->getSceneHelper() : nullptr;
    if (!helper)
        return;
    // Each story rival's results go to its stage variable (1..26, the scenario's stage table,
    // whose order differs from the cue table's: the final rival is stage 26).
    for (int i = 0; i < story_rules::kBGM_ROWS; ++i) {
        const char* key = story_rules::kBGM_TABLE[i].key;
        const long stage = cDemoScenario::getStageInfo(key);
        // The stage number indexes stageResult below, so a key outside the range is skipped.
        if (stage < 1 || stage > sDemoScenarioFacts::kRIVALS)
            continue;
        int32_t bits = 0;
        if (helper->haveWonStage(key))
            bits |= 1;
        if (helper->haveBattledStage(key))
            bits |= 2;
        if (helper->haveLostStage(key))
            bits |= 4;
        // The bits add up: a rival for whom all three queries hold gets 1 + 2 + 4 = 7, one for
        // whom none holds gets 0.
        facts.stageResult[stage] = bits;
    }
    const cRivalData* last =
        story_rules::rivalById(cRivalDB::_pInstance, uint32_t(helper->getLastStage()));
    // An unknown last rival gives -1, which the range check rejects, leaving facts.lastStage as it
    // was.
    const long lastStage = last ? cDemoScenario::getStageInfo(last->sectionName) : -1;
    if (lastStage >= 1 && lastStage <= sDemoScenarioFacts::kRIVALS)
        facts.lastStage = int32_t(lastStage);
    facts.lastRaceWon = helper->getLastStageResult() >= 2;
    facts.wallHits = int32_t(helper->getWallHitCount());
    facts.rivalCollisions = int32_t(helper->getCollidedRivalCount());
    facts.female = helper->isPlayerFemale() ? 1 : 0;
    facts.rivalsBeaten = int32_t(helper->getWonRivalCount());
}

void seqRivalTalk::onCreate(void*)
{
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableGammaControl(true);
    }
    won = timeUp = incoming = false;
    cRace* race = talkRace();
    // Situations 2, 3 and 4 have an outcome to read; for 0 and 1 both flags stay false.
    if (situation > TALK_DECLINED && race) {
        const cActor* player =
            race->getActor(race->getPlayerIndex() >= 0 ? race->getPlayerIndex() : 0);
        // The player's loss mark: not the first at the end.
        const bool notLost = player && player->rank == 0;
        // The two flags exclude each other. An aborted race with the player at rank 0 is timeUp
        // and not won, an aborted race at another rank is neither, and a race run to its end at
        // rank 0 is won.
        if (story_rules::raceAborted(race->getAbortReason()) && notLost)
            timeUp = true;
        else
            won = notLost;
    }
    cGameSession* session = cGameSession::_pInstance;
    cRivalSceneHelper* helper = session ? session->getSceneHelper() : nullptr;
    // Comes before the versus count below and before fillFacts in step 2, since both read the
    // helper.
    if (helper)
        helper->update(situation == TALK_AFTER_RACE, won);
    const cRival* opponent = talkOpponent();
    if (situation == TALK_BEFORE) {
        const char* key = opponent ? opponent->data.sectionName : "";
        // 0 is a rival not raced yet, 1 one raced without a win, 2 one already beaten. Without a
        // helper the count is 0.
        versusCnt = !helper || !helper->haveBattledStage(key) ? 0
                    : helper->haveWonStage(key)               ? 2
                                                              : 1;
    }
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_RIVAL);
        if (cVeloPack* pack = packs->getCurrent(cVeloPackManager::AP_RIVAL))
            pack->initialize();
    }
    versus.reset();
    step = nextStep = 2;
}

// Depends on sceneId, so it must not run before step 2 has set it.
void seqRivalTalk::startMusic()
{
    const cRival* opponent = talkOpponent();
    cue[0] = '\0';
    if (!opponent)
        return;
    if (story_rules::talkCue(opponent->data.sectionName, sceneId, cue, sizeof cue))
        seq_common::playMusic(cue);
    else
        cue[0] = '\0';
}

// A step writes nextStep, not step, so a change takes hold at the next tick. The usual path is 2,
// 3, 4.
void seqRivalTalk::tickDemo()
{
    step = nextStep;
    // The sequence's state follows the step, so that a watcher (a play script) sees the talk
    // load (3) and play (4).
    if (state != step)
        changeState(step);
    switch (step) {
    case 0:
    case 1:
        nextStep = 2;
        break;
    case 2: {
        sceneId = story_rules::sceneId(situation, versusCnt, won, timeUp);
        const cRival* opponent = talkOpponent();
        sDemoScenarioFacts facts;
        fillFacts(facts);
        // The log names every talk, so that a run shows which scenes were played.
        nuvo::Platform::printf("[seqRivalTalk] %s: scene \"%s\"\n",
                               opponent ? opponent->data.sectionName : "?",
                               story_rules::sceneName(sceneId));
        // The scenario is set up before the controller receives its address.
        scenario.initialize(opponent ? opponent->data.scenario : "",
                            story_rules::sceneName(sceneId), facts);
        controller.beginInitialization(opponent ? opponent->data.sectionName : "", &scenario,
                                       talkCourseName(talkRace()));
        nextStep = 3;
        break;
    }
    case 3:
        // Polled once per tick; until it returns true the step stays 3 and onDraw shows the
        // loading picture.
        if (!controller.doInitialization())
            break;
        controller.endInitialization();
        startMusic();
        seq_common::setLamps(kLAMP_MASK);
        if (situation == TALK_BEFORE) {
            // The strip places itself: 24 in English play, else the window height less 72.
            const cRival* opponent = talkOpponent();
            versus = std::make_unique<cDemoVsRival>(opponent ? opponent->data.versusNameIndex : 0,
                                                    float(_sSystem::ulWindowSizeY));
        }
        nextStep = 4;
        break;
    case 4:
        controller.tick();
        // START and an incoming match only request the close; the talk ends here, once the
        // controller has finished.
        if (controller.isFinished())
            kill();
        break;
    case 5:
        controller.terminate();
        scenario.terminate();
        versus.reset();
        nextStep = 0;
        break;
    default:
        kill();
        break;
    }
}

void seqRivalTalk::onTick(void*)
{
    tickDemo();
    if (seq_common::pressedKeys() & cUi::KEY_START) {
        seq_common::lampsOff();
        controller.requestClose();
    }
    const cGameSession* session = cGameSession::_pInstance;
    if (session && session->isIncomingMatch()) {
        seq_common::lampsOff();
        // The flag lets the message, sound and result be set once, while the close request is
        // repeated on each tick the match is pending.
        if (!incoming) {
            if (cVeloManager* layouts = cVeloManager::get())
                if (cVeloMessageDialog* message = layouts->messageDialog) {
                    message->set(rscDialogMessages::found_opponent());
                    message->start();
                }
            seq_common::playEffect("SE:RIVAL_FOUND");
            result = -1;
        }
        incoming = true;
        controller.requestClose();
    }
}

void seqRivalTalk::onUpdate(void*)
{
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->resetSunVisibility();
    if (step == 4)
        controller.update();
    // The strip is freed as soon as it is done, even if the talk goes on; onDraw then finds it
    // null.
    if (versus) {
        if (versus->isDone())
            versus.reset();
        else
            versus->update();
    }
}

void seqRivalTalk::onDraw(void*)
{
    if (step == 3)
        controller.drawInitialization();
    else if (step == 4)
        controller.draw();
    if (versus)
        versus->draw();
}

void seqRivalTalk::onExit(void*)
{
    seq_common::lampsOff();
    // The controller goes first, as it was given the scenario's address.
    controller.terminate();
    scenario.terminate();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    versus.reset();
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableGammaControl(false);
}
