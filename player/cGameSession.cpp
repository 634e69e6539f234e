/*
 * Owns what one play session needs: the player, the opponent, the options, the data manager, the
 * race and the match interface. initialize creates the player side; createRace then builds a race
 * through the hooks and picks the opponent for the mode, updateRaceResult reads the outcome, and
 * destroy releases them. An empty hook entry is skipped or ends the call early. The cheat counters
 * live in the card's flag word, which the req* methods change before they post the job that writes
 * it.
 */
#include "player/cGameSession.h"
#include "player/sSessionHooks.h"

#include <cstdlib>
#include <cstring>

#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/cCardIF.h"
#include "player/cRival.h"
#include "player/database/cGameDB.h"

#include "player/cGameConfig.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"

sGameSessionRaceHooks g_gameSessionRaceHooks;
sSessionHooks g_sessionHooks;

// The manager sets these bits in the session's flag word (initialize hands it the word).
static_assert(cPlayerDataManager::kSESSION_SERVER_FLAG == cGameSession::FLAG_SERVER_FLAG);
static_assert(cPlayerDataManager::kSESSION_PENALTY == cGameSession::FLAG_CHEAT_PENALTY);

namespace {

// One field of the cheat counter word: its shift and maximum.
struct sCounterField
{
    int shift;
    uint32_t max;
};
// These must agree with the FLAG shifts and masks of cCardIF. The maximum also serves as the
// field's mask, so it must be all one bits.
constexpr sCounterField kRECOVER = {16, 7};
constexpr sCounterField kWAN = {19, 31};
constexpr sCounterField kPOWER_OFF = {24, 15};

uint32_t fieldOf(uint32_t word, sCounterField f)
{
    return (word >> f.shift) & f.max;
}

uint32_t withField(uint32_t word, sCounterField f, uint32_t value)
{
    return (word & ~(f.max << f.shift)) | ((value & f.max) << f.shift);
}

// One step up (stopping at the maximum) or down (stopping at 0) of the card's counter.
void step(sCounterField f, bool up)
{
    cCardIF* card = Card();
    if (card == nullptr)
        return;
    // The limits matter because withField cuts to the field: a kWAN count of 31 raised once more
    // would become 0.
    const uint32_t v = fieldOf(card->flagWord, f);
    if (up && v < f.max)
        card->flagWord = withField(card->flagWord, f, v + 1);
    else if (!up && v > 0)
        card->flagWord = withField(card->flagWord, f, v - 1);
}

// counter1 selects the power-off count of the cabinet's books, false the WAN disconnect count.
// These are separate from the card's fields, and the backup is updated after the change.
void bookKeepingStep(bool counter1, bool up)
{
    cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr)
        return;
    if (cBookKeeping* book = machine->getBookKeeping()) {
        if (counter1)
            up ? book->incCheatCounter1() : book->decCheatCounter1();
        else
            up ? book->incCheatCounter0() : book->decCheatCounter0();
    }
    if (cBackup* backup = machine->getBackup())
        backup->update();
}

void copyName(char (&out)[32], const char* name)
{
    std::memset(out, 0, sizeof out);
    if (name != nullptr)
        std::strncpy(out, name, sizeof out - 1);
}

void fillSide(cGameSession::sBattleSide& side, cCharacter* who)
{
    std::memset(&side, 0, sizeof side);
    if (who == nullptr)
        return;
    side.userId = int32_t(who->getCharaID());
    // Only a player has a cPlayer record behind the pointer, so the cast depends on this test; for
    // other kinds team and class stay 0.
    if (who->kind == cCharacter::KIND_PLAYER) {
        const cPlayer* player = static_cast<const cPlayer*>(who);
        side.teamId = player->data.teamId;
        side.driverClass = uint16_t(player->data.driverClass.classNo);
    }
    if (cCarSpec* car = who->getCurrentCar())
        side.carId = car->carId;
    copyName(side.name, who->getName());
    copyName(side.teamName, who->getTeamName());
}

} // namespace

void cGameSession::sBattleResult::clear()
{
    // This overwrites the whole object, so the struct must stay plain data. The -1 tells an empty
    // result from 0 for won and 1 for lost.
    std::memset(this, 0, sizeof *this);
    courseCode = kEMPTY_COURSE;
    lost = -1;
}

cGameSession::cGameSession()
{
    _battleResult.clear();
    clear();
}

cGameSession::~cGameSession()
{
    destroy();
}

void cGameSession::clear()
{
    _eMode = SESSION_MODE_NONE;
    _eOption = GAME_OPTION_NONE;
    _ulFlags = 0;
    _eCardMode = CARD_MODE_NONE;
    _ucRecordUpdateNeeded = 0;
    _nPlayerActorIndex = -1;
}

cCharacter* cGameSession::getPlayerCharacter() const
{
    return _pPlayer;
}

