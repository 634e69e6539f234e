/*
 * Runs the story as a chain of child sequences: rival select, loading, talk, race, result, talk,
 * and then a continue question, an area screen or the ending. startScreen records the state before
 * it registers a child, and childTerminationHandler reads that state to know which child ended and
 * what its result code means. The chosen rival, how it was chosen and the last continue answer are
 * kept between screens and steer the later branches. A rematch is the exception: it has no child
 * while the cars load, so onTick polls them and starts the race.
 */
#include "seq/story/seqStoryMode.h"

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "render/cRenderer.h"
#include "seq/SeqAppHooks.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqAreaConquered.h"
#include "seq/story/seqRivalSelect.h"
#include "seq/story/seqRivalTalk.h"
#include "seq/story/seqStoryRace.h"
#include "seq/story/seqStoryContinue.h"
#include "seq/story/seqStoryEnding.h"
#include "seq/story/seqStoryLoadResource.h"
#include "seq/story/seqStoryResult.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/layout/cVeloManager.h"

namespace {

cGameSession* storySession()
{
    return cGameSession::_pInstance;
}

cRace* storySessionRace()
{
    cGameSession* s = storySession();
    return s ? s->getRace() : nullptr;
}

cRivalSceneHelper* storySceneHelper()
{
    cGameSession* s = storySession();
    return s ? s->getSceneHelper() : nullptr;
}

// The continue is entered in the book-keeping before the backup is updated, so that update comes
// after the new count.
void storyCountContinue()
{
    cSystem* machine = cSystem::_pInstance;
    if (!machine)
        return;
    if (cBookKeeping* record = machine->getBookKeeping())
        record->inGameModeContinue();
    if (cBackup* backup = machine->getBackup())
        backup->update();
}

} // namespace

namespace {

// The makers share one signature so that they fit one table; the two integers mean what the screen
// at hand needs, such as rival id and situation for a talk, or area and option for a conquered
// area.
cSequence* makeStoryRivalSelect(seqStoryMode&, int32_t, int32_t)
{
    return new seqRivalSelect;
}
cSequence* makeStoryTalk(seqStoryMode&, int32_t rivalId, int32_t situation)
{
    return new seqRivalTalk(rivalId, situation);
}
cSequence* makeStoryRace(seqStoryMode&, int32_t, int32_t)
{
    return new seqStoryRace;
}
cSequence* makeStoryLoadScreen(seqStoryMode&, int32_t rivalId, int32_t)
{
    return new seqStoryLoadResource(rivalId);
}
cSequence* makeStoryResultScreen(seqStoryMode&, int32_t, int32_t)
{
    return new seqStoryResult;
}
cSequence* makeStoryAreaScreen(seqStoryMode&, int32_t area, int32_t option)
{
    return new seqAreaConquered(area, option);
}
cSequence* makeStoryContinueScreen(seqStoryMode&, int32_t queryMode, int32_t)
{
    return new seqStoryContinue(queryMode);
}
cSequence* makeStoryEnding(seqStoryMode&, int32_t, int32_t)
{
    return new seqStoryEnding;
}

} // namespace

// The entries are matched by position, so their order must follow the members of Screens.
const seqStoryMode::Screens seqStoryMode::kBUILT = {&makeStoryRivalSelect, &makeStoryLoadScreen,
                                                     &makeStoryTalk, &makeStoryRace,
                                                     &makeStoryResultScreen, &makeStoryAreaScreen,
                                                     &makeStoryContinueScreen, &makeStoryEnding};
// The working copy of the table, and the one the mode reads. An empty entry makes startScreen log
// the screen's name and end the mode with 0.
seqStoryMode::Screens seqStoryMode::screens = seqStoryMode::kBUILT;

seqStoryMode::seqStoryMode(int32_t gameOption, int32_t source)
    : option(gameOption), rivalSource(source)
{}

