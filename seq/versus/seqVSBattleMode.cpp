/*
 * Runs the in-shop versus mode as a state machine with one child sequence at a time, the state
 * number telling which child that is. onCreate attaches a match interface to the game session,
 * names a cardless player and starts the matching child. From then on control moves when a child
 * ends: childTerminationHandler reads the state and the child's result, prepares or tears down the
 * race and match, and calls start for the next child. Race and match interface both live in the
 * session, so the children reach the same objects there. onExit destroys the race before it
 * releases the match interface.
 */
#include "seq/versus/seqVSBattleMode.h"

#include <cstring>

#include "app/TextHelpers.h"
#include "app/cSequenceManager.h"
#include "carmodel/spec/ShiftJisText.h"
#include "core/nuvoset/Platform.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMonitor.h"
#include "net/sHostStatus.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/SeqAppHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/select/seqGameModeSelect.h"
#include "seq/story/seqStoryMode.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "seq/versus/seqVSCondSelect.h"
#include "seq/versus/seqVSContinue.h"
#include "seq/versus/seqVSMatchingSelect.h"
#include "seq/versus/seqVSRace.h"
#include "seq/versus/seqVSResult.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

// Indexed by state number for the log lines in start. States begin at 1, so entry 0 only fills the
// gap, and the two mode select states 5 and 6 share one class name.
const char* const kCHILD_NAMES[] = {"?",
                                    "seqVSMatchingSelect",
                                    "seqVSCondSelect",
                                    "seqTimeAttackMode",
                                    "seqStoryMode",
                                    "seqGameModeSelect",
                                    "seqGameModeSelect",
                                    "seqVSRace",
                                    "seqVSResult",
                                    "seqVSContinue"};

// The cardless names by language and seat parity; the record keeps them to 12 and 14 bytes.
const char* const kNAME_JA_EVEN = "プレイヤー２";
const char* const kNAME_JA_ODD = "プレイヤー１";
const char* const kNAME_EVEN = "ＰＬＡＹＥＲ２";
const char* const kNAME_ODD = "ＰＬＡＹＥＲ１";
// Shift-JIS lengths without a terminator: the Japanese names have 6 full-width characters of 2
// bytes, 6 * 2 = 12, the others 7, 7 * 2 = 14. Changing a name means changing its length here too.
constexpr int kNAME_BYTES_JA = 12;
constexpr int kNAME_BYTES = 14;

cSequence* makeMatching(int32_t, bool)
{
    return new seqVSMatchingSelect;
}
cSequence* makeTimeAttack(int32_t option, bool)
{
    return new seqTimeAttackMode(option);
}
// The waiting player's story starts with its first rival select.
cSequence* makeStory(int32_t option, bool)
{
    return new seqStoryMode(option, seqStoryMode::SOURCE_START);
}
cSequence* makeModeSelect(int32_t option, bool)
{
    return new seqGameModeSelect(option);
}
cSequence* makeCondSelect(int32_t, bool)
{
    return new seqVSCondSelect;
}
cSequence* makeRace(int32_t, bool)
{
    return new seqVSRace;
}
cSequence* makeResult(int32_t, bool)
{
    return new seqVSResult;
}
// kind is 0 after a background game and 1 after a versus result; limitReached can only be true in
// the second case.
cSequence* makeContinue(int32_t kind, bool limitReached)
{
    return new seqVSContinue(kind, limitReached);
}

cGameSession* vsSession()
{
    return cGameSession::_pInstance;
}

// Null without a session as well as without an attached interface, so callers need one test for
// both.
cMatchInterface* vsMatch()
{
    const cGameSession* session = vsSession();
    return session ? session->getMatchInterface() : nullptr;
}

void vsDestroyRace()
{
    if (cGameSession* session = vsSession())
        session->destroyRace();
}

// Called before each story start here, so that the scene helper's last stage is -1 when the story
// begins. Does nothing when there is no session or no helper.
void vsLastStageNone()
{
    const cGameSession* session = vsSession();
    if (cRivalSceneHelper* helper = session ? session->getSceneHelper() : nullptr)
        helper->setLastStage(-1);
}

} // namespace