void cGameSession::initialize()
{
    if (_pPlayer != nullptr || _pOpponent != nullptr || _pGameConfig != nullptr ||
        _pPlayerDataManager != nullptr)
        destroy();
    clear();
    // Two draws: rand() gives at least 15 bits each.
    const uint32_t high = uint32_t(std::rand());
    const uint32_t low = uint32_t(std::rand());
    _nSessionID = int32_t((high << 16) + low);
    _pPlayer = new cPlayer();
    // The manager is handed the address of the player's data, so the player must exist first and
    // be deleted after it, as destroy does.
    _pPlayerDataManager = new cPlayerDataManager(&_pPlayer->data);
    _pGameConfig = new cGameConfig();
    _pGameConfig->init();
    // The card's option bytes are the session's options: read into them, written from them.
    _pPlayerDataManager->gameConfig = _pGameConfig;
    // The marks the manager sets on a merge or a cheat penalty are the session's own: the card
    // update reads them to send the record to the server, the session end to withhold a cheat
    // recovery.
    _pPlayerDataManager->sessionFlags = &_ulFlags;
    _pPlayerDataManager->recordUpdateNeeded = &_ucRecordUpdateNeeded;
    _nLostForeground = 0;
    _nLostBackground = 0;
    _nConsecutiveVictories = 0;
    _bDisconnectFault = false;
}

void cGameSession::attachMatchInterface(cMatchInterface* match)
{
    // Attaching the same interface again must do nothing: the release below would leave and
    // destroy the object about to be stored.
    if (match == _pMatchInterface)
        return;
    releaseMatchInterface();
    _pMatchInterface = match;
    _bOwnsMatchInterface = match != nullptr;
}

void cGameSession::releaseMatchInterface()
{
    // The members are cleared before the hooks run, so a hook that calls back into the session
    // finds no interface and cannot release it twice.
    cMatchInterface* match = _pMatchInterface;
    const bool owned = _bOwnsMatchInterface;
    _pMatchInterface = nullptr;
    _bOwnsMatchInterface = false;
    if (match == nullptr || !owned)
        return;
    if (g_sessionHooks.leave != nullptr)
        g_sessionHooks.leave(match);
    if (g_sessionHooks.destroy != nullptr)
        g_sessionHooks.destroy(match);
}

int32_t cGameSession::getMatchProgress() const
{
    if (_pMatchInterface == nullptr || g_sessionHooks.getProgress == nullptr)
        return 0;
    return g_sessionHooks.getProgress(_pMatchInterface);
}

void cGameSession::destroy()
{
    releaseMatchInterface();
    releaseRace();
    delete _pOpponent;
    _pOpponent = nullptr;
    delete _pGameConfig;
    _pGameConfig = nullptr;
    delete _pPlayerDataManager;
    _pPlayerDataManager = nullptr;
    delete _pPlayer;
    _pPlayer = nullptr;
}

void cGameSession::setOpponent(cCharacter* opponent)
{
    if (opponent == _pOpponent)
        return;
    delete _pOpponent;
    _pOpponent = opponent;
}

bool cGameSession::createRace(long courseCode, SESSION_MODE mode, GAME_OPTION option,
                              cTextureCombiner* combiner)
{
    // Mode and option are stored even when the call then returns false.
    _eMode = mode;
    _eOption = option;
    const sGameSessionRaceHooks& hooks = g_gameSessionRaceHooks;
    if (hooks.create == nullptr)
        return false;
    // The old race goes before the new one is made. If the hook returns null, the session has no
    // race but still has its former opponent.
    releaseRace();
    _pRace = hooks.create(courseCode, combiner);
    if (_pRace == nullptr)
        return false;
    _bOwnsRace = true;
    switch (mode) {
    case SESSION_MODE_STORY:
        setOpponent(new cRival());
        break;
    case SESSION_MODE_STORE_VERSUS:
    case SESSION_MODE_ONLINE_BATTLE:
        setOpponent(new cPlayer());
        break;
    case SESSION_MODE_TEST:
    case SESSION_MODE_TIME_ATTACK:
    case SESSION_MODE_GHOST_REPLAY:
    case SESSION_MODE_DEMO:
    case SESSION_MODE_STORY_ENDING:
        setOpponent(nullptr);
        break;
    // Modes not listed, such as live view, keep the opponent already set.
    default:
        break;
    }
    int32_t actor = -2; // -2: the race keeps its own
    switch (mode) {
    case SESSION_MODE_STORE_VERSUS:
    case SESSION_MODE_ONLINE_BATTLE:
    case SESSION_MODE_LIVE_VIEW:
        actor = _nPlayerActorIndex;
        break;
    case SESSION_MODE_TEST:
    case SESSION_MODE_TIME_ATTACK:
    case SESSION_MODE_STORY:
    case SESSION_MODE_GHOST_REPLAY:
    case SESSION_MODE_DEMO:
    case SESSION_MODE_STORY_ENDING:
        actor = 0;
        break;
    default:
        break;
    }
    if (actor != -2 && hooks.setPlayerActorIndex != nullptr)
        hooks.setPlayerActorIndex(_pRace, actor);
    // This range test relies on the order of the SESSION_MODE values; a new mode placed between
    // the two counts as driven.
    const bool driven = mode >= SESSION_MODE_NONE && mode <= SESSION_MODE_ONLINE_BATTLE;
    if (hooks.setPlayerDriven != nullptr)
        hooks.setPlayerDriven(_pRace, driven);
    return true;
}

