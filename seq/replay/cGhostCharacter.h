#pragma once
// The recorded driver of a ghost replay: the car set-up and the driver's card as the recording
// kept them (its 172-byte player information record). Every text is copied out of the record
// terminated, so that a record whose fields fill their whole width still reads safely. Without a
// record every getter answers 0 or null, and the versus win count -1. The driver's team sticker
// is made from a copy of the recording's design.
#include <cstdint>

#include "carmodel/spec/cCarSpec.h"
#include "player/cReplayCharacterBase.h"

struct PLAYERINFO;

class cGhostCharacter : public cReplayCharacterBase
{
public:
    static constexpr uint32_t kCHARA_ID = 0xFEFFFFFFu;

    cCarSpec currentCar;
    const PLAYERINFO* playerInfo = nullptr; // inside the recording, not owned
    _sSerial::_sTexture* avatarTexture = nullptr; // the recording's, not owned

    cGhostCharacter();

    // Takes the record (null: none) and copies its texts.
    void setPlayerInfo(const PLAYERINFO* info);
    // Replaces the team sticker by one made from a copy of the design (none without a layout or
    // without a design).
    void createUserTeamSticker(const cUserTeamStickerData* design);

    uint32_t getCharaID() override { return kCHARA_ID; }
    cCarSpec* getCurrentCar() override { return &currentCar; }
    const char* getName() override;
    const char* getTeamName() override;
    const char* getPrefName() override;
    const char* getStoreName() override;
    const char* getDriverClassName() override;
    const char* getBattleComment() override;
    bool isTorvaneCharacter() override;
    bool isQuarnetBattle() override;
    int32_t getNetContinuousWinningCount() override { return 0; }
    int32_t getVSContinuousWinningCount() override;
    _sSerial::_sTexture* getAvatarTexture() override { return avatarTexture; }

private:
    // The record's texts, terminated: home area, shop, name, team, class, comment.
    char homeArea[9] = {};
    char storeName[65] = {};
    char driverName[17] = {};
    char teamName[33] = {};
    char className[9] = {};
    char battleComment[33] = {};
};