// ownHelper is set only when the session had no helper at onCreate. It is taken out of the session
// before it is deleted, so the session keeps no dangling pointer, and a helper someone else put
// there since is left alone.
seqStoryMode::~seqStoryMode()
{
    if (ownHelper) {
        if (cGameSession* s = storySession(); s && s->getSceneHelper() == ownHelper)
            s->setSceneHelper(nullptr);
        delete ownHelper;
    }
}

void seqStoryMode::makeName()
{
    setName("StoryMode");
    talkSlot = -1;
}

// Null without a session, a data manager or a current player, so callers must test it.
cPlayerData* seqStoryMode::playerRecord()
{
    const cGameSession* s = storySession();
    const cPlayerDataManager* manager = s ? s->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

void seqStoryMode::startNowLoading()
{
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->startLoadingScreen(false);
}

void seqStoryMode::endNowLoading()
{
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
}

void seqStoryMode::clearViewport()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (_sSceneManager* frame = renderer ? renderer->getPass(cRenderer::kSCENE_MANAGER_FRAME) : nullptr)
        frame->setViewportClearMode(true, true, _sSerial::_sColor8(kCLEAR_COLOUR));
}

void seqStoryMode::createRace()
{
    if (cGameSession* s = storySession())
        s->createRace(slot, cGameSession::SESSION_MODE_STORY, cGameSession::GAME_OPTION(option),
                      nullptr);
}

// Replaces the race for a new choice of rival. The last stage goes back to -1, and SOURCE_SELECT
// makes the next talk lead straight to the race instead of to a continue question.
void seqStoryMode::recreateRace()
{
    if (cGameSession* s = storySession())
        s->destroyRace();
    if (cRivalSceneHelper* helper = storySceneHelper())
        helper->setLastStage(-1);
    createRace();
    rivalSource = SOURCE_SELECT;
}

void seqStoryMode::onCreate(void*)
{
    seqAppSetPhaseMode(kPLAY_STATE);
    // A helper already in the session is used as it is and stays the session's; only one made here
    // is deleted by the destructor.
    if (cGameSession* s = storySession(); s && !s->getSceneHelper()) {
        ownHelper = new cRivalSceneHelper;
        s->setSceneHelper(ownHelper);
    }
    createRace();
    startScreen(STATE_RIVAL_SELECT, screens.rivalSelect, 0, 0, "seqRivalSelect");
    if (cGameSession* s = storySession())
        s->setRetryCount(0);
    clearViewport();
}

// Only sets the result and asks for the end; the calling method runs on, so it must return by
// itself.
void seqStoryMode::finish(int32_t code)
{
    result = code;
    kill();
}

// Returns false after ending the mode with 0 when the screen has no maker, there is no sequence
// manager, or the manager refuses the child. Callers with further work for the new screen must
// test this.
bool seqStoryMode::startScreen(int32_t screenState, Maker make, int32_t a, int32_t b,
                               const char* screenName)
{
    cSequenceManager* manager = cSequenceManager::_pInstance;
    changeState(screenState);
    if (!make || !manager) {
        nuvo::Platform::printf("[seqStoryMode] %s is not in the program; the mode ends\n", screenName);
        finish(0);
        return false;
    }
    const int32_t child = manager->regist(make(*this, a, b), slot);
    if (child < 0) {
        nuvo::Platform::printf("[seqStoryMode] %s was refused; the mode ends\n", screenName);
        finish(0);
        return false;
    }
    // Only talks record their slot, because onTick watches them. Other screens leave talkSlot as
    // it was, so it is cleared when a talk ends.
    if (make == screens.talk)
        talkSlot = child;
    return true;
}

void seqStoryMode::startTalk(int32_t talkState, int32_t situation)
{
    startScreen(talkState, screens.talk, rival, situation, "seqRivalTalk");
}

// The loading screen goes up only once the child is registered; after a refusal there would be no
// loader or talk to take it down.
void seqStoryMode::startLoad()
{
    if (startScreen(STATE_LOAD, screens.load, rival, 0, "seqStoryLoadResource"))
        startNowLoading();
}

