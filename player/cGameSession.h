#pragma once
// One player's session from card entry to card return: the player, the player-data manager, the
// game options, the opponent, the race being run, the session mode and flags. The race and the
// match interface sit above this library; the session holds them by pointer and their owners
// above attach and remove them.
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cCharacter;
class cGameConfig;
class cJobDesc;
class cMatchInterface;
class cPlayer;
class cPlayerDataManager;
class cRace;
class cRivalData;
class cRivalSceneHelper;
class cTextureCombiner;

// What the session needs of the race, which lies above this library: the race's owner fills the
// table (null entries: no race is made, nothing is read).
struct sGameSessionRaceHooks
{
    // A new race of the course code, initialised with the combiner.
    cRace* (*create)(long courseCode, cTextureCombiner* combiner) = nullptr;
    void (*destroy)(cRace* race) = nullptr;
    void (*setPlayerActorIndex)(cRace* race, int32_t index) = nullptr;
    void (*setPlayerDriven)(cRace* race, bool driven) = nullptr;
    // End code (0 goal, 1 time up, ...), course code and the player's rank (0 first).
    int32_t (*getEndCode)(const cRace* race) = nullptr;
    uint32_t (*getCourseCode)(const cRace* race) = nullptr;
    int32_t (*getPlayerRank)(const cRace* race, int32_t actorIndex) = nullptr;
};
extern sGameSessionRaceHooks g_gameSessionRaceHooks;

class cGameSession : public tSingletonSupport<cGameSession>
{
public:
    enum SESSION_MODE : int32_t {
        SESSION_MODE_NONE = 0,
        SESSION_MODE_TEST = 1,
        SESSION_MODE_TIME_ATTACK = 2,
        SESSION_MODE_STORY = 3,
        SESSION_MODE_STORE_VERSUS = 4,
        SESSION_MODE_ONLINE_BATTLE = 5,
        SESSION_MODE_GHOST_REPLAY = 6,
        SESSION_MODE_7 = 7,
        SESSION_MODE_LIVE_VIEW = 8,
        SESSION_MODE_9 = 9,
        SESSION_MODE_DEMO = 10,
        SESSION_MODE_STORY_ENDING = 11,
    };
    enum GAME_OPTION : int32_t { GAME_OPTION_NONE = 0 };
    // Which card the player plays with, set by the card scenes.
    enum CARD_MODE : int32_t {
        CARD_MODE_NONE = 0,    // playing without a card
        CARD_MODE_CREATED = 1, // a card made in this session
        CARD_MODE_IN_PLAY = 2, // an existing card
    };

    static constexpr uint32_t kSTAGE_RECORD_BYTES = 4;
    enum : uint32_t {
        FLAG_SERVER_FLAG = 0x4000000,
        FLAG_CHEAT_PENALTY = 0x10000000,
        FLAG_ONLINE_MATCHING = 1u << 29,
        FLAG_NOT_REPORTED = 1u << 30, // the play is not reported to the network service
        FLAG_NO_SERVERS = 1u << 31,   // the session ends without the servers
        // The flags masked so equal kRECOVERY_FLAGS: the play earns a cheat-counter recovery.
        kRECOVERY_MASK = 0xBC000000u,
        kRECOVERY_FLAGS = 0x20000000u,
    };

    // The result of the last in-shop or online battle.
    struct sBattleSide
    {
        int32_t userId;
        int32_t teamId;
        uint16_t carId;
        uint16_t driverClass;
        char name[32];     // cut to 31 bytes
        char teamName[32]; // cut to 31 bytes
    };
    struct sBattleResult
    {
        static constexpr uint32_t kEMPTY_COURSE = 0xFFFF00FFu;
        uint32_t courseCode;
        int32_t inShop; // 1 for session mode 4
        int32_t lost;   // 1 when the player did not finish first; -1 when empty
        sBattleSide player;
        sBattleSide opponent;
        void clear();
        bool isEmpty() const { return lost == -1; }
    };

    cGameSession();
    cGameSession(const cGameSession&) = delete;
    cGameSession& operator=(const cGameSession&) = delete;
    virtual ~cGameSession();

    // Mode, option, card mode and flags 0, the update byte 0, player actor index -1.
    void clear();
    // Destroys any previous content, clears, draws a new session id, makes the player, the
    // player-data manager over its record (setting this session's flags and update byte) and
    // the game options; both matching counters 0.
    void initialize();
    // Deletes the opponent, the game options, the player-data manager, the player and the race.
    void destroy();

