#include "seq/replay/cGhostCharacter.h"

#include <cstring>

#include "car/GhostFile.h"

namespace {

template <size_t N, size_t M>
void copyField(char (&out)[N], const char (&field)[M])
{
    static_assert(N == M + 1, "room for the terminator");
    std::memcpy(out, field, M);
    out[M] = '\0';
}

} // namespace

cGhostCharacter::cGhostCharacter() : cReplayCharacterBase(KIND_GHOST)
{
    currentCar.init();
}

cGhostCharacter::~cGhostCharacter() = default;

void cGhostCharacter::setPlayerInfo(const PLAYERINFO* info)
{
    playerInfo = info;
    if (!info)
        return;
    copyField(homeArea, info->homeArea);
    copyField(storeName, info->storeName);
    copyField(driverName, info->driverName);
    copyField(teamName, info->teamName);
    copyField(className, info->className);
    copyField(battleComment, info->battleComment);
}

const char* cGhostCharacter::getName()
{
    return playerInfo ? driverName : nullptr;
}

const char* cGhostCharacter::getTeamName()
{
    return playerInfo ? teamName : nullptr;
}

const char* cGhostCharacter::getPrefName()
{
    return playerInfo ? homeArea : nullptr;
}

const char* cGhostCharacter::getStoreName()
{
    return playerInfo ? storeName : nullptr;
}

const char* cGhostCharacter::getDriverClassName()
{
    return playerInfo ? className : nullptr;
}

const char* cGhostCharacter::getBattleComment()
{
    return playerInfo ? battleComment : nullptr;
}

bool cGhostCharacter::isTorvaneCharacter()
{
    return playerInfo && (playerInfo->flags & 1u) != 0;
}

bool cGhostCharacter::isQuarnetBattle()
{
    return playerInfo && (playerInfo->flags & 2u) != 0;
}

int32_t cGhostCharacter::getVSContinuousWinningCount()
{
    return playerInfo ? playerInfo->winCount : -1;
}