void seqStoryMode::startContinue(int32_t queryMode)
{
    startScreen(STATE_CONTINUE, screens.continueScreen, queryMode, 0, "seqStoryContinue");
}

// Replaces the race and picks the next rival: by key when one is given, otherwise the next open
// one after the current rival. On false the rival is unchanged, but a fresh race has been made all
// the same, so a caller may go on to the rival select without creating one.
bool seqStoryMode::prepareNextRival(const char* rivalKey)
{
    cGameSession* s = storySession();
    const cRace* old = storySessionRace();
    // Read before destroyRace, since the old race cannot be used after it. Only the value -1 is
    // carried over to the new race; other indices are dropped.
    const int32_t music = old ? old->getMusicIndex() : 0;
    if (s) {
        s->destroyRace();
        s->setRetryCount(0);
    }
    const cRivalDB* db = cRivalDB::_pInstance;
    bool found = false;
    if (rivalKey) {
        const cRivalData* record = db ? db->get(rivalKey) : nullptr;
        if (record) {
            rival = int32_t(record->rivalId);
            found = true;
        } else {
            nuvo::Platform::printf("[seqStoryMode] the rival table has no \"%s\"\n", rivalKey);
        }
    } else if (cPlayerData* record = playerRecord()) {
        const int32_t next = story_rules::nextOpenRival(db, record->rivalBattle, uint32_t(rival),
                                                        record->storyRounds);
        if (next >= 0) {
            rival = int32_t(db->records[size_t(next)].rivalId);
            found = true;
        } else {
            nuvo::Platform::printf("[seqStoryMode] no open rival after 0x%08X\n", uint32_t(rival));
        }
    }
    // Marks the rival as not chosen by the player, so the talk after loading runs as
    // STATE_TALK_BEFORE_AUTO.
    rivalSource = SOURCE_AUTO;
    createRace();
    if (cRace* race = storySessionRace(); race && music == -1)
        race->setMusicIndex(-1);
    return found;
}

// Keeps the race object and resets it instead of building a new one, so course and actors need no
// loading sequence. The race does not start here: onTick waits for the car models, up to
// kMODEL_WAIT_MS.
void seqStoryMode::startRematch()
{
    cRace* race = storySessionRace();
    cGameSession* s = storySession();
    if (!race || !s) {
        nuvo::Platform::printf("[seqStoryMode] rematch without a race; the mode ends\n");
        finish(0);
        return;
    }
    s->setRetryCount(s->getRetryCount() + 1);
    race->reset();
    rematchWaiting = true;
    rematchDeadline = cTimer::now() + kMODEL_WAIT_MS;
}

void seqStoryMode::onTick(void*)
{
    // The loading screen outlives the loader and covers the talk's own preparation; it comes down
    // once the talk reports its playing step. The cast gives null for an absent child or one that
    // is not a talk, and the screen then stays.
    if ((state == STATE_TALK_BEFORE || state == STATE_TALK_BEFORE_AUTO) && talkSlot >= 0) {
        cVeloManager* layouts = cVeloManager::get();
        cSequenceManager* manager = cSequenceManager::_pInstance;
        cSequence* child = manager ? manager->get(talkSlot) : nullptr;
        const auto* talk = dynamic_cast<const iStoryTalk*>(child);
        if (layouts && layouts->isLoadingScreen() && talk
            && talk->talkStep() == iStoryTalk::kSTEP_PLAYING)
            layouts->stopLoadingScreen();
    }
    if (!rematchWaiting)
        return;
    cRace* race = storySessionRace();
    if (!race) {
        rematchWaiting = false;
        finish(0);
        return;
    }
    // Each call moves the loading on and tells whether it is done. The deadline matters only while
    // it is not, so models that become ready late still start the race.
    if (!seqTimeAttackMode::stepCarModels(*race)) {
        if (int32_t(cTimer::now() - rematchDeadline) > 0) {
            nuvo::Platform::printf("[seqStoryMode] the car models did not load within %d ms; "
                                   "the mode ends\n", kMODEL_WAIT_MS);
            rematchWaiting = false;
            finish(0);
        }
        return;
    }
    // Cleared before the race starts, so that later ticks do not combine and start it again.
    rematchWaiting = false;
    race->combineTexture();
    race->combineCarObject();
    startRace();
}

