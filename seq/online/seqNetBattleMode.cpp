/*
 * Runs the online battle as a chain of child screens, one at a time, on a single sequence slot.
 * startScreen sets the state, makes the child from the screens table and registers it; when that
 * child ends, childTerminationHandler reads the state and the exit code and starts the next one.
 * What the children share lives in the game session: the match interface, the race and the
 * player's actor index. That is why the race is created before the condition select starts, and
 * why race and match are both dropped before a new search.
 */
#include "seq/online/seqNetBattleMode.h"

#include "app/cSequenceManager.h"
#include "core/nuvoset/Platform.h"
#include "net/cMatchInterface.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/SeqAppHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetCondSelect.h"
#include "seq/online/seqNetContinue.h"
#include "seq/online/seqNetDrvClassResult.h"
#include "seq/online/seqNetAvatarSlot.h"
#include "seq/online/seqNetMatchingSelect.h"
#include "seq/online/seqNetRace.h"
#include "seq/online/seqNetResult.h"
#include "seq/select/seqGameModeSelect.h"
#include "seq/story/seqStoryMode.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

// Indexed by state number, so the order must follow the STATE_ values and the maker row in kBUILT.
// Entry 0 is the name logged for a number outside the table: state 12 would print "?".
const char* const kSCREEN_NAMES[seqNetBattleMode::kSTATES] = {
    "?",
    "seqNetMatchingSelect",
    "seqNetCondSelect",
    "seqTimeAttackMode",
    "seqStoryMode",
    "seqGameModeSelect",
    "seqNetRace",
    "seqNetResult",
    "seqNetAvatarSlot",
    "seqNetDrvClassResult",
    "seqNetContinue",
};

cSequence* makeMatching(seqNetBattleMode&, int32_t, bool)
{
    return new seqNetMatchingSelect;
}

// The entry code tells where the match came from: 0 from the matching select, -1 from a waiting
// time attack or story, 8 from the mode select.
cSequence* makeCondSelect(seqNetBattleMode&, int32_t entry, bool)
{
    return new seqNetCondSelect(entry);
}

cSequence* makeRace(seqNetBattleMode&, int32_t, bool)
{
    return new seqNetRace;
}

cSequence* makeResult(seqNetBattleMode&, int32_t, bool)
{
    return new seqNetResult;
}

cSequence* makeAvatarSlot(seqNetBattleMode&, int32_t, bool)
{
    return new seqNetAvatarSlot;
}

cSequence* makeClassResult(seqNetBattleMode&, int32_t, bool)
{
    return new seqNetDrvClassResult;
}

// afterRace is 1 when a result or the slot machine came before, and 0 when a waiting mode ended
// with a code other than -1.
cSequence* makeContinue(seqNetBattleMode&, int32_t afterRace, bool strWinLimit)
{
    return new seqNetContinue(afterRace, strWinLimit);
}

cSequence* makeTimeAttack(seqNetBattleMode&, int32_t, bool)
{
    return new seqTimeAttackMode(seqNetBattleMode::kBACKGROUND_OPTION);
}

// The story of the waiting player starts with its first rival select.
cSequence* makeStory(seqNetBattleMode&, int32_t, bool)
{
    return new seqStoryMode(seqNetBattleMode::kBACKGROUND_OPTION, seqStoryMode::SOURCE_START);
}

cSequence* makeModeSelect(seqNetBattleMode&, int32_t, bool)
{
    return new seqGameModeSelect(seqNetBattleMode::kBACKGROUND_OPTION);
}

cMatchInterface* makeQuarnet()
{
    return new cMatchInterfaceQuarnet;
}

} // namespace

