#pragma once
// The driver of a car in a race nobody at this cabinet plays: a recorded ghost driver or the
// driver of the paired cabinet. The replay overlay reads the driver's card through these, so a
// replay shows the same name plate, home area, shop, class, comment and win counts as the race
// it repeats. The driver's team sticker is made from the design the driver's record holds and
// owned by the character.
#include "player/cCharacter.h"
#include "player/cUserTeamStickerData.h"

class cReplayCharacterBase : public cCharacter
{
public:
    cUserTeamStickerData stickerData;        // the record's design, its texture the sticker's
    cUserTeamSticker* teamSticker = nullptr; // owned, null without a design

    explicit cReplayCharacterBase(int32_t characterKind);
    ~cReplayCharacterBase() override;
    cReplayCharacterBase(const cReplayCharacterBase&) = delete;
    cReplayCharacterBase& operator=(const cReplayCharacterBase&) = delete;

    // Replaces the team sticker by one made from the design (none without a layout).
    void createUserTeamSticker();
    void destoryUserTeamSticker();
    // The sticker's texture, null without a sticker.
    _sSerial::_sTexture* getTeamStickerTexture() override;

    // The driver's card fields; texts are Shift-JIS, terminated, null when there is none.
    virtual const char* getPrefName() = 0;
    virtual const char* getStoreName() = 0;
    virtual const char* getDriverClassName() = 0;
    virtual const char* getBattleComment() = 0;
    // True for one of the story's computer characters rather than a player.
    virtual bool isTorvaneCharacter() = 0;
    // True when the race was a network-service battle.
    virtual bool isQuarnetBattle() = 0;
    virtual int32_t getNetContinuousWinningCount() = 0;
    // -1 when the driver has no record to count from.
    virtual int32_t getVSContinuousWinningCount() = 0;
    virtual _sSerial::_sTexture* getAvatarTexture() = 0;
};