// Picks what follows the talk after a race. With a game option set, the mode ends after this one
// race, showing the area screen first if the win conquered an area. Otherwise a loss asks continue
// mode 1, a plain win mode 3, and a win that conquered an area shows that area. The final rival
// leads to the ending instead.
void seqStoryMode::afterRace()
{
    talkSlot = -1;
    cRivalSceneHelper* helper = storySceneHelper();
    if (helper)
        helper->setLastStage(rival);
    const bool won = helper && helper->getUpdateFlag();
    cPlayerData* record = playerRecord();
    const int32_t conquered = record ? record->rivalBattle.lastConquered : -1;
    if (option != 0) {
        if (!won || conquered == -1) {
            finish(0);
            return;
        }
        startScreen(STATE_AREA_CONQUERED, screens.areaConquered, conquered, option,
                    "seqAreaConquered");
        return;
    }
    const cRivalData* current = story_rules::rivalById(cRivalDB::_pInstance, uint32_t(rival));
    if (!story_rules::isFinalRival(current)) {
        if (!won)
            startContinue(1);
        else if (conquered == -1)
            startContinue(3);
        else
            startScreen(STATE_AREA_CONQUERED, screens.areaConquered, conquered, 0,
                        "seqAreaConquered");
        return;
    }
    // The final rival closes the story whatever the race's outcome.
    if (record) {
        record->storyRounds = story_rules::clampStoryCount(record->storyRounds);
        // Only the first completed story enters here: a count of 0 becomes 1, the battle records
        // are cleared and the rival level is set from the new count. A count of 2 keeps its value
        // and its records.
        if (record->storyRounds == 0) {
            record->storyRounds = 1;
            record->rivalBattle.init();
            if (cGameSession* s = storySession(); s && s->getGameConfig())
                s->getGameConfig()->setRivalLevel(story_rules::storyNibble(record->storyRounds));
        }
    }
    const cRace* race = storySessionRace();
    // An aborted final race skips the ending and gives 0, where the ending gives 1. The round
    // above is counted in both cases.
    if (race && story_rules::raceAborted(race->getAbortReason())) {
        finish(0);
        return;
    }
    startScreen(STATE_ENDING, screens.ending, 0, 0, "seqStoryEnding");
}

// Turns the continue screen's answer into the next screen. Answers 1, 2 and 6 are counted as
// continues. Several answers share one farewell talk and part only afterwards, which is why the
// answer is kept in lastContinue for childTerminationHandler.
void seqStoryMode::onContinue(int32_t code)
{
    lastContinue = code;
    switch (code) {
    case -2:
    case -1:
    case 0: startTalk(STATE_TALK_GIVE_UP, story_rules::TALK_GIVE_UP); return;
    case 1:
        storyCountContinue();
        startTalk(STATE_TALK_REMATCH, story_rules::TALK_REMATCH);
        return;
    case 2:
        storyCountContinue();
        startTalk(STATE_TALK_GIVE_UP, story_rules::TALK_GIVE_UP);
        return;
    case 3:
    case 5: startTalk(STATE_TALK_DECLINED, story_rules::TALK_DECLINED); return;
    // Starts on the race that is already prepared, without a talk or a new load.
    case 4: startRace(); return;
    case 6:
        storyCountContinue();
        // A new rival goes through loading and talk, and then continue mode 2 is asked unless it
        // is the final one.
        if (!prepareNextRival(nullptr)) {
            // No open rival: the player chooses again on a fresh race.
            rivalSource = SOURCE_SELECT;
            startScreen(STATE_RIVAL_SELECT, screens.rivalSelect, 0, 0, "seqRivalSelect");
            return;
        }
        startLoad();
        return;
    case 7: finish(0); return;
    default:
        nuvo::Platform::printf("[seqStoryMode] continue answered %d; the mode ends\n", code);
        finish(0);
        return;
    }
}