// Aggregate initialisation goes by position, so this order must match the members of Screens.
// Every member has the same type, and the compiler would accept two swapped makers.
const seqVSBattleMode::Screens seqVSBattleMode::kBUILT = {
    &makeMatching, &makeCondSelect, &makeTimeAttack, &makeStory, &makeModeSelect, &makeRace, &makeResult, &makeContinue};
// The table start reads. It begins as a copy of kBUILT, and entries can be replaced while kBUILT
// keeps the built-in set.
seqVSBattleMode::Screens seqVSBattleMode::screens = seqVSBattleMode::kBUILT;
seqVSBattleMode::MatchMaker seqVSBattleMode::makeMatch = &seqVSBattleMode::makeStoreMatch;

cMatchInterface* seqVSBattleMode::makeStoreMatch()
{
    return new cMatchInterfaceStoreNet;
}

void seqVSBattleMode::makeName()
{
    setName("VSBattleMode");
}

// A missing store monitor counts as not linked.
bool seqVSBattleMode::storeLinked()
{
    const cStoreMonitor* monitor = cStoreMonitor::_pInstance;
    return monitor && monitor->nLinkState.load() == cStoreMonitor::LINK_LINKED;
}

// The seat matters only when linked: linked seat 4 gives the "2" name, linked seat 3 the "1" name,
// and without a link seat 4 gives "1" too.
const char* seqVSBattleMode::cardlessName(bool linked, uint32_t seat, bool japanese)
{
    const bool even = linked && (seat % 2) == 0;
    if (japanese)
        return even ? kNAME_JA_EVEN : kNAME_JA_ODD;
    return even ? kNAME_EVEN : kNAME_ODD;
}

// Stores the index in the session, where the condition select reads it to decide which player
// chooses the course. No match, or an own index other than 1, gives 0.
int32_t seqVSBattleMode::checkPlayerActorID()
{
    const cMatchInterface* match = vsMatch();
    const int32_t index = (match && match->opponent.ownIndex == 1) ? 1 : 0;
    if (cGameSession* session = vsSession())
        session->setPlayerActorIndex(index);
    return index;
}

void seqVSBattleMode::onCreate(void*)
{
    bStrWinLimit = false;
    seqAppSetPhaseMode(kPLAY_STATE);
    const bool linked = storeLinked();
    cGameSession* session = vsSession();
    if (linked && session && makeMatch)
        session->attachMatchInterface(makeMatch());

    // Only a player without a card gets a made-up name; a carded player's record is left as it is.
    if (session && session->getCardMode() == cGameSession::CARD_MODE_NONE) {
        // Seat 0 stands when the monitor has no own host, and it counts as even in cardlessName.
        uint32_t seat = 0;
        if (cStoreMonitor* monitor = cStoreMonitor::_pInstance) {
            if (const sHostStatus* own = monitor->getOwnHost())
                seat = own->ucSeat;
        }
        cPlayer* player = session->getPlayer();
        if (player) {
            const bool japanese = isLanguageJapanese();
            char sjis[cPlayerData::kNAME_SIZE] = {};
            // A negative result means the conversion failed; the record then keeps the name it
            // had.
            if (shiftjis::fromUtf8(sjis, int(sizeof sjis), cardlessName(linked, seat, japanese)) >= 0) {
                const int keep = japanese ? kNAME_BYTES_JA : kNAME_BYTES;
                // The copy below brings exactly 12 or 14 bytes and no terminator, so the field is
                // zeroed first to end the string and to remove the rest of a longer name.
                std::memset(player->data.name, 0, sizeof player->data.name);
                std::memcpy(player->data.name, sjis, size_t(keep));
            }
        }
    }

    // Tests the attached interface rather than the link flag, which also covers a link without a
    // match maker.
    if (!session || !session->getMatchInterface()) {
        nuvo::Platform::printf("[seqVSBattleMode] no in-shop link (link state %d); the mode ends\n",
                               cStoreMonitor::_pInstance ? cStoreMonitor::_pInstance->nLinkState.load()
                                                         : -1);
        // No child is registered on this path, so no termination would ever move the controller
        // on; it has to end itself.
        changeState(STATE_MATCHING);
        finish();
        return;
    }
    start(STATE_MATCHING);
}

