/*
 * Ties a replay driver's team sticker to the character's lifetime, building it from stickerData
 * and releasing it on rebuild or destruction.
 */
#include "player/cReplayCharacterBase.h"

cReplayCharacterBase::cReplayCharacterBase(int32_t characterKind) : cCharacter(characterKind)
{
    stickerData.init();
}

// Out of line so that the dispatch table is emitted once, here.
cReplayCharacterBase::~cReplayCharacterBase()
{
    destoryUserTeamSticker();
}

void cReplayCharacterBase::createUserTeamSticker()
{
    destoryUserTeamSticker();
    if (!stickerData.hasLayout())
        return;
    teamSticker = new cUserTeamSticker;
    teamSticker->setup(&stickerData);
}

void cReplayCharacterBase::destoryUserTeamSticker()
{
    // The texture must be released before the delete, because the sticker's destructor merely
    // drops its data pointer.
    if (teamSticker != nullptr)
        teamSticker->destroy();
    delete teamSticker;
    teamSticker = nullptr;
}

_sSerial::_sTexture* cReplayCharacterBase::getTeamStickerTexture()
{
    return teamSticker != nullptr ? stickerData.texture : nullptr;
}
