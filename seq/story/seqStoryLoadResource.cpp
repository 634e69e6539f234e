/*
 * Builds the race a story rival needs and holds the sequence open until the models are in. One
 * tick sets up the course, the time bonus and both actors on the session's race; the following
 * ticks poll the course model and then the two car models, and a tick that finds them all ready
 * combines the textures and ends with 0. An incoming match overtakes this from any state. The
 * failure and incoming paths take the loading screen down themselves, while success leaves it up
 * for seqStoryMode to remove once the talk is playing.
 */
#include "seq/story/seqStoryLoadResource.h"

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "car/cTolvaOther.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/cRival.h"
#include "player/cRivalBattleStatus.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryMode.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

// Each poll first updates the model, then asks for its state. A completed load is not enough:
// commands still queued also hold it back. A missing model counts as ready, so it cannot stall the
// wait.
bool carModelReady(cCarModel* model)
{
    if (!model)
        return true;
    model->update(nullptr);
    return model->isCompletedLoading() && model->getUnprocessedCommandNumber() == 0;
}

} // namespace

void seqStoryLoadResource::makeName()
{
    setName("StoryLoadResource");
}

void seqStoryLoadResource::onCreate(void*)
{
    changeState(STATE_START);
}

// The sum is made in 64 bits and scaled as a double, so large table values reach the clamp without
// wrapping. An adjustment of 5 with 3 added for a beaten rival gives 8 s, so 8000 ms; unbeaten,
// the same course gives 5000.
int32_t seqStoryLoadResource::extraTimeMs(const sCourseTimeSetting* setting, int32_t difficulty,
                                          bool beaten, int32_t weather2AddTime)
{
    int64_t seconds = setting ? setting->difficultyAdjustment(difficulty) : 0;
    if (beaten)
        seconds += weather2AddTime;
    return story_rules::truncClamp(double(seconds) * 1000.0);
}

uint32_t seqStoryLoadResource::courseCodeOf(const cRivalData& rival, bool beaten)
{
    return beaten ? rival.secondCourseCode : rival.courseCode;
}

void seqStoryLoadResource::onTick(void*)
{
    const cGameSession* session = cGameSession::_pInstance;
    // Tested before the switch, so the request wins in the same tick. The state test keeps a
    // lasting request from restarting the message, and the count of 0 makes tickIncoming run its
    // opening part now.
    if (session && session->isIncomingMatch() && state != STATE_INCOMING) {
        changeState(STATE_INCOMING);
        state = STATE_INCOMING;
        stateCount = 0;
    }
    switch (state) {
    case STATE_START: changeState(STATE_LOAD); break;
    case STATE_LOAD: tickLoad(); break;
    case STATE_WAIT: tickWait(); break;
    case STATE_INCOMING: tickIncoming(); break;
    default: break;
    }
    ++stateCount;
}

// Ends the sequence with -1, which seqStoryMode passes on as its own result. Callers must return
// right after it.
void seqStoryLoadResource::fail(const char* why)
{
    nuvo::Platform::printf("[seqStoryLoadResource] %s; the loading ends\n", why);
    seqStoryMode::endNowLoading();
    result = -1;
    kill();
}

void seqStoryLoadResource::tickLoad()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    const cRivalData* record = story_rules::rivalById(cRivalDB::_pInstance, uint32_t(rival));
    auto* opponent = session ? dynamic_cast<cRival*>(session->getOpponent()) : nullptr;
    if (!race || !record || !opponent) {
        fail(!record ? "the rival id names no record" : "no story race");
        return;
    }
    const cPlayerData* player = seqStoryMode::playerRecord();
    // A negative stored result reaches the session as 0, but the beaten test below reads the raw
    // value.
    const long previous = player ? player->rivalBattle.getResult(record->sectionName) : 0;
    session->setPreviousResult(int32_t(previous < 0 ? 0 : previous));
    const bool beaten = previous == cRivalBattleStatus::BEATEN
                        || previous == cRivalBattleStatus::BEATEN_AGAIN;
    opponent->setRivalData(record, beaten ? 1 : 0);
    session->setPlayerActorIndex(0);
    // The same code picks both the course and its time record, so the bonus fits the variant being
    // raced.
    const uint32_t code = courseCodeOf(*record, beaten);
    race->createCourse(code, true);
    const cSystem* machine = cSystem::_pInstance;
    const int32_t difficulty = machine ? machine->_config._nGameDifficulty : 2;
    const cGameDB* rules = cGameDB::_pInstance;
    race->setTimeLimitBonus(extraTimeMs(rules ? rules->getCourseTimeSetting(code) : nullptr,
                                        difficulty, beaten, record->weather2AddTime));
    // Index 0 must stay the player's, as set by setPlayerActorIndex above; tickWait looks up the
    // cars under these same two indices.
    race->addActor(0, new cActor(session->getPlayer(), new cTolvaCar(CAR_DRIVE_PLAYER, opponent)));
    race->addActor(1, new cActor(opponent, new cTolvaOther));
    race->initCarProgram();
    deadline = cTimer::now() + kLOAD_WAIT_MS;
    changeState(STATE_WAIT);
}

void seqStoryLoadResource::tickWait()
{
    const cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    if (!race) {
        fail("the race went away");
        return;
    }
    // The sign of the difference decides, so exactly 60000 ms still waits and 60001 fails. It is
    // tested before the polling, so models that finish after the deadline no longer count.
    if (int32_t(cTimer::now() - deadline) > 0) {
        fail("the course and car models did not load within 60 s");
        return;
    }
    cCourse* course = race->getCourse();
    cCourseModel* model = course ? course->getModel() : nullptr;
    // The early returns make the loads take turns: the player's car model is not polled until the
    // course model is done, nor the rival's until the player's is.
    if (model && !model->createPolling())
        return;
    const cActor* player = race->getActor(0);
    if (!carModelReady(player ? player->carModel : nullptr))
        return;
    const cActor* other = race->getActor(1);
    if (!carModelReady(other ? other->carModel : nullptr))
        return;
    race->combineTexture();
    race->combineCarObject();
    result = 0;
    kill();
}

void seqStoryLoadResource::tickIncoming()
{
    // Only the first tick in this state shows the message and takes the time mark; the tick count
    // then moves past 0 and later ticks just wait.
    if (stateCount == 0) {
        if (cVeloManager* layouts = cVeloManager::get()) {
            layouts->FadeReset();
            if (cVeloMessageDialog* message = layouts->messageDialog) {
                message->set(rscDialogMessages::found_opponent());
                message->start();
            }
        }
        seq_common::playEffect("SE:RIVAL_FOUND");
        timeMark = cTimer::now();
        return;
    }
    if (int32_t(cTimer::now() - timeMark) < kINCOMING_MS)
        return;
    seqStoryMode::endNowLoading();
    result = -1;
    kill();
}