// The race goes first, while the match interface is still attached to the session.
void seqVSBattleMode::onExit(void*)
{
    vsDestroyRace();
    if (cGameSession* session = vsSession())
        session->releaseMatchInterface();
}

// Polls the match in every state, whichever child is running; the returned progress decides
// nothing here.
void seqVSBattleMode::onDraw(void*)
{
    if (cMatchInterface* match = vsMatch())
        (void)match->getProgress();
}

// The result is 0 on every path, so the parent cannot tell a refused child from a declined
// continue.
void seqVSBattleMode::finish()
{
    result = 0;
    kill();
}

// Picks the maker for the state, switches to that state and registers the new child under this
// sequence's slot. arg and withFlag go to the maker, and makers that need neither ignore them.
// Returns false after ending the mode when the child cannot be made or registered.
bool seqVSBattleMode::start(int32_t childState, int32_t arg, bool withFlag)
{
    Maker make = nullptr;
    switch (childState) {
    case STATE_MATCHING: make = screens.matching; break;
    case STATE_COND_SELECT: make = screens.condSelect; break;
    case STATE_TIME_ATTACK: make = screens.timeAttack; break;
    case STATE_STORY: make = screens.story; break;
    case STATE_MODE_SELECT:
    case STATE_MODE_SELECT_LOST: make = screens.modeSelect; break;
    case STATE_RACE: make = screens.race; break;
    case STATE_RESULT: make = screens.result; break;
    case STATE_CONTINUE: make = screens.continueScreen; break;
    default: break;
    }
    // Done before the registration, because childTerminationHandler takes the state for the child
    // that has just ended. It also lets the error lines below name the right child.
    changeState(childState);
    cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!make || !manager) {
        nuvo::Platform::printf("[seqVSBattleMode] %s is not in the program; the mode ends\n",
                               kCHILD_NAMES[childState]);
        finish();
        return false;
    }
    // A negative return is a refusal. No child would then report back, so the mode ends instead of
    // waiting.
    if (manager->regist(make(arg, withFlag), slot) < 0) {
        nuvo::Platform::printf("[seqVSBattleMode] %s was refused; the mode ends\n",
                               kCHILD_NAMES[childState]);
        finish();
        return false;
    }
    return true;
}

// The actor index is refreshed with each versus race, because the seat belongs to the current
// match and the condition select reads its role from that index.
void seqVSBattleMode::createVersusRace()
{
    checkPlayerActorID();
    if (cGameSession* session = vsSession())
        session->createRace(slot, cGameSession::SESSION_MODE_STORE_VERSUS,
                            cGameSession::GAME_OPTION_NONE, nullptr);
}

// Ends the current match but keeps the interface attached, so the next matching child can use it
// again. The race is destroyed before the match is left.
void seqVSBattleMode::leaveMatch()
{
    vsDestroyRace();
    if (cMatchInterface* match = vsMatch()) {
        match->leave();
        match->cleanup();
    }
}

// Leaves any current pack alone and returns false. Callers use the result to start the select
// music only when the entry screen really had to be brought back.
bool seqVSBattleMode::restoreEntryScreen()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    if (!packs || packs->getCurrentType() != cVeloPackManager::AP_NONE)
        return false;
    packs->setCurrent(cVeloPackManager::AP_ENTRY);
    if (cVeloEntryPack* entry = packs->getEntryPack()) {
        entry->initialize();
        entry->startBackEffect();
    }
    return true;
}

