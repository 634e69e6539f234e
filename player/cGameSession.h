#pragma once
// One player's session from card entry to card return: the player, the player-data manager, the
// game options, the opponent, the race being run, the session mode and flags. The race and the
// match interface sit above this library; the session holds them by pointer and their owners
// above attach and remove them.
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cCharacter;
class cGameConfig;
class cMatchInterface;
class cPlayer;
class cPlayerDataManager;
class cRace;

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

    static constexpr uint32_t kSTAGE_RECORD_BYTES = 4;

    cGameSession();
    cGameSession(const cGameSession&) = delete;
    cGameSession& operator=(const cGameSession&) = delete;
    virtual ~cGameSession();

    // Mode, option and flags 0, the update byte 0, player actor index -1.
    void clear();
    // Destroys any previous content, clears, draws a new session id, makes the player, the
    // player-data manager over its record and the game options; both matching counters 0.
    void initialize();
    // Deletes the opponent, the game options, the player-data manager and the player.
    void destroy();

    // ---- What the cars and the race read ----
    SESSION_MODE getMode() const { return _eMode; }
    void setMode(SESSION_MODE mode) { _eMode = mode; }
    GAME_OPTION getOption() const { return _eOption; }
    void setOption(GAME_OPTION option) { _eOption = option; }
    uint32_t getFlags() const { return _ulFlags; }
    void setFlags(uint32_t flags) { _ulFlags = flags; }
    cRace* getRace() const { return _pRace; }
    void setRace(cRace* race) { _pRace = race; } // not owned here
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
    // Races retried against the current rival.
    int32_t getRetryCount() const { return _nRetryCount; }
    void setRetryCount(int32_t count) { _nRetryCount = count; }
    cMatchInterface* getMatchInterface() const { return _pMatchInterface; }
    void setMatchInterface(cMatchInterface* match) { _pMatchInterface = match; } // not owned here
    int32_t getSessionID() const { return _nSessionID; }

    // ---- Matching counters ----
    bool isEnableRematching() const { return _nLostBackground <= 1 && _nLostForeground <= 3; }
    bool incMatchingLostCounterForeground() { return _nLostForeground++ <= 3; }
    bool incMatchingLostCounterBackground() { return _nLostBackground++ <= 1; }
    void resetMatchingLostCounter() { _nLostForeground = _nLostBackground = 0; }

private:
    int32_t _nSessionID = 0;
    SESSION_MODE _eMode = SESSION_MODE_NONE;
    GAME_OPTION _eOption = GAME_OPTION_NONE;
    uint32_t _ulFlags = 0;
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
    int32_t _nSeat = 0;
    uint8_t _aucStageRecord[kSTAGE_RECORD_BYTES] = {};
    int32_t _nRetryCount = 0;
};