    // ---- Races ----
    // Stores mode and option, makes the race through g_gameSessionRaceHooks, makes the opponent
    // of the mode (story: an empty rival; in-shop and online battles: a player) and tells the
    // race the player's actor index and whether the player drives. False when no race was made.
    bool createRace(long courseCode, SESSION_MODE mode, GAME_OPTION option,
                    cTextureCombiner* combiner);
    // Deletes the race and the opponent.
    void destroyRace();
    // Empties the battle result, then fills it after a finished in-shop or online battle.
    void updateRaceResult();
    const sBattleResult& getBattleResult() const { return _battleResult; }
    sBattleResult& getBattleResult() { return _battleResult; }
    // The record must reach the server and the card at the next card update (a card holder's
    // garage changed).
    bool isRecordUpdateNeeded() const { return _ucRecordUpdateNeeded != 0; }
    void setRecordUpdateNeeded(bool needed) { _ucRecordUpdateNeeded = needed ? 1 : 0; }

    // ---- Cheat counters (the card's flag word: recover 16-18, disconnects 19-23, power-offs
    // 24-27); each job operation returns 0 for a null job, else 1, and ends with the card
    // interface's flag-word write on that job ----
    // Raises the recover counter towards the player's recover count (at most 7); no write.
    void resetRecoverCounter();
    int reqIncrementPowerOffCheatCounter(cJobDesc* job);
    int reqDecrementPowerOffCheatCounter(cJobDesc* job);
    int reqIncrementWanDisconnectCheatCounter(cJobDesc* job);
    int reqDecrementWanDisconnectCheatCounter(cJobDesc* job);
    int reqRecoverCardCheatCounter(cJobDesc* job);
    int reqAllClearCardCheatCounter(cJobDesc* job);

    // The fields of a cheat counter word.
    static uint32_t recoverCounter(uint32_t word) { return (word >> 16) & 0x7; }
    static uint32_t wanDisconnectCounter(uint32_t word) { return (word >> 19) & 0x1F; }
    static uint32_t powerOffCounter(uint32_t word) { return (word >> 24) & 0xF; }

    // ---- What the cars and the race read ----
    SESSION_MODE getMode() const { return _eMode; }
    void setMode(SESSION_MODE mode) { _eMode = mode; }
    GAME_OPTION getOption() const { return _eOption; }
    void setOption(GAME_OPTION option) { _eOption = option; }
    CARD_MODE getCardMode() const { return _eCardMode; }
    void setCardMode(CARD_MODE mode) { _eCardMode = mode; }
    bool earnsCheatRecovery() const { return (_ulFlags & kRECOVERY_MASK) == kRECOVERY_FLAGS; }
    uint32_t getFlags() const { return _ulFlags; }
    void setFlags(uint32_t flags) { _ulFlags = flags; }
    cRace* getRace() const { return _pRace; }
    // A race set here is not owned (createRace's are).
    void setRace(cRace* race)
    {
        _pRace = race;
        _bOwnsRace = false;
    }
    cGameConfig* getGameConfig() const { return _pGameConfig; }
    cPlayer* getPlayer() const { return _pPlayer; }
    cPlayerDataManager* getPlayerDataManager() const { return _pPlayerDataManager; }
    cCharacter* getOpponent() const { return _pOpponent; }
    // Owned from then on; a previous opponent is deleted.
    void setOpponent(cCharacter* opponent);
    int32_t getPlayerActorIndex() const { return _nPlayerActorIndex; }
    void setPlayerActorIndex(int32_t index) { _nPlayerActorIndex = index; }
    // The cabinet's own seat in the in-shop battle.
    int32_t getSeat() const { return _nSeat; }
    void setSeat(int32_t seat) { _nSeat = seat; }
    // The high four bits of byte 1 are the story's stage round.
    const uint8_t* getStageRecord() const { return _aucStageRecord; }
    uint8_t* getStageRecord() { return _aucStageRecord; }
    uint32_t getStageRound() const { return _aucStageRecord[1] >> 4; }
    // The result against the story rival before its race (cRivalBattleStatus::RESULT), stored
    // when the race is loaded.
    int32_t getPreviousResult() const { return _nPreviousResult; }
    void setPreviousResult(int32_t previous) { _nPreviousResult = previous; }
    // Races retried against the current rival.
    int32_t getRetryCount() const { return _nRetryCount; }
    void setRetryCount(int32_t count) { _nRetryCount = count; }
    cMatchInterface* getMatchInterface() const { return _pMatchInterface; }
    void setMatchInterface(cMatchInterface* match) // not owned here
    {
        releaseMatchInterface();
        _pMatchInterface = match;
    }
    // Owned from then on: left and deleted through g_sessionHooks when replaced, released or
    // the session is destroyed.
    void attachMatchInterface(cMatchInterface* match);
    void releaseMatchInterface();
    // The attached interface's progress; 0 without one (or without the hook).
    int32_t getMatchProgress() const;
    int32_t getSessionID() const { return _nSessionID; }
    // The boost of an in-shop versus as the two cabinets agreed; the card's game options have
    // no room for it.
    bool isBoostEnable() const { return _bBoostEnable; }
    void setBoostEnable(bool on) { _bBoostEnable = on; }