// The position in the row is the state number: index 6 is makeRace because STATE_RACE is 6, and
// index 0 is null because no state uses it.
const seqNetBattleMode::Screens seqNetBattleMode::kBUILT = {
    {nullptr, &makeMatching, &makeCondSelect, &makeTimeAttack, &makeStory, &makeModeSelect, &makeRace, &makeResult,
     &makeAvatarSlot, &makeClassResult, &makeContinue},
    &makeQuarnet,
};
// startScreen and onCreate read this copy, so a changed entry counts from the next time that
// screen is made, while kBUILT keeps the defaults.
seqNetBattleMode::Screens seqNetBattleMode::screens = seqNetBattleMode::kBUILT;

seqNetBattleMode::seqNetBattleMode() = default;

void seqNetBattleMode::makeName()
{
    setName("NetBattleMode");
}

void seqNetBattleMode::onCreate(void*)
{
    bStrWinLimit = false;
    seqAppSetPhaseMode(kPLAY_STATE);
    // Attached before the first child starts, since the matching depends on it. Without an
    // interface maker the session gets a null pointer, which checkPlayerActorID and leaveMatch
    // test for.
    if (cGameSession* session = cGameSession::_pInstance)
        session->attachMatchInterface(screens.matchInterface ? screens.matchInterface() : nullptr);
    startScreen(STATE_MATCHING);
}

void seqNetBattleMode::onExit(void*)
{
    cGameSession* session = cGameSession::_pInstance;
    if (!session)
        return;
    session->destroyRace();
    // Leaves the match and deletes the interface.
    session->releaseMatchInterface();
}

void seqNetBattleMode::finish()
{
    result = 0;
    kill();
}

bool seqNetBattleMode::startScreen(int32_t screenState, int32_t code, bool continueFlag)
{
    const Maker make = screenState > 0 && screenState < kSTATES ? screens.screen[screenState] : nullptr;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    // The state changes before the child is registered, so childTerminationHandler judges an exit
    // code by the screen that returned it. On either failure below the mode has already been ended
    // when false is returned.
    changeState(screenState);
    const char* screenName = kSCREEN_NAMES[screenState > 0 && screenState < kSTATES ? screenState : 0];
    if (!make || !manager) {
        nuvo::Platform::printf("[seqNetBattleMode] %s is not in the program; the mode ends\n", screenName);
        finish();
        return false;
    }
    if (manager->regist(make(*this, code, continueFlag), slot) < 0) {
        nuvo::Platform::printf("[seqNetBattleMode] %s was refused; the mode ends\n", screenName);
        finish();
        return false;
    }
    return true;
}

int32_t seqNetBattleMode::checkPlayerActorID()
{
    cGameSession* session = cGameSession::_pInstance;
    if (!session)
        return 0;
    const cMatchInterface* match = session->getMatchInterface();
    const int32_t index = match != nullptr && match->opponent.ownIndex == 1 ? 1 : 0;
    session->setPlayerActorIndex(index);
    return index;
}

void seqNetBattleMode::createOnlineRace()
{
    // The condition select takes the chooser or waiter role from this index, so it has to be
    // current before that screen starts.
    checkPlayerActorID();
    if (cGameSession* session = cGameSession::_pInstance)
        session->createRace(slot, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                            cGameSession::GAME_OPTION_NONE, nullptr);
}

// Unlike onExit, this keeps the interface attached to the session, because the matching select
// that follows searches with it again.
void seqNetBattleMode::leaveMatch()
{
    cGameSession* session = cGameSession::_pInstance;
    if (!session)
        return;
    session->destroyRace();
    if (cMatchInterface* match = session->getMatchInterface()) {
        match->leave();
        match->cleanup();
    }
}

void seqNetBattleMode::ensureEntryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    // A pack that is already current stays as it is, and its music is not started over.
    if (!packs || packs->getCurrentType() != cVeloPackManager::AP_NONE)
        return;
    packs->setCurrent(cVeloPackManager::AP_ENTRY);
    if (cVeloEntryPack* entry = packs->getEntryPack()) {
        entry->initialize();
        entry->startBackEffect();
    }
    seq_common::playMusic("SONG:SELECT02");
}

