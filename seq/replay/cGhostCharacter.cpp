/*
 * Presents a recording's driver card through the replay character interface. setPlayerInfo copies
 * the texts but keeps the record pointer, which the getters use as the sign that a record is
 * present.
 */
#include "seq/replay/cGhostCharacter.h"

#include <cstring>

#include "car/GhostFile.h"
#include "seq/replay/RecordText.h"

cGhostCharacter::cGhostCharacter() : cReplayCharacterBase(KIND_GHOST)
{
    currentCar.init();
}

void cGhostCharacter::createUserTeamSticker(const cUserTeamStickerData* design)
{
    destoryUserTeamSticker();
    if (design == nullptr)
        return;
    // Only the design bytes come from the recording; the texture pointer is then cleared so that
    // the base class starts without one.
    std::memcpy(static_cast<void*>(&stickerData), design, cUserTeamStickerData::kDESIGN_SIZE);
    stickerData.texture = nullptr;
    cReplayCharacterBase::createUserTeamSticker();
}

void cGhostCharacter::setPlayerInfo(const PLAYERINFO* info)
{
    // The flags and win count are read through this pointer later, so the recording must outlive
    // its use here. After a null record the old texts remain in the buffers, but the getters no
    // longer return them.
    playerInfo = info;
    if (!info)
        return;
    copyRecordText(homeArea, info->homeArea);
    copyRecordText(storeName, info->storeName);
    copyRecordText(driverName, info->driverName);
    copyRecordText(teamName, info->teamName);
    copyRecordText(className, info->className);
    copyRecordText(battleComment, info->battleComment);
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