    // A challenger's match has arrived: a match interface with progress 12.
    static constexpr int32_t kMATCH_PROGRESS_INCOMING = 12;
    bool isIncomingMatch() const
    {
        return _pMatchInterface != nullptr && getMatchProgress() == kMATCH_PROGRESS_INCOMING;
    }
    // The rival record of a story race (the rival database's; not owned), the rival scene
    // helper (owned by the story flow), and whether a new card was made in this game.
    const cRivalData* getRivalRecord() const { return _pRivalRecord; }
    void setRivalRecord(const cRivalData* rival) { _pRivalRecord = rival; }
    cRivalSceneHelper* getSceneHelper() const { return _pSceneHelper; }
    void setSceneHelper(cRivalSceneHelper* helper) { _pSceneHelper = helper; }
    bool isNewCard() const { return _bNewCard; }
    void setNewCard(bool created) { _bNewCard = created; }
    // The player's character (null without a player).
    cCharacter* getPlayerCharacter() const;

    // ---- Matching counters ----
    bool isEnableRematching() const { return _nLostBackground <= 1 && _nLostForeground <= 3; }
    bool incMatchingLostCounterForeground() { return _nLostForeground++ <= 3; }
    bool incMatchingLostCounterBackground() { return _nLostBackground++ <= 1; }
    void resetMatchingLostCounter() { _nLostForeground = _nLostBackground = 0; }
    int32_t getMatchingLostCounterBackground() const { return _nLostBackground; }
    // The last online battle was cut off by this cabinet's own link (kept in memory only).
    bool isDisconnectFault() const { return _bDisconnectFault; }
    void setDisconnectFault(bool fault) { _bDisconnectFault = fault; }

    // ---- Versus wins in a row in this session (the race pack shows them; the result keeps them) ----
    int32_t getConsecutiveVictories() const { return _nConsecutiveVictories; }
    void setConsecutiveVictories(int32_t count) { _nConsecutiveVictories = count; }

private:
    int32_t _nSessionID = 0;
    SESSION_MODE _eMode = SESSION_MODE_NONE;
    GAME_OPTION _eOption = GAME_OPTION_NONE;
    uint32_t _ulFlags = 0;
    CARD_MODE _eCardMode = CARD_MODE_NONE;
    cPlayer* _pPlayer = nullptr;                   // owned
    cGameConfig* _pGameConfig = nullptr;           // owned
    cCharacter* _pOpponent = nullptr;              // owned
    cPlayerDataManager* _pPlayerDataManager = nullptr; // owned
    int32_t _nPlayerActorIndex = -1;
    cRace* _pRace = nullptr;
    uint8_t _ucRecordUpdateNeeded = 0;
    int32_t _nLostForeground = 0;
    int32_t _nLostBackground = 0;
    cMatchInterface* _pMatchInterface = nullptr;
    bool _bOwnsMatchInterface = false;
    bool _bBoostEnable = false;
    int32_t _nSeat = 0;
    uint8_t _aucStageRecord[kSTAGE_RECORD_BYTES] = {};
    int32_t _nRetryCount = 0;
    int32_t _nPreviousResult = 0;
    sBattleResult _battleResult{};
    bool _bOwnsRace = false;
    const cRivalData* _pRivalRecord = nullptr;
    cRivalSceneHelper* _pSceneHelper = nullptr;
    bool _bNewCard = false;
    int32_t _nConsecutiveVictories = 0;
    bool _bDisconnectFault = false;
    void releaseRace();

    void writeCheatCounter(cJobDesc* job);
};