void seqNetBattleMode::setLastStageNone()
{
    cGameSession* session = cGameSession::_pInstance;
    if (cRivalSceneHelper* helper = session ? session->getSceneHelper() : nullptr)
        helper->setLastStage(-1);
}

void seqNetBattleMode::childTerminationHandler(long, long childResult)
{
    cGameSession* session = cGameSession::_pInstance;
    const long code = childResult;
    switch (state) {
    case STATE_MATCHING:
        if (code == 0) {
            // The race must exist before the condition select runs: that screen builds the course
            // and the cars into the session's race and gives up when there is none.
            createOnlineRace();
            startScreen(STATE_COND_SELECT, 0);
        } else if (code == 2) {
            setLastStageNone();
            startScreen(STATE_STORY);
        } else if (code == 3) {
            startScreen(STATE_MODE_SELECT);
        }
        break;
    case STATE_COND_SELECT:
        if (code == 0) {
            startScreen(STATE_RACE);
        } else if (code == 1 || code == 2) {
            leaveMatch();
            startScreen(STATE_MATCHING);
        }
        break;
    case STATE_TIME_ATTACK:
    case STATE_STORY:
        // Code -1 leads to an online battle, so the waiting mode's own race is destroyed before
        // the online one takes its place. Any other code counts as a lost matching and asks
        // whether to continue.
        if (code == -1) {
            if (session)
                session->destroyRace();
            createOnlineRace();
            ensureEntryPack();
            startScreen(STATE_COND_SELECT, -1);
        } else {
            if (session)
                session->incMatchingLostCounterBackground();
            startScreen(STATE_CONTINUE, 0, false);
        }
        break;
    case STATE_MODE_SELECT:
        if (code == 3) {
            startScreen(STATE_TIME_ATTACK);
        } else if (code == 2) {
            setLastStageNone();
            startScreen(STATE_STORY);
        } else if (code == 8) {
            // The mode select is not followed by a race of its own here, so unlike code -1 above
            // there is nothing to destroy first.
            createOnlineRace();
            seq_common::playMusic("SONG:SELECT02");
            startScreen(STATE_COND_SELECT, 8);
        }
        break;
    case STATE_RACE:
        if (code == 0) {
            // A battle the opponent left half-way (the race marked disconnected) does not give
            // the rematch allowance back.
            const cRace* race = session ? session->getRace() : nullptr;
            if (session && !(race && race->isOpponentLost()))
                session->resetMatchingLostCounter();
            startScreen(STATE_CLASS_RESULT);
        } else if (code == -1 || code == -2) {
            leaveMatch();
            startScreen(STATE_MATCHING);
        }
        break;
    case STATE_CLASS_RESULT:
        // The exit code is not looked at: the class result leads to the result whatever it
        // returns.
        startScreen(STATE_RESULT);
        break;
    case STATE_RESULT:
        // The two bits are independent. Code 3 sets the flag and runs the slot machine first; the
        // member keeps the flag until that screen ends and the continue receives it.
        if ((code & kRESULT_WIN_LIMIT) != 0)
            bStrWinLimit = true;
        if ((code & kRESULT_AVATAR_SLOT) != 0)
            startScreen(STATE_AVATAR_SLOT);
        else
            startScreen(STATE_CONTINUE, 1, bStrWinLimit);
        break;
    case STATE_AVATAR_SLOT:
        startScreen(STATE_CONTINUE, 1, bStrWinLimit);
        break;
    case STATE_CONTINUE:
        // Codes 1 and 2 both search again, but only 1 resets the lost counter. Any other code ends
        // the mode.
        if (code == 1) {
            leaveMatch();
            if (session)
                session->resetMatchingLostCounter();
            startScreen(STATE_MATCHING);
        } else if (code == 2) {
            leaveMatch();
            startScreen(STATE_MATCHING);
        } else {
            finish();
        }
        break;
    default:
        break;
    }
}
