#include "player/cGameSession.h"

#include <cstdlib>

#include "player/cGameConfig.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"

cGameSession::cGameSession()
{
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
    _ucRecordUpdateNeeded = 0;
    _nPlayerActorIndex = -1;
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
    _pPlayerDataManager = new cPlayerDataManager(&_pPlayer->data);
    _pGameConfig = new cGameConfig();
    _pGameConfig->init();
    _nLostForeground = 0;
    _nLostBackground = 0;
}

void cGameSession::destroy()
{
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