// The transition table of the mode. Whatever the next child needs from the session, such as a race
// or a cleared last stage, is set up before start is called for it.
void seqVSBattleMode::childTerminationHandler(long, long childResult)
{
    const int32_t code = int32_t(childResult);
    cGameSession* session = vsSession();
    switch (state) {
    case STATE_MATCHING:
        // The lost option goes to the mode select only. Its state is still 5, so a game chosen
        // there starts with kOPTION_WAITING and an incoming match is accepted.
        if (code == MATCHING_FAILED) {
            start(STATE_MODE_SELECT, kOPTION_LOST);
        } else if (code == MATCHING_FOUND) {
            // The race must exist before the condition select builds it; without one that child
            // counts the opponent as lost.
            createVersusRace();
            start(STATE_COND_SELECT);
        } else if (code == MATCHING_STORY) {
            vsLastStageNone();
            start(STATE_STORY, kOPTION_WAITING);
        } else if (code == MATCHING_CHOOSE_MODE) {
            start(STATE_MODE_SELECT, kOPTION_WAITING);
        }
        break;
    case STATE_COND_SELECT:
        if (code == 0) {
            start(STATE_RACE);
        } else if (code == kCOND_OPPONENT_LOST) {
            vsDestroyRace();
            restoreEntryScreen();
            start(STATE_MODE_SELECT_LOST, kOPTION_LOST);
        }
        break;
    case STATE_TIME_ATTACK:
    case STATE_STORY:
        // An incoming match counts only for a game that was waiting for one. A game started with
        // kOPTION_LOST goes to the continue even with this code.
        if (code == kINCOMING_MATCH && session && int32_t(session->getOption()) != kOPTION_LOST) {
            // The background game's race has to make way before the versus race is created in the
            // same session.
            vsDestroyRace();
            createVersusRace();
            if (restoreEntryScreen())
                seq_common::playMusic("SONG:SELECT02");
            start(STATE_COND_SELECT);
        } else {
            // Counts a background game that ended without leading to a match; both ways of
            // continuing reset the counter.
            if (session)
                session->incMatchingLostCounterBackground();
            start(STATE_CONTINUE, 0, false);
        }
        break;
    case STATE_MODE_SELECT:
        if (code == MODE_TIME_ATTACK) {
            start(STATE_TIME_ATTACK, kOPTION_WAITING);
        } else if (code == MODE_STORY) {
            vsLastStageNone();
            start(STATE_STORY, kOPTION_WAITING);
        } else if (code == MODE_INCOMING) {
            createVersusRace();
            seq_common::playMusic("SONG:SELECT02");
            start(STATE_COND_SELECT);
        }
        break;
    // Unlike state 5 this one has no branch for an incoming match, and it hands kOPTION_LOST on,
    // so the chosen game leads to the continue and not back into versus.
    case STATE_MODE_SELECT_LOST:
        if (code == MODE_TIME_ATTACK) {
            start(STATE_TIME_ATTACK, kOPTION_LOST);
        } else if (code == MODE_STORY) {
            vsLastStageNone();
            start(STATE_STORY, kOPTION_LOST);
        }
        break;
    case STATE_RACE:
        if (code == 0) {
            // A race that ran to its end keeps its match and race for the result; a broken-off
            // one, -1 or -2, drops both first.
            start(STATE_RESULT);
        } else if (code == -1 || code == -2) {
            leaveMatch();
            if (restoreEntryScreen())
                seq_common::playMusic("SONG:SELECT02");
            start(STATE_MODE_SELECT_LOST, kOPTION_LOST);
        }
        break;
    case STATE_RESULT:
        // The flag sticks: once a result has the bit, later continues in this mode get true as
        // well, even after results 1 and then 0. Only onCreate clears it.
        if (code & kRESULT_LIMIT_BIT)
            bStrWinLimit = true;
        start(STATE_CONTINUE, 1, bStrWinLimit);
        break;
    case STATE_CONTINUE:
        if (code == CONTINUE_PAID) {
            // Only a player with a card is billed through the service; without a card the continue
            // goes on and no request is sent.
            if (session && session->getCardMode() != cGameSession::CARD_MODE_NONE) {
                if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
                    service->sendBillingRequest(QUARNET_ID_BILLING_NORMALGAME_CONTINUE,
                                                kBILLING_CONTINUE_QUANTITY);
            }
            leaveMatch();
            if (session)
                session->resetMatchingLostCounter();
            start(STATE_MATCHING);
        } else if (code == CONTINUE_WINNER_STAYS) {
            leaveMatch();
            if (session)
                session->resetMatchingLostCounter();
            // Set after leaveMatch, so that the cleanup of the old match comes before the option
            // for the new one. The paid continue does not set it.
            if (cMatchInterface* match = vsMatch())
                match->nEntryOption = 1;
            start(STATE_MATCHING);
        } else {
            finish();
        }
        break;
    default:
        break;
    }
}