void cGameSession::releaseRace()
{
    if (_pRace != nullptr && _bOwnsRace && g_gameSessionRaceHooks.destroy != nullptr)
        g_gameSessionRaceHooks.destroy(_pRace);
    _pRace = nullptr;
    _bOwnsRace = false;
}

void cGameSession::destroyRace()
{
    releaseRace();
    setOpponent(nullptr);
}

void cGameSession::updateRaceResult()
{
    // Cleared first, so any early return leaves an empty result and not that of an earlier race.
    _battleResult.clear();
    const sGameSessionRaceHooks& hooks = g_gameSessionRaceHooks;
    if (_pRace == nullptr || hooks.getEndCode == nullptr || hooks.getCourseCode == nullptr ||
        hooks.getPlayerRank == nullptr)
        return;
    const int32_t end = hooks.getEndCode(_pRace);
    if ((end != 0 && end != 1) ||
        (_eMode != SESSION_MODE_STORE_VERSUS && _eMode != SESSION_MODE_ONLINE_BATTLE))
        return;
    _battleResult.courseCode = hooks.getCourseCode(_pRace);
    _battleResult.inShop = _eMode == SESSION_MODE_STORE_VERSUS ? 1 : 0;
    _battleResult.lost = hooks.getPlayerRank(_pRace, _nPlayerActorIndex) == 0 ? 0 : 1;
    fillSide(_battleResult.player, _pPlayer);
    fillSide(_battleResult.opponent, _pOpponent);
}

// ---- Cheat counters ----

void cGameSession::resetRecoverCounter()
{
    cCardIF* card = Card();
    if (card == nullptr || _pPlayer == nullptr)
        return;
    // Raises the card's field to the player's recoverCount and never lowers it. With a count of 5
    // and a field of 2, a is 3 and three steps follow; with a field of 6, a is -1 and nothing
    // changes.
    int n = _pPlayer->data.recoverCount;
    const int a = n - int(fieldOf(card->flagWord, kRECOVER));
    if (a < 0)
        return;
    if (a < n)
        n = a;
    for (int i = 0; i < n; ++i)
        step(kRECOVER, true);
}

void cGameSession::writeCheatCounter(cJobDesc* job)
{
    if (cCardIF* card = Card())
        card->reqWriteCheatCounter(job);
}

// The four counting requests share this pattern: a null job returns 0 before anything is counted,
// then the books and the card's word change, and only then is the write posted, so that it carries
// the new count.
int cGameSession::reqIncrementPowerOffCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    bookKeepingStep(true, true);
    step(kPOWER_OFF, true);
    writeCheatCounter(job);
    return 1;
}

int cGameSession::reqDecrementPowerOffCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    bookKeepingStep(true, false);
    step(kPOWER_OFF, false);
    writeCheatCounter(job);
    return 1;
}

int cGameSession::reqIncrementWanDisconnectCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    bookKeepingStep(false, true);
    step(kWAN, true);
    writeCheatCounter(job);
    return 1;
}

int cGameSession::reqDecrementWanDisconnectCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    bookKeepingStep(false, false);
    step(kWAN, false);
    writeCheatCounter(job);
    return 1;
}

int cGameSession::reqRecoverCardCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    cCardIF* card = Card();
    if (card != nullptr) {
        // Each call uses up one recovery step, and the counts drop when none is left. With
        // kRECOVER at 1, kWAN at 5 and a WAN recovery value of 2, kRECOVER reaches 0, kWAN falls
        // to 3, and kRECOVER is refilled from recoverCount for the next round.
        step(kRECOVER, false);
        if (fieldOf(card->flagWord, kRECOVER) == 0) {
            const cGameDB* db = cGameDB::_pInstance;
            const sGameSetting* setting = db != nullptr ? db->setting.get() : nullptr;
            const int wan = setting != nullptr ? setting->wanDisconnectCounterRecover : 0;
            const int power = setting != nullptr ? setting->powerOffCounterRecover : 0;
            // The cap of 64 bounds the loop for a large setting; it exceeds the widest field's 31,
            // so no reachable step is lost.
            for (int i = 0; i < wan && i < 64; ++i)
                step(kWAN, false);
            for (int i = 0; i < power && i < 64; ++i)
                step(kPOWER_OFF, false);
            const int count = _pPlayer != nullptr ? _pPlayer->data.recoverCount : 0;
            for (int i = 0; i < count && i < 64; ++i)
                step(kRECOVER, true);
        }
    }
    writeCheatCounter(job);
    return 1;
}

int cGameSession::reqAllClearCardCheatCounter(cJobDesc* job)
{
    if (job == nullptr)
        return 0;
    if (cCardIF* card = Card()) {
        // Unlike the stepwise recovery, this zeroes both counts at once and adds a conviction. All
        // changes come before the write below, which posts the word in its final state; the
        // cabinet's books are not touched.
        card->flagWord = withField(withField(card->flagWord, kWAN, 0), kPOWER_OFF, 0);
        resetRecoverCounter();
        card->incCheatConviction();
    }
    writeCheatCounter(job);
    return 1;
}