// The current state names the child that ended, so a code is read differently in each case: from
// the rival select it is the rival's id, from the area screen 1 means that every course is
// conquered. An id of -1 cannot be used, since it ends the mode.
void seqStoryMode::childTerminationHandler(long, long childResult)
{
    const int32_t code = int32_t(childResult);
    switch (state) {
    case STATE_RIVAL_SELECT:
        if (code == -1) {
            finish(-1);
            return;
        }
        rival = code;
        startLoad();
        return;
    case STATE_LOAD:
        if (code == -1) {
            finish(-1);
            return;
        }
        // Both states play the same talk and differ in what follows: a rival the player chose is
        // raced at once, while one picked by prepareNextRival first brings up the continue screen.
        startTalk(rivalSource == SOURCE_AUTO ? STATE_TALK_BEFORE_AUTO : STATE_TALK_BEFORE,
                  story_rules::TALK_BEFORE);
        return;
    case STATE_TALK_BEFORE:
        if (code == -1) {
            finish(-1);
            return;
        }
        talkSlot = -1;
        startRace();
        return;
    case STATE_TALK_BEFORE_AUTO:
        talkSlot = -1;
        // The final rival is raced without asking, although prepareNextRival chose it.
        if (story_rules::isFinalRival(story_rules::rivalById(cRivalDB::_pInstance, uint32_t(rival))))
            startRace();
        else
            startContinue(2);
        return;
    case STATE_RACE:
        if (code == -1) {
            finish(-1);
            return;
        }
        startScreen(STATE_RESULT, screens.result, 0, 0, "seqStoryResult");
        return;
    case STATE_RESULT: startTalk(STATE_TALK_AFTER, story_rules::TALK_AFTER_RACE); return;
    case STATE_AREA_CONQUERED:
        if (option != 0) {
            finish(0);
            return;
        }
        if (code == 1) {
            nuvo::Platform::printf("[seqStoryMode] every course conquered: the final rival %s\n",
                                   story_rules::finalRivalKey());
            // Looked up by key, as the search for the next open rival is not used here. If the
            // table lacks the key, the story ends with 0.
            if (!prepareNextRival(story_rules::finalRivalKey())) {
                finish(0);
                return;
            }
            startLoad();
            return;
        }
        startContinue(4);
        return;
    case STATE_TALK_AFTER: afterRace(); return;
    case STATE_CONTINUE: onContinue(code); return;
    case STATE_TALK_DECLINED:
        talkSlot = -1;
        // Both declining answers end up here: 5 lets the player choose another rival on a fresh
        // race, 3 ends the mode.
        if (lastContinue == 5) {
            recreateRace();
            startScreen(STATE_RIVAL_SELECT, screens.rivalSelect, 0, 0, "seqRivalSelect");
        } else {
            finish(0);
        }
        return;
    case STATE_TALK_REMATCH:
        talkSlot = -1;
        // No child runs from here until the race starts, so onTick has to carry the mode on.
        startRematch();
        return;
    case STATE_TALK_GIVE_UP:
        talkSlot = -1;
        // Answer 2 was a counted continue, so the player goes back to the rival select with the
        // retries at 0. The answers 0, -1 and -2 gave up and end the mode.
        if (lastContinue == 2) {
            if (cGameSession* s = storySession())
                s->setRetryCount(0);
            recreateRace();
            startScreen(STATE_RIVAL_SELECT, screens.rivalSelect, 0, 0, "seqRivalSelect");
        } else {
            finish(0);
        }
        return;
    case STATE_ENDING: finish(1); return;
    default: return;
    }
}

// Every way out of the mode passes its race on to nobody: whatever race the session still has is
// destroyed here, and the viewport clearing is set again as in onCreate.
void seqStoryMode::onExit(void*)
{
    if (cGameSession* s = storySession())
        s->destroyRace();
    clearViewport();
}
